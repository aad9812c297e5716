# aligncluster-mpi: the clustering run spread over the processes of an MPI job, built
# from the core library and the sources in src/mpi/ (which the core library leaves
# out). Skipped where MPI is missing; tests/ and bench/ look for the target.
find_package(MPI COMPONENTS CXX)
if(MPI_CXX_FOUND)
  file(GLOB ALIGNCLUSTER_MPI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/mpi/*.cpp)
  add_executable(aligncluster-mpi ${PROJECT_SOURCE_DIR}/src/app/mpi_main.cpp ${ALIGNCLUSTER_MPI_SOURCES})
  target_link_libraries(aligncluster-mpi PRIVATE aligncluster_core MPI::MPI_CXX)
else()
  message(STATUS "MPI not found: aligncluster-mpi is not built (Debian: libopenmpi-dev openmpi-bin)")
endif()
