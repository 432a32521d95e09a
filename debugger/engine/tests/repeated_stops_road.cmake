# Stop after stop in one session, judged by gdb: frames.c of the gcc -m32 -g
# corpus under qemu-i386 through the engine library's entry points.
orx_selected(debugger/eval-cxx with_cxx_evaluator)
if(TARGET dwarf_corpus AND with_cxx_evaluator)
  add_dwarf_program(frames_O0 -O0 frames.c)
  orx_gtest(engine_repeated_stops_road_tests LABEL debugger
    SOURCES transport/repeated_stops_road_test.cpp transport/engine_library.cpp
    LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
  target_compile_definitions(engine_repeated_stops_road_tests PRIVATE
    ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" ORX_DWARF_CORPUS_DIR="${ORX_DWARF_CORPUS_DIR}")
  add_dependencies(engine_repeated_stops_road_tests ORXDDLE1 ORXDXCX1 dwarf_corpus_frames_O0)
endif()
