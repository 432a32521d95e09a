// Formats for the listing's captions. A caption comes from the message
// catalog, so it never reaches printf: only the conversions d, i, u, x, ld, s,
// c and %% with flags, width and precision are read, each takes the next value
// (or the value a "N$" names), and a value of the other kind is shown as it
// stands. Anything else is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using FeListingArg = std::variant<long, std::string>;

std::string feListingFormat(const char *format, const std::vector<FeListingArg> &args);

// The catalog caption NUMBER formatted with ARGS.
std::string feListingCaption(int number, const std::vector<FeListingArg> &args);

class FeListing;
// Writes the headings of SECTION (a caption number; nothing for one without headings).
void feListingWriteHeadings(FeListing &l, uint32_t section);
// Writes TEXT to L: leading newlines one by one; a text wider than the page goes on over lines that
// start with INDENT blanks.
void feListingWriteWrapped(FeListing &l, const std::string &text, size_t indent);
