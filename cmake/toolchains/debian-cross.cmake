# A cross build with Debian's cross compiler for studrec_triplet
# (g++-<triplet>), run under qemu-user's studrec_qemu. The programs are
# linked static, so the emulator needs none of the target's libraries and no
# binfmt registration: CMake and the tests start them through the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${studrec_triplet}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

include(${CMAKE_CURRENT_LIST_DIR}/target-root.cmake)

find_program(STUDREC_QEMU ${studrec_qemu} NO_CMAKE_FIND_ROOT_PATH)
if(NOT STUDREC_QEMU)
  message(FATAL_ERROR "${studrec_qemu} not found: apt-get install qemu-user")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${STUDREC_QEMU})
