# Line and address breakpoints over m.c's image in a scripted process.
if(TARGET engine_symbols_pe_images AND TARGET pefix)
  orx_gtest(engine_breakpoint_kind_tests LABEL debugger
    SOURCES unit/breakpoint_kinds_test.cpp
    LIBS engine_fakes "$<LINK_GROUP:RESCAN,engine_symbols,engine_dsl,engine_core>"
         pefix_builder
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
  target_compile_definitions(engine_breakpoint_kind_tests PRIVATE
    ORX_PE_DIR="${CMAKE_BINARY_DIR}/debugger/engine/symbols/tests/pe"
    SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests/pe"
    PE_CHECK="${PROJECT_SOURCE_DIR}/tools/pefix/pe_check.py"
    PDB_TO_HLL="${PROJECT_SOURCE_DIR}/tools/pefix/pdb_to_hll.py" PEFIX="$<TARGET_FILE:pefix>")
  add_dependencies(engine_breakpoint_kind_tests engine_symbols_pe_images pefix)
  set_target_properties(engine_breakpoint_kind_tests PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_breakpoint_kinds)
  add_custom_command(TARGET engine_breakpoint_kind_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
            $<TARGET_FILE_DIR:engine_breakpoint_kind_tests>/ORXDMG1.msg)
endif()
