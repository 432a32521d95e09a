// A grammar text: terminals with their codes, productions with their rule numbers.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace lrgen {

struct Production {
  int lhs;              // a nonterminal's symbol index
  std::vector<int> rhs; // symbol indexes
  int rule;             // the number passed to the semantic routines; 0: none
  int line;             // in the grammar text
};

// Symbols 0..terminals-1 are terminals, the rest nonterminals. Symbol 0 is the bottom marker
// and production 0 the augmented start: $accept -> $bottom start END.
struct Grammar {
  std::vector<std::string> names;
  std::vector<int> codes; // terminal codes (0 for nonterminals)
  int terminals = 0;
  int start = -1;
  int end = -1;   // the end-of-input terminal
  int error = -1; // the error terminal, -1: none
  std::vector<Production> productions;

  bool terminal(int symbol) const { return symbol < terminals; }
  int symbolCount() const { return static_cast<int>(names.size()); }
  std::string describe(const Production &p) const;
};

// Reads the grammar text. Lines:
//   %token NAME CODE     a terminal
//   %end NAME            the end-of-input terminal
//   %error NAME          the error terminal
//   %start NAME          the start nonterminal
//   lhs : sym ... [@N]   a production (no symbols: empty); @N its rule number
// "#" starts a comment. Throws std::runtime_error with the line on a fault.
Grammar readGrammar(std::istream &in);

} // namespace lrgen
