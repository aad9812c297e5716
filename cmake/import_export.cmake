# aligncluster-import (tables and arrays to an input document) and aligncluster-export
# (a result document to the forms other tools read). Their sources stay out of src/;
# they link the JSON layer alone (the parser and the messages), not the clustering.
include(GNUInstallDirs)
file(GLOB ALIGNCLUSTER_TOOLS_COMMON CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/common/*.cpp)
add_library(aligncluster_tools_common STATIC ${ALIGNCLUSTER_TOOLS_COMMON})
target_include_directories(aligncluster_tools_common PUBLIC ${PROJECT_SOURCE_DIR}/tools/common)
target_link_libraries(aligncluster_tools_common PUBLIC aligncluster_json)

foreach(tool import export)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/${tool}/*.cpp)
  add_executable(aligncluster-${tool} ${sources})
  target_link_libraries(aligncluster-${tool} PRIVATE aligncluster_tools_common)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tools/${tool}/${tool}_options.cpp PROPERTIES
    COMPILE_DEFINITIONS "ALIGNCLUSTER_VERSION=\"${PROJECT_VERSION}\"")
  install(TARGETS aligncluster-${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
