# The type requests through the engine library's entry points with the test
# evaluator "xrp" on the evaluator search.
if(TARGET evaltest_xrp)
  orx_gtest(engine_types_road_tests LABEL debugger
    SOURCES transport/types_road_test.cpp transport/engine_library.cpp
    LIBS engine_epdc_client engine_symbols_headers win32 ${CMAKE_DL_LIBS}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests
             ${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests/evaltest)
  target_compile_definitions(engine_types_road_tests PRIVATE
    ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>"
    EVALTEST_DIR="$<TARGET_FILE_DIR:evaltest_xrp>")
  add_dependencies(engine_types_road_tests ORXDDLE1 evaltest_xrp)
endif()
