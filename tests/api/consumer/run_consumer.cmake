# Installs the build tree into a fresh prefix, checks that only the C++ API's
# headers are installed, builds the consumer project against it with CMake and
# with pkg-config and runs it, the installed tool and, when installed, the
# Python package. Variables: BUILD_DIR, WORK_DIR, CONSUMER_DIR, CXX,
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
# The public headers: <quillet/*.h> only, including nothing of the module or the host.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
foreach(header ${headers})
  if(NOT header MATCHES "^quillet/[a-z_]+\\.h$")
    message(FATAL_ERROR "installed header outside the public interface: ${header}")
  endif()
  file(STRINGS ${prefix}/include/${header} includes REGEX "^#include \"")
  foreach(line ${includes})
    if(NOT line MATCHES "^#include \"quillet/")
      message(FATAL_ERROR "${header} includes what is not installed: ${line}")
    endif()
  endforeach()
endforeach()

run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
if(NOT out STREQUAL "mean 3.5, error VEKRT:runTime:WrongNumberOfInputs\n")
  message(FATAL_ERROR "consumer printed: ${out}")
endif()

file(GLOB_RECURSE pc_file ${prefix}/*/quillet.pc)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir} pkg-config --cflags --libs quillet)
string(STRIP "${out}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(extra_flags UNIX_COMMAND "${CXX_FLAGS}")
string(REGEX MATCH "-L[^ ]+" libdir_flag "${out}")
string(REPLACE "-L" "" libdir "${libdir_flag}")
run(${CXX} -std=c++17 ${extra_flags} ${CONSUMER_DIR}/main.cpp -o ${WORK_DIR}/consumer_pc ${pc_flags} -Wl,-rpath,${libdir})
run(${WORK_DIR}/consumer_pc)
if(NOT out STREQUAL "mean 3.5, error VEKRT:runTime:WrongNumberOfInputs\n")
  message(FATAL_ERROR "consumer built with pkg-config printed: ${out}")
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
