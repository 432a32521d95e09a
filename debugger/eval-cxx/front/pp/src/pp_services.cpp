// The table-driven set-up services of the preprocessor.
#include "pp_services.h"

#include "pp/pp_input.h"
#include "pp_expr.h"
#include "pp_impl.h"
#include "pp_input_buffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace orx::pp {
namespace {

using Impl = Preprocessor::Impl;

std::string_view nameOf(const PpCountedName &n) {
  return n.text ? std::string_view(n.text, n.length) : std::string_view();
}

// A zero hash means the record carries none, so it is worked out from the name. A nonzero hash is
// taken as it stands and has to equal what PpIdentTable::hash gives, because ppMacroData looks
// names up in the same table by that function.
uint32_t hashOf(const PpCountedName &n, uint32_t hash) {
  return hash ? hash : PpIdentTable::hash(nameOf(n));
}

// Gives the current (text) level a new text to read.
void refill(Impl &im, const std::string &text) {
  // Only the lexer is replaced: the level and its file index stay, so messages about any record's
  // text point at the same index. The error callback holds that index by value, as LEVEL is gone
  // when this function returns.
  PpInputLevel &level = im.levels.back();
  const uint32_t index = level.file;
  level.lexer = std::make_unique<PpLexer>(
      std::make_unique<PpInputBuffer>(text, &im.buffers), index, im.lexOptions(false),
      [&im, index](int n, uint32_t line, uint32_t col, std::string insert) {
        PpPosition p{index, line, col, 0};
        ppError(im.reporter, n, &p, {PpArg(std::move(insert))});
      });
}

// Reads each record's line from one text level named LEVELNAME, then leaves the level.
template <class Record, class Line, class Process>
void loadFromLevel(const Record *records, const char *levelName, Line line, Process process) {
  // A record whose name text is null ends the table. With no table or an empty one, no level is
  // pushed at all.
  if (!records || !records[0].name.text)
    return;
  Impl &im = ppCurrentPreprocessor().impl();
  im.pushText("", levelName);
  // Counted with the new level included, so popping back to this depth after each record leaves
  // that level on top. refill works on the top level and would otherwise give the next line to a
  // level a record had left behind.
  const size_t depth = im.levels.size();
  for (const Record *r = records; r->name.text; ++r) {
    refill(im, line(*r));
    process(im, *r);
    // What a record left unread belongs to no other record.
    while (im.levels.size() > depth)
      im.levels.pop_back();
  }
  im.endLevel();
}

// Name "a" with value "b" gives "a(b)" and a line end; an empty value gives "a" alone, without
// parentheses.
std::string assertionLine(std::string_view name, std::string_view value) {
  std::string text(name);
  if (!value.empty())
    text += "(" + std::string(value) + ")";
  return text + "\n";
}

} // namespace

void ppAssertPredefinedList(const PpAssertionRecord *records) {
  loadFromLevel(
      records, "<Predefined Assertion Text>",
      [](const PpAssertionRecord &r) {
        return assertionLine(nameOf(r.name),
                             r.value ? std::string_view(r.value, r.valueLength) : "");
      },
      [](Impl &im, const PpAssertionRecord &) { im.doAssert(true); });
}

// Wraps one assertion as a table of two records, the second empty so that its null name ends the
// loop. A null NAME does nothing, and a null VALUE gives a line without parentheses. ASSERT
// reaches doAssert unchanged; the line read is the same for either value.
void ppAssertPredefined(bool assert, const char *name, const char *value) {
  if (!name)
    return;
  const PpAssertionRecord records[2] = {{{static_cast<uint32_t>(std::strlen(name)), name},
                                         static_cast<uint32_t>(value ? std::strlen(value) : 0),
                                         value,
                                         0},
                                        {}};
  loadFromLevel(
      records, "<Predefined Assertion Text>",
      [](const PpAssertionRecord &r) {
        return assertionLine(nameOf(r.name),
                             r.value ? std::string_view(r.value, r.valueLength) : "");
      },
      [assert](Impl &im, const PpAssertionRecord &) { im.doAssert(assert); });
}

