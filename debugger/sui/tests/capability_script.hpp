// Fake-toolkit script lines answering the ten capability words.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Every word 0 except those named in SET, which answer their value.
inline std::string capabilityWords(const std::map<std::string, uint32_t> &set = {}) {
  static const char *const all[] = {
      "cms_fct_startup",         "cms_fct_general_functions",  "cms_fct_file_options",
      "cms_fct_storage_options", "cms_fct_breakpoint_options", "cms_fct_monitor_options",
      "cms_fct_windows_options", "cms_fct_run_options",        "cms_fct_exception_options",
      "cms_fct_stack_options"};
  std::string script;
  for (const char *name : all) {
    const auto it = set.find(name);
    script += std::string("answer ") + name + " " +
              std::to_string(it == set.end() ? 0u : it->second) + "\n";
  }
  return script;
}

// The engine's help file: none (windows that get the focus ask for it).
inline std::string helpFileAnswer(const std::string &name = "") {
  return "answer dbs_get_help_filename 0 \"" + name + "\"\n";
}
