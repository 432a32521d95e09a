// The chooser's entries expected from ps and the process lister: every
// process ps shows before and after the listing, named as the lister names it.
#pragma once

#include "nt_process_lister.hpp"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

// pid -> command name, as ps shows them.
inline std::map<uint32_t, std::string> psProcesses() {
  std::map<uint32_t, std::string> out;
  FILE *ps = popen("ps -eo pid=,comm=", "r");
  char line[512];
  while (ps && std::fgets(line, sizeof line, ps)) {
    unsigned long pid = 0;
    char name[256] = {};
    if (std::sscanf(line, " %lu %255[^\n]", &pid, name) == 2)
      out[static_cast<uint32_t>(pid)] = name;
  }
  if (ps)
    pclose(ps);
  return out;
}

// "name (pid)" for each process of BEFORE still running unchanged in AFTER,
// but OWN, with the lister's name (asked now; one ended since is left out).
inline std::set<std::string> expectedEntries(const std::map<uint32_t, std::string> &before,
                                             const std::map<uint32_t, std::string> &after,
                                             uint32_t own) {
  std::map<uint32_t, std::string> named;
  CUL_Pointer_List<Process_Entry> entries;
  NT_Process_Lister().list(entries);
  for (uint32_t i = 0; i < entries.count(); ++i) {
    const std::unique_ptr<Process_Entry> entry(entries.at(i));
    named[entry->process_id()] = entry->program_name().str();
  }
  std::set<std::string> out;
  for (const auto &[pid, comm] : before) {
    const auto later = after.find(pid);
    // Kernel workers rename themselves as they take other work.
    if (pid == own || later == after.end() || later->second != comm ||
        comm.rfind("kworker/", 0) == 0 || !named.count(pid))
      continue;
    out.insert(named[pid] + " (" + std::to_string(pid) + ")");
  }
  return out;
}
