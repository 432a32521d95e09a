// Private state of the preprocessor.
#pragma once

#include "pp/pp_input.h"
#include "pp/pp_storage.h"
#include "pp/preprocessor.h"
#include "pp_hide_sets.h"
#include "pp_ident.h"
#include "pp_lexer.h"
#include "pp_services.h"

#include "files/folder_cache.h"

#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <set>
#include <type_traits>
#include <unordered_map>

namespace orx::pp {

// How deeply macro arguments may nest inside each other's expansion. Each level moves what is
// left of the enclosing argument, so the limit also bounds the work a nesting costs.
constexpr unsigned kPpMacroNestingLimit = 64;

// The most tokens one replacement or one argument's expansion may hold (about a hundred megabytes);
// past it the preprocessor stops as when its storage runs out.
constexpr size_t kPpExpansionLimit = size_t{1} << 20;

// How many per-parameter values a call keeps without a heap block.
constexpr size_t kParamValuesInline = 16;

// A few per-parameter values of one call, without a heap block for the usual few parameters.
template <typename T> class ParamValues {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  // FROM, when given, holds at least max(N, kParamValuesInline) values: the usual few are
  // copied (or cleared) in one block of fixed size, without a call.
  explicit ParamValues(size_t n, const T *from = nullptr) {
    if (n <= kInline) {
      if (from)
        std::memcpy(inline_, from, sizeof inline_);
      else
        std::memset(inline_, 0, sizeof inline_);
      return;
    }
    heap_.assign(n, T{});
    data_ = heap_.data();
    if (from)
      std::memcpy(data_, from, n * sizeof(T));
  }
  ParamValues(const ParamValues &) = delete; // DATA_ may point into this object
  ParamValues &operator=(const ParamValues &) = delete;
  T &operator[](size_t i) { return data_[i]; }

private:
  static constexpr size_t kInline = kParamValuesInline;
  T inline_[kInline]; // only the first N are read
  std::vector<T> heap_;
  T *data_ = inline_;
};

// The token lists of one call, by parameter; the lists past the ones in use stay empty and keep
// their room.
class PpArgLists {
public:
  size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  std::vector<PpTok> &operator[](size_t i) { return lists_[i]; }
  std::vector<PpTok> &back() { return lists_[used_ - 1]; }
  std::vector<PpTok> *begin() { return lists_.data(); }
  std::vector<PpTok> *end() { return lists_.data() + used_; }
  // One more list, empty.
  std::vector<PpTok> &push() {
    resize(used_ + 1);
    return back();
  }
  void resize(size_t n) {
    if (n < used_)
      emptyFrom(n, kKeepAll);
    if (n > lists_.size())
      lists_.resize(n);
    used_ = n;
  }
  // No list in use; one of the first few lists keeps its room when it holds at most KEEP tokens.
  void clear(size_t keep) {
    emptyFrom(0, keep);
    used_ = 0;
  }

private:
  static constexpr size_t kKeepAll = ~size_t{0};
  static constexpr size_t kKeptLists = 16;
  void emptyFrom(size_t from, size_t keep) {
    for (size_t i = from; i < used_; ++i) {
      std::vector<PpTok> &v = lists_[i];
      if (v.capacity() > keep || (keep != kKeepAll && i >= kKeptLists))
        std::vector<PpTok>().swap(v);
      else
        v.clear();
    }
  }
  std::vector<std::vector<PpTok>> lists_;
  size_t used_ = 0;
};

struct PpMacro {
  std::string name;
  bool funcLike = false;
  std::vector<std::string> params;
  std::vector<PpTok> body;
  int builtin = 0; // 1 __LINE__, 2 __FILE__, 3 __DATE__, 4 __TIME__, 5 __TIMESTAMP__
  int special = 0; // 2: a predefined macro (undefining it reports 102)
  uint32_t file = 0;
  uint32_t line = 0;
  uint32_t atom = 0; // the name's number in hide sets, kept through redefinitions
  // From the body, once it is defined: whether it pastes, and per parameter whether its
  // written form is used (`#`, `##`) and how many uses take its expansion.
  bool pastes = false;
  std::vector<uint8_t> rawNeeded;
  std::vector<uint32_t> expandedUses; // at least kParamValuesInline values, for ParamValues
  size_t firstExpanded = 0;           // the parameter expanded first (params.size(): none)
  // In body order, the uses of parameters that are not operands of `#`, each with the count of
  // the other tokens placed before it since the previous use, and that count after the last.
  struct ParamUse {
    uint32_t param;
    uint32_t plainBefore;
  };
  std::vector<ParamUse> paramUses;
  uint32_t plainAfter = 0;
  // Every token of the body placed as it is (not a parameter, not `#` with its operand) is
  // marked already as markExpanded marks it, but for its place and hide set, and is short.
  bool plainMarked = false;
  // The body is one call of a named macro, `NAME ( ... )`, without `#` or `##`: the positions
  // of its commas that separate that call's arguments.
  bool forwards = false;
  std::vector<uint32_t> forwardCommas;
  // Whether a token of the body other than a parameter is a name (a rescan might replace it).
  bool bodyNames = true;
};

// Works out the fields of M that follow from its body.
void ppPrepareMacro(PpMacro &m);

// The macro records the identifier entries point to: in blocks of many, each record built in
// place when it is first needed and never moved (a deque's blocks hold two of them).
class PpMacroStore {
public:
  PpMacroStore() = default;
  PpMacroStore(const PpMacroStore &) = delete;
  PpMacroStore &operator=(const PpMacroStore &) = delete;
  ~PpMacroStore() {
    for (size_t i = 0; i < size_; ++i)
      at(i).~PpMacro();
    for (void *b : blocks_)
      ::operator delete(b);
  }
  PpMacro &emplace_back() {
    if (size_ == blocks_.size() * kBlock)
      blocks_.push_back(::operator new(kBlock * sizeof(PpMacro)));
    PpMacro *m = new (&at(size_)) PpMacro();
    ++size_;
    return *m;
  }
  size_t size() const { return size_; }

private:
  static constexpr size_t kBlock = 256;
  PpMacro &at(size_t i) { return static_cast<PpMacro *>(blocks_[i / kBlock])[i % kBlock]; }
  std::vector<void *> blocks_;
  size_t size_ = 0;
};

struct PpSourceFile {
  std::string name;      // display name (the candidate as written)
  std::string key;       // the file's full name on this system
  std::string diskPath;  // the path it was read from, for messages (empty: a text)
  std::string guard;     // `#ifndef` guard of the whole text, once known
  std::string timestamp; // of a file: worked out the first time __TIMESTAMP__ asks
  bool timestampKnown = true;
  bool included = false;    // opened by an include
  uint32_t includeFile = 0; // the includer and the line of the include
  uint32_t includeLine = 0;
  uint64_t includeOffset = 0; // file offset where that line starts
  uint32_t same = 0;          // the first file read that is this one (its own index at first)
};

enum class GuardState { Start, InGuard, AfterGuard, None };

struct PpInputLevel {
  std::unique_ptr<PpLexer> lexer;
  uint32_t file = 0;
  size_t condBase = 0;
  bool textLevel = false;         // made from a text, not a file
  uint32_t group1[3] = {0, 0, 0}; // words only the table-driven set-up writes
  uint32_t group2[3] = {0, 0, 0};
  GuardState guard = GuardState::Start;
  std::string guardName;
};

struct Preprocessor::Impl {
  PpOptions options;
  std::function<void(const PpDiagnostic &)> diagnostics;
  PpReporter reporter;
  unsigned messages = 0;

