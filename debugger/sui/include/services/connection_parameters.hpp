// The connection values of the command line, and the record cma_open gets.
#pragma once

#include <orxdftk1.h>

#include <cstddef>
#include <string>
#include <string_view>

// A text that still equals this was not given on the command line.
inline constexpr std::string_view kUninitialized = "uninitialized";

struct ConnectionParameters {
  std::string protocol{kUninitialized};
  std::string host{kUninitialized};
  std::string port{kUninitialized};
  std::string connectMode{kUninitialized}; // "initiate" or "wait"
  int remote = 0;
  std::string engine{kUninitialized};
};

// The longest texts the record's fields hold (each keeps its terminating 0).
inline constexpr size_t kMaxPortText = sizeof(cma_connect_info::service) - 1;
inline constexpr size_t kMaxHostText = sizeof(cma_connect_info::partner) - 1;
inline constexpr size_t kMaxEngineLibrary = sizeof(cma_connect_info::engine_library) - 1;

// The connection type of a protocol name (any case); 8 (local) for a name
// that is none of the known ones.
int protocolType(std::string_view protocol);
// The record for the parameters (texts longer than a field are refused by
// the command line before they get here).
cma_connect_info connectInfoFor(const ConnectionParameters &parameters);
