// The back end's option record: command line, environment and unit options.
#pragma once

#include <cstdint>
#include <string>

struct BackendOptions {
  // Command line and environment.
  bool object_wanted = false;
  bool listing_wanted = false;
  bool second_listing_wanted = false;
  bool messages_suppressed = false;
  bool target_l_variant = false;
  uint8_t opt_level = 0;
  uint8_t target = 2;
  uint8_t source_language = 0;
  uint32_t message_level = 3;
  bool plix_except = false;
  bool merced = false;

  // Unit options (the options block of the W-code).
  uint32_t unit_option_bits = 0;
  bool debug_info = false;
  bool import_pointers = false;
  bool unit_opt_00000004 = false;
  bool fp_extended_folding = false;
  bool unit_opt_00000020 = false;
  bool unit_opt_00000080 = false;
  bool unit_opt_00000200 = false;
  bool shift_count_wraps = false;
  bool unit_opt_00008000 = false;
  bool unit_opt_00020000 = false;
  bool scheduling = false;
  bool unit_opt_00080000 = false;
  bool unit_opt_00100000 = false;
  bool unit_opt_00200000 = false;
  bool chk_nil_by_call = false;
  bool chk_div_by_call = false;
  bool keep_procedures = false;
  bool unit_opt_08000000 = false;
  bool unit_opt_20000000 = false;
  bool unit_opt_40000000 = false;
  bool class_segments = false;
  uint8_t processor_model = 1;
  uint8_t fp_model = 1;
  uint32_t unit_word_0 = 4096;
  uint16_t inline_limit = 0;
  bool stack_probes = false;       // large stack allocations call the probe routines
  bool held_back_cleanups = false; // argument clean-ups of calls may be merged
  bool profiling_hooks = false;    // every procedure calls an entry hook

  // Language flags, set by the language code of the options block.
  bool overflow_checking = false;
  bool stack_spill_on_store = false;
  bool lang_flag_a = false;
  bool lang_flag_b = false;
  bool lang_flag_c = false;
  bool lang_flag_d = false;
  bool lang_flag_e = false;

  // Directives of control sub-kind 3.
  bool directive7_set = false;
  uint32_t directive7_value = 0;
  bool directive18_set = false;
  uint32_t directive9_count = 0;

  // Unit options of the object and listing output (the profile's flag byte).
  bool line_numbers = false;
  bool debug_symbols = false;
  bool exception_tables = false;
  bool plix_exception_tables = false;
  bool class_extension = false;
  bool common_symbols = false;
  std::string code_segment_prefix;
  std::string data_segment_prefix;
  uint32_t exception_info_value = 0;
  const uint8_t *pass_through = nullptr;
  uint32_t pass_through_length = 0;
};

extern BackendOptions backend_options;

// File-name state of the driver.
struct BackendFiles {
  std::string inputs[4]; // .wh, .wi, .w, .ws
  std::string object_name;
  std::string listing_name;
  std::string second_listing_name;
  std::string base_name;
  std::string source_name;
  bool have_source = false;
  std::string source_stem;
  int16_t source_stem_length = 0;
  std::string temp_directory = ".";
};

extern BackendFiles backend_files;

// Inlining budgets set at Initialization.
extern int32_t inline_budget;
extern int32_t proc_budget;
extern int32_t proc_budget_third;
