// The LALR(1) automaton of a grammar, its conflicts resolved: shift over reduce, and between
// two reductions the production written first.
#pragma once

#include "grammar.hpp"

#include <map>
#include <string>
#include <vector>

namespace lrgen {

struct Item {
  int production;
  int dot;
  bool operator<(const Item &o) const {
    return production != o.production ? production < o.production : dot < o.dot;
  }
  bool operator==(const Item &o) const { return production == o.production && dot == o.dot; }
};

struct LrState {
  std::vector<Item> kernel;
  std::map<int, int> transitions; // symbol -> state
  std::map<int, int> reductions;  // terminal -> production, after resolution
};

struct Automaton {
  std::vector<LrState> states;        // state 0 is the initial state
  std::vector<std::string> conflicts; // one line each, independent of state numbers
};

Automaton buildLalr(const Grammar &g);

} // namespace lrgen
