# Thread stepping, source step ranges, the expression context and the
# call-stack walk.
add_library(idsl_stepping_support STATIC stepping_support.cpp)
target_include_directories(idsl_stepping_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(idsl_stepping_support PUBLIC
  "$<LINK_GROUP:RESCAN,engine_dsl,engine_core>" GTest::gtest)

orx_gtest(idsl_stepping_tests LABEL debugger
  SOURCES stepping_test.cpp
  LIBS idsl_stepping_support)

orx_gtest(idsl_call_stack_tests LABEL debugger
  SOURCES call_stack_test.cpp
  LIBS idsl_nt_test_support pefix_builder)

# objdump judges the stops planned over a real program's functions.
orx_gtest(idsl_stepping_oracle_tests LABEL debugger
  SOURCES stepping_oracle_test.cpp
  LIBS idsl_stepping_support idsl_corpus_support
  ENV DBG_BASIC=${ORX_DEBUGGEE_DIR}/dbg_basic)
add_dependencies(idsl_stepping_oracle_tests debuggee_dbg_basic)

# Source step ranges over images with CodeView line tables.
orx_gtest(idsl_step_range_source_tests LABEL debugger
  SOURCES step_range_source_test.cpp
  LIBS idsl_stepping_support engine_symbols pefix_builder
  INCLUDES ${PROJECT_SOURCE_DIR}/debugger/engine/symbols/tests)
target_compile_definitions(idsl_step_range_source_tests PRIVATE
  PE_CHECK="${PROJECT_SOURCE_DIR}/tools/pefix/pe_check.py")

# The same on dbg_basic under qemu-i386, judged by objdump and gdb.
orx_gtest(idsl_stepping_qemu_tests LABEL debugger
  SOURCES stepping_qemu_test.cpp
  LIBS idsl_nt_test_support
  INCLUDES ${PROJECT_SOURCE_DIR}/platform/win32/tests/qemu)
add_dependencies(idsl_stepping_qemu_tests i386_debuggees)
