# The project configures from a checkout under any path, one through folders
# named as its own are too (measure/spectra/, whose sources the module leaves
# to a library of their own): the source tree is reached through a link
# placed there, and configured without its tests and front ends.
set(checkout ${WORK_DIR}/measure/spectra/checkout)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/measure/spectra)
file(CREATE_LINK ${SOURCE_DIR} ${checkout} SYMBOLIC)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${checkout} -B ${WORK_DIR}/build -G ${GENERATOR}
          -DQUILLET_BUILD_PYTHON=OFF -DQUILLET_BUILD_BENCHMARKS=OFF -DBUILD_TESTING=OFF
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring from ${checkout} failed:\n${output}")
endif()
