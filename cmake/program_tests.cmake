# studrec_program_test(name source [UNFIT_UNDER_EMULATOR pattern...]
#                      [UNFIT_ON_WINDOWS pattern...] [PROPERTIES ...]): a
# test binary that runs the built program (tests/support/run_program.h).
# Under an emulator the tests that the first patterns (of a GoogleTest
# filter) name are listed but disabled, so ctest reports them as not run;
# so are those the second name when the program is a Windows one.
#
# The program is this build's studrec, or in a build of the program tests
# alone, STUDREC_TESTED_PROGRAM: a program built elsewhere, for
# STUDREC_TESTED_SYSTEM, run through STUDREC_TESTED_EMULATOR. A Windows
# build makes such a build of this machine for its program under wine
# (cmake/windows_tests.cmake); it builds this machine's studrec too, for a
# test that runs both.

# forkpty, which the terminal tests use, moved into the C library in glibc
# 2.34; before that it is in libutil.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(forkpty pty.h studrec_forkpty_in_libc)

if(STUDREC_TESTED_PROGRAM)
  set(studrec_tested_program "${STUDREC_TESTED_PROGRAM}")
  set(studrec_tested_emulator "${STUDREC_TESTED_EMULATOR}")
  set(studrec_tested_system "${STUDREC_TESTED_SYSTEM}")
else()
  set(studrec_tested_program "$<TARGET_FILE:studrec>")
  set(studrec_tested_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(studrec_tested_system "${CMAKE_SYSTEM_NAME}")
endif()

# A cross build's program runs under the same emulator as its tests, which
# start it with execv: one command, by its full path.
list(LENGTH studrec_tested_emulator studrec_emulator_words)
if(studrec_emulator_words GREATER 1)
  message(FATAL_ERROR "The program tests take the emulator as one command "
    "without arguments, not: ${studrec_tested_emulator}")
endif()

function(studrec_program_test name source)
  # Each ends when the ctest that runs it ends, as every test program does.
  add_executable(${name} ${source} tests/support/run_program.cc
    tests/support/child_process.cc tests/support/terminal.cc
    tests/support/trace.cc tests/support/wine_start.cc
    tests/support/wine_restart.cc tests/support/process_posix.cc
    tests/support/process_state.cc tests/support/send_signal_posix.cc)
  target_include_directories(${name} PRIVATE tests)
  target_link_libraries(${name} PRIVATE studrec_warnings GTest::gtest_main)
  if(NOT studrec_forkpty_in_libc)
    target_link_libraries(${name} PRIVATE util)
  endif()
  # Run options are designated initializers that name only what differs.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(${name} PRIVATE
    STUDREC_PATH="${studrec_tested_program}")
  if(studrec_tested_emulator)
    target_compile_definitions(${name} PRIVATE
      STUDREC_EMULATOR="${studrec_tested_emulator}")
  endif()
  # A test that runs ctest on a test of its own program, as this build runs
  # it.
  target_compile_definitions(${name} PRIVATE
    STUDREC_CTEST="${CMAKE_CTEST_COMMAND}")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    target_compile_definitions(${name} PRIVATE
      STUDREC_TEST_EMULATOR="${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  if(studrec_tested_system STREQUAL "Windows")
    target_compile_definitions(${name} PRIVATE STUDREC_WINDOWS_PROGRAM)
  endif()
  if(TARGET studrec)
    add_dependencies(${name} studrec)
  endif()

  cmake_parse_arguments(PARSE_ARGV 2 arg "" ""
    "UNFIT_UNDER_EMULATOR;UNFIT_ON_WINDOWS;PROPERTIES")
  set(unfit "")
  if(studrec_tested_emulator AND arg_UNFIT_UNDER_EMULATOR)
    list(APPEND unfit ${arg_UNFIT_UNDER_EMULATOR})
  endif()
  if(studrec_tested_system STREQUAL "Windows" AND arg_UNFIT_ON_WINDOWS)
    list(APPEND unfit ${arg_UNFIT_ON_WINDOWS})
  endif()
  if(unfit)
    list(JOIN unfit ":" unfit)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${unfit}"
      PROPERTIES ${arg_PROPERTIES})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      TEST_FILTER "${unfit}"
      PROPERTIES ${arg_PROPERTIES} DISABLED ON)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()

