# aligncluster-plot: draws a result document as an SVG picture. Its sources stay out of
# src/, which forms the core library; it uses the core's JSON parser and messages.
include(GNUInstallDirs)
# The reader and the drawing form a library of their own, which the fuzz target shares.
file(GLOB ALIGNCLUSTER_PLOT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/plot/*.cpp)
list(FILTER ALIGNCLUSTER_PLOT_SOURCES EXCLUDE REGEX "/tools/plot/main\\.cpp$")
add_library(aligncluster_plot STATIC ${ALIGNCLUSTER_PLOT_SOURCES})
target_include_directories(aligncluster_plot PUBLIC ${PROJECT_SOURCE_DIR}/tools/plot)
target_link_libraries(aligncluster_plot PUBLIC aligncluster_core)
add_executable(aligncluster-plot ${PROJECT_SOURCE_DIR}/tools/plot/main.cpp)
target_link_libraries(aligncluster-plot PRIVATE aligncluster_plot)
target_compile_definitions(aligncluster-plot PRIVATE ALIGNCLUSTER_VERSION="${PROJECT_VERSION}")
install(TARGETS aligncluster-plot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(ALIGNCLUSTER_TESTS)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  # Structural checks of the SVG of small hand-made result documents.
  add_test(NAME plot_svg_structure
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/plot/check_plot.py
            $<TARGET_FILE:aligncluster-plot> $<TARGET_FILE:aligncluster>
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  # The linkage example of examples/ on a fixture.
  add_test(NAME example_linkage
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/examples/test_linkage.py
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endif()
