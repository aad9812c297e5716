# aligncluster-reference: the same sources built with ALIGNCLUSTER_REFERENCE=1, so that
# the plain best shift search and the full row-best pass after every merge run in place
# of the fast ones. Its standard output must match the tool's byte for byte; the test
# test_e2e_cluster runs both, and bench/endtoend/ladder.sh compares their speed.
add_library(aligncluster_core_reference STATIC ${ALIGNCLUSTER_SOURCES})
target_include_directories(aligncluster_core_reference PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(aligncluster_core_reference PUBLIC ALIGNCLUSTER_REFERENCE=1)
target_link_libraries(aligncluster_core_reference PUBLIC OpenMP::OpenMP_CXX)

add_executable(aligncluster-reference ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(aligncluster-reference PRIVATE aligncluster_core_reference)

# The test folders are added after this file: hand the whole-run test the reference
# binary once they exist.
function(aligncluster_reference_for_tests)
  if(TARGET test_e2e_cluster)
    add_dependencies(test_e2e_cluster aligncluster-reference)
    target_compile_definitions(test_e2e_cluster PRIVATE
      ALIGNCLUSTER_REFERENCE_BINARY="$<TARGET_FILE:aligncluster-reference>")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL aligncluster_reference_for_tests)