  // Storage before everything that lives in its blocks (entries, input buffers).
  PpStorage storage;
  PpPool textPool;
  PpIdentTable idents{storage, textPool};
  PpBufferList buffers{storage, textPool};

  std::vector<PpSourceFile> files;
  // The rooms of finished levels' lexers, for the next levels'.
  std::vector<PpLexer::Room> lexerRooms;
  std::vector<PpInputLevel> levels;
  std::vector<PpGroup> groups;
  PpMacroStore macroStore; // bodies the identifier entries point to
  PpHideSets hideSets;
  std::map<std::string, std::set<std::string>> assertions;
  std::vector<PpTok> pending; // pushed-back tokens, the last one first
  // Token lists and lists of them that finished calls gave back, kept with their room (a few,
  // and only small ones) so that the next calls allocate nothing.
  std::vector<std::vector<PpTok>> spareLists;
  static constexpr size_t kSpareLists = 48;
  static constexpr size_t kSpareRoom = 1024; // tokens
  std::vector<PpTok> takeList() {
    if (spareLists.empty())
      return {};
    std::vector<PpTok> v = std::move(spareLists.back());
    spareLists.pop_back();
    return v;
  }
  // V given back when the scope ends.
  struct GiveBack {
    Impl &im;
    std::vector<PpTok> &v;
    ~GiveBack() { im.giveList(v); }
  };
  void giveList(std::vector<PpTok> &v) {
    if (v.capacity() == 0 || v.capacity() > kSpareRoom || spareLists.size() >= kSpareLists)
      return;
    v.clear();
    if (spareLists.capacity() == 0)
      spareLists.reserve(kSpareLists);
    spareLists.push_back(std::move(v));
  }
  // The argument lists and argument expansions of the calls in progress, one frame per depth
  // of calls inside arguments, kept with their lists for the next call at that depth.
  struct CallFrame {
    PpArgLists args, expanded;
  };
  std::deque<CallFrame> callFrames;
  size_t callDepth = 0;
  CallFrame &enterCall() {
    if (callDepth == callFrames.size())
      callFrames.emplace_back();
    return callFrames[callDepth++];
  }
  // One more argument list, with room when one is spare.
  std::vector<PpTok> &pushArg(PpArgLists &args) {
    std::vector<PpTok> &v = args.push();
    if (v.capacity() == 0)
      v = takeList();
    return v;
  }
  void leaveCall(CallFrame &f) {
    --callDepth;
    // The written arguments keep their room in their places (only shallow frames, only small
    // lists); the expansions' lists go back to the spare lists the next expansions are read into.
    f.args.clear(callDepth < 16 ? 256 : 0);
    for (size_t i = 0; i < f.expanded.size(); ++i)
      giveList(f.expanded[i]);
    f.expanded.clear(0);
  }
  // The lists of a call, given back for the next calls when it is done.
  struct CallLists {
    Impl &im;
    CallFrame &frame;
    explicit CallLists(Impl &i) : im(i), frame(i.enterCall()) {}
    ~CallLists() { im.leaveCall(frame); }
    CallLists(const CallLists &) = delete;
    CallLists &operator=(const CallLists &) = delete;
  };
  // The list a list expansion reads into, while its loop is the one that reads the next token:
  // a replacement that no rescan can change goes there at once, not onto the pending tokens.
  std::vector<PpTok> *expansionSink = nullptr;
  bool isolated = false;
  unsigned argumentDepth = 0; // argument expansions running inside each other
  // How many hide sets the table may hold before drain empties it (a megabyte or two, with the
  // answers worked out on them: fewer would have drain throw away unions that are asked again).
  static constexpr size_t kHideSetsKept = 16384;
  // Between two tokens drain writes, with no token waiting and no call in progress, no token holds
  // a hide set: a large table is emptied then, so that its memory does not grow with the input
  // (new combinations of macros keep making sets).
  void reclaimHideSets() {
    if (hideSets.size() > kHideSetsKept && pending.empty() && callDepth == 0 &&
        argumentDepth == 0 && !isolated)
      hideSets.clear();
  }
  size_t pendingFloor = 0; // inside a list, the tokens below belong to enclosing lists
  std::string primaryDir;
  // The include search's folders, each read once a run.
  win32::FolderCache folders;
  std::string date;
  std::string time;
  // Line synchronisation: the head record and the records closed by includes.
  PpLineSyncRecord syncHead;
  std::vector<PpLineSyncRecord> syncUsed;
  bool syncPending = false;
  // Text that must reach the expansion sink between tokens (pragma lines).
  std::vector<std::pair<PpTok, std::string>> passLines;

