# Installation: the plug-in, the host run-time and the C++ API with the API's
# public headers only, a package config (find_package(quillet CONFIG) gives
# quillet::quillet, quillet::host and quillet::api) and a pkg-config file
# (quillet.pc), the command-line tool, and the Python package. Installed programs find the libraries through
# RUNPATHs relative to their own location.
include(CMakePackageConfigHelpers)

set(QUILLET_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quillet)

set_target_properties(quillet_host PROPERTIES EXPORT_NAME host INSTALL_RPATH "$ORIGIN")
set_target_properties(quillet PROPERTIES EXPORT_NAME quillet INSTALL_RPATH "$ORIGIN")
set_target_properties(quillet_api PROPERTIES EXPORT_NAME api INSTALL_RPATH "$ORIGIN")
install(TARGETS quillet_host quillet quillet_api EXPORT quilletTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The C++ API's public headers, as <quillet/NAME.h>; its *_internal.h headers,
# which see the host, stay behind.
file(GLOB quillet_api_headers ${PROJECT_SOURCE_DIR}/quillet/*.h)
list(FILTER quillet_api_headers EXCLUDE REGEX "_internal\\.h$")
install(FILES ${quillet_api_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quillet)

install(EXPORT quilletTargets NAMESPACE quillet:: DESTINATION ${QUILLET_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/quilletConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/quilletConfig.cmake INSTALL_DESTINATION ${QUILLET_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/quilletConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quilletConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/quilletConfigVersion.cmake
  DESTINATION ${QUILLET_CMAKE_DIR})

# quillet.pc finds the prefix from its own place, so the tree may be installed anywhere.
file(RELATIVE_PATH QUILLET_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" QUILLET_PC_TO_PREFIX "${QUILLET_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/quillet.pc.in ${CMAKE_CURRENT_BINARY_DIR}/quillet.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillet.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set_target_properties(quillet_cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS quillet_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET quillet_python)
  file(RELATIVE_PATH quillet_python_to_lib /${QUILLET_PYTHON_INSTALL_DIR}/quillet /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(quillet_python PROPERTIES INSTALL_RPATH "$ORIGIN/${quillet_python_to_lib}")
  install(TARGETS quillet_python LIBRARY DESTINATION ${QUILLET_PYTHON_INSTALL_DIR}/quillet)
  install(FILES ${QUILLET_PYTHON_PACKAGE_FILES} DESTINATION ${QUILLET_PYTHON_INSTALL_DIR}/quillet)
  install(FILES ${QUILLET_PYTHON_PLOT_FILES} DESTINATION ${QUILLET_PYTHON_INSTALL_DIR}/quillet/plot)
endif()

# A consumer project built against an installed tree in a temporary prefix,
# with the warnings our own code builds clean with: the installed headers
# must not give a user's strict build a warning.
if(PROJECT_IS_TOP_LEVEL AND (NOT DEFINED BUILD_TESTING OR BUILD_TESTING))
  list(JOIN QUILLET_WARNING_FLAGS " " quillet_consumer_flags)
  add_test(NAME install_consumer COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${PROJECT_BINARY_DIR} -DWORK_DIR=${PROJECT_BINARY_DIR}/install_consumer
    -DCONSUMER_DIR=${PROJECT_SOURCE_DIR}/tests/api/consumer -DCXX=${CMAKE_CXX_COMPILER} -DPYTHON=${QUILLET_PYTHON}
    "-DCXX_FLAGS=${quillet_consumer_flags}$<$<BOOL:${QUILLET_SANITIZE}>: -fsanitize=address,undefined>"
    -P ${PROJECT_SOURCE_DIR}/tests/api/consumer/run_consumer.cmake)
endif()
