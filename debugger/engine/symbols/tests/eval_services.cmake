# Scope nodes, stack frames, the evaluators' call-stack cache and the engine's
# service routines for evaluators.
orx_gtest(eval_services_tests LABEL debugger
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scope_node_test.cpp
  LIBS engine_symbols "$<LINK_GROUP:RESCAN,engine_dsl,engine_core>"
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../../tests/fakes ${CMAKE_CURRENT_SOURCE_DIR}/../src)
target_sources(eval_services_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/call_stack_cache_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stack_frame_test.cpp)
target_sources(eval_services_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/services_test.cpp)
# The object-model words against the loaded evaluator over a fixture's image.
target_link_libraries(eval_services_tests PRIVATE tovfix)
add_dependencies(eval_services_tests ORXDXSM1)
# The C++ evaluator bound by the manager, over the scripted debuggee.
add_dependencies(eval_services_tests ORXDXCX1)
target_sources(eval_services_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tov_support_test.cpp)

# The routines over mutated debug units of pefix images.
orx_gtest(eval_services_image_tests LABEL debugger
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/services_hostile_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/stack_frame_image_test.cpp
  LIBS engine_symbols "$<LINK_GROUP:RESCAN,engine_dsl,engine_core>" pefix_builder
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../../tests/fakes ${CMAKE_CURRENT_SOURCE_DIR}/../src)
target_compile_definitions(eval_services_image_tests PRIVATE
  PE_CHECK="${PROJECT_SOURCE_DIR}/tools/pefix/pe_check.py")
target_sources(eval_services_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/services_block_test.cpp)

# The contexts of a program's units over the scope trees of a pefix image.
orx_gtest(eval_contexts_tests LABEL debugger
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scope_context_source_test.cpp
  LIBS engine_symbols "$<LINK_GROUP:RESCAN,engine_dsl,engine_core>" pefix_builder
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../../tests/fakes ${CMAKE_CURRENT_SOURCE_DIR}/../src)
target_compile_definitions(eval_contexts_tests PRIVATE
  PE_CHECK="${PROJECT_SOURCE_DIR}/tools/pefix/pe_check.py")
target_sources(eval_services_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/block_entry_test.cpp)