  Impl(PpOptions o, std::function<void(const PpDiagnostic &)> d);

  // Messages.
  void error(int n, const PpTok *at, const std::vector<PpArg> &args = {});
  // Whether a message that is off unless its switch turns it on is on.
  bool enabled(int n) const { return options.messageAllowed && options.messageAllowed(n); }
  PpPosition position() const;

  // Input levels.
  // Opens CANDIDATE as a new level; FOUND, when given, is where the folder cache found it.
  // OPENED, when not -1, is FOUND opened already, and OPENED_STAT what fstat said of it.
  // READ_BEFORE, when given, is the first file read that FOUND is (it is read again).
  bool pushFile(const std::string &candidate, const PpTok *at, bool primary,
                const win32::FolderCache::File *found = nullptr, int opened = -1,
                const struct stat *openedStat = nullptr, uint32_t readBefore = UINT32_MAX);
  // The file CANDIDATE names, by the folder cache, or by the system where the cache does not
  // judge; false when there is none.
  bool locate(const std::string &candidate, win32::FolderCache::File &found, bool &judged);
  // What __TIMESTAMP__ gives in file INDEX: its file's time, read the first time it is asked.
  const std::string &fileTimestamp(uint32_t index);
  void pushText(std::string_view text, const std::string &name);
  void pushInput(std::unique_ptr<PpInputBuffer> input, const std::string &name, bool fileLevel);
  void endLevel();
  PpTok getRaw();
  // The last pending token into T, inline: its fields in one block, its spelling moved.
  [[gnu::always_inline]] void popPending(PpTok &t) {
    PpTok &last = pending.back();
    static_cast<PpTokFields &>(t) = last;
    t.text = std::move(last.text);
    pending.pop_back();
  }
  // Into T, reusing its room; inline, as it is done for every token of a call's arguments.
  [[gnu::always_inline]] void getRaw(PpTok &t) {
    if (pending.size() > pendingFloor) {
      popPending(t);
      return;
    }
    if (isolated || levels.empty())
      return endOfList(t);
    PpInputLevel &level = levels.back();
    level.lexer->next(t);
    if (t.kind == PpTokKind::End || level.guard != GuardState::None)
      lexRaw(t, true);
  }
  void endOfList(PpTok &t); // an End token
  // The next token of the input levels, a finished level left for the one below.
  // READ: T is the token the last level's lexer gave already.
  void lexRaw(PpTok &t, bool read = false);
  PpLexer &lexer() { return *levels.back().lexer; }

