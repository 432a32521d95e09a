# Expression monitors: the monitor table, location resolution and the monitor
# requests over a scripted evaluator.
orx_gtest(engine_monitor_tests LABEL debugger
  SOURCES unit/location_resolution_test.cpp unit/monitor_table_test.cpp
          unit/monitor_requests_test.cpp fakes/model_fake_factories.cpp
          fakes/change_item_fakes.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_monitor_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_monitors)
add_custom_command(TARGET engine_monitor_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_monitor_tests>/ORXDMG1.msg)

# The evaluation of places over the real part classes.
orx_gtest(engine_monitor_evaluation_tests LABEL debugger
  SOURCES unit/unit_part_evaluation_test.cpp fakes/model_fake_factories.cpp
  LIBS engine_fakes "$<LINK_GROUP:RESCAN,engine_symbols,engine_dsl,engine_core>")
