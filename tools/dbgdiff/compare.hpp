// The two sides' stops compared value by value.
#pragma once

#include "stop_script.hpp"
#include "stops.hpp"

#include <string>
#include <vector>

namespace dbgdiff {

// Kinds of value the engine gives otherwise than gdb on purpose, wherever
// they occur inside a value.
struct Excused {
  bool one_bit_int_field = false; // read as unsigned: 1 where gdb gives -1
  mutable size_t times = 0;       // how often a kind was met
};

struct Difference {
  std::string stop;   // the stop's label, or "(session)"
  std::string key;    // the expression, "(where)", "local NAME", "break WHERE"
  std::string engine; // what the engine shows
  std::string gdb;    // what gdb prints
  std::string detail; // where in the value, and how they differ
};

std::vector<Difference> compare_sessions(const Stop_Script &script,
                                         const Session_Result<Engine_Stop> &engine,
                                         const Session_Result<Gdb_Stop> &gdb,
                                         const Excused &excused);

// Empty when the engine's value is gdb's; else how they differ.
std::string compare_value(const Json &gdb, const Engine_Node &engine, const Excused &excused,
                          const std::string &path = "");

// The engine's value tree as one line of text.
std::string engine_text(const Engine_Node &node);

} // namespace dbgdiff
