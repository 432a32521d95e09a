# The TOV evaluator's one-time loading and the host's library search.
orx_gtest(engine_tov_initialise_tests LABEL debugger
  SOURCES unit/tov_initialise_test.cpp
  LIBS engine_symbols "$<LINK_GROUP:RESCAN,engine_dsl,engine_interim,engine_core>")
