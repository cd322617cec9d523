# studrec_program_test(name source [UNFIT_UNDER_EMULATOR filter]
#                      [PROPERTIES ...]): a test binary that runs the built
# program (tests/run_program.cc). In a cross build the tests that the filter
# (a GoogleTest filter) names are listed but disabled, so ctest reports them
# as not run.

# forkpty, which the terminal tests use, moved into the C library in glibc
# 2.34; before that it is in libutil.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(forkpty pty.h studrec_forkpty_in_libc)

# A cross build's program runs under the same emulator as its tests, which
# start it with execv: one command, by its full path.
list(LENGTH CMAKE_CROSSCOMPILING_EMULATOR studrec_emulator_words)
if(studrec_emulator_words GREATER 1)
  message(FATAL_ERROR "The program tests take CMAKE_CROSSCOMPILING_EMULATOR "
    "as one command without arguments, not: ${CMAKE_CROSSCOMPILING_EMULATOR}")
endif()

function(studrec_program_test name source)
  add_executable(${name} ${source} tests/run_program.cc)
  target_link_libraries(${name} PRIVATE studrec_warnings GTest::gtest_main)
  if(NOT studrec_forkpty_in_libc)
    target_link_libraries(${name} PRIVATE util)
  endif()
  # Run options are designated initializers that name only what differs.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(${name} PRIVATE
    STUDREC_PATH="$<TARGET_FILE:studrec>")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    target_compile_definitions(${name} PRIVATE
      STUDREC_EMULATOR="${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  add_dependencies(${name} studrec)

  cmake_parse_arguments(PARSE_ARGV 2 arg "" UNFIT_UNDER_EMULATOR PROPERTIES)
  if(CMAKE_CROSSCOMPILING_EMULATOR AND arg_UNFIT_UNDER_EMULATOR)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${arg_UNFIT_UNDER_EMULATOR}"
      PROPERTIES ${arg_PROPERTIES})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      TEST_FILTER "${arg_UNFIT_UNDER_EMULATOR}"
      PROPERTIES ${arg_PROPERTIES} DISABLED ON)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
