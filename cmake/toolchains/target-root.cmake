# A cross build finds the target's libraries, headers and packages under
# /usr/<studrec_triplet>, where Debian's cross packages put them, and the
# programs it runs on this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${studrec_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
