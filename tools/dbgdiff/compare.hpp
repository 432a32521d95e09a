// The two sides' stops compared value by value.
#pragma once

#include "stop_script.hpp"
#include "stops.hpp"

#include <string>
#include <vector>

namespace dbgdiff {

struct Difference {
  std::string stop;   // the stop's label, or "(session)"
  std::string key;    // the expression, "(where)", "local NAME", "break WHERE"
  std::string engine; // what the engine shows
  std::string gdb;    // what gdb prints
  std::string detail; // where in the value, and how they differ
};

// Parts of values left out of the comparison on purpose (the elements of an array the program
// never wrote, whose bytes are what calls left on the stack, the stack guard's random word
// among them): a part whose path ends in one of PATHS, each element's index written "[]"
// (".pool[]"); SKIPPED counts the parts of each left out.
struct Unwritten {
  std::vector<std::string> paths;
  std::vector<size_t> skipped;
};

std::vector<Difference> compare_sessions(const Stop_Script &script,
                                         const Session_Result<Engine_Stop> &engine,
                                         const Session_Result<Gdb_Stop> &gdb,
                                         Unwritten *unwritten = nullptr);

// Empty when the engine's value is gdb's; else how they differ.
std::string compare_value(const Json &gdb, const Engine_Node &engine, const std::string &path = "",
                          Unwritten *unwritten = nullptr);

// The engine's value tree as one line of text.
std::string engine_text(const Engine_Node &node);

} // namespace dbgdiff
