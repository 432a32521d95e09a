# Run-control requests: breakpoint set, state and settings requests over the
# model fakes.
orx_gtest(engine_request_tests LABEL debugger
  SOURCES unit/breakpoint_requests_test.cpp unit/address_breakpoint_requests_test.cpp
          fakes/model_fake_factories.cpp fakes/change_item_fakes.cpp
          fakes/test_address_breakpoint.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_request_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_requests)
add_custom_command(TARGET engine_request_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_request_tests>/ORXDMG1.msg)
