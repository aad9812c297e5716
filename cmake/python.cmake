# The Python module `aligncluster`: a package of Python files (tools/python/aligncluster)
# and a compiled part (_core) that runs the clustering in-process. It is built for
# Debian's /usr/bin/python3, which has NumPy, with pybind11's headers; where those are
# missing it is skipped with a message. Not in the sanitizer build: a Python extension
# under AddressSanitizer needs the runtime preloaded into the interpreter.
set(ALIGNCLUSTER_DEBIAN_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with NumPy, SciPy and Biopython")

function(aligncluster_python_query variable code)
  execute_process(COMMAND ${ALIGNCLUSTER_DEBIAN_PYTHON} -c "${code}"
    OUTPUT_VARIABLE output RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0)
    set(${variable} "${output}" PARENT_SCOPE)
  else()
    set(${variable} "" PARENT_SCOPE)
  endif()
endfunction()

# The sources of a library target and of the project libraries it links, and the other
# libraries they link, for a copy built as position-independent code: a module is a
# shared object, the tool is not.
function(aligncluster_library_parts target sources_variable links_variable)
  get_target_property(sources ${target} SOURCES)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    set(links)
  endif()
  set(external)
  foreach(link IN LISTS links)
    set(project_library OFF)
    if(TARGET ${link})
      get_target_property(type ${link} TYPE)
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported AND (type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY"))
        set(project_library ON)
      endif()
    endif()
    if(project_library)
      aligncluster_library_parts(${link} linked_sources linked_links)
      list(APPEND sources ${linked_sources})
      list(APPEND external ${linked_links})
    else()
      list(APPEND external ${link})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES external)
  set(${sources_variable} ${sources} PARENT_SCOPE)
  set(${links_variable} ${external} PARENT_SCOPE)
endfunction()

set(ALIGNCLUSTER_PYTHON_MODULE OFF)
if(ALIGNCLUSTER_SANITIZE OR ALIGNCLUSTER_FUZZ)
  message(STATUS "Python module: not in a sanitizer build")
elseif(NOT EXISTS ${ALIGNCLUSTER_DEBIAN_PYTHON})
  message(STATUS "Python module: skipped, no ${ALIGNCLUSTER_DEBIAN_PYTHON}")
else()
  aligncluster_python_query(ALIGNCLUSTER_PYTHON_INCLUDE "import sysconfig; print(sysconfig.get_paths()['include'])")
  aligncluster_python_query(ALIGNCLUSTER_PYTHON_SUFFIX "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX'))")
  aligncluster_python_query(ALIGNCLUSTER_PYTHON_VERSION "import sys; print('%d.%d' % sys.version_info[:2])")
  aligncluster_python_query(ALIGNCLUSTER_PYTHON_NUMPY "import numpy; print(numpy.__version__)")
  find_path(ALIGNCLUSTER_PYBIND11_INCLUDE pybind11/pybind11.h)
  if(NOT EXISTS "${ALIGNCLUSTER_PYTHON_INCLUDE}/Python.h")
    message(STATUS "Python module: skipped, no Python.h for ${ALIGNCLUSTER_DEBIAN_PYTHON} (python3-dev)")
  elseif(NOT ALIGNCLUSTER_PYBIND11_INCLUDE)
    message(STATUS "Python module: skipped, no pybind11 headers (pybind11-dev)")
  elseif(NOT ALIGNCLUSTER_PYTHON_NUMPY)
    message(STATUS "Python module: skipped, no NumPy for ${ALIGNCLUSTER_DEBIAN_PYTHON} (python3-numpy)")
  else()
    set(ALIGNCLUSTER_PYTHON_MODULE ON)
  endif()
endif()

if(ALIGNCLUSTER_PYTHON_MODULE)
  aligncluster_library_parts(aligncluster_core ALIGNCLUSTER_PYTHON_CORE_SOURCES ALIGNCLUSTER_PYTHON_CORE_LINKS)
  add_library(aligncluster_core_pic STATIC ${ALIGNCLUSTER_PYTHON_CORE_SOURCES})
  target_include_directories(aligncluster_core_pic PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(aligncluster_core_pic PUBLIC $<TARGET_PROPERTY:aligncluster_core,COMPILE_DEFINITIONS>)
  target_link_libraries(aligncluster_core_pic PUBLIC ${ALIGNCLUSTER_PYTHON_CORE_LINKS})
  set_target_properties(aligncluster_core_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)

  # The package is assembled in the build tree (build/python/aligncluster), so that
  # PYTHONPATH=build/python finds it as it will be installed.
  set(ALIGNCLUSTER_PYTHON_PACKAGE ${PROJECT_BINARY_DIR}/python/aligncluster)
  add_library(aligncluster_python MODULE ${PROJECT_SOURCE_DIR}/tools/python/core_module.cpp
                                         ${PROJECT_SOURCE_DIR}/tools/python/document_numbers.cpp
                                         ${PROJECT_SOURCE_DIR}/tools/python/in_process_run.cpp
                                         ${PROJECT_SOURCE_DIR}/tools/python/run_thread.cpp)
  target_include_directories(aligncluster_python SYSTEM PRIVATE
    ${ALIGNCLUSTER_PYTHON_INCLUDE} ${ALIGNCLUSTER_PYBIND11_INCLUDE})
  target_link_libraries(aligncluster_python PRIVATE aligncluster_core_pic)
  target_compile_definitions(aligncluster_python PRIVATE ALIGNCLUSTER_VERSION="${PROJECT_VERSION}")
  set_target_properties(aligncluster_python PROPERTIES
    OUTPUT_NAME _core PREFIX "" SUFFIX "${ALIGNCLUSTER_PYTHON_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY ${ALIGNCLUSTER_PYTHON_PACKAGE}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  file(GLOB ALIGNCLUSTER_PYTHON_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/python/aligncluster/*.py)
  foreach(file ${ALIGNCLUSTER_PYTHON_FILES})
    get_filename_component(name ${file} NAME)
    configure_file(${file} ${ALIGNCLUSTER_PYTHON_PACKAGE}/${name} COPYONLY)
  endforeach()

  # Installed where Debian's interpreter looks: dist-packages below /usr for the
  # prefix /usr, below lib/python3.X for any other (/usr/local by default).
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(default_dir lib/python3/dist-packages)
  else()
    set(default_dir lib/python${ALIGNCLUSTER_PYTHON_VERSION}/dist-packages)
  endif()
  set(ALIGNCLUSTER_PYTHON_INSTALL_DIR ${default_dir} CACHE STRING
    "Directory below the prefix that receives the aligncluster package")
  install(TARGETS aligncluster_python LIBRARY DESTINATION ${ALIGNCLUSTER_PYTHON_INSTALL_DIR}/aligncluster)
  install(FILES ${ALIGNCLUSTER_PYTHON_FILES} DESTINATION ${ALIGNCLUSTER_PYTHON_INSTALL_DIR}/aligncluster)
endif()
