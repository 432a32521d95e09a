# The close, terminate, status and child requests over the loader fakes, the
# run-control requests cut short or pointing past their ends, processes that
# end while a request waits, and the rare rows of the start and step replies.
orx_gtest(engine_session_request_tests LABEL debugger
  SOURCES unit/session_requests_test.cpp unit/hostile_requests_test.cpp
          unit/process_end_requests_test.cpp unit/start_step_rows_test.cpp
          unit/cut_short_run_requests_test.cpp
          fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_session_request_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_session_requests)
add_custom_command(TARGET engine_session_request_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_session_request_tests>/ORXDMG1.msg)
