# Requests that prepare, start, step and run the debuggee and freeze its
# threads, over the loader and model fakes.
orx_gtest(engine_run_request_tests LABEL debugger
  SOURCES unit/run_requests_test.cpp fakes/model_fake_factories.cpp
  LIBS engine_fakes engine_core
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
set_target_properties(engine_run_request_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/engine_run_requests)
add_custom_command(TARGET engine_run_request_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/../host/messages/ORXDMG1.msg
          $<TARGET_FILE_DIR:engine_run_request_tests>/ORXDMG1.msg)

# The road through the engine library's entry points, with a debuggee under
# qemu-i386.
orx_gtest(engine_run_road_tests LABEL debugger
  SOURCES transport/run_road_test.cpp transport/engine_library.cpp
  LIBS engine_epdc_client win32 ${CMAKE_DL_LIBS}
  INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/../epdc/tests)
target_compile_definitions(engine_run_road_tests PRIVATE ORXDDLE1_PATH="$<TARGET_FILE:ORXDDLE1>"
  ORX_DEBUGGEE_DIR="${ORX_DEBUGGEE_DIR}")
add_dependencies(engine_run_road_tests ORXDDLE1 i386_debuggees)

# The process operations the start and the run requests use, over the real
# patch manager and on real images.
get_target_property(engine_pe_images_dir engine_symbols_pe_images BINARY_DIR)
orx_gtest(engine_process_operation_tests LABEL debugger
  SOURCES unit/process_operations_test.cpp
  LIBS idsl_stepping_support engine_symbols engine_fakes)
target_compile_definitions(engine_process_operation_tests PRIVATE
  ORX_DEBUGGEE_DIR="${ORX_DEBUGGEE_DIR}" ORX_PE_DIR="${engine_pe_images_dir}/pe")
add_dependencies(engine_process_operation_tests i386_debuggees engine_symbols_pe_images)

# Tests only: the address breakpoint maker as a module that binds to the
# engine library's symbols when loaded beside it.
add_library(engine_test_address_maker_objects OBJECT fakes/test_address_breakpoint.cpp
  transport/test_address_maker.cpp)
target_link_libraries(engine_test_address_maker_objects PRIVATE engine_core)
target_include_directories(engine_test_address_maker_objects PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fakes)
set_target_properties(engine_test_address_maker_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(engine_test_address_maker MODULE $<TARGET_OBJECTS:engine_test_address_maker_objects>)
target_link_libraries(engine_test_address_maker PRIVATE ORXDDLE1 classlib win32 -Wl,--no-undefined)
target_compile_definitions(engine_run_road_tests PRIVATE
  ORX_TEST_MAKER_PATH="$<TARGET_FILE:engine_test_address_maker>")
add_dependencies(engine_run_road_tests engine_test_address_maker)
