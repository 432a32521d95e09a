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
// (".pool[]"); SKIPPED counts the parts of each left out that differ.
struct Unwritten {
  std::vector<std::string> paths;
  std::vector<size_t> skipped;
};

std::vector<Difference> compare_sessions(const Stop_Script &script,
                                         const Session_Result<Engine_Stop> &engine,
                                         const Session_Result<Gdb_Stop> &gdb,
                                         Unwritten *unwritten = nullptr);

// How much of a session the two sides agree on: the values printed and
// listed (both with the same value, both without one, both refusing it,
// refused by the engine where gdb has one, otherwise different), the stops' places and backtraces,
// and the breakpoints' hit counts.
struct Figures {
  size_t equal = 0, both_none = 0, both_refused = 0, refused = 0, different = 0;
  size_t places = 0, places_equal = 0, frames = 0, frames_equal = 0, hits = 0, hits_equal = 0;
};
Figures count_figures(const Stop_Script &script, const Session_Result<Engine_Stop> &engine,
                      const Session_Result<Gdb_Stop> &gdb);

// Empty when the engine's value is gdb's; else how they differ.
std::string compare_value(const Json &gdb, const Engine_Node &engine, const std::string &path = "",
                          Unwritten *unwritten = nullptr);

// The engine's value tree as one line of text.
std::string engine_text(const Engine_Node &node);

} // namespace dbgdiff
