# studrec_warnings: the warnings for the project's own targets, each of which
# links it privately, so that code built from elsewhere (GoogleTest's sources
# in a cross build) keeps its own.

# CI sets CI=true: there a warning fails the build.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  set(studrec_werror_default ON)
else()
  set(studrec_werror_default OFF)
endif()
option(STUDREC_WERROR "Treat compiler warnings as errors" ${studrec_werror_default})

add_library(studrec_warnings INTERFACE)
target_compile_options(studrec_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${STUDREC_WERROR}>:-Werror>)
