# The step into at the first stop of programs of the gcc -m32 -g corpus under
# qemu-i386, through the engine library's entry points, judged by gdb; frames_O0
# is the repeated stops road's.
if(TARGET dwarf_corpus_frames_O0)
  orx_gtest(engine_first_step_road_tests LABEL debugger
    SOURCES transport/first_step_road_test.cpp transport/engine_library.cpp
    LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
  target_compile_definitions(engine_first_step_road_tests PRIVATE
    ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" ORX_DWARF_CORPUS_DIR="${ORX_DWARF_CORPUS_DIR}")
  add_dependencies(engine_first_step_road_tests ORXDDLE1 dwarf_corpus_frames_O0
                   dwarf_corpus_list_O1 dwarf_corpus_values_O0 dwarf_corpus_list_static)
endif()
