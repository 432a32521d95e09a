# A PL/I program of our own, compiled by the back end and linked with the
# i386 run time, debugged with PL/I expressions through the engine library's
# entry points under qemu-i386, judged by gdb on the same program.
orx_selected(debugger/eval-pli with_pli_evaluator)
orx_selected(codegen with_back_end)
orx_selected(tools/plisym with_plisym)
if(with_pli_evaluator AND with_back_end AND with_plisym)
  orx_gtest(engine_pli_road_tests LABEL debugger
    SOURCES transport/pli_program_road_test.cpp transport/pli_blocks_road_test.cpp
            transport/engine_library.cpp
    LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
  set(ORX_I386_TREE ${PROJECT_SOURCE_DIR}/build/i386 CACHE PATH "The i386 tree the road links with")
  target_compile_definitions(engine_pli_road_tests PRIVATE
    ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" DBGTWIN="$<TARGET_FILE:dbgtwin>"
    SYMDUMP="$<TARGET_FILE:symdump>" PLISYM="$<TARGET_FILE:plisym_tool>"
    WCASM="$<TARGET_FILE:wcasm>" BACKEND="$<TARGET_FILE:backend>"
    ABBR_TABLE="${PROJECT_SOURCE_DIR}/codegen/e2e/abbr_table.s"
    PLI_PROGRAM_DIR="${CMAKE_CURRENT_SOURCE_DIR}/transport/pli_program"
    RUNTIME_PROGRAMS_DIR="${PROJECT_SOURCE_DIR}/pliruntime/programs"
    ORX_I386_TREE="${ORX_I386_TREE}")
  add_dependencies(engine_pli_road_tests ORXDDLE1 orxdxpl1 dbgtwin symdump plisym_tool wcasm
                   backend)
  # And a COBOL unit of our own through the same road.
  orx_selected(debugger/eval-cobol with_cobol_evaluator)
  if(with_cobol_evaluator)
    target_compile_definitions(engine_pli_road_tests PRIVATE WITH_COBOL_EVALUATOR)
    add_dependencies(engine_pli_road_tests ORXDXCB1)
    # COBOL items described by their descriptor texts, judged by gdb.
    orx_gtest(engine_cobol_road_tests LABEL debugger
      SOURCES transport/cobol_items_road_test.cpp transport/engine_library.cpp
      LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
      INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
    target_compile_definitions(engine_cobol_road_tests PRIVATE
      ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>" WCASM="$<TARGET_FILE:wcasm>"
      BACKEND="$<TARGET_FILE:backend>" DBGTWIN="$<TARGET_FILE:dbgtwin>"
      SYMDUMP="$<TARGET_FILE:symdump>"
      ABBR_TABLE="${PROJECT_SOURCE_DIR}/codegen/e2e/abbr_table.s"
      COBOL_ITEMS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/transport/cobol_items")
    add_dependencies(engine_cobol_road_tests ORXDDLE1 ORXDXCB1 wcasm backend dbgtwin
                     symdump)
  endif()
endif()
