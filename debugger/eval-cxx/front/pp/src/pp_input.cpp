// The input services: one preprocessor per library instance.
#include "pp/pp_input.h"

#include "pp_impl.h"

#include <memory>

namespace orx::pp {
namespace {

// Keeps the options, the diagnostic sink and a lazily built Preprocessor in one static object, and
// turns the free functions into calls on that object's Impl. A caller sets options and sink, may
// define macros and keywords, starts an input, then pulls tokens through ppGetToken, which lets a
// table of handlers edit, replace or drop them. Starting another input clears the per-input state
// but keeps the preprocessor, while a reset destroys it. The Impl methods at the end do the work
// on include levels, line-synchronisation records, predefined names and positions.
struct PpInstance {
  PpOptions options;
  std::function<void(const PpDiagnostic &)> sink;
  std::unique_ptr<Preprocessor> pp;
  bool started = false;
};

PpInstance &instance() {
  static PpInstance inst;
  return inst;
}

// Builds the preprocessor on first use, from the options held at that moment. Functions that only
// ask for positions, file data or counts test inst.pp themselves instead, so that a question does
// not create one.
Preprocessor &current() {
  PpInstance &inst = instance();
  if (!inst.pp)
    inst.pp = std::make_unique<Preprocessor>(inst.options, [](const PpDiagnostic &d) {
      // The sink is looked up for each diagnostic rather than captured, so one set or replaced
      // after the preprocessor was built still takes effect. Without a sink the diagnostic is
      // dropped.
      if (instance().sink)
        instance().sink(d);
    });
  return *inst.pp;
}

} // namespace

void ppSetOptions(const PpOptions &options) { instance().options = options; }

const PpOptions &ppGetOptions() { return instance().options; }

void ppSetDiagnosticSink(std::function<void(const PpDiagnostic &)> sink) {
  instance().sink = std::move(sink);
}

bool ppStartInput(const char *fileName, const char *data) {
  PpInstance &inst = instance();
  Preprocessor &pp = current();
  // Has to come before syncPending is set below, because restartInput clears that flag.
  if (inst.started)
    pp.impl().restartInput();
  inst.started = true;
  pp.impl().inputStarted = true;
  std::string name = fileName ? fileName : "";
  // The first line-synchronisation snapshot is taken once the input has begun.
  pp.impl().syncPending = pp.impl().options.lineSync;
  // Text in memory wins over the file: the name then only goes along with it. With neither text
  // nor name the input is an empty text, so only startFile can make this return false.
  if (data) {
    pp.startText(data, name);
    return true;
  }
  if (name.empty()) {
    pp.startText("", name);
    return true;
  }
  return pp.startFile(name);
}

bool ppStartInputFile(const char *fileName) { return ppStartInput(fileName, nullptr); }

Preprocessor &ppCurrentPreprocessor() { return current(); }

PpTokenHooks &ppTokenHooks() {
  static PpTokenHooks hooks;
  return hooks;
}

// Options and sink survive, so the next call that needs a preprocessor builds a fresh one from
// them. Macros and keywords held by the old one are gone and must be defined again.
void ppResetState() {
  ppTokenHooks().table.clear();
  PpInstance &inst = instance();
  inst.pp.reset();
  inst.started = false;
}

void ppResetConditionalTop() { current().impl().resetConditionalTop(); }

void ppPrimeTokenizer() { current().impl().primeTokenizer(); }

void ppSnapshotPosition() {
  PpInstance &inst = instance();
  if (inst.pp)
    inst.pp->impl().snapshotPosition();
}

const PpLineSyncRecord &ppLineSyncHead() { return current().impl().syncHead; }

const std::vector<PpLineSyncRecord> &ppLineSyncClosed() { return current().impl().syncUsed; }

int ppIncludeNamedFile(const char *name, const PpPosition &position, unsigned flags) {
  if (!name)
    return -1;
  return current().impl().includeNamedFile(name, position, flags);
}

std::optional<std::array<int32_t, 2>> ppIncludeLineInfo(uint32_t index) {
  PpInstance &inst = instance();
  PpFileInfo info;
  if (!inst.pp || inst.pp->impl().fileInfo(index, info, 2) != 0)
    return std::nullopt;
  return std::array<int32_t, 2>{info.lineInfo[0], info.lineInfo[1]};
}

void ppInsertText(const char *text) {
  PpSourcePosition p;
  ppCurrentPosition(p);
  // With no input open (the last text was read to its end) the text still starts at line 1: a
  // line of 0 marks what the front end made, not what the user typed.
  current().insertText(text ? text : "", p.line ? p.line : 1, p.column);
}

void ppUngetTokens(const PpTok *tokens, size_t count) {
  current().ungetTokens(std::vector<PpTok>(tokens, tokens + count));
}

void ppCollectTokenText(PpTok &record, std::string_view closing) {
  current().impl().collectTokenText(record, closing);
}

void ppDefinePredefined(const char *name, const char *value, int kind) {
  if (!name)
    return;
  current().impl().definePredefined(name, value ? value : "", kind);
}

void ppUndefine(const char *name) {
  if (name)
    current().impl().undefineByName(name);
}

void ppAddKeyword(const char *name, int kind) {
  if (name)
    current().impl().setKeyword(name, kind, true);
}

void ppSetMacroKind(const char *name, int kind) {
  if (!name)
    return;
  Preprocessor::Impl &im = current().impl();
  PpIdent *e = im.idents.add(name);
  e->special = static_cast<uint8_t>(kind);
  // A name counts once, and only before the first input: setting the kind of the same name twice
  // adds one to optionMacros, not two.
  if (!im.inputStarted && !(e->flags & kPpIdentReservedCounted)) {
    e->flags |= kPpIdentReservedCounted;
    ++im.optionMacros;
  }
}

unsigned ppOptionMacroCount() {
  PpInstance &inst = instance();
  return inst.pp ? inst.pp->impl().optionMacros : 0;
}

void ppRemoveKeyword(const char *name) {
  if (name)
    current().impl().setKeyword(name, 0, false);
}

bool ppIsDefined(const char *name) { return name && current().isDefined(name); }

PpTok ppGetToken() {
  for (;;) {
    PpTok t = current().getToken();
    const PpTokenHooks &hooks = ppTokenHooks();
    const auto kind = static_cast<size_t>(t.kind);
    // A nonzero peekDepth suspends the handlers, and a kind beyond the table's end counts as
    // having none; in both cases the token goes out as read.
    if (hooks.peekDepth || kind >= hooks.table.size() || !hooks.table[kind])
      return t;
    // The handler gets the local token and may change it in place and return its address, return
    // another token, which is copied here, or return null, which makes the loop read the next one.
    PpTok *answer = hooks.table[kind](&t);
    if (!answer)
      continue; // the handler dropped it
    if (answer != &t)
      t = *answer;
    return t;
  }
}

void ppDrainInput(const std::function<void(std::string_view)> &sink) { current().drain(sink); }

void ppTerminate() { ppResetState(); }

// The preprocessor ppLeaveForExit left: reachable until the program ends.
Preprocessor *volatile gLeftForExit = nullptr;

void ppLeaveForExit() {
  ppTokenHooks().table.clear();
  PpInstance &inst = instance();
  // release() gives up ownership without running the destructor, which is the difference from
  // ppResetState.
  gLeftForExit = inst.pp.release();
  inst.started = false;
}

void ppCurrentPosition(PpSourcePosition &position) {
  position = PpSourcePosition{};
  PpInstance &inst = instance();
  if (!inst.pp)
    return;
  inst.pp->impl().currentPosition(position);
}

int ppFileInfo(uint32_t index, PpFileInfo &out, unsigned what) {
  PpInstance &inst = instance();
  if (!inst.pp)
    return -1;
  return inst.pp->impl().fileInfo(index, out, what);
}

// The view does not own its bytes, and streamTexts is emptied when the next input starts, so use
// or copy the text before then. On a miss the caller's view is left unchanged.
bool ppFileText(uint32_t index, std::string_view &text) {
  PpInstance &inst = instance();
  if (!inst.pp)
    return false;
  const auto &kept = inst.pp->impl().streamTexts;
  const auto it = kept.find(index);
  if (it == kept.end())
    return false;
  text = it->second;
  return true;
}

void ppReport(int n, const PpTok *at, const std::vector<PpArg> &args) {
  current().report(n, at, args);
}

unsigned ppMessageCount() {
  PpInstance &inst = instance();
  return inst.pp ? inst.pp->messageCount() : 0;
}

} // namespace orx::pp

