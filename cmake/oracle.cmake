# The oracle: a plain model of the whole tool (tests/oracle/model.py), checked on cases
# worked out by hand, then run against the tool on random documents with a fixed seed
# and on the documents kept in tests/oracle/fixtures/.
if(ALIGNCLUSTER_TESTS)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME oracle_model_examples
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/oracle/model_examples.py
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  add_test(NAME oracle_random_documents
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/oracle/oracle.py
            --binary $<TARGET_FILE:aligncluster> --count 250 --seed 20261220 --jobs 2
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  file(GLOB ALIGNCLUSTER_ORACLE_FIXTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/oracle/fixtures/*.json)
  if(ALIGNCLUSTER_ORACLE_FIXTURES)
    add_test(NAME oracle_fixtures
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/oracle/oracle.py
              --binary $<TARGET_FILE:aligncluster> --jobs 2 --files ${ALIGNCLUSTER_ORACLE_FIXTURES}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  endif()
endif()
