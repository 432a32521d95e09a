# What keeps the build short, applied once every target is known.
# - The product keeps its build type; its C++ sources share one precompiled
#   header of standard headers (one for libraries, one for programs).
# - Test code (the programs orx_gtest makes and what is built in test folders)
#   is built without optimisation or debug information, its sources compiled in
#   batches, GoogleTest precompiled once, linked with gold (the same archive rules as the
#   default linker, faster).
# A target that must keep the build type of the product sets the property
# ORX_KEEP_BUILD_TYPE; one that must not take a precompiled header, ORX_NO_PCH;
# objects that benchmarks share, ORX_BENCH (built as the benchmarks are).

option(ORX_FAST_TESTS "Build test code without optimisation and debug information" ON)
set(ORX_TEST_COMPILE_OPTIONS -O0 -g0 CACHE STRING "Compile options of test code")
set(orx_test_options ${ORX_TEST_COMPILE_OPTIONS})
# Test code compiled with clang: at -O0 it generates the code of a test batch in half the
# time GCC takes (tools/ci-budget.md). The same libstdc++ and ABI: the programs link the
# GCC-built product and GoogleTest, and GCC links them. Not in a sanitizer build (its
# run time is GCC's) nor in a cross build.
find_program(ORX_CLANGXX NAMES clang++)
if(ORX_CLANGXX AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT ORX_SANITIZE
   AND NOT CMAKE_CROSSCOMPILING)
  set(orx_test_clang_default ON)
else()
  set(orx_test_clang_default OFF)
endif()
option(ORX_TEST_CLANG "Compile test code with clang" ${orx_test_clang_default})
if(ORX_TEST_CLANG AND ORX_FAST_TESTS)
  set(orx_test_launcher ${CMAKE_CURRENT_LIST_DIR}/clang-test-cxx ${ORX_CLANGXX})
endif()
# Warnings of clang's -Wall that GCC does not have, on what tests and the product's
# headers do on purpose: a test assigns an object to itself, indexes a table by a
# character literal, splits a long string in two, compares with the member operators
# C++20 also tries reversed, leaves to their defaults the members an aggregate's
# initializer does not name, keeps helpers and constants a batch may not use; headers
# declare C++ results in extern "C", copy with the implicit operator, leave out
# "override" beside other virtuals.
set(orx_test_clang_options -Wno-self-assign-overloaded -Wno-char-subscripts
    -Wno-string-concatenation -Wno-ambiguous-reversed-operator -Wno-missing-field-initializers
    -Wno-unused-function -Wno-unused-const-variable -Wno-return-type-c-linkage
    -Wno-deprecated-copy -Wno-inconsistent-missing-override)
# A test batch (32 sources and GoogleTest) grows the compiler's heap to a gigabyte: GCC's
# collector, first run at 128 MB, then runs less often, an eighth less compile time.
set(orx_test_gcc_options)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(orx_test_gcc_options --param=ggc-min-heapsize=524288)
endif()
# Under the sanitizers a product batch grows it to 300 to 800 MB too (the plain product's
# batches stay below): the same code, a tenth less compile time for that tree.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND ORX_SANITIZE)
  string(APPEND CMAKE_CXX_FLAGS " --param=ggc-min-heapsize=524288")
endif()
option(ORX_TEST_UNITY "Compile the sources of a test target in batches" ON)
set(ORX_TEST_UNITY_BATCH 32 CACHE STRING "Sources per batch of a test target")
option(ORX_PRODUCT_UNITY "Compile the C++ sources of a product target in batches" ON)
set(ORX_PRODUCT_UNITY_BATCH 8 CACHE STRING "Sources per batch of a product target")
option(ORX_PCH "Precompile the standard and GoogleTest headers" ON)
# The list of members linked together comes from a plain build: the sanitizers'
# links load other members (their type checks name more classes).
if(ORX_SANITIZE)
  set(orx_archive_unity_default OFF)
else()
  set(orx_archive_unity_default ON)
endif()
option(ORX_ARCHIVE_UNITY "Batch the members of ORX_NO_UNITY archives that every link loads together"
       ${orx_archive_unity_default})

