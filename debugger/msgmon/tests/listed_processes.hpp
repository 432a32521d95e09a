// The chooser's entries expected from ps and the process lister: every
// process ps shows before and after the listing, named as the lister names it.
#pragma once

#include "nt/nt_process_lister.hpp"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// What ps shows (pid -> command name) and what the lister names each pid,
// at one moment.
struct ProcessSnapshot {
  std::map<uint32_t, std::string> ps, named;
};

inline ProcessSnapshot takeProcessSnapshot() {
  ProcessSnapshot out;
  FILE *ps = popen("ps -eo pid=,comm=", "r");
  char line[512];
  while (ps && std::fgets(line, sizeof line, ps)) {
    unsigned long pid = 0;
    char name[256] = {};
    if (std::sscanf(line, " %lu %255[^\n]", &pid, name) == 2)
      out.ps[static_cast<uint32_t>(pid)] = name;
  }
  if (ps)
    pclose(ps);
  CUL_Pointer_List<Process_Entry> entries;
  NT_Process_Lister().list(entries);
  for (uint32_t i = 0; i < entries.count(); ++i) {
    const std::unique_ptr<Process_Entry> entry(entries.at(i));
    out.named[entry->process_id()] = entry->program_name().str();
  }
  return out;
}

// For each process ps shows unchanged before and after the listing, and the
// lister names alike both times, but OWN: its entry "name (pid)".
inline std::vector<std::set<std::string>>
expectedEntries(const ProcessSnapshot &before, const ProcessSnapshot &after, uint32_t own) {
  std::vector<std::set<std::string>> out;
  for (const auto &[pid, comm] : before.ps) {
    const auto later = after.ps.find(pid);
    // Kernel workers rename themselves as they take other work.
    if (pid == own || later == after.ps.end() || later->second != comm ||
        comm.rfind("kworker/", 0) == 0)
      continue;
    // A process the lister names apart before and after (it ran exec or
    // its program could not be read for a moment) may be missing from a
    // listing taken between the two; only steady ones are expected.
    const auto named_before = before.named.find(pid), named_after = after.named.find(pid);
    if (named_before == before.named.end() || named_after == after.named.end() ||
        named_before->second != named_after->second)
      continue;
    out.push_back({named_before->second + " (" + std::to_string(pid) + ")"});
  }
  return out;
}

// True when SHOWN holds one of ALTERNATIVES.
inline bool showsOneOf(const std::set<std::string> &shown,
                       const std::set<std::string> &alternatives) {
  for (const std::string &entry : alternatives)
    if (shown.count(entry))
      return true;
  return false;
}
