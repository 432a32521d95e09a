# Run control through the engine library's entry points: programs that end
# while a request waits or are left running, and storage monitors, reads and
# updates on debuggees under qemu-i386.
orx_gtest(engine_run_control_road_tests LABEL debugger
  SOURCES transport/run_control_road_test.cpp transport/engine_library.cpp
  LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
target_compile_definitions(engine_run_control_road_tests PRIVATE
  ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" ORX_DEBUGGEE_DIR="${ORX_DEBUGGEE_DIR}")
add_dependencies(engine_run_control_road_tests ORXDDLE1 i386_debuggees)

# The stub packets of a conditional breakpoint's hits, counted by a recording
# proxy on PATH in place of qemu-i386 (the condition needs the C++ evaluator).
orx_selected(debugger/eval-cxx with_cxx_evaluator)
if(with_cxx_evaluator)
  orx_gtest(engine_stub_packets_road_tests LABEL debugger
    SOURCES transport/stub_packets_road_test.cpp transport/engine_library.cpp
    LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
  target_compile_definitions(engine_stub_packets_road_tests PRIVATE
    ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" ORX_DEBUGGEE_DIR="${ORX_DEBUGGEE_DIR}"
    ORX_STUB_PROXY="${PROJECT_SOURCE_DIR}/platform/win32/tests/qemu/recording_stub_proxy.py")
  add_dependencies(engine_stub_packets_road_tests ORXDDLE1 ORXDXCX1 i386_debuggees)
endif()
