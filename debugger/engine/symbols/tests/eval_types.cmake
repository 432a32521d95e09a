# Type entry nodes, their members and relations over built type records.
orx_gtest(engine_eval_types_tests LABEL debugger
  SOURCES type_entry_node_test.cpp type_members_test.cpp type_entry_roots_test.cpp
  LIBS engine_symbols "$<LINK_GROUP:RESCAN,engine_dsl,engine_interim,engine_core>"
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../../tests/fakes ${CMAKE_CURRENT_SOURCE_DIR}/../src)
