// The output of a shell command run by a test (binary tools, scripts).
#pragma once

#include <cstdio>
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
