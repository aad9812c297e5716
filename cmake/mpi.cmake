# aligncluster-mpi: the clustering run spread over the processes of an MPI job, built
# from the core library and the sources in src/mpi/. Skipped where MPI is missing.
find_package(MPI COMPONENTS CXX)
if(MPI_CXX_FOUND)
  file(GLOB ALIGNCLUSTER_MPI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/mpi/*.cpp)
  add_executable(aligncluster-mpi ${PROJECT_SOURCE_DIR}/src/app/mpi_main.cpp ${ALIGNCLUSTER_MPI_SOURCES})
  target_link_libraries(aligncluster-mpi PRIVATE aligncluster_core MPI::MPI_CXX)
else()
  message(STATUS "MPI not found: aligncluster-mpi is not built (Debian: libopenmpi-dev openmpi-bin)")
endif()

# The test folder tests/e2e_mpi/ is added after this file: hand its program the binary
# and the launcher once it exists.
function(aligncluster_mpi_for_tests)
  if(TARGET test_e2e_mpi AND TARGET aligncluster-mpi)
    add_dependencies(test_e2e_mpi aligncluster-mpi)
    target_compile_definitions(test_e2e_mpi PRIVATE
      ALIGNCLUSTER_MPI_BINARY="$<TARGET_FILE:aligncluster-mpi>"
      ALIGNCLUSTER_MPIEXEC="${MPIEXEC_EXECUTABLE}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL aligncluster_mpi_for_tests)

# The benchmark's profile of a run (bench/mpi/scaling.py preloads it).
if(MPI_CXX_FOUND AND ALIGNCLUSTER_BENCH)
  add_library(aligncluster_mpi_profile SHARED ${PROJECT_SOURCE_DIR}/bench/mpi/allreduce_profile.cpp)
  target_link_libraries(aligncluster_mpi_profile PRIVATE MPI::MPI_CXX)
endif()
