# The tests of a Windows build beyond its unit tests, all under wine: the
# program at a console, and the program tests.
#
# At a console: tests/console_driver_windows.cc types each script of
# tests/console/ at the program and compares the screen and exit status.
add_executable(studrec_console_driver tests/console_driver_windows.cc)
target_link_libraries(studrec_console_driver PRIVATE studrec_warnings)
foreach(script dialogue end_of_input ctrl_c ctrl_c_ignored)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/console/${script}")
  file(MAKE_DIRECTORY "${folder}")
  add_test(NAME AtAConsole.${script}
    COMMAND studrec_console_driver
      "${PROJECT_SOURCE_DIR}/tests/console/${script}.script"
      $<TARGET_FILE:studrec>
    WORKING_DIRECTORY "${folder}")
  set_tests_properties(AtAConsole.${script} PROPERTIES TIMEOUT 60)
endforeach()

# The program tests are programs of this machine (fork, a pseudo-terminal):
# they are built here apart, by a build of the program tests alone that
# runs this build's program under wine, and listed with this build's
# tests. That build makes the launcher too, through which this build runs
# its own test programs (CMakeLists.txt).
include(ExternalProject)
ExternalProject_Add(studrec_host_program_tests
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${studrec_program_tests_dir}"
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DSTUDREC_WERROR=${STUDREC_WERROR}
    -DSTUDREC_TESTED_PROGRAM=$<TARGET_FILE:studrec>
    -DSTUDREC_TESTED_EMULATOR=${STUDREC_WINE}
    -DSTUDREC_TESTED_SYSTEM=${CMAKE_SYSTEM_NAME}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  DEPENDS studrec)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
  "${studrec_program_tests_dir}/CTestTestfile.cmake")
