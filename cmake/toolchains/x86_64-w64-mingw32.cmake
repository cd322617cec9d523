# Windows, x86-64, with Debian's mingw-w64 cross compiler in its posix
# flavour (std::thread on winpthreads), run under wine.
#   cmake -S . -B build-windows --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake
# Everything is linked static, so a program needs no DLL beyond the
# system's own. CMake and ctest start every target program under wine,
# through a launcher of this machine where the tests are built
# (CMakeLists.txt); the program tests, which need the program's streams as
# they are, exec wine themselves. wine execs its loader: the process that
# wine starts is the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(studrec_triplet x86_64-w64-mingw32)
# GoogleTest's project asks for a C compiler too.
set(CMAKE_C_COMPILER ${studrec_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${studrec_triplet}-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

include(${CMAKE_CURRENT_LIST_DIR}/target-root.cmake)

# Only the tests need wine: without it the program is still built, and a
# build with tests stops (CMakeLists.txt), so that a release can be made on
# a machine without wine.
find_program(STUDREC_WINE wine NO_CMAKE_FIND_ROOT_PATH)
if(STUDREC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${STUDREC_WINE})
endif()
