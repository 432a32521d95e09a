// What each side holds at the script's stops.
#pragma once

#include "json_value.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dbgdiff {

struct Place {
  bool exited = false;
  std::string function, file;
  uint32_t line = 0;
  uint32_t pc = 0;
  uint32_t depth = 0; // the frames from this one out to main's, both counted
  // Where the step before the stop stood still outside the code with lines,
  // before it ran on to the program's end (a step of "steps"); 0 for none.
  uint32_t left_at = 0;
  // The engine's stack ends before main with its row that says it cannot
  // be walked further (its text): DEPTH counts the frames it walked.
  std::string cut;
};

// One frame of a backtrace.
struct Frame_Place {
  std::string function;
  uint32_t line = 0;
};

// A node of the engine's value tree: tag 3 a value, 8 a pointer, 4 a
// structure, 5 an array, as its monitor packets give them.
struct Engine_Node {
  uint16_t tag = 0;
  std::string name, text;
  uint32_t count = 0; // the members or elements the engine says there are
  std::vector<Engine_Node> children;
};

struct Engine_Value {
  bool refused = false;
  std::string message; // why it was refused
  Engine_Node node;
};

struct Engine_Stop {
  Place place;
  std::vector<std::pair<std::string, Engine_Value>> prints;
  bool locals_asked = false;
  std::string locals_error;
  std::vector<std::pair<std::string, Engine_Value>> locals;
  bool frames_asked = false;
  std::vector<Frame_Place> frames; // innermost first
  std::string frames_cut;          // the row that ends a stack it cannot walk further
  std::vector<std::pair<std::string, uint32_t>> hits; // a breakpoint's place, its stops so far
};

struct Gdb_Value {
  Json value;
  std::string text; // print's text
};

struct Gdb_Stop {
  Place place;
  std::vector<std::pair<std::string, Gdb_Value>> prints;
  bool locals_asked = false;
  std::vector<std::pair<std::string, Gdb_Value>> locals; // info args, then info locals
  bool frames_asked = false;
  std::vector<Frame_Place> frames;                    // innermost first
  std::vector<std::pair<std::string, uint32_t>> hits; // a breakpoint's place, its stops so far
};

// Stops by label, and what went wrong on the way (a breakpoint not set, a
// run refused); a session that could not start has only failures.
template <class Stop> struct Session_Result {
  std::map<std::string, Stop> stops;
  std::vector<std::string> failures;
  // The environment the program ran with: the engine's is given to gdb's
  // run, so that both stacks lie at the same addresses.
  std::vector<std::string> environment;
};

} // namespace dbgdiff
