// Least body of the process lister until the monitor links the debugger's
// own: the processes of /proc with the names the kernel keeps for them.
#include "process_list.hpp"

#include <dirent.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

std::vector<ProcessEntry> ProcessList::collect() {
  std::vector<ProcessEntry> out;
  DIR *proc = ::opendir("/proc");
  if (!proc)
    return out;
  while (const dirent *entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
      continue;
    std::ifstream comm("/proc/" + name + "/comm");
    std::string program;
    if (!std::getline(comm, program))
      continue;
    out.push_back({static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 10)), program});
  }
  ::closedir(proc);
  return out;
}
