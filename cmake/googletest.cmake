# GoogleTest for the tests, as GTest::gtest and GTest::gtest_main. A cross
# build cannot link the host's libraries, so there GoogleTest is compiled for
# the target from Debian's sources (package googletest), without GoogleMock
# and without installing it.
if(CMAKE_CROSSCOMPILING)
  set(STUDREC_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, compiled for the target in a cross build")
  if(NOT EXISTS "${STUDREC_GTEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "A cross build compiles GoogleTest from its sources, "
      "which are not in ${STUDREC_GTEST_SOURCE_DIR}: apt-get install googletest")
  endif()
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  add_subdirectory("${STUDREC_GTEST_SOURCE_DIR}" googletest
    EXCLUDE_FROM_ALL SYSTEM)
  # Its warnings are for GoogleTest's developers to fix, not for this build.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
