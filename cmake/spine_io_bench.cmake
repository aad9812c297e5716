# The reading and writing half of the tool, for bench/io/run.sh.
add_executable(aligncluster_read_write ${PROJECT_SOURCE_DIR}/bench/io/read_write_main.cpp)
target_link_libraries(aligncluster_read_write PRIVATE aligncluster_core)
