# aligncluster-plot: draws a result document as an SVG picture. Its sources stay out of
# src/; it links the JSON layer alone (the parser and the messages), not the clustering.
include(GNUInstallDirs)
# The reader and the drawing form a library of their own, which the fuzz target shares.
add_library(aligncluster_plot STATIC)
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/plot)
target_include_directories(aligncluster_plot PUBLIC ${PROJECT_SOURCE_DIR}/tools/plot)
target_link_libraries(aligncluster_plot PUBLIC aligncluster_tools_common)
add_executable(aligncluster-plot ${PROJECT_SOURCE_DIR}/tools/plot/main.cpp)
target_link_libraries(aligncluster-plot PRIVATE aligncluster_plot)
target_compile_definitions(aligncluster-plot PRIVATE ALIGNCLUSTER_VERSION="${PROJECT_VERSION}")
install(TARGETS aligncluster-plot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
