# Source views, contexts and line breakpoints through the engine library's
# entry points on a scripted m.exe: its pages the image as mapped, its
# debug data grafted from the PDB; judged by sed, grep, llvm-pdbutil,
# llvm-symbolizer and objdump.
if(TARGET engine_symbols_pe_images AND TARGET pefix)
  orx_gtest(engine_source_road_tests LABEL debugger
    SOURCES transport/source_road_test.cpp transport/engine_library.cpp
    LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests ${CMAKE_CURRENT_SOURCE_DIR}/unit)
  target_compile_definitions(engine_source_road_tests PRIVATE
    ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>"
    ORX_PE_DIR="${CMAKE_BINARY_DIR}/debugger/engine/symbols/tests/pe"
    SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/../symbols/tests/pe"
    PDB_TO_HLL="${PROJECT_SOURCE_DIR}/tools/pefix/pdb_to_hll.py" PEFIX="$<TARGET_FILE:pefix>")
  add_dependencies(engine_source_road_tests ORXDDLE1 engine_symbols_pe_images pefix)
endif()
