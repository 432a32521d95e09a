# The close, terminate, status and child requests over the loader fakes, and
# the run-control requests cut short or pointing past their ends.
orx_gtest(engine_session_request_tests LABEL debugger
  SOURCES unit/session_requests_test.cpp unit/hostile_requests_test.cpp
          fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_session_request_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_session_requests)
add_custom_command(TARGET engine_session_request_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_session_request_tests>/ORXDMG1.msg)
