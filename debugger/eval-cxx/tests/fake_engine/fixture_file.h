// A fake engine's debuggee read from a fixture file: type entries, symbols, contexts, call-stack
// entries, registers and memory, one declaration a line.
//
//   context NAME function|block [OUTER]       ("probe" is the engine's own function context)
//   evaluate CONTEXT                          the context expressions are evaluated in
//   type NAME class TAG|- size N [items LIST] [objectmodel]
//   type NAME struct size N count N types LIST names LIST
//   type NAME list T1 T2 ...                  a type list
//   type NAME values NAME=N ...               a name and value list (members' offsets)
//   type NAME enumerators NAME=N ...
//   type NAME member TYPE offset N name NAME [static] [flags N]
//   type NAME base TYPE offset N [virtual]
//   type NAME pointer TYPE [flags N] | reference TYPE | array TYPE size N
//   type NAME bits offset N width N [unsigned]
//   type NAME enum TYPE name NAME values LIST
//   type NAME typedef TYPE name NAME
//   symbol CONTEXT static|public NAME TYPE segment N offset N
//   symbol CONTEXT frame NAME TYPE offset N   (signed, from the frame base)
//   symbol CONTEXT register NAME TYPE REGISTER
//   symbol CONTEXT offset NAME TYPE offset N  (from the module base)
//   symbol CONTEXT udt|typedef NAME TYPE
//   symbol CONTEXT constant NAME TYPE HEXBYTES
//   section N ADDRESS | modulebase ADDRESS | mode N
//   shortreads N                              memory reads stop after N bytes (code 6)
//   frame CONTEXT FIRST_ADDRESS FRAME_BASE    call-stack entries, innermost first
//   register NAME BITS HEXBYTES [class N] [code N]
//   memory ADDRESS HEXBYTES
//
// A TYPE is a name declared by a type line or a built-in: a code number, or char, schar, short,
// int, long, uchar, ushort, uint, ulong, float, double, ldouble, void, llong, ullong, with "*"
// after it for a near pointer to it. Numbers are decimal or 0x-hexadecimal; "#" starts a comment.
#pragma once

#include "fake_engine.h"
#include "readers/type_records.hpp"

#include <deque>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace orx::cxfake {

class FixtureFile {
public:
  explicit FixtureFile(FakeEngine &engine);
  ~FixtureFile();
  FixtureFile(const FixtureFile &) = delete;
  FixtureFile &operator=(const FixtureFile &) = delete;

  // Reads every line of IN into the engine; false with a message naming the line on an error.
  bool load(std::istream &in, std::string *error);
  DbgContext evaluationContext() const { return evaluate_; }

private:
  bool declareTypes(const std::vector<std::vector<std::string>> &lines, std::string *error);
  bool line(const std::vector<std::string> &words, std::string *error);
  bool typeLine(const std::vector<std::string> &words, std::string *error);
  bool symbolLine(const std::vector<std::string> &words, std::string *error);
  bool typeRef(const std::string &word, DbgTypeId *out) const;
  bool contextRef(const std::string &word, DbgContext *out) const;

  FakeEngine &engine_;
  std::map<std::string, DbgTypeId> types_;
  std::map<std::string, DbgContext> contexts_;
  std::deque<Type_List_Element> typeCells_;
  std::deque<Value_List_Element> valueCells_;
  DbgContext evaluate_;
};

} // namespace orx::cxfake
