#!/bin/sh
# The run time's sources that orxws20 and orxwm20 share one compile of must not read
# PLI_MULTITHREAD: CMake lists those that do when it configures, and compiles them for each
# library. A source that starts to read it is named here until CMake configures again.
#   common_sources_check.sh SOURCE...
found=$(grep -l PLI_MULTITHREAD "$@")
if [ -n "$found" ]; then
  echo "FAIL: compiled once for both run-time libraries, but reads PLI_MULTITHREAD:"
  echo "$found"
  exit 1
fi
echo "PASS: $# sources compiled once for both libraries, none reads PLI_MULTITHREAD"