// Each record is read as the text after a define: name "A" with value "1" becomes "A 1", and a
// null value leaves nothing after the blank.
void ppDefinePredefinedList(const PpMacroRecord *records) {
  loadFromLevel(
      records, "<Predefined Macro Text>",
      [](const PpMacroRecord &r) {
        std::string text(nameOf(r.name));
        text += ' ';
        if (r.value)
          text.append(r.value, r.valueLength);
        return text + "\n";
      },
      [](Impl &im, const PpMacroRecord &r) {
        PpTok name;
        if (!im.lineToken(name) || name.kind != PpTokKind::Ident) {
          im.error(22, name.kind == PpTokKind::End ? nullptr : &name,
                   {PpArg("define"), PpArg(name.text)});
          return;
        }
        // The kind is stored only once the definition has succeeded, so a refused one leaves the
        // identifier's kind as it was.
        if (!im.defineFromTokens(name, im.restOfLine()))
          return;
        if (PpIdent *e = im.idents.find(name.text, hashOf(r.name, r.hash)))
          e->special = static_cast<uint8_t>(r.kind);
      });
}

// Works on the identifier table directly, with no text level, and defines nothing: a name may get
// its kind before any macro of that name exists.
void ppSetMacroKindList(const PpMacroKindRecord *records) {
  if (!records)
    return;
  Impl &im = ppCurrentPreprocessor().impl();
  const bool optionsPhase = !im.inputStarted;
  for (const PpMacroKindRecord *r = records; r->name.text; ++r) {
    PpIdent *e = nullptr;
    im.idents.add(nameOf(r->name), hashOf(r->name, r->hash), &e);
    e->special = static_cast<uint8_t>(r->kind);
    // The flag makes an identifier count once: a name listed twice before input starts raises
    // optionMacros by one. After input has started the kind is still set, but nothing is counted.
    if (optionsPhase && !(e->flags & kPpIdentReservedCounted)) {
      e->flags |= kPpIdentReservedCounted;
      ++im.optionMacros;
    }
  }
}

void ppAddKeywordList(const PpKeywordRecord *records) {
  if (!records)
    return;
  Impl &im = ppCurrentPreprocessor().impl();
  for (const PpKeywordRecord *r = records; r->name.text; ++r) {
    PpIdent *e = nullptr;
    im.idents.add(nameOf(r->name), hashOf(r->name, r->hash), &e);
    e->flags |= kPpIdentKeyword;
    e->keywordKind = static_cast<uint8_t>(r->kind);
  }
}

// The table is indexed by kind and grows on demand: setting kind 5 in an empty table makes six
// slots, the first five null. A negative kind is ignored.
void ppSetTokenHook(int kind, PpTokenHook handler) {
  if (kind < 0)
    return;
  auto &table = ppTokenHooks().table;
  if (static_cast<size_t>(kind) >= table.size())
    table.resize(static_cast<size_t>(kind) + 1, nullptr);
  table[static_cast<size_t>(kind)] = handler;
}

// Counts slots, including those that hold no handler.
size_t ppTokenHookCount() { return ppTokenHooks().table.size(); }

PpTokenHook ppTokenHook(int kind) {
  const auto &table = ppTokenHooks().table;
  return kind >= 0 && static_cast<size_t>(kind) < table.size() ? table[kind] : nullptr;
}

// Collects the tokens up to the end of the line, expands them, evaluates the longest usable start
// and puts the rest back. When it returns false, TYPE and VALUE are untouched.
bool ppReadConstantExpression(int &type, uint32_t (&value)[2]) {
  Impl &im = ppCurrentPreprocessor().impl();
  PpTok first = ppGetToken();
  if (first.kind == PpTokKind::End)
    return false;
  std::vector<PpTok> raw{first};
  // The rest of a replacement the first token came from, then the rest of the line.
  while (im.pending.size() > im.pendingFloor) {
    // The next token to read is at the back of pending, so taking from the back keeps reading
    // order. Tokens below pendingFloor are left alone.
    raw.push_back(std::move(im.pending.back()));
    im.pending.pop_back();
  }
  PpTok t;
  while (!im.levels.empty() && im.lineToken(t))
    raw.push_back(std::move(t));
  std::vector<PpTok> toks = im.expandList(std::move(raw));
  // The expression ends where the evaluation stops; what follows it is no error here.
  const PpExprReport quiet = [](int, const PpTok *, const std::string &) {};
  PpExprResult r = ppEvalIfExpr(toks, im.options.longLong, quiet);
  // Evaluation that failed partway is tried again on the tokens before the stop. If `1 + 2 ; x`
  // stops at index 3, `1 + 2` is evaluated alone, then `x` and `;` are pushed back in that order,
  // so `;` is read next. The first stop is restored because it is the index into the full list.
  if (!r.ok && !r.tooDeep && r.stop > 0 && r.stop < toks.size()) {
    const std::vector<PpTok> head(toks.begin(), toks.begin() + static_cast<long>(r.stop));
    const size_t stop = r.stop;
    r = ppEvalIfExpr(head, im.options.longLong, quiet);
    r.stop = stop;
  }
  // The earlier runs reported nothing, so a real failure is evaluated once more just to issue its
  // messages. The tokens are then not put back.
  if (!r.ok)
    ppEvalIfExpr(toks, im.options.longLong, [&im](int n, const PpTok *at, const std::string &text) {
      im.error(n, at, {PpArg(text), PpArg(text)});
    });
  // What the expression did not take is read again.
  for (size_t i = toks.size(); i > r.stop && r.ok; --i)
    im.pending.push_back(toks[i - 1]);
  if (!r.ok)
    return false;
  type = r.value.type;
  const auto bits = static_cast<uint64_t>(r.value.value);
  // Types 11 and 12 fill only value[0]; value[1] keeps what the caller had there. Types 13 and 14
  // put the low half first: 0x100000002 gives 2, then 1. For other types only TYPE is set.
  if (type == 11 || type == 12) {
    value[0] = static_cast<uint32_t>(bits);
  } else if (type == 13 || type == 14) {
    value[0] = static_cast<uint32_t>(bits);
    value[1] = static_cast<uint32_t>(bits >> 32);
  }
  return true;
}

