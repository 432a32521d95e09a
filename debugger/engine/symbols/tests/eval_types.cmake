# Type entry nodes, their members and relations over built type records and
# over the HLL reader's records of a pefix image.
orx_gtest(engine_eval_types_tests LABEL debugger
  SOURCES type_entry_node_test.cpp type_members_test.cpp type_entry_roots_test.cpp
          type_hll_test.cpp
  LIBS engine_symbols "$<LINK_GROUP:RESCAN,engine_dsl,engine_core>" pefix_builder
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../../tests/fakes ${CMAKE_CURRENT_SOURCE_DIR}/../src)
target_compile_definitions(engine_eval_types_tests PRIVATE
  PE_CHECK="${PROJECT_SOURCE_DIR}/tools/pefix/pe_check.py")