find_program(ORX_GOLD NAMES ld.gold)

# The product's debug information without variable-tracking assignments: the same code
# and types, a fifth less compile time; locals of optimised code are followed less closely.
option(ORX_DEBUG_VAR_TRACKING "Track variable locations exactly in the product's debug information" OFF)
if(NOT ORX_DEBUG_VAR_TRACKING AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(APPEND CMAKE_CXX_FLAGS_RELWITHDEBINFO " -fno-var-tracking-assignments")
  string(APPEND CMAKE_C_FLAGS_RELWITHDEBINFO " -fno-var-tracking-assignments")
endif()

# Line tables in place of the product's whole debug information (-g1 for -g): the same code
# (GCC's debug options change none), about a sixth less compile time and smaller objects to
# link. CI asks for it (.ci/run, ORX_LINE_TABLES=1 to build.sh); a target whose debug
# information is part of what it delivers sets -g itself (ORXDDBG1).
option(ORX_LINE_TABLES_ONLY "Give the product line tables only as debug information" OFF)
if(ORX_LINE_TABLES_ONLY)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
                         "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# Sources that cannot share a batch with the others of their target (names
# that clash in a batch) are listed in test-unity-skip.txt and
# product-unity-skip.txt and compiled alone.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/test-unity-skip.txt ORX_UNITY_SKIP REGEX "^[^#]")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/product-unity-skip.txt ORX_PRODUCT_UNITY_SKIP REGEX "^[^#]")
list(APPEND ORX_UNITY_SKIP ${ORX_PRODUCT_UNITY_SKIP})
list(TRANSFORM ORX_UNITY_SKIP PREPEND ${PROJECT_SOURCE_DIR}/)
# Members of ORX_NO_UNITY archives that every link loads together, by group.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/archive-unity-groups.txt ORX_ARCHIVE_GROUPS REGEX "^[^#]")
foreach(entry IN LISTS ORX_ARCHIVE_GROUPS)
  string(REPLACE " " ";" entry "${entry}")
  list(GET entry 0 group)
  list(GET entry 1 path)
  string(MD5 key ${PROJECT_SOURCE_DIR}/${path})
  set(ORX_ARCHIVE_GROUP_${key} ${group})
endforeach()

# True when TARGET is test code: made by orx_gtest, or defined in a test folder.
function(orx_is_test_target target out)
  get_target_property(marked ${target} ORX_TEST)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  if(marked OR rel MATCHES "(^|/)(tests|testsupport|tkfake)(/|$)")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# A target that only owns a precompiled header. KIND is "pie" (programs) or
# "pic" (libraries), VISIBILITY "default" or "hidden"; test owners link
# GoogleTest and take the test options. Made when a target first needs it.
# The test options of TARGET, compiled by clang through the launcher when CLANG is true.
function(orx_test_compiler target clang)
  target_compile_options(${target} PRIVATE ${orx_test_options})
  if(clang)
    target_compile_options(${target} PRIVATE ${orx_test_clang_options})
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${orx_test_launcher}")
  else()
    target_compile_options(${target} PRIVATE ${orx_test_gcc_options})
  endif()
endfunction()

function(orx_pch_owner name kind visibility test)
  if(TARGET ${name})
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/orx_pch)
  file(CONFIGURE OUTPUT ${dir}/${name}.cpp CONTENT "// The precompiled header's own source.\n")
  if(kind STREQUAL "pie")
    file(CONFIGURE OUTPUT ${dir}/${name}_main.cpp CONTENT "int main() { return 0; }\n")
    add_executable(${name} EXCLUDE_FROM_ALL ${dir}/${name}.cpp ${dir}/${name}_main.cpp)
    # Not a program: it stays out of build/bin, which holds only what a user runs.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  else()
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${dir}/${name}.cpp)
  endif()
  if(visibility STREQUAL "hidden")
    set_target_properties(${name} PROPERTIES C_VISIBILITY_PRESET hidden
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  if(test)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    orx_test_compiler(${name} "${orx_test_launcher}")
    set(header tests.hpp)
  else()
    set(header product.hpp)
  endif()
  target_precompile_headers(${name} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/${header}>)
  set_target_properties(${name} PROPERTIES ORX_PCH_OWNER TRUE)
endfunction()

# The sources of a test target that stay out of its batches: the listed ones,
# and product sources it compiles too whose using-directives or macros at file
# level would reach the sources after them and could change what they mean.
function(orx_skip_unity_sources target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
    set(alone FALSE)
    if(path IN_LIST ORX_UNITY_SKIP)
      set(alone TRUE)
    elseif(NOT rel MATCHES "(^|/)(tests|testsupport|tkfake)/" AND path MATCHES "\\.(cpp|cc|cxx)$"
           AND EXISTS ${path})
      file(STRINGS ${path} leaks LIMIT_COUNT 1 REGEX "^(using namespace |[ \t]*#[ \t]*define )")
      if(leaks)
        set(alone TRUE)
      endif()
    endif()
    if(alone)
      set_source_files_properties(${path} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Compiles the sources of test target TARGET in batches of SIZE.
function(orx_compile_in_batches target size)
  # A batch includes its sources like headers: GCC would warn of types in
  # anonymous namespaces used by the others.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  orx_skip_unity_sources(${target})
endfunction()

# Compiles the C++ sources of a product target in batches of SIZE. A source
# with using-directives at file level shares a batch only with sources that
# have the very same ones (what it declares then changes nothing for them);
# one with a macro defined at file level, a C source and a listed one stay alone.
# LISTED: only the sources of cmake/archive-unity-groups.txt, each with its group.
function(orx_compile_product_in_batches target size listed)
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(keys)
  foreach(src IN LISTS sources)
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
    if(path IN_LIST ORX_UNITY_SKIP OR NOT path MATCHES "\\.(cpp|cc|cxx)$" OR NOT EXISTS ${path})
      continue()
    endif()
    file(STRINGS ${path} directives REGEX "^(using namespace |[ \t]*#[ \t]*define )")
    if(directives MATCHES "#")
      continue()
    endif()
    list(SORT directives)
    list(REMOVE_DUPLICATES directives)
    if(listed)
      string(MD5 member ${path})
      if(NOT DEFINED ORX_ARCHIVE_GROUP_${member})
        continue()
      endif()
      list(APPEND directives ${ORX_ARCHIVE_GROUP_${member}})
    endif()
    string(MD5 key "${directives}")
    string(SUBSTRING ${key} 0 8 key)
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(count_${key} 0)
    endif()
    math(EXPR chunk "${count_${key}} / ${size}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${path} TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP ${key}_${chunk})
  endforeach()
endfunction()

# Takes the precompiled header of its kind when the target compiles with the
# owner's options (a header made with other options would not be used, or,
# for visibility, would be used and export what the target hides).
function(orx_reuse_pch target type test)
  get_target_property(no_pch ${target} ORX_NO_PCH)
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_directory_property(common DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  # Qt's targets make their users position-independent code of another kind.
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(no_pch OR NOT options STREQUAL common OR libs MATCHES "Qt6::")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
  if(NOT sources)
    return()
  endif()
  get_target_property(preset ${target} CXX_VISIBILITY_PRESET)
  get_target_property(inlines ${target} VISIBILITY_INLINES_HIDDEN)
  if(preset STREQUAL "hidden" AND inlines AND NOT test)
    set(visibility hidden)
  elseif(NOT preset OR preset STREQUAL "default")
    if(inlines)
      return()
    endif()
    set(visibility default)
  else()
    return()
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(kind pie)
  else()
    set(kind pic)
  endif()
  if(test)
    set(owner orx_test_pch_${kind})
  else()
    set(owner orx_pch_${kind}_${visibility})
  endif()
  orx_pch_owner(${owner} ${kind} ${visibility} ${test})
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

function(orx_apply_build_speed_to target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(owner ${target} ORX_PCH_OWNER)
  get_target_property(keep ${target} ORX_KEEP_BUILD_TYPE)
  if(owner)
    return()
  endif()
  # A benchmark times its reference loops too: both keep the product's build
  # type wherever it is defined (build/bench/*_bench), and so do the objects
  # benchmarks share (ORX_BENCH).
  get_target_property(bench ${target} ORX_BENCH)
  if(target MATCHES "_bench$")
    set(bench TRUE)
  endif()
  if(bench)
    set(keep TRUE)
  endif()
  orx_is_test_target(${target} is_test)
  if(is_test)
    set_property(GLOBAL APPEND PROPERTY ORX_TEST_TARGETS ${target})
  endif()
  if(NOT is_test OR keep OR NOT ORX_FAST_TESTS)
    # Test code that keeps the product's optimisation still needs no debug
    # information (the code is the same without it), and its sources batch.
    # Its options then differ from the product's precompiled header's.
    if(is_test AND keep AND ORX_FAST_TESTS AND NOT bench)
      target_compile_options(${target} PRIVATE -g0)
      if(ORX_TEST_UNITY)
        orx_compile_in_batches(${target} ${ORX_TEST_UNITY_BATCH})
      endif()
    endif()
    if(ORX_PCH)
      orx_reuse_pch(${target} ${type} FALSE)
    endif()
    # Batches of a product target: most of a small source's compile time was the
    # instantiation and generation of the inline code every source shares. An
    # archive whose single members test programs replace with fakes sets
    # ORX_NO_UNITY (a batch would bring the replaced code back in). C sources,
    # whose headers more often depend on what was defined before them, stay alone.
    if(ORX_PRODUCT_UNITY AND NOT is_test)
      get_target_property(no_unity ${target} ORX_NO_UNITY)
      if(NOT no_unity)
        orx_compile_product_in_batches(${target} ${ORX_PRODUCT_UNITY_BATCH} FALSE)
      elseif(ORX_ARCHIVE_UNITY)
        orx_compile_product_in_batches(${target} ${ORX_PRODUCT_UNITY_BATCH} TRUE)
      endif()
    endif()
    return()
  endif()
  # Libraries that tests load keep GCC: what they export and how they unload are what
  # their tests look at, and clang makes other dynamic symbols of the same code (the
  # standard library's templates the code instantiates).
  if(orx_test_launcher AND NOT type STREQUAL "SHARED_LIBRARY" AND NOT type STREQUAL "MODULE_LIBRARY")
    set(launched TRUE)
  else()
    set(launched FALSE)
  endif()
  if(ORX_PCH)
    get_target_property(gtest ${target} ORX_TEST)
    if(gtest AND (launched OR NOT orx_test_launcher))
      orx_reuse_pch(${target} ${type} TRUE)
    endif()
  endif()
  orx_test_compiler(${target} ${launched})
  if(launched)
    set_property(GLOBAL APPEND PROPERTY ORX_LAUNCHED_TARGETS ${target})
  endif()
  if(ORX_GOLD AND NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "OBJECT_LIBRARY")
    target_link_options(${target} PRIVATE -fuse-ld=gold)
  endif()
  if(ORX_TEST_UNITY)
    orx_compile_in_batches(${target} ${ORX_TEST_UNITY_BATCH})
  endif()
endfunction()

function(orx_apply_build_speed_in dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orx_apply_build_speed_in(${sub})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    orx_apply_build_speed_to(${target})
  endforeach()
endfunction()

function(orx_apply_build_speed)
  orx_apply_build_speed_in(${PROJECT_SOURCE_DIR})
  # The budget report (tools/ci/budget.py) tells test steps from the product's.
  get_property(tests GLOBAL PROPERTY ORX_TEST_TARGETS)
  list(JOIN tests "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/orx_test_targets.txt CONTENT "${text}\n")
  # The include check runs test batches' commands as the build does: compile_commands.json
  # leaves out the launcher (first line, a CMake list), so it is named here with its targets.
  get_property(launched GLOBAL PROPERTY ORX_LAUNCHED_TARGETS)
  if(launched)
    list(JOIN launched "\n" text)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/orx_test_launcher.txt
         CONTENT "${orx_test_launcher}\n${text}\n")
  else()
    file(REMOVE ${CMAKE_BINARY_DIR}/orx_test_launcher.txt)
  endif()
endfunction()
