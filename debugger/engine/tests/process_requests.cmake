# Process requests over the loader fakes.
orx_gtest(engine_process_request_tests LABEL debugger
  SOURCES unit/process_requests_test.cpp fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_process_request_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_process_requests)
add_custom_command(TARGET engine_process_request_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_process_request_tests>/ORXDMG1.msg)

# Register, stack-view, monitor-tree and type requests over the i386 description and scripted
# threads.
orx_gtest(engine_thread_view_request_tests LABEL debugger
  SOURCES unit/register_requests_test.cpp unit/stack_view_requests_test.cpp
          unit/monitor_tree_requests_test.cpp
          unit/monitor_deref_request_test.cpp
          fakes/model_fake_factories.cpp fakes/change_item_fakes.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_thread_view_request_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_thread_view_requests)
add_custom_command(TARGET engine_thread_view_request_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_thread_view_request_tests>/ORXDMG1.msg)

# The process requests through the loaded engine library.
orx_gtest(engine_process_round_trip_tests LABEL debugger
  SOURCES transport/process_round_trip_test.cpp transport/engine_library.cpp
  LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
target_compile_definitions(engine_process_round_trip_tests PRIVATE
  ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" ORX_DEBUGGEE_DIR="${ORX_DEBUGGEE_DIR}")
add_dependencies(engine_process_round_trip_tests ORXDDLE1 i386_debuggees)

# The TOV evaluator's one-time loading and the host's library search.
orx_gtest(engine_tov_initialise_tests LABEL debugger
  SOURCES unit/tov_initialise_test.cpp
  LIBS engine_symbols "$<LINK_GROUP:RESCAN,engine_dsl,engine_core>")


# Storage-change and load breakpoints over the scripted debuggee system.
orx_gtest(engine_watch_load_breakpoint_tests LABEL debugger
  SOURCES unit/watch_load_breakpoints_test.cpp fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_watch_load_breakpoint_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_watch_load_breakpoints)
add_custom_command(TARGET engine_watch_load_breakpoint_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_watch_load_breakpoint_tests>/ORXDMG1.msg)