# The end-to-end tests and the fault tests, with what cannot run where.
function(studrec_program_tests)
  # A Windows program under wine: it has no file modes; wine makes system
  # calls of its own, which a trace of the program's calls would count and
  # a fault injected into them would hit; it runs
  # as another user only with a prefix of that user's; Windows gives a
  # program neither a folder nor a closed stream as standard input, and
  # under wine a closed standard output is a handle of wine's own; a file
  # takes a closed standard stream's number only on POSIX; and
  # wine draws its console on a terminal in escape sequences of its own.
  set(e2e_unfit_on_windows
    Program.NewFileGetsModeLessUmask
    Program.SyncsTheFileOnceAndCutsNothing
    Program.ReportsASyncThatFailsAfterAnAnswerThatFailed
    Program.AWriteThatTakesNothingFails
    Program.CopesWithFileCallsThatFail
    Program.SaysAFailedOpenOnlyWhereStandardErrorIsNotStoreDat
    Program.ANameThatCannotBeCheckedIsNotTakenAsRemoved
    Program.ResumesALineThatAWriteEndedOneByteIntoAPiece
    Program.ReportsFilesItCannotWrite
    Program.ReportsStandardInputItCannotRead
    Program.WritesTheRecordsWithStandardErrorClosed
    TestRun.EndsWhenTheTestProcessIsKilled
    */FailingStandardOutput.LosesOnlyThePrompts/Closed
    Terminal.*)
  studrec_program_test(studrec_e2e_tests tests/e2e_test.cc
    UNFIT_ON_WINDOWS ${e2e_unfit_on_windows})
  # Faults made for real; the gigabyte name takes a while, so `ctest -LE
  # fault` leaves them out. qemu-user accepts an address-space limit but
  # does not apply it (it would bind qemu's own memory), so memory cannot
  # run out there; it has no signal of its own system left to carry the
  # last two real-time signals, so a program under it never gets them; and
  # it keeps the program's signal actions and mask to itself, where a
  # tracer of its own calls cannot see them. Under wine an address-space limit binds wine's own
  # reservations, a file-size limit's signal ends wine, wine needs more
  # descriptors than three or four, a fault that strace injects would hit
  # wine's own calls, and of the signals only SIGINT (as Ctrl+C) and
  # SIGKILL reach the program as on POSIX. Windows keeps its named pipes
  # apart from folders, so a named pipe as store.dat is POSIX's alone. A
  # write that a sealed file refuses reaches a Windows program as access
  # denied, which it reports in Windows' words.
  set(fault_unfit_on_windows
    Fault.HugeNameLineIsStoredWithinBoundedMemory
    Fault.FileSizeLimitLeavesWholeLines
    Fault.CutThatFailsIsReported
    Fault.WriteThatIsNotPermittedIsReported
    Fault.ReaderThatGoesAwayPartWayThroughALineFailsTheWrite
    Fault.StoreDatUnderALimitOnDescriptors
    Fault.ReadThatFailsWithEINTRIsMadeAgain
    Fault.CutThatFailsOnAFullDiskIsReported
    Fault.LookAtStoreDatThatFailsLeavesTheRunAsItWas
    Fault.WaitForRoomThatFailsLetsTheNextWriteTell
    Fault.MessageToAStandardErrorThatTakesPartOrNothing
    Fault.Signal*
    Fault/Signal.*)
  studrec_program_test(studrec_fault_tests tests/fault_test.cc
    UNFIT_UNDER_EMULATOR Fault.MemoryRunsOutWhileALongNameIsStored
      Fault/Signal.*/SIGRTMINplus29 Fault/Signal.*/SIGRTMINplus30
      Fault.SignalWhileTheHandlerRunsWaitsForIt
      Fault.SignalMaskWhileALineWaitsForRoom
    UNFIT_ON_WINDOWS ${fault_unfit_on_windows}
    PROPERTIES LABELS fault TIMEOUT 900)
  # What only the Windows program under wine shows.
  if(studrec_tested_system STREQUAL "Windows")
    studrec_program_test(studrec_wine_tests tests/wine_test.cc
      PROPERTIES LABELS fault)
  endif()
  # What runs a Windows build's test programs under wine, a program of
  # this machine (cmake/windows_tests.cmake), and its tests, which stand a
  # shell script in for the program.
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(studrec_wine_launch tests/support/wine_launch.cc
      tests/support/wine_restart.cc tests/support/process_posix.cc)
    target_include_directories(studrec_wine_launch PRIVATE tests)
    target_link_libraries(studrec_wine_launch PRIVATE studrec_warnings)
    studrec_program_test(studrec_wine_launch_tests tests/wine_launch_test.cc)
    target_compile_definitions(studrec_wine_launch_tests PRIVATE
      STUDREC_WINE_LAUNCH="$<TARGET_FILE:studrec_wine_launch>")
    add_dependencies(studrec_wine_launch_tests studrec_wine_launch)
  endif()
  # The one way the tests signal a process, which refuses a pid that names
  # no process a test started.
  studrec_program_test(studrec_send_signal_tests tests/send_signal_test.cc)
  # The program built elsewhere and this machine's, from the same sources,
  # in one folder: each build's own tests meet only runs of itself.
  if(STUDREC_TESTED_PROGRAM)
    studrec_program_test(studrec_both_builds_tests tests/both_builds_test.cc)
    target_compile_definitions(studrec_both_builds_tests PRIVATE
      STUDREC_HOST_PATH="$<TARGET_FILE:studrec>")
  endif()
endfunction()
