# aligncluster-mpi: the clustering run spread over the processes of an MPI job, built
# from the core library and the libraries of src/mpi/. Skipped where MPI is missing;
# tests/ and bench/ look for the target.
find_package(MPI COMPONENTS CXX)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/mpi)
if(MPI_CXX_FOUND)
  add_executable(aligncluster-mpi ${PROJECT_SOURCE_DIR}/src/app/mpi_main.cpp)
  target_link_libraries(aligncluster-mpi PRIVATE aligncluster_mpi)
else()
  message(STATUS "MPI not found: aligncluster-mpi is not built (Debian: libopenmpi-dev openmpi-bin)")
endif()