  // Directives.
  void directive(const PpTok &hash);
  bool lineToken(PpTok &t);
  std::vector<PpTok> restOfLine();
  void extraTokens(const char *name);
  void doDefine();
  void doUndef();
  // Takes the macro E names away, with the messages of its kind; E may be null.
  void undefineEntry(PpIdent *e, const PpTok &name);
  void doInclude(const PpTok &at);
  // Opens an include file: 1 a level was pushed, 2 skipped (read before, or the nesting limit),
  // 0 no candidate could be opened.
  // DIRECTIVE: an `#include` line, whose search is remembered for the run (a caller's named
  // include may search elsewhere, as the object model's header does).
  int openInclude(const std::string &name, bool quoted, const PpTok &at, bool directive = false);
  // Where an `#include` name (its quote or `<` first) was found: the candidate and the file, or
  // nothing when no candidate held it. The search's folders do not change during a run.
  struct IncludeFound {
    bool found = false;
    bool judged = false; // found by the folder cache, not by the system
    std::string candidate;
    win32::FolderCache::File file;
  };
  std::unordered_map<std::string, IncludeFound> includeSearches;
  // The files the folder cache found, by the system's identity of what was opened: a second
  // name of a file read before (a link to it) is known as that file once opened.
  std::map<std::pair<uint64_t, uint64_t>, uint32_t> filesById;
  // Names skipped as second names of a file read before: the first file read.
  std::unordered_map<std::string, uint32_t> aliases;
  // The texts of small files read a second time (a header without a guard, as <stddef.h>), by
  // the first file read that each is, with what fstat said of it: later readings open nothing.
  struct KeptText {
    std::string text;
    struct stat st {};
  };
  std::unordered_map<uint32_t, KeptText> keptTexts;
  // With keepStreamTexts, the texts of files that cannot be read again, by their index.
  std::unordered_map<uint32_t, std::string> streamTexts;
  static constexpr off_t kKeptTextMax = 256 * 1024;
  // Whether a file that is file SAME (read first) is skipped: include-once, or its guard.
  bool skipRead(uint32_t same) const;
  // Opens (or, when include-once or its guard says so, skips: 2) a file the search found; 0 when
  // it cannot be opened.
  int openFound(const std::string &candidate, const win32::FolderCache::File &found, bool judged,
                const PpTok &at);
  void doLine();
  void doIf(const std::string &name, const PpTok &at);
  void doElif(const PpTok &at);
  void doElse(const PpTok &at);
  void doEndif(const PpTok &at);
  void doAssert(bool assert);
  bool evalCondition(const std::string &name, const PpTok &at);
  void skipGroup();
  bool readAnswer(std::vector<PpTok> &toks, size_t &i, std::string &answer);

