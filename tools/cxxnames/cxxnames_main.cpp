// cxxnames: decorated names on standard input, what the evaluator's name services make of them
// on standard output, one line per name.
//
//   cxxnames               kind, text, rest offset, mangled name and result, then the three
//                          strings of the name-parts query, separated by tabs
//   cxxnames --text-only   the declaration text alone
//   cxxnames --maker       full text and bare name of the compiler's own names
#include "front_end_names.h"
#include "ms_demangle.h"
#include "name_converters.h"

#include "guarded_main.hpp"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

enum class Mode { All, TextOnly, Maker };

void decorated(const std::string &name, Mode mode, NamePartsConverter &parts, std::string &out) {
  const char *rest = nullptr;
  MS_SymbolPtr symbol(msDemangle(name.c_str(), &rest, 23));
  if (mode == Mode::TextOnly) {
    if (symbol)
      out += symbol->text();
    out += '\n';
    return;
  }
  out += symbol ? std::to_string(symbol->kind()) : "-";
  out += '\t';
  if (symbol)
    out += symbol->text();
  out += '\t';
  out += rest ? std::to_string(rest - name.c_str()) : "-";
  IString mangled;
  int result = mangledFromDecorated(name.c_str(), mangled);
  out += '\t';
  out += mangled.view();
  out += ' ';
  out += std::to_string(result);
  IString m;
  IString d;
  IString b;
  parts.parse(name.c_str(), m, d, b);
  for (const IString *s : {&m, &d, &b}) {
    out += '\t';
    out += s->view();
  }
  out += '\n';
}

void maker(const std::string &name, NameConverter &converter, std::string &out) {
  IString full;
  IString bare;
  converter.convert(name.c_str(), full, bare);
  out += full.view();
  out += '\t';
  out += bare.view();
  out += '\n';
}

int run(int argc, char **argv) {
  Mode mode = Mode::All;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: cxxnames [--text-only | --maker] < names\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--text-only") == 0) {
      mode = Mode::TextOnly;
    } else if (std::strcmp(argv[i], "--maker") == 0) {
      mode = Mode::Maker;
    } else {
      std::fprintf(stderr, "cxxnames: %s %s\n",
                   argv[i][0] == '-' ? "unknown option" : "unexpected argument", argv[i]);
      std::fprintf(stderr, "usage: cxxnames [--text-only | --maker] < names\n");
      return 2;
    }
  }
  std::ios::sync_with_stdio(false);
  // A line too long for the memory left, or a read that fails, ends the run, not the input.
  std::cin.exceptions(std::ios::badbit);
  NamePartsConverter parts;
  NameConverter converter;
  std::string line;
  std::string out;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (mode == Mode::Maker)
      maker(line, converter, out);
    else
      decorated(line, mode, parts, out);
    if (out.size() > 1 << 16) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  return orx::guarded_main("cxxnames", 1, [&] { return run(argc, argv); });
}
