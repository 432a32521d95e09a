# The thread model's listener and factory, code breakpoints and the
# instruction-pointer row over the model fakes.
orx_gtest(engine_threads_tests LABEL debugger
  SOURCES unit/instruction_address_test.cpp unit/thread_listener_test.cpp
          unit/code_breakpoint_test.cpp
          fakes/change_item_fakes.cpp
          fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_threads_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_threads)
add_custom_command(TARGET engine_threads_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_threads_tests>/ORXDMG1.msg)

# The real thread factory: the other model factories stay the interim ones.
orx_gtest(engine_thread_factory_tests LABEL debugger
  SOURCES unit/thread_factory_test.cpp fakes/change_item_fakes.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
