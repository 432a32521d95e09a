# Watches and storage monitors over test address spaces and the scripted
# debug interface.
orx_gtest(idsl_storage_monitor_tests LABEL debugger
  SOURCES storage_monitor_test.cpp
  LIBS idsl_nt_test_support)

orx_gtest(idsl_watch_slot_tests LABEL debugger
  SOURCES watch_slots_test.cpp
  LIBS idsl_nt_test_support)

orx_gtest(idsl_watchpoint_tests LABEL debugger
  SOURCES watchpoints_test.cpp
  LIBS idsl_nt_test_support)
