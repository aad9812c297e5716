# Installation: the tool, the plotting program (cmake/plot.cmake) and the manual pages,
# and the version that --version prints.
include(GNUInstallDirs)

set_source_files_properties(${PROJECT_SOURCE_DIR}/src/app/usage.cpp PROPERTIES
  COMPILE_DEFINITIONS "ALIGNCLUSTER_VERSION=\"${PROJECT_VERSION}\"")

install(TARGETS aligncluster RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/aligncluster.1 ${PROJECT_SOURCE_DIR}/man/aligncluster-plot.1
  ${PROJECT_SOURCE_DIR}/man/aligncluster-import.1 ${PROJECT_SOURCE_DIR}/man/aligncluster-export.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The MPI build (cmake/mpi.cmake), where it is built.
if(TARGET aligncluster-mpi)
  install(TARGETS aligncluster-mpi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/aligncluster-mpi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
