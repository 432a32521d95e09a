# The values of a gcc -m32 -g program of the corpus at a stop, through the
# engine library's entry points under qemu-i386, judged by gdb.
orx_selected(debugger/eval-cxx with_cxx_evaluator)
if(TARGET dwarf_corpus AND with_cxx_evaluator)
  orx_gtest(engine_values_road_tests LABEL debugger
    SOURCES transport/values_road_test.cpp transport/engine_library.cpp
    LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
  target_compile_definitions(engine_values_road_tests PRIVATE
    ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" ORX_DWARF_CORPUS_DIR="${ORX_DWARF_CORPUS_DIR}")
  add_dependencies(engine_values_road_tests ORXDDLE1 ORXDXCX1 dwarf_corpus dbgtwin)
endif()
