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

# The stack and storage requests over the model fakes.
set(RD_ENGINE_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/../../../../../tests)
orx_gtest(engine_storage_request_tests LABEL debugger
  SOURCES ${RD_ENGINE_TESTS}/unit/storage_requests_test.cpp
          ${RD_ENGINE_TESTS}/fakes/model_fake_factories.cpp
          ${RD_ENGINE_TESTS}/fakes/change_item_fakes.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${RD_ENGINE_TESTS}/../epdc/tests)
set_target_properties(engine_storage_request_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_storage_requests)
add_custom_command(TARGET engine_storage_request_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${RD_ENGINE_TESTS}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_storage_request_tests>/ORXDMG1.msg)

orx_gtest(idsl_watch_qemu_tests LABEL debugger
  SOURCES watch_qemu_test.cpp
  LIBS idsl_nt_test_support
  INCLUDES ${PROJECT_SOURCE_DIR}/platform/win32/tests/qemu)
add_dependencies(idsl_watch_qemu_tests i386_debuggees)
