// The output of a shell command run by a test (binary tools, scripts).
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

// Standard output of `command`; its wait status in `status` when given.
inline std::string tool_output(const std::string &command, int *status = nullptr) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (p == nullptr)
    return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  int rc = pclose(p);
  if (status != nullptr)
    *status = rc;
  return out;
}

// The address nm gives SYMBOL of FILE; 0 when absent.
inline uint32_t nm_address(const std::string &file, const std::string &symbol) {
  std::istringstream lines(tool_output("nm '" + file + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string address, kind, name;
    words >> address >> kind >> name;
    if (name == symbol)
      return uint32_t(std::stoul(address, nullptr, 16));
  }
  return 0;
}
