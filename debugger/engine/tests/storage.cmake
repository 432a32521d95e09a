# Storage monitors: the line formatters and the engine's monitors over
# scripted memory.
orx_gtest(engine_storage_tests LABEL debugger
  SOURCES unit/storage_formatters_test.cpp unit/memory_storage_monitor_test.cpp
  LIBS engine_core)

# The monitors of a model over a paged test address space, with the storage
# change list's packets under the item checker.
orx_gtest(engine_storage_model_tests LABEL debugger
  SOURCES unit/model_storage_services_test.cpp fakes/model_fake_factories.cpp
          fakes/change_item_fakes.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests
           ${CMAKE_CURRENT_SOURCE_DIR}/../zemb/src/dsl/idsl/tests)
