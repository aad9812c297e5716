# libFuzzer targets (clang only): configure a build dir of its own with
#   CXX=clang++ cmake -DALIGNCLUSTER_FUZZ=ON -DALIGNCLUSTER_TESTS=OFF ...
# fuzz/run.sh does that and runs them.
option(ALIGNCLUSTER_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(ALIGNCLUSTER_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ALIGNCLUSTER_FUZZ needs clang++ (libFuzzer)")
  endif()
  # The libraries are instrumented for coverage and checked by both sanitizers; any finding
  # of undefined behaviour stops the run like a crash.
  set(ALIGNCLUSTER_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer -g)
  # Set on the JSON layer, they reach every library and program that links it.
  target_compile_options(aligncluster_json PUBLIC ${ALIGNCLUSTER_FUZZ_FLAGS}
                         $<$<COMPILE_LANGUAGE:CXX>:-fsanitize=fuzzer-no-link>)
  target_link_options(aligncluster_json INTERFACE -fsanitize=address,undefined)

  foreach(target fuzz_parse fuzz_run fuzz_shift_search)
    add_executable(${target} ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp
                             ${PROJECT_SOURCE_DIR}/fuzz/harness.cpp)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    target_link_libraries(${target} PRIVATE aligncluster_core)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  endforeach()

  # The import on tables and arrays, each document it writes read back by the tool's reader.
  add_executable(fuzz_import ${PROJECT_SOURCE_DIR}/fuzz/fuzz_import.cpp ${PROJECT_SOURCE_DIR}/fuzz/harness.cpp
                             ${PROJECT_SOURCE_DIR}/fuzz/utf8_check.cpp)
  target_include_directories(fuzz_import PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(fuzz_import PRIVATE aligncluster_import aligncluster_core)
  target_link_options(fuzz_import PRIVATE -fsanitize=fuzzer)

  # The export on result documents, every subcommand, each output checked for its form.
  add_executable(fuzz_export ${PROJECT_SOURCE_DIR}/fuzz/fuzz_export.cpp ${PROJECT_SOURCE_DIR}/fuzz/export_check.cpp
                             ${PROJECT_SOURCE_DIR}/fuzz/harness.cpp ${PROJECT_SOURCE_DIR}/fuzz/utf8_check.cpp)
  target_include_directories(fuzz_export PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(fuzz_export PRIVATE aligncluster_export aligncluster_core)
  target_link_options(fuzz_export PRIVATE -fsanitize=fuzzer)

  # The plotting program's reader and drawing, each picture checked for well-formed XML.
  add_executable(fuzz_plot ${PROJECT_SOURCE_DIR}/fuzz/fuzz_plot.cpp ${PROJECT_SOURCE_DIR}/fuzz/xml_check.cpp)
  target_link_libraries(fuzz_plot PRIVATE aligncluster_plot)
  target_link_options(fuzz_plot PRIVATE -fsanitize=fuzzer)
endif()
