# The view, context, register, stack, tree, type and process requests under
# hostile bodies, and processes that end under them, over the loader fakes.
orx_gtest(engine_view_requests_hostile_tests LABEL debugger
  SOURCES unit/view_requests_hostile_test.cpp fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_view_requests_hostile_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_view_requests_hostile)
add_custom_command(TARGET engine_view_requests_hostile_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_view_requests_hostile_tests>/ORXDMG1.msg)
