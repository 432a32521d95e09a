# Storage monitors: the line formatters and the engine's monitors over
# scripted memory.
orx_gtest(engine_storage_tests LABEL debugger
  SOURCES unit/storage_formatters_test.cpp unit/memory_storage_monitor_test.cpp
  LIBS engine_core)
