# The libraries carry no path of the source tree they were built from in
# their data (debug sections aside): error sites name files relative to it.
foreach(library ${LIBRARIES})
  execute_process(COMMAND readelf -p .rodata ${library} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${library}")
  endif()
  string(FIND "${listing}" "${SOURCE_DIR}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${library} holds the source path ${SOURCE_DIR}")
  endif()
endforeach()
