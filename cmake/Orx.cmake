# Shared helpers for the project's CMake files.

# True when FOLDER (relative to the source root) is selected by ORX_ONLY.
function(orx_selected folder out)
  if(NOT ORX_ONLY OR folder MATCHES "^platform(/|$)")
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  foreach(want IN LISTS ORX_ONLY)
    string(FIND "${want}/" "${folder}/" a)
    string(FIND "${folder}/" "${want}/" b)
    if(a EQUAL 0 OR b EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# add_subdirectory(FOLDER) when it has a CMake file and is selected.
function(orx_add_if_selected folder)
  file(RELATIVE_PATH base ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(base)
    set(rel ${base}/${folder})
  else()
    set(rel ${folder})
  endif()
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
    return()
  endif()
  orx_selected(${rel} sel)
  if(sel)
    add_subdirectory(${folder})
  endif()
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMake file.
function(orx_add_all_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child})
      orx_add_if_selected(${child})
    endif()
  endforeach()
endfunction()

# orx_test(NAME name COMMAND command [arg...] [WORKING_DIRECTORY folder])
# add_test for a test that is not a test program of orx_gtest (a road test's
# script, a Python test, a program): its command runs under isolated_test.sh,
# with configuration, home, XDG and temporary folders and a named-object
# namespace of its own whatever the caller's environment holds, headless, and
# what it leaves running ended. A target named first runs as its file, under
# its emulator (qemu-i386 in the i386 tree). Tests are added through orx_test
# or orx_gtest only (tools/ci/own_folders.py checks it).
get_filename_component(ORX_ISOLATED_TEST
                       ${CMAKE_CURRENT_LIST_DIR}/../platform/testsupport/isolated_test.sh ABSOLUTE)
function(orx_test)
  # PARSE_ARGV keeps an argument's semicolons (a "sh -c" command's), escaped;
  # the first taken off as text, as list(POP_FRONT) would drop their escapes.
  cmake_parse_arguments(PARSE_ARGV 0 T "" "NAME;WORKING_DIRECTORY" "COMMAND")
  list(GET T_COMMAND 0 program)
  string(FIND "${T_COMMAND}" ";" first_end)
  if(first_end LESS 0)
    set(T_COMMAND "")
  else()
    math(EXPR first_end "${first_end} + 1")
    string(SUBSTRING "${T_COMMAND}" ${first_end} -1 T_COMMAND)
  endif()
  if(TARGET ${program})
    get_target_property(emulator ${program} CROSSCOMPILING_EMULATOR)
    set(program $<TARGET_FILE:${program}>)
    if(emulator AND CMAKE_CROSSCOMPILING)
      list(PREPEND program ${emulator})
    endif()
  endif()
  set(where)
  if(T_WORKING_DIRECTORY)
    set(where WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${T_NAME} COMMAND /bin/sh ${ORX_ISOLATED_TEST} ${program} ${T_COMMAND} ${where})
endfunction()

# orx_gtest(NAME LABEL family SOURCES ... LIBS ... [ENV VAR=VALUE ...] [TEST_PREFIX p] [WHOLE]
#           [DISPLAY])
# A GoogleTest executable registered with CTest (TEST_PREFIX tells apart the
# tests of one source built into two executables). Each test gets its own
# configuration folder, named-object namespace, home, XDG and temporary
# folders, whatever the caller's environment holds, and a fixed time zone and
# locale (test_main.cpp).
# WHOLE also registers NAME.whole, the program run once with all its tests, as a
# developer runs it: tests that pass alone but not after each other fail there.
# Every test program of the i386 tree is registered so.
# DISPLAY: tests that show windows on a screen. The program runs itself on a
# virtual X display of its own (run_under_xvfb.sh), however it is started; each
# test is registered twice, on a bare display and as NAME_openbox under the
# openbox window manager, as the display road tests are (orx_display_test), and
# WHOLE with them.
function(orx_gtest name)
  cmake_parse_arguments(T "WHOLE;DISPLAY" "LABEL;WORKING_DIRECTORY;TEST_PREFIX" "SOURCES;LIBS;ENV;INCLUDES" ${ARGN})
  if(ORX_I386)
    set(T_WHOLE TRUE)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES ORX_TEST TRUE)
  target_link_libraries(${name} PRIVATE ${T_LIBS} orx_test_main GTest::gtest GTest::gmock Threads::Threads)
  if(T_INCLUDES)
    target_include_directories(${name} PRIVATE ${T_INCLUDES})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(T_DISPLAY)
    list(APPEND T_ENV
         "ORX_TEST_DISPLAY_RUNNER=${PROJECT_SOURCE_DIR}/platform/win32/tests/presenter/run_under_xvfb.sh")
  endif()
  # The test environment is compiled into the test program: the test main
  # sets each variable before any test runs (CTest's ENVIRONMENT property
  # cannot carry a list through test discovery).
  set(env
    "TZ=UTC" "LC_ALL=C" "LANG=C"
    "ORX_BIN_DIR=${ORX_BIN_DIR}"
    "ORX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    ${T_ENV})
  set(env_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp)
  set(body "// Generated: the environment of the ${name} tests.\nextern \"C\" const char *const orx_test_environment[] = {\n")
  foreach(entry IN LISTS env)
    string(REPLACE "\\" "\\\\" entry "${entry}")
    string(REPLACE "\"" "\\\"" entry "${entry}")
    string(APPEND body "    \"${entry}\",\n")
  endforeach()
  string(APPEND body "    nullptr};\n")
  file(CONFIGURE OUTPUT ${env_source} CONTENT "${body}" @ONLY)
  target_sources(${name} PRIVATE ${env_source})
  set(managers bare)
  if(T_DISPLAY)
    set(managers bare openbox)
  endif()
  foreach(manager IN LISTS managers)
    set(suffix "")
    set(properties LABELS "${T_LABEL}")
    if(T_DISPLAY)
      set(wm "")
      if(NOT manager STREQUAL "bare")
        set(wm ${manager})
        set(suffix _${manager})
      endif()
      # Each run starts a display of its own (xvfb_display.sh), so they run side by side.
      # A Qt object ended from another thread than its own: what ended it raced the
      # presenter's thread (dots, not blanks: the list goes through test discovery).
      list(APPEND properties ENVIRONMENT "ORX_WINDOW_MANAGER=${wm}"
           FAIL_REGULAR_EXPRESSION "Timers.cannot.be.stopped.from.another.thread")
    endif()
    gtest_discover_tests(${name}
      TEST_PREFIX "${T_TEST_PREFIX}"
      TEST_SUFFIX "${suffix}"
      WORKING_DIRECTORY ${T_WORKING_DIRECTORY}
      PROPERTIES ${properties}
      DISCOVERY_TIMEOUT 60)
    if(T_WHOLE)
      add_test(NAME ${T_TEST_PREFIX}${name}.whole${suffix} COMMAND ${name}
               WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
      set_tests_properties(${T_TEST_PREFIX}${name}.whole${suffix} PROPERTIES ${properties})
    endif()
  endforeach()
endfunction()

# A shared library deliverable named exactly NAME (build/bin/NAME.so).
function(orx_shared_library name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    C_VISIBILITY_PRESET default CXX_VISIBILITY_PRESET default)
endfunction()

# A program deliverable named exactly NAME (build/bin/NAME).
function(orx_program name)
  add_executable(${name} ${ARGN})
endfunction()

# orx_window_program(TARGET): marks the program TARGET as one that draws
# windows of its own, so that started with a console of its own it gets none.
function(orx_window_program target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/win32/mark/window_program.cpp)
endfunction()

# orx_resources(TARGET RC_FILE [NAME name] [CODEPAGE number])
# Compiles the resource script RC_FILE with llvm-rc into NAME.res beside the
# programs (NAME defaults to TARGET), built before TARGET. llvm-rc takes any
# argument starting with a slash for an option, so the script is named
# relative to its folder, which is also where its includes are looked for.
# A script with texts beyond ASCII names its code page (65001 for UTF-8).
function(orx_resources target rc_file)
  cmake_parse_arguments(R "" "NAME;CODEPAGE" "DEPENDS" ${ARGN})
  set(code_page)
  if(R_CODEPAGE)
    set(code_page /C ${R_CODEPAGE})
  endif()
  if(NOT R_NAME)
    set(R_NAME ${target})
  endif()
  find_program(LLVM_RC NAMES llvm-rc-14 llvm-rc REQUIRED)
  get_filename_component(rc_dir ${rc_file} DIRECTORY)
  get_filename_component(rc_name ${rc_file} NAME)
  set(output ${ORX_BIN_DIR}/${R_NAME}.res)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${LLVM_RC} ${code_page} /FO ${output} ${rc_name}
    WORKING_DIRECTORY ${rc_dir}
    DEPENDS ${rc_file} ${R_DEPENDS}
    COMMENT "Compiling ${rc_name}")
  add_custom_target(${R_NAME}_res ALL DEPENDS ${output})
  add_dependencies(${target} ${R_NAME}_res)
endfunction()

# orx_display_test(NAME LABEL family [TIMEOUT seconds] OUT folder COMMAND ...)
# A display road test, run twice: NAME on a bare virtual X display and
# NAME_openbox under the openbox window manager (ORX_WINDOW_MANAGER, which the
# shared display steps read). "@OUT@" in COMMAND is the screenshot folder:
# FOLDER, and FOLDER_openbox for the second run. Each run of the test works
# in a folder of its own inside it; the latest passing run's is FOLDER/last
# (platform/testsupport/run_folder.sh).
function(orx_display_test name)
  cmake_parse_arguments(D "" "LABEL;TIMEOUT;OUT" "COMMAND" ${ARGN})
  if(NOT D_TIMEOUT)
    set(D_TIMEOUT 90)
  endif()
  foreach(manager IN ITEMS "" openbox)
    set(test ${name})
    set(folder ${D_OUT})
    if(manager)
      set(test ${name}_${manager})
      set(folder ${D_OUT}_${manager})
    endif()
    list(TRANSFORM D_COMMAND REPLACE "@OUT@" "${folder}" OUTPUT_VARIABLE command)
    orx_test(NAME ${test} COMMAND ${command})
    set_tests_properties(${test} PROPERTIES LABELS ${D_LABEL} TIMEOUT ${D_TIMEOUT}
                         ENVIRONMENT "ORX_WINDOW_MANAGER=${manager}")
  endforeach()
endfunction()

# The programs the build puts in build/bin, one file name a line in build/orx_programs.txt:
# the test of --help runs each, and takes any other program found there for a leftover.
function(orx_programs_in dir out)
  set(found ${${out}})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orx_programs_in(${sub} found)
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(test ${target} ORX_TEST)
    get_target_property(pch ${target} ORX_PCH_OWNER)
    get_target_property(place ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(type STREQUAL "EXECUTABLE" AND NOT test AND NOT pch AND
       (NOT place OR place STREQUAL ORX_BIN_DIR))
      list(APPEND found ${target})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(orx_list_programs)
  set(programs)
  orx_programs_in(${PROJECT_SOURCE_DIR} programs)
  set(lines)
  foreach(target IN LISTS programs)
    string(APPEND lines "$<TARGET_FILE_NAME:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/orx_programs.txt CONTENT "${lines}")
  if(TARGET program_help_tests)
    add_dependencies(program_help_tests ${programs})
  endif()
endfunction()

# orx_link_inputs(LIBRARY LIST): appends to LIST what LIBRARY puts on a link line, its objects
# for an object library, else its archive.
function(orx_link_inputs library list)
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "OBJECT_LIBRARY")
    list(APPEND ${list} "$<TARGET_OBJECTS:${library}>")
  else()
    list(APPEND ${list} "$<TARGET_FILE:${library}>")
  endif()
  set(${list} ${${list}} PARENT_SCOPE)
endfunction()

# orx_link_fakes(PROGRAM ALLOW FILE PRODUCT TARGET... [LABEL label])
# A test, link_fakes_PROGRAM, that the product symbols PROGRAM's own objects and the test
# support archives it links define again, of the archives and object libraries PRODUCT names,
# are those the allowance FILE lists (tools/layers/link_fakes.py).
function(orx_link_fakes program)
  cmake_parse_arguments(L "" "ALLOW;LABEL" "PRODUCT" ${ARGN})
  set(tests "$<TARGET_OBJECTS:${program}>")
  get_target_property(libraries ${program} LINK_LIBRARIES)
  foreach(library IN LISTS libraries)
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(imported ${library} IMPORTED)
    get_target_property(type ${library} TYPE)
    if(imported OR NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
      continue()
    endif()
    orx_is_test_target(${library} is_test)
    if(NOT is_test)
      continue()
    endif()
    orx_link_inputs(${library} tests)
  endforeach()
  set(product)
  foreach(library IN LISTS L_PRODUCT)
    orx_link_inputs(${library} product)
  endforeach()
  if(NOT L_LABEL)
    set(L_LABEL tools)
  endif()
  orx_test(NAME link_fakes_${program}
           COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/layers/link_fakes.py
                   --program ${program} --allow ${L_ALLOW} --tests ${tests} --product ${product})
  set_tests_properties(link_fakes_${program} PROPERTIES LABELS "${L_LABEL}")
endfunction()

# orx_sources_by_file_name(OUT SOURCE...): the sources in the order of their file names, whatever
# their folders, so that a target's unity batches hold the same sources as when it was flat.
function(orx_sources_by_file_name out)
  set(keyed)
  foreach(source IN LISTS ARGN)
    get_filename_component(name ${source} NAME)
    list(APPEND keyed "${name}|${source}")
  endforeach()
  list(SORT keyed)
  list(TRANSFORM keyed REPLACE "^[^|]*[|]" "")
  set(${out} ${keyed} PARENT_SCOPE)
endfunction()
