// plisym wcode PREFIX: the PL/I declarations on standard input (one
// procedure, "BEGIN;" before each nested one, "PROC(A, B);" or "BEGIN(A, B);"
// naming a block's parameters) as W-code static data, in JSON: the wcasm
// declare and initial lines, the program's class table, each block's frame
// item and record, and each symbol's place (a parameter's place in the
// argument list, a based variable's locator).
#include "plisym_wcode.hpp"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string quoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string list(const std::vector<std::string> &items) {
  std::string out = "[";
  for (size_t k = 0; k < items.size(); ++k)
    out += (k ? ",\n  " : "\n  ") + quoted(items[k]);
  return out + "]";
}

int usage(std::FILE *to) {
  std::fputs("usage: plisym wcode PREFIX <DECLARATIONS\n"
             "  writes the PL/I symbol tables of the declarations as W-code static data\n"
             "  (items PREFIX_1 ...), in JSON\n",
             to);
  return to == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::string(argv[1]) == "--help")
    return usage(stdout);
  if (argc != 3 || std::string(argv[1]) != "wcode") {
    // The declarations come on standard input: any other word is named.
    const char *wrong = argc > 1 && std::string(argv[1]) != "wcode" ? argv[1]
                        : argc > 3                                  ? argv[3]
                                                                    : nullptr;
    if (wrong != nullptr)
      std::fprintf(stderr, "plisym: %s %s\n",
                   wrong[0] == '-' ? "unknown option" : "unexpected argument", wrong);
    return usage(stderr);
  }
  const std::string declarations{std::istreambuf_iterator<char>(std::cin), {}};
  try {
    plisym::Program program(declarations);
    const plisym::WcodeTables tables = plisym::wcodeTables(program, argv[2]);
    std::ostringstream out;
    out << "{\"declarations\": " << list(tables.declarations)
        << ",\n\"initials\": " << list(tables.initials) << ",\n\"blocks\": [";
    for (size_t b = 0; b < tables.blocks.size(); ++b)
      out << (b ? ", " : "") << "{\"frame_size\": " << tables.blocks[b].frame_size
          << ", \"record\": " << quoted(tables.blocks[b].record)
          << ", \"record_offset\": " << tables.blocks[b].record_offset << "}";
    out << "],\n\"symbols\": [";
    const auto &symbols = program.symbols();
    for (size_t k = 0; k < symbols.size(); ++k) {
      const plisym::Symbol &s = symbols[k];
      out << (k ? ",\n  " : "\n  ") << "{\"name\": " << quoted(s.qualified)
          << ", \"block\": " << s.block << ", \"size\": " << s.size
          << ", \"automatic\": " << (s.automatic ? "true" : "false")
          << ", \"frame_offset\": " << s.frame_offset
          << ", \"static\": " << quoted(tables.static_places[k].first)
          << ", \"static_offset\": " << tables.static_places[k].second
          << ", \"parameter\": " << s.parameter
          << ", \"by_value\": " << (s.by_value ? "true" : "false")
          << ", \"argument_offset\": " << s.argument_offset
          << ", \"locator\": " << quoted(s.locator) << "}";
    }
    out << "]}\n";
    std::cout << out.str();
    return 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "plisym: %s\n", e.what());
    return 1;
  }
}
