# Thread commands, debuggee calls, the heap check and thread notices.
set(IDSL_COMMANDS_TEST_DIR ${CMAKE_BINARY_DIR}/tests/idsl_commands)

orx_gtest(idsl_debuggee_call_tests LABEL debugger
  SOURCES commands/debuggee_call_test.cpp commands/heap_check_report_test.cpp
          commands/heap_report_stop_test.cpp commands/thread_command_test.cpp
  LIBS idsl_nt_test_support)
# The heap-check catalog beside the tests, with texts of their own after the
# run time's.
set_target_properties(idsl_debuggee_call_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${IDSL_COMMANDS_TEST_DIR})
add_custom_command(TARGET idsl_debuggee_call_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E cat ${CMAKE_CURRENT_SOURCE_DIR}/../nt/messages/zkpwrtm.msg
          ${CMAKE_CURRENT_SOURCE_DIR}/commands/zkpwrtm_test_texts.msg
          > ${IDSL_COMMANDS_TEST_DIR}/zkpwrtm.msg
  VERBATIM)

orx_gtest(idsl_thread_notice_tests LABEL debugger
  SOURCES commands/thread_notice_test.cpp
  LIBS engine_core)

# The step command where a step into a call leaves the step's ranges.
orx_gtest(idsl_step_command_tests LABEL debugger
  SOURCES commands/step_into_call_test.cpp
  LIBS idsl_stepping_support)
