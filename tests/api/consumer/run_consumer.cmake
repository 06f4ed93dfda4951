# Installs the build tree into a fresh prefix, builds the consumer project
# against it and runs the consumer, the installed tool and, when installed,
# the Python package. Variables: BUILD_DIR, WORK_DIR, CONSUMER_DIR, CXX,
# CXX_FLAGS, PYTHON.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
if(NOT out STREQUAL "mean 3.5, error VEKRT:runTime:WrongNumberOfInputs\n")
  message(FATAL_ERROR "consumer printed: ${out}")
endif()

run(${prefix}/bin/quillet list)
if(NOT out MATCHES "Statistics")
  message(FATAL_ERROR "installed quillet list printed: ${out}")
endif()

file(GLOB_RECURSE python_init ${prefix}/*/quillet/__init__.py)
if(python_init)
  get_filename_component(package ${python_init} DIRECTORY)
  get_filename_component(site ${package} DIRECTORY)
  run(${CMAKE_COMMAND} -E env PYTHONPATH=${site} ${PYTHON} -c
      "import quillet; print(quillet.statistics([0.0, 1.0], [3.0, 4.0]).mean)")
  if(NOT out STREQUAL "3.5\n")
    message(FATAL_ERROR "installed Python package printed: ${out}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
