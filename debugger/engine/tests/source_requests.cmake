# Source-view and context requests over m.c's image in a scripted process,
# judged by sed, grep, llvm-pdbutil, llvm-symbolizer and objdump.
if(TARGET engine_symbols_pe_images AND TARGET pefix)
  orx_gtest(engine_source_request_tests LABEL debugger
    SOURCES unit/source_requests_test.cpp
    LIBS engine_fakes "$<LINK_GROUP:RESCAN,engine_symbols,engine_dsl,engine_core>"
         pefix_builder
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
  target_compile_definitions(engine_source_request_tests PRIVATE
    ORX_PE_DIR="${CMAKE_BINARY_DIR}/debugger/engine/symbols/tests/pe"
    SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests/pe"
    PE_CHECK="${PROJECT_SOURCE_DIR}/tools/pefix/pe_check.py"
    PDB_TO_HLL="${PROJECT_SOURCE_DIR}/tools/pefix/pdb_to_hll.py" PEFIX="$<TARGET_FILE:pefix>")
  add_dependencies(engine_source_request_tests engine_symbols_pe_images pefix)
  set_target_properties(engine_source_request_tests PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_source_requests)
  add_custom_command(TARGET engine_source_request_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
            $<TARGET_FILE_DIR:engine_source_request_tests>/ORXDMG1.msg)
endif()
