# The thread model's listener, factory and local-variable view, code
# breakpoints and the instruction-pointer row over the model fakes.
orx_gtest(engine_threads_tests LABEL debugger
  SOURCES unit/instruction_address_test.cpp unit/thread_listener_test.cpp
          unit/code_breakpoint_test.cpp unit/thread_locals_test.cpp
          fakes/change_item_fakes.cpp
          fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_threads_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_threads)
add_custom_command(TARGET engine_threads_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_threads_tests>/ORXDMG1.msg)

# The real thread factory: the other model factories stay the fake ones.
orx_gtest(engine_thread_factory_tests LABEL debugger
  SOURCES unit/thread_factory_test.cpp fakes/change_item_fakes.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)

# Code breakpoint conditions made by the test evaluator and tested by the
# program's events on hits of the scripted debuggee.
orx_gtest(engine_breakpoint_condition_tests LABEL debugger
  SOURCES unit/breakpoint_condition_test.cpp fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core engine_symbols
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests ${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests
           ${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests/evaltest)
target_compile_definitions(engine_breakpoint_condition_tests PRIVATE
  EVALTEST_DIR="$<TARGET_FILE_DIR:evaltest_xcx>")
add_dependencies(engine_breakpoint_condition_tests evaltest_xcx)

# The local symbols of parts over the HLL units of pefix images.
orx_gtest(engine_unit_locals_tests LABEL debugger
  SOURCES unit/unit_local_symbols_test.cpp fakes/model_fake_factories.cpp
  LIBS engine_fakes "$<LINK_GROUP:RESCAN,engine_symbols,engine_dsl,engine_core>"
       pefix_builder
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
target_compile_definitions(engine_unit_locals_tests PRIVATE
  PE_CHECK="${PROJECT_SOURCE_DIR}/tools/pefix/pe_check.py")

# An evaluate request through remote_send and through the dispatcher,
# evaluated by the test plug-in over the scripted debuggee's memory.
orx_gtest(engine_expression_request_tests LABEL debugger
  SOURCES unit/expression_request_evaltest_test.cpp fakes/change_item_fakes.cpp
          fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core engine_symbols engine_epdc_client
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests ${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests
           ${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests/evaltest)
target_compile_definitions(engine_expression_request_tests PRIVATE
  EVALTEST_DIR="$<TARGET_FILE_DIR:evaltest_xcx>")
add_dependencies(engine_expression_request_tests evaltest_xcx)
set_target_properties(engine_expression_request_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_expression_request)
add_custom_command(TARGET engine_expression_request_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_expression_request_tests>/ORXDMG1.msg)
