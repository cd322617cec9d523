# studrec_program_test(name source [gtest_discover_tests options]): a test
# binary that runs the built program (tests/run_program.cc).

# forkpty, which the terminal tests use, moved into the C library in glibc
# 2.34; before that it is in libutil.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(forkpty pty.h studrec_forkpty_in_libc)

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
  add_dependencies(${name} studrec)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${ARGN})
endfunction()
