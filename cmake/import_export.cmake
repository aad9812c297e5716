# aligncluster-import (tables and arrays to an input document) and aligncluster-export
# (a result document to the forms other tools read). Their sources stay out of src/;
# they link the JSON layer alone (the parser and the messages), not the clustering.
include(GNUInstallDirs)
add_library(aligncluster_tools_common STATIC)
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/common)
target_include_directories(aligncluster_tools_common PUBLIC ${PROJECT_SOURCE_DIR}/tools/common)
target_link_libraries(aligncluster_tools_common PUBLIC aligncluster_json)

foreach(tool import export)
  add_executable(aligncluster-${tool})
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/${tool})
  target_link_libraries(aligncluster-${tool} PRIVATE aligncluster_tools_common)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tools/${tool}/${tool}_options.cpp PROPERTIES
    COMPILE_DEFINITIONS "ALIGNCLUSTER_VERSION=\"${PROJECT_VERSION}\"")
  install(TARGETS aligncluster-${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
