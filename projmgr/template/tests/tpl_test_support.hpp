// Helpers shared by the template engine tests.
#pragma once

#include "tplcode.hpp"
#include "tplexpand.hpp"
#include "tplparser.hpp"
#include "tpltokens.hpp"
#include "ttemplate.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tpltest {

using Macros = std::vector<std::pair<std::string, std::string>>;

// Parses TEXT, adds MACROS, emits SECTION (empty: the default) and answers
// the output.
inline std::string expand(const std::string &text, const Macros &macros = {},
                          const std::string &section = "") {
  TTemplate tpl;
  // Pairs are added in order, and a name that occurs twice gets a list of two values. Because
  // c_str is passed on, a zero byte would end a name or value.
  for (const auto &[name, value] : macros)
    tpl.addMacro(name.c_str(), value.c_str());
  tpl.parse(IString(text));
  if (section.empty())
    tpl.emit();
  else
    tpl.emit(IString(section));
  return tpl.getOutput().str();
}

// Turns line feeds into a visible \n so that dumps and messages stay on one line. Other
// characters, backslashes included, pass unchanged.
inline std::string escaped(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// Writes each part as Class'data', children in braces.
class DumpWalker : public TTplWalker {
public:
  // Grows with each walk and is not cleared, so a new tree needs a new walker.
  std::string out;

  void walkCode(TTplPartCode &p) override { node("Code", p); }
  void walkClear(TTplPartClear &p) override { leaf("Clear", p.getData()); }
  void walkDefineMacro(TTplPartDefineMacro &p) override { node("Define", p); }
  // Shows the name alone; $A:toupper$ and $A$ look the same in a dump.
  void walkGetMacro(TTplPartGetMacro &p) override { leaf("GetMacro", p.getMacro()); }
  void walkRepeat(TTplPartRepeat &p) override { node("Repeat", p); }
  void walkText(TTplPartText &p) override { leaf("Text", p.getData()); }
  void walkInclude(TTplPartInclude &p) override { node("Include", p); }
  void walkIf(TTplPartIf &p) override { node("If", p); }
  void walkElse(TTplPartElse &p) override { node("Else", p); }
  void walkExpr(TTplPartExpr &p) override { node("Expr", p); }
  void walkScope(TTplPartScope &p) override { node("Scope", p); }
  void walkOutfile(TTplPartOutfile &p) override {
    sep();
    out += "Outfile'" + escaped(p.getData().str()) + "'";
    // The name of an output file is a small tree of its own, since it may hold macros. It is
    // written between angle brackets ahead of the content, and left out when there is none.
    if (p.getPartName()) {
      out += "<";
      bool saved = first_;
      // The name tree starts a fresh list, so no blank may follow the opening bracket. The saved
      // value then puts the outer list back where it was.
      first_ = true;
      p.getPartName()->walk(*this);
      first_ = saved;
      out += ">";
    }
    children(p);
  }

private:
  // True while nothing has been written in the current list; sep uses it to put blanks between
  // parts but not before the first.
  bool first_ = true;
  void sep() {
    if (!first_)
      out += " ";
    first_ = false;
  }
  void leaf(const char *cls, const IString &data) {
    sep();
    out += std::string(cls) + "'" + escaped(data.str()) + "'";
  }
  void node(const char *cls, TTplPartCode &p) {
    leaf(cls, p.getData());
    children(p);
  }
  void children(TTplPartCode &p) {
    // A part without children gets no braces, as in Scope''.
    if (p.getParts().isEmpty())
      return;
    out += "{";
    first_ = true;
    for (TTplPart *child : p.getParts())
      child->walk(*this);
    out += "}";
    // The part that owns these children has been written by now, so a sibling after the closing
    // brace needs a blank.
    first_ = false;
  }
};

// The tree of the default section of TEXT.
inline std::string dumpTree(const std::string &text) {
  // The parser is used directly, without a TTemplate, so the tree shows references such as $A$
  // unexpanded.
  TTplParser parser(new TTplTokenStateSGML());
  TTplCode code;
  parser.parse(code, IString(text));
  DumpWalker walker;
  code.locate("_DEFAULT_CODE_", 1)->walk(walker);
  return walker.out;
}

inline std::filesystem::path tempDir(const std::string &name) {
  const char *base = std::getenv("ORX_TEST_TMPDIR");
  std::filesystem::path dir =
      std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) / name;
  // Clears the leftovers of an earlier run. The name must not be empty, because dir would then be
  // the base folder itself.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void writeFile(const std::filesystem::path &path, const std::string &bytes) {
  // Binary mode keeps carriage returns and line feeds as given. The stream closes on return, so
  // the file can be read at once; its folder must already exist.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string readFile(const std::filesystem::path &path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tpltest
