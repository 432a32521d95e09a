// A run's code as a process exit status: never 0 for a failure.
#pragma once

inline int exitStatus(long code) {
  if (code == 0)
    return 0;
  return (code & 0xFF) != 0 ? static_cast<int>(code & 0xFF) : 1;
}
