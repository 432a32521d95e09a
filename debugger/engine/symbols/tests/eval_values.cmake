# Evaluated expressions, their contexts and value trees over a scripted
# evaluator behind the real proxy.
orx_gtest(eval_values_tests LABEL debugger
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/eval_values_fake.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/eval_values_node_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/eval_values_expression_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/eval_values_snapshot_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/eval_values_manager_test.cpp
  LIBS engine_symbols "$<LINK_GROUP:RESCAN,engine_dsl,engine_core>"
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/evaltest
           ${CMAKE_CURRENT_SOURCE_DIR}/../../tests/fakes)
# The manager's expressions come from the test plug-in.
target_compile_definitions(eval_values_tests PRIVATE EVALTEST_DIR="${EVALTEST_DIR}")
add_dependencies(eval_values_tests ${EVALTEST_TARGETS})

# eval_bench: monitor-node expansion and snapshots of large arrays against
# plain vectors of formatted strings.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(eval_bench ${CMAKE_CURRENT_SOURCE_DIR}/../bench/eval_bench.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/eval_values_fake.cpp)
  target_include_directories(eval_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/../../tests/fakes)
  target_link_libraries(eval_bench PRIVATE engine_symbols
    "$<LINK_GROUP:RESCAN,engine_dsl,engine_core>" benchmark::benchmark)
  set_target_properties(eval_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORX_BIN_DIR})
endif()
