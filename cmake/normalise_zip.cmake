# Run by CPack once it has made the Windows ZIP (CPACK_POST_BUILD_SCRIPTS),
# before it copies it to the build folder: packaging/normalise-zip writes it
# anew, so that two builds of one commit give the same bytes.
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND "${CPACK_STUDREC_PYTHON}"
      "${CMAKE_CURRENT_LIST_DIR}/../packaging/normalise-zip" "${zip}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "packaging/normalise-zip failed on ${zip}")
  endif()
endforeach()
