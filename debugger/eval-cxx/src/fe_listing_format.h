// Formats for the listing's captions. A caption comes from the message
// catalog, so it never reaches printf: only the conversions d, i, u, x, ld, s,
// c and %% with flags, width and precision are read, each takes the next value
// (or the value a "N$" names), and a value of the other kind is shown as it
// stands. Anything else is copied.
#pragma once

#include <string>
#include <variant>
#include <vector>

using FeListingArg = std::variant<long, std::string>;

std::string feListingFormat(const char *format, const std::vector<FeListingArg> &args);
