// lrgen: an LALR(1) parse-table generator for the macro preprocessor's grammars.
#include "bison_output.hpp"
#include "grammar.hpp"
#include "lalr.hpp"
#include "tables.hpp"

#include "outfile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a grammar file into a C++ table source by running readGrammar, buildLalr, packTables and
// writeTables in that order. main checks its arguments first and ends with 2 when they are wrong;
// a failure after that ends with 1. The conflicts can be written out and compared with an expected
// list on the way, and a mismatch stops the run before the tables are packed.
const char usage[] =
    "usage: lrgen GRAMMAR --tables OUT.cpp --name SYMBOL [--expect CONFLICTS] [--conflicts OUT]\n"
    "             [--bison OUT.y]\n"
    "Writes the parse tables of GRAMMAR as a C++ source defining SYMBOL. Shift/reduce\n"
    "conflicts resolve as shift and reduce/reduce conflicts as the production written first;\n"
    "with --expect the run fails unless the conflicts equal those listed in CONFLICTS.\n"
    "--bison writes the grammar less its error productions as a bison reference parser.\n";

bool writeFile(const std::string &path, const std::string &text) {
  if (orx::write_file(path, text.data(), text.size()) != 0) {
    std::cerr << "lrgen: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// Blank lines and lines starting with # are dropped, so a file of comments alone gives an empty
// list with ok true, which matches a grammar without conflicts. ok tells only whether the file
// opened, and is taken before the loop because reading to the end leaves the stream failed.
std::vector<std::string> readLines(const std::string &path, bool &ok) {
  std::ifstream in(path);
  ok = static_cast<bool>(in);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#')
      lines.push_back(line);
  return lines;
}

} // namespace

int main(int argc, char **argv) {
  orx::remove_pending_outputs_on_signals();
  std::string grammar_path, tables_path, name, expect_path, conflicts_path, bison_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // i is captured by reference, so taking a value also moves the loop past it. The next argument
    // is taken as it stands, even when it starts with a dash.
    auto value = [&](std::string &into) {
      if (i + 1 >= argc) {
        std::cerr << "lrgen: " << arg << " needs a value\n" << usage;
        std::exit(2);
      }
      into = argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << usage;
      return 0;
    } else if (arg == "--tables") {
      value(tables_path);
    } else if (arg == "--name") {
      value(name);
    } else if (arg == "--expect") {
      value(expect_path);
    } else if (arg == "--conflicts") {
      value(conflicts_path);
    } else if (arg == "--bison") {
      value(bison_path);
    } else if (!arg.empty() && arg[0] != '-' && grammar_path.empty()) {
      // A second bare argument finds grammar_path filled and ends as unknown.
      grammar_path = arg;
    } else {
      std::cerr << "lrgen: unknown argument " << arg << "\n" << usage;
      return 2;
    }
  }
  if (grammar_path.empty() || tables_path.empty() || name.empty()) {
    std::cerr << usage;
    return 2;
  }
  try {
    std::ifstream in(grammar_path);
    if (!in) {
      std::cerr << "lrgen: cannot read " << grammar_path << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    in.exceptions(std::ios::badbit); // a line the memory left cannot hold ends the run
    const lrgen::Grammar g = lrgen::readGrammar(in);
    const lrgen::Automaton a = lrgen::buildLalr(g);
    std::string conflicts;
    for (const std::string &c : a.conflicts)
      conflicts += c + "\n";
    // Written ahead of the comparison, so a run that fails --expect still leaves the current
    // conflicts to look at.
    if (!conflicts_path.empty() && !writeFile(conflicts_path, conflicts))
      return 1;
    if (!expect_path.empty()) {
      bool ok = false;
      const std::vector<std::string> expected = readLines(expect_path, ok);
      if (!ok) {
        std::cerr << "lrgen: cannot read " << expect_path << "\n";
        return 1;
      }
      // Order and repeats count here, not just which lines occur.
      if (expected != a.conflicts) {
        std::cerr << "lrgen: the conflicts of " << grammar_path << " differ from " << expect_path
                  << "\n";
        for (const std::string &c : expected)
          if (std::find(a.conflicts.begin(), a.conflicts.end(), c) == a.conflicts.end())
            std::cerr << "- " << c << "\n";
        for (const std::string &c : a.conflicts)
          if (std::find(expected.begin(), expected.end(), c) == expected.end())
            std::cerr << "+ " << c << "\n";
        return 1;
      }
    }
    // Throws when the tables outgrow 16-bit numbers; the handler below reports it, and no table
    // file has been written yet.
    const lrgen::PackedTables t = lrgen::packTables(g, a);
    std::ostringstream text;
    // Memory that runs out ends the run, not the tables' text.
    text.exceptions(std::ios::badbit);
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path; src/a.y gives a.y.
    lrgen::writeTables(text, t, name, grammar_path.substr(grammar_path.find_last_of('/') + 1));
    if (!writeFile(tables_path, text.str()))
      return 1;
    if (!bison_path.empty()) {
      std::ostringstream y;
      y.exceptions(std::ios::badbit);
      lrgen::writeBison(y, g);
      if (!writeFile(bison_path, y.str()))
        return 1;
    }
  } catch (const std::bad_alloc &) {
    // bad_alloc derives from std::exception, so this handler has to stand before the general one
    // to name the grammar.
    std::cerr << "lrgen: not enough memory for " << grammar_path << "\n";
    return 1;
  } catch (const std::exception &e) {
    std::cerr << "lrgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
