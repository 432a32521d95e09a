# Source-level debugging of the gcc -m32 -g corpus under qemu-i386 through the
# engine library's entry points, judged by gdb on the same program, and a
# program the back end compiled, judged by the back end's code listing.
orx_selected(debugger/eval-cxx with_cxx_evaluator)
if(TARGET dwarf_corpus AND with_cxx_evaluator)
  orx_gtest(engine_dwarf_road_tests LABEL debugger
    SOURCES transport/dwarf_twin_road_test.cpp transport/main_arguments_road_test.cpp
            transport/machine_level_road_test.cpp transport/engine_library.cpp
    LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
  target_compile_definitions(engine_dwarf_road_tests PRIVATE
    ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" ORX_DWARF_CORPUS_DIR="${ORX_DWARF_CORPUS_DIR}"
    ORX_DWARF_CORPUS_SOURCE="${ORX_DWARF_CORPUS_SOURCE}"
    DBGTWIN="$<TARGET_FILE:dbgtwin>")
  add_dependencies(engine_dwarf_road_tests ORXDDLE1 ORXDXCX1 dwarf_corpus dbgtwin)
  # And a program the back end compiled (-T S), where the back end is built.
  orx_selected(codegen with_back_end)
  if(with_back_end)
    target_compile_definitions(engine_dwarf_road_tests PRIVATE
      WCASM="$<TARGET_FILE:wcasm>" BACKEND="$<TARGET_FILE:backend>"
      ABBR_TABLE="${PROJECT_SOURCE_DIR}/codegen/e2e/abbr_table.s"
      DWARF_LINES_DIR="${PROJECT_SOURCE_DIR}/codegen/e2e/dwarf_lines")
    add_dependencies(engine_dwarf_road_tests wcasm backend)
    # And a program of the run time's on its own, linked with the i386 tree
    # (build.sh builds it at build/i386 before the tests run).
    set(ORX_I386_TREE ${PROJECT_SOURCE_DIR}/build/i386 CACHE PATH "The i386 tree the road links with")
    target_compile_definitions(engine_dwarf_road_tests PRIVATE
      ORX_I386_TREE="${ORX_I386_TREE}"
      RUNTIME_PROGRAMS_DIR="${PROJECT_SOURCE_DIR}/pliruntime/programs")
  endif()
endif()