namespace orx::pp {

// The identifier table, optionMacros and inputStarted are not touched, so macros and keywords
// carry over from one input to the next.
void Preprocessor::Impl::restartInput() {
  levels.clear();
  files.clear();
  // What names the files of the input before by their places in the table goes with them.
  filesById.clear();
  aliases.clear();
  keptTexts.clear();
  streamTexts.clear();
  groups.clear();
  pending.clear();
  passLines.clear();
  isolated = false;
  messages = 0;
  syncHead = PpLineSyncRecord{};
  syncUsed.clear();
  syncPending = false;
}

// Takes one snapshot each time syncPending is set. With no level open it returns with the flag
// still set, so a later call can take it.
void Preprocessor::Impl::snapshotPosition() {
  if (!syncPending || !options.lineSync || levels.empty())
    return;
  PpInputLevel &level = levels.back();
  PpLexer &lx = *level.lexer;
  syncHead.file = level.file;
  syncHead.line = lx.line();
  // The line's file offset, plus the column's when no tokens wait to be read again.
  uint64_t lineOffset = 0;
  // The order of the tests matters: lineFileOffset has already stored the line's start when
  // pending is looked at. For a line starting at byte 120 with the lexer 7 bytes in, the result is
  // 127, or 120 if tokens are pending. A text level gives 0.
  if (!level.textLevel && lx.lineFileOffset(lx.physicalLine(), lineOffset) && pending.empty())
    lineOffset = lx.fileOffset();
  syncHead.offset = static_cast<uint32_t>(lineOffset);
  syncHead.taken = true;
  syncPending = false;
}

int Preprocessor::Impl::includeNamedFile(const std::string &name, const PpPosition &at,
                                         unsigned flags) {
  if (options.lineSync)
    syncUsed.push_back(syncHead);
  // The file is included at the current position; POSITION is where a failure is reported.
  PpSourcePosition cur;
  currentPosition(cur);
  PpTok where;
  where.file = cur.file;
  where.line = cur.line;
  where.column = cur.column;
  // Compared after the open: a result of 1 that pushed no level still returns -1, since
  // levels.back() would then be the including file.
  const size_t depth = levels.size();
  const int opened = openInclude(name, (flags & 1) == 0, where);
  if (opened == 0)
    ppError(reporter, 55, &at, {PpArg(name)});
  PpSourcePosition now;
  currentPosition(now);
  // back() is the record pushed at the top under the same option. It is closed with the position
  // after the open, and a new snapshot is requested.
  if (options.lineSync) {
    syncUsed.back().endFile = now.file;
    syncUsed.back().endLine = now.line;
    syncUsed.back().endOffset = now.offset;
    syncHead = PpLineSyncRecord{};
    syncPending = true;
  }
  return opened == 1 && levels.size() > depth ? static_cast<int>(levels.back().file) : -1;
}

void Preprocessor::Impl::resetConditionalTop() {
  // The minimum lets this only shrink the stack: with condBase 2, five groups become two, but one
  // group stays one. With no level open all go.
  groups.resize(levels.empty() ? 0 : std::min(groups.size(), levels.back().condBase));
}

// Joins raw tokens up to and including the one spelled like closing, or up to the end of input.
// The record takes the first token's position, and that token's leading space is dropped. Later
// gaps shrink to one newline or one blank, so "a   + b" becomes "a + b".
void Preprocessor::Impl::collectTokenText(PpTok &record, std::string_view closing) {
  std::string text;
  bool first = true;
  for (;;) {
    PpTok t = getRaw();
    snapshotPosition();
    if (t.kind == PpTokKind::End)
      break;
    if (first) {
      record.file = t.file;
      record.line = t.line;
      record.column = t.column;
      first = false;
    } else if (t.bol) {
      text.push_back('\n');
    } else if (t.ws) {
      text.push_back(' ');
    }
    text += t.text;
    if (t.text == closing)
      break;
  }
  record.text = std::move(text);
}

void Preprocessor::Impl::definePredefined(const std::string &name, const std::string &value,
                                          int kind) {
  // Name and value are lexed as one text and the first token is taken as the name. A name given as
  // "F(x)" therefore leaves "(x)" at the head of the tokens passed to defineFromTokens.
  std::vector<PpTok> toks = PpLexer::lexPasted(name + " " + value, PpLexOptions{});
  if (toks.empty() || toks[0].kind != PpTokKind::Ident)
    return;
  PpTok id = toks[0];
  toks.erase(toks.begin());
  if (!defineFromTokens(id, std::move(toks)))
    return;
  if (PpIdent *e = idents.find(id.text))
    e->special = static_cast<uint8_t>(kind);
}

void Preprocessor::Impl::undefineByName(const std::string &name) {
  PpIdent *e = idents.find(name);
  PpSourcePosition cur;
  currentPosition(cur);
  PpPosition at{cur.file, 0, cur.column, 0};
  if (!e)
    return;
  // Kind 1 is refused with a message even if the name is not defined now. Kind 2, further down, is
  // reported but still undefined.
  if (e->special == 1) {
    ppError(reporter, 35, &at, {PpArg(name)});
    return;
  }
  if (!(e->flags & kPpIdentDefined))
    return;
  if (e->special == 2)
    ppError(reporter, 102, &at, {PpArg(name)});
  e->flags &= static_cast<uint8_t>(~kPpIdentDefined);
  if (!inputStarted && optionMacros > 0)
    --optionMacros;
}

void Preprocessor::Impl::setKeyword(const std::string &name, int kind, bool on) {
  if (on) {
    PpIdent *e = idents.add(name);
    e->flags |= kPpIdentKeyword;
    e->keywordKind = static_cast<uint8_t>(kind);
    return;
  }
  // Uses find, not add, so removing an unknown keyword creates no entry.
  if (PpIdent *e = idents.find(name))
    e->flags &= static_cast<uint8_t>(~kPpIdentKeyword);
}

void Preprocessor::Impl::currentPosition(PpSourcePosition &p) {
  p = PpSourcePosition{};
  if (levels.empty())
    return;
  PpInputLevel &level = levels.back();
  p.file = level.file;
  p.line = level.lexer->line();
  p.column = level.lexer->currentColumn();
  p.line2 = p.line;
  p.offset = p.column;
  // Only tests that the line's start is known; the value itself is not used. The offset is then
  // one-based, so byte 127 gives 128, and otherwise it stays equal to the column.
  uint64_t lineOffset = 0;
  if (options.lineSync && !level.textLevel &&
      level.lexer->lineFileOffset(level.lexer->physicalLine(), lineOffset))
    p.offset = static_cast<uint32_t>(level.lexer->fileOffset() + 1);
}

int Preprocessor::Impl::fileInfo(uint32_t index, PpFileInfo &out, unsigned what) const {
  if (index >= files.size())
    return -1;
  out = PpFileInfo{};
  const PpSourceFile &f = files[index];
  out.name = f.name;
  if (what & 1)
    out.fullPath = f.key;
  out.includeFile = f.included ? f.includeFile : index;
  out.includeLine = f.included ? f.includeLine : 1;
  if (what & 2) {
    out.lineInfo[0] = static_cast<int32_t>(out.includeLine) - 2;
    out.lineInfo[1] = static_cast<int32_t>(f.included ? f.includeOffset : 0) + 1;
  }
  return 0;
}

} // namespace orx::pp
