# Breakpoints, registers and the stack view through the engine library's
# entry points, on debuggees under qemu-i386, judged by nm, objdump and gdb.
orx_gtest(engine_breakpoint_road_tests LABEL debugger
  SOURCES transport/breakpoint_road_test.cpp transport/engine_library.cpp
  LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
target_compile_definitions(engine_breakpoint_road_tests PRIVATE
  ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" ORX_DEBUGGEE_DIR="${ORX_DEBUGGEE_DIR}"
  ORX_ENGINE_MESSAGES="${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg")
add_dependencies(engine_breakpoint_road_tests ORXDDLE1 i386_debuggees)

# A model reset with breakpoints set, over the scripted debuggee system.
orx_gtest(engine_model_reset_breakpoint_tests LABEL debugger
  SOURCES unit/model_reset_breakpoints_test.cpp fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_model_reset_breakpoint_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_model_reset_breakpoints)
add_custom_command(TARGET engine_model_reset_breakpoint_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_model_reset_breakpoint_tests>/ORXDMG1.msg)