  // Macros.
  // Replaces the name T when it is a macro's that may be replaced here; the usual name that
  // names none is told without a call.
  bool expand(PpTok &t) {
    if (t.noExpand)
      return false;
    const PpMacro *m = findMacro(t.text);
    return m && expandMacro(t, *m);
  }
  bool expandMacro(PpTok &t, const PpMacro &m);
  // OUT, an expansion of T with hide set HIDE, onto the pending tokens.
  bool placeExpansion(std::vector<PpTok> &out, const PpTok &t, PpHideSet hide);
  // The replacement of a call of M, a macro without `##`, straight into the expansion sink;
  // false when a rescan might change a token of it (it names a macro) or there is no sink.
  bool replaceIntoSink(const PpMacro &m, const PpTok &t, PpHideSet hide, PpArgLists &args,
                       PpArgLists &expanded, ParamValues<uint8_t> &done, size_t total);
  std::vector<PpTok> expandList(std::vector<PpTok> toks);
  std::vector<PpTok> expandCopy(const std::vector<PpTok> &toks); // TOKS stay as they are
  // A call's arguments found among the pending tokens.
  struct PendingCall {
    std::vector<size_t> commas; // the separating commas, from the first
    bool closed = false;        // a `)` ends the call, at END
    size_t end = 0;
    size_t floor = 0; // the last argument's tokens lie above this index
  };
  bool scanPendingCall(const PpMacro &m, PendingCall &call);
  // The rest of a call of the function-like macro M named by T once its arguments are in
  // FRAME's lists: CLOSE ends it; INPLACE (below the parameter count) is the last argument,
  // left pending above CALL's floor to expand there.
  bool callCollected(const PpMacro &m, const PpTok &t, const PpTok &close, CallFrame &frame,
                     bool tooMany, size_t inPlace, const PendingCall &call);
  void takePendingArguments(const PendingCall &call, PpArgLists &args, bool leaveLast);
  std::vector<PpTok> expandPending();
  [[noreturn]] void expansionTooLarge();
  std::vector<PpTok> expandPendingArgument(const PpMacro &m, const PpTok &at, size_t floor);
  // The replacement of a call of M, a macro without `##`, onto the pending tokens.
  bool replaceWithoutPaste(const PpMacro &m, const PpTok &t, PpHideSet hide, PpArgLists &args,
                           PpArgLists &expanded, ParamValues<uint8_t> &done);
  PpTok emptyExpansion(const PpTok &t);
  // A call of M, a macro whose body forwards to another's call, made as the other's call at
  // once, its arguments built from the body without placing and reading them again; false
  // when that call would not read them as they stand (the other is no function-like macro
  // here, a substituted argument holds a comma or an unpaired parenthesis ...).
  bool forwardCall(const PpMacro &m, const PpTok &t, PpHideSet hide, PpArgLists &args,
                   PpArgLists &expanded, ParamValues<uint8_t> &done);
  // Whether a token of TOKS is a name a macro could replace.
  bool namesMacro(const std::vector<PpTok> &toks) const;
  // What macros a call's argument names: none, only object-like ones without `##` replaced
  // here whose replacements name none, or others; *PLACEMARKER is set when it holds one (before
  // another macro is named).
  enum class ArgumentMacros { None, Simple, Other };
  ArgumentMacros argumentMacros(const std::vector<PpTok> &toks, bool *placemarker = nullptr) const;
  // KNOWN: what argumentMacros gave for ARG, when it was asked already.
  std::vector<PpTok> expandArgument(const PpMacro &m, const PpTok &at, std::vector<PpTok> &arg,
                                    bool keepWritten, const ArgumentMacros *known = nullptr);
  // The expansion of an argument that names Simple macros, without a list expansion.
  std::vector<PpTok> expandSimpleArgument(const std::vector<PpTok> &arg);
  PpTok builtinToken(const PpMacro &m, const PpTok &at);
  // The fields every token of an expansion of the name AT takes, with hide set HIDE.
  // Inline: it is done to every token a replacement places.
  [[gnu::always_inline]] void markExpanded(PpTok &x, const PpTok &at, PpHideSet hide) {
    markExpandedWith(x, at, hideSets.uniteWithKnown(x.hide, hide)); // HIDE is one of its numbers
  }
  // The same, with UNITED the union of X's hide set and the expansion's.
  [[gnu::always_inline]] static void markExpandedWith(PpTok &x, const PpTok &at, PpHideSet united) {
    x.hide = united;
    x.fromMacro = true;
    x.bol = false;
    x.pasteOp = false;
    x.stringizeOp = false;
    x.param = -1;
    x.file = at.file;
    x.line = at.line;
    x.column = at.column;
  }
  // Each token from FIRST to LAST as markExpanded marks it. Neighbouring tokens mostly have one
  // hide set: its union is asked once. Inline, with the place in locals (a token's stores could
  // change it, as far as the compiler knows).
  [[gnu::always_inline]] void markRun(PpTok *first, PpTok *last, const PpTok &at, PpHideSet hide) {
    const uint32_t file = at.file;
    const uint32_t line = at.line;
    const uint32_t column = at.column;
    PpHideSet lastOwn = first == last ? 0 : first->hide + 1;
    PpHideSet lastUnion = 0;
    for (PpTok *x = first; x != last; ++x) {
      if (x->hide != lastOwn) {
        lastOwn = x->hide;
        lastUnion = hideSets.uniteWithKnown(lastOwn, hide);
      }
      x->hide = lastUnion;
      x->fromMacro = true;
      x->bol = false;
      x->pasteOp = false;
      x->stringizeOp = false;
      x->param = -1;
      x->file = file;
      x->line = line;
      x->column = column;
    }
  }
  // The body token B, one of a macro's whose plainMarked is set, into W, a token with a short
  // spelling, as markExpanded would mark it. Inline, and without the checks of a copy.
  [[gnu::always_inline]] static void placeMarked(PpTok &w, const PpTok &b, const PpTok &at,
                                                 PpHideSet hide) {
    static_cast<PpTokFields &>(w) = b;
    w.text.assignShort(b.text);
    w.file = at.file;
    w.line = at.line;
    w.column = at.column;
    w.hide = hide;
  }
  // W, a copy of a body token of a macro whose plainMarked is set, marked as markExpanded would
  // mark it: its other marks are the body token's already.
  [[gnu::always_inline]] static void placedMarked(PpTok &w, const PpTok &at, PpHideSet hide) {
    w.file = at.file;
    w.line = at.line;
    w.column = at.column;
    w.hide = hide;
  }
  // BY_USER: a #define or a command-line definition, which is told when it changes a predefined
  // macro; the front end's own definitions are not.
  bool defineFromTokens(const PpTok &name, std::vector<PpTok> rest, bool byUser = false);
  PpTok next();
  // Where the token T next is to finish was read already: nowhere (it reads one), from the last
  // level's lexer (outside a list, nothing pending) or off the pending tokens.
  enum class TokenRead { None, Lexer, Pending };
  void next(PpTok &t, TokenRead read = TokenRead::None);
  // The same, a token that is not a name a macro may have taken without the call.
  [[gnu::always_inline]] void nextInline(PpTok &t) {
    TokenRead read;
    if (pending.size() > pendingFloor) {
      popPending(t);
      read = TokenRead::Pending;
    } else if (!isolated && !levels.empty()) {
      PpInputLevel &level = levels.back();
      level.lexer->next(t);
      if (level.guard != GuardState::None)
        return next(t, TokenRead::Lexer);
      read = TokenRead::Lexer;
    } else {
      return next(t);
    }
    if (t.kind == PpTokKind::End || t.kind == PpTokKind::Placemarker || (t.bol && t.is('#')) ||
        (t.kind == PpTokKind::Ident && !t.noExpand && idents.mayBeMacro(t.text)))
      next(t, read);
  }

