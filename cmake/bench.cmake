# Microbenchmarks of the best shift search kernels (Google Benchmark), with
#   cmake -DALIGNCLUSTER_BENCH=ON ...; bench/kernels/ratios.py BUILD_DIR prints the ratios.
if(ALIGNCLUSTER_BENCH)
  find_package(benchmark REQUIRED)
  file(GLOB ALIGNCLUSTER_KERNEL_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/kernels/*.cpp)
  add_executable(bench_kernels ${ALIGNCLUSTER_KERNEL_BENCH_SOURCES})
  target_link_libraries(bench_kernels PRIVATE aligncluster_core benchmark::benchmark)
endif()
