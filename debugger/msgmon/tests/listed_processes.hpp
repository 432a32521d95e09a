// The chooser's entries expected from ps and the process lister: every
// process ps shows before and after the listing, named as the lister names it.
#pragma once

#include "nt/nt_process_lister.hpp"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What ps shows (pid -> command name), the kernel threads it shows (the
// kernel's thread daemon, pid 2, and its children) and what the lister
// names each pid, at one moment.
struct ProcessSnapshot {
  std::map<uint32_t, std::string> ps, named;
  std::set<uint32_t> kernel;
};

inline ProcessSnapshot takeProcessSnapshot() {
  ProcessSnapshot out;
  FILE *ps = popen("ps -eo pid=,ppid=,comm=", "r");
  char line[512];
  while (ps && std::fgets(line, sizeof line, ps)) {
    unsigned long pid = 0, parent = 0;
    char name[256] = {};
    if (std::sscanf(line, " %lu %lu %255[^\n]", &pid, &parent, name) != 3)
      continue;
    out.ps[static_cast<uint32_t>(pid)] = name;
    if (pid == 2 || parent == 2)
      out.kernel.insert(static_cast<uint32_t>(pid));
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
    if (pid == own || later == after.ps.end() || later->second != comm || before.kernel.count(pid))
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

// The entries "name (pid)" of the kernel threads ps showed both times, which
// the chooser leaves out: they run no program.
inline std::vector<std::string> kernelThreadEntries(const ProcessSnapshot &before,
                                                    const ProcessSnapshot &after) {
  std::vector<std::string> out;
  for (uint32_t pid : before.kernel) {
    const auto named = before.named.find(pid);
    if (after.kernel.count(pid) && named != before.named.end())
      out.push_back(named->second + " (" + std::to_string(pid) + ")");
  }
  return out;
}

// True when the entries run in the order of their names, big and small
// letters alike, and of their process ids under one name.
inline bool inNameOrder(const std::vector<std::string> &entries) {
  const auto key = [](const std::string &entry) {
    const size_t open = entry.rfind(" (");
    std::string name = entry.substr(0, open);
    for (char &c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::make_pair(name, std::stoul(entry.substr(open + 2)));
  };
  for (size_t i = 1; i < entries.size(); ++i)
    if (key(entries[i]) < key(entries[i - 1]))
      return false;
  return true;
}

// True when SHOWN holds one of ALTERNATIVES.
inline bool showsOneOf(const std::set<std::string> &shown,
                       const std::set<std::string> &alternatives) {
  for (const std::string &entry : alternatives)
    if (shown.count(entry))
      return true;
  return false;
}
