# Aggregates of a gcc -m32 -g program of our own, evaluated through the
# engine library's entry points under qemu-i386 and judged by gdb.
orx_selected(debugger/eval-cxx with_cxx_evaluator)
if(with_cxx_evaluator AND TARGET dbgtwin)
  orx_gtest(engine_aggregate_road_tests LABEL debugger
    SOURCES transport/aggregate_values_road_test.cpp transport/engine_library.cpp
    LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
  target_compile_definitions(engine_aggregate_road_tests PRIVATE
    ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>"
    AGGREGATES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/transport/aggregates")
  add_dependencies(engine_aggregate_road_tests ORXDDLE1 ORXDXCX1 dbgtwin)
endif()
