// The grammar as bison input for a reference parser.
#pragma once

#include "grammar.hpp"

#include <ostream>

namespace lrgen {

void writeBison(std::ostream &out, const Grammar &g);

} // namespace lrgen