// peekDepth is raised just for the duration of the read, and as a counter it allows nested peeks.
// The token goes back to be read again unless its kind is 222.
void ppPeekToken(PpTok &token) {
  ++ppTokenHooks().peekDepth;
  token = ppGetToken();
  --ppTokenHooks().peekDepth;
  if (static_cast<int>(token.kind) != 222)
    ppUngetTokens(&token, 1);
}

// The group is looked up after the read, so it reflects any group opened or closed by it. The
// pointer leads into the preprocessor's own list and should not be kept across further reading.
const PpGroup *ppSkipInactiveTokens() {
  ppGetToken();
  const Impl &im = ppCurrentPreprocessor().impl();
  return im.groups.empty() ? nullptr : &im.groups.back();
}

const PpMacro *ppMacroData(const PpCountedName &name) {
  if (!name.text)
    return nullptr;
  Impl &im = ppCurrentPreprocessor().impl();
  PpIdent *e = im.idents.find(nameOf(name), PpIdentTable::hash(nameOf(name)));
  // An entry alone does not mean a macro: ppSetMacroKindList and ppAddKeywordList add names too,
  // hence the test of the defined flag.
  return e && (e->flags & kPpIdentDefined) ? e->macro : nullptr;
}

// Applies to the innermost level; with no level open the words are dropped, and ppLevelGroups then
// reports zeros.
void ppSetLevelGroup1(const uint32_t (&words)[3]) {
  Impl &im = ppCurrentPreprocessor().impl();
  if (!im.levels.empty())
    std::copy(words, words + 3, im.levels.back().group1);
}

void ppSetLevelGroup2(const uint32_t (&words)[3]) {
  Impl &im = ppCurrentPreprocessor().impl();
  if (!im.levels.empty())
    std::copy(words, words + 3, im.levels.back().group2);
}

void ppLevelGroups(uint32_t (&group1)[3], uint32_t (&group2)[3]) {
  Impl &im = ppCurrentPreprocessor().impl();
  for (int i = 0; i < 3; ++i) {
    group1[i] = im.levels.empty() ? 0 : im.levels.back().group1[i];
    group2[i] = im.levels.empty() ? 0 : im.levels.back().group2[i];
  }
}

// The result lives in static storage: the next successful call overwrites both the record and its
// text, so a caller that needs two paths must copy the first. A failed lookup returns null and
// leaves the earlier record intact.
const PpCountedName *ppFilePath(uint32_t index) {
  static std::string text;
  static PpCountedName record;
  PpFileInfo info;
  if (ppFileInfo(index, info, 1) != 0)
    return nullptr;
  text = info.fullPath;
  record = {static_cast<uint32_t>(text.size()), text.c_str()};
  return &record;
}

// With no files the subtraction wraps to 4294967295, which is no valid index.
uint32_t ppLastFileIndex() {
  return static_cast<uint32_t>(ppCurrentPreprocessor().impl().files.size()) - 1;
}

int ppAnswerZero() { return 0; }
int ppAnswerZeroToo() { return 0; }

} // namespace orx::pp
