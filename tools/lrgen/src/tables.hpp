// The automaton packed into the parse-table format: read, goto and apply states, action lists
// and the goto states' comb vector.
#pragma once

#include "grammar.hpp"
#include "lalr.hpp"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace lrgen {

struct PackedTables {
  int first_goto = 0;
  int first_apply = 0;
  int comb_first = 0;
  std::vector<std::array<int, 3>> states;  // states[s - 1]
  std::vector<std::array<int, 2>> actions; // actions[i - 1]
  int error_code = 0;
};

PackedTables packTables(const Grammar &g, const Automaton &a);

// A C++ source defining `const PARSE_TABLES NAME`.
void writeTables(std::ostream &out, const PackedTables &t, const std::string &name,
                 const std::string &grammar_file);

} // namespace lrgen
