# studrec_warnings: the warnings for the project's own targets, each of which
# links it privately, so that code built from elsewhere (GoogleTest's sources
# in a cross build) keeps its own.

# AUTO makes a warning fail the build where CI is set (CI=true), looked at
# anew by every configure, so that a build folder configured before keeps
# no stale choice; ON and OFF decide for themselves.
set(STUDREC_WERROR AUTO CACHE STRING
  "Treat compiler warnings as errors: ON, OFF, or AUTO (ON where CI is set)")
set_property(CACHE STUDREC_WERROR PROPERTY STRINGS AUTO ON OFF)
if(STUDREC_WERROR STREQUAL "AUTO")
  if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
    set(studrec_werror ON)
  else()
    set(studrec_werror OFF)
  endif()
else()
  set(studrec_werror ${STUDREC_WERROR})
endif()

add_library(studrec_warnings INTERFACE)
target_compile_options(studrec_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${studrec_werror}>:-Werror>)

# studrec_program_warnings: the program's own code (studrec_core and the
# program) is held to more. A conversion that may change a value, or a sign,
# and a name that hides another must say so in the code. Tests, fuzz
# targets, references and benchmarks keep the warnings above.
add_library(studrec_program_warnings INTERFACE)
target_link_libraries(studrec_program_warnings INTERFACE studrec_warnings)
target_compile_options(studrec_program_warnings INTERFACE -Wshadow
  -Wconversion -Wsign-conversion)
