# Steps, breakpoints and stack frames through the engine library's entry
# points: scripted debuggees that end at their first stop, and dbg_basic under
# qemu-i386 judged by objdump, nm and gdb.
orx_gtest(engine_run_steps_road_tests LABEL debugger
  SOURCES transport/run_steps_road_test.cpp transport/engine_library.cpp
  LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
target_compile_definitions(engine_run_steps_road_tests PRIVATE
  ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" ORX_DEBUGGEE_DIR="${ORX_DEBUGGEE_DIR}"
  ORX_TEST_MAKER_PATH="$<TARGET_FILE:engine_test_address_maker>")
add_dependencies(engine_run_steps_road_tests ORXDDLE1 i386_debuggees engine_test_address_maker)