  // Input services.
  void restartInput();
  void resetConditionalTop();
  void primeTokenizer() {}
  void collectTokenText(PpTok &record, std::string_view closing);
  void definePredefined(const std::string &name, const std::string &value, int kind);
  void undefineByName(const std::string &name);
  void setKeyword(const std::string &name, int kind, bool on);
  bool inputStarted = false;
  unsigned optionMacros = 0; // names counted by ppSetMacroKind before the input started
  void currentPosition(PpSourcePosition &p);
  PpLexOptions lexOptions(bool fileLevel) const;
  void snapshotPosition();
  int includeNamedFile(const std::string &name, const PpPosition &at, unsigned flags);
  int fileInfo(uint32_t index, PpFileInfo &out, unsigned what) const;
  // The macro NAME denotes, or null. Inline: every name read asks it.
  [[gnu::always_inline]] PpMacro *findMacro(std::string_view name) const {
    if (!idents.mayBeMacro(name))
      return nullptr;
    PpIdent *e = idents.find(name, PpIdentTable::hash(name));
    return e && (e->flags & kPpIdentDefined) ? e->macro : nullptr;
  }
  // The entry of NAME with a macro record to fill.
  PpIdent *macroEntry(std::string_view name);
  // The identifier of a file's full name when that file has been read since the input started.
  PpIdent *fileAlreadyRead(const std::string &key) const;
};

// The preprocessor of the library instance (made on first use).
Preprocessor &ppCurrentPreprocessor();
// The token hooks, indexed by token kind, and the look-ahead depth they are not consulted at.
struct PpTokenHooks {
  std::vector<PpTok *(*)(PpTok *)> table;
  unsigned peekDepth = 0;
};
PpTokenHooks &ppTokenHooks();

std::string ppStringLiteral(std::string_view text);

} // namespace orx::pp
