// Input levels, files and the public entry points of the preprocessor.
#include "pp_impl.h"

#include <windows.h>

#include "files/path_resolve.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace orx::pp {
namespace {

// Turns a stack of input levels, each with its own lexer over a file or a text, into one stream of
// preprocessed tokens. startFile or startText pushes the first level, and pushFile or insertText
// put further ones on top. next() takes pending tokens first, then reads the top lexer, runs
// directives and expands macros until a token is left to hand out. When a lexer ends, lexRaw
// closes its level and goes on with the one below. The file table outlives the levels, which refer
// to it by index.
const char *const kBuiltins[] = {"__LINE__", "__FILE__", "__DATE__", "__TIME__", "__TIMESTAMP__"};

std::string toBackslash(std::string s) {
  for (char &c : s)
    if (c == '/')
      c = '\\';
  return s;
}

std::string toSlash(std::string s) {
  if (s.size() > 1 && s[1] == ':')
    s.erase(0, 2); // one file tree behind every drive letter
  for (char &c : s)
    if (c == '\\')
      c = '/';
  return s;
}

std::string asctimeText(time_t when) {
  struct tm tmv {};
  char buf[64];
  if (!localtime_r(&when, &tmv) || !asctime_r(&tmv, buf))
    return "Tue Jan  1  0:00:01 1991";
  // asctime_r ends its text with a newline, which must not get into a date or timestamp.
  std::string s(buf);
  while (!s.empty() && s.back() == '\n')
    s.pop_back();
  return s;
}

} // namespace

std::string ppStringLiteral(std::string_view text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      s.push_back('\\');
    s.push_back(c);
  }
  s.push_back('"');
  return s;
}

Preprocessor::Impl::Impl(PpOptions o, std::function<void(const PpDiagnostic &)> d)
    : options(std::move(o)), diagnostics(std::move(d)) {
  // Messages are counted even when no diagnostics callback was given, so messageCount() does not
  // depend on one.
  reporter.sink = [this](const PpDiagnostic &diag) {
    ++messages;
    if (diagnostics)
      diagnostics(diag);
  };
  reporter.fileName = [this](uint32_t f) {
    return f < files.size() ? files[f].name : std::string();
  };
  reporter.filePath = [this](uint32_t f) {
    return f < files.size() ? files[f].diskPath : std::string();
  };
  reporter.currentPosition = [this] { return position(); };
  reporter.languageLevel = options.languageLevel;
  reporter.allowed = options.messageAllowed;
  storage.storageFailed = [this](const char *source, int line) {
    error(79, nullptr, {PpArg(source), PpArg(line)});
  };
  // The order of kBuiltins is a contract: the position plus 1 becomes the builtin number, so
  // __FILE__ at position 1 gets 2. The identifiers keep pointers into macroStore, so its entries
  // must not move when it grows.
  for (int i = 0; i < 5; ++i) {
    PpIdent *e = idents.defineBuiltinMacro(kBuiltins[i]);
    e->macro = &macroStore.emplace_back();
    e->macro->atom = static_cast<uint32_t>(macroStore.size());
    e->macro->name = kBuiltins[i];
    e->macro->builtin = i + 1;
  }
  // The mark makes undefineMacro refuse this name with message 35.
  idents.add("defined")->special = 1;
  SYSTEMTIME st{};
  GetSystemTime(&st);
  struct tm u {};
  // SYSTEMTIME holds the full year and months from 1, while struct tm counts years from 1900 and
  // months from 0. The fields are UTC, hence timegm; asctimeText then converts the moment to local
  // time.
  u.tm_year = st.wYear - 1900;
  u.tm_mon = st.wMonth - 1;
  u.tm_mday = st.wDay;
  u.tm_hour = st.wHour;
  u.tm_min = st.wMinute;
  u.tm_sec = st.wSecond;
  std::string now = asctimeText(timegm(&u));
  // The cuts rely on asctime's fixed columns: "Tue Jan  1 10:20:30 1991" gives the date "Jan  1 "
  // + "1991" and, from column 11, the time "10:20:30".
  date = now.size() >= 24 ? now.substr(4, 7) + now.substr(20, 4) : now;
  time = now.size() >= 19 ? now.substr(11, 8) : now;
}

PpPosition Preprocessor::Impl::position() const {
  PpPosition p;
  if (!levels.empty()) {
    p.file = levels.back().file;
    p.line = levels.back().lexer->line();
  }
  return p;
}

void Preprocessor::Impl::error(int n, const PpTok *at, const std::vector<PpArg> &args) {
  if (at) {
    PpPosition p{at->file, at->line, at->column, static_cast<uint32_t>(at->text.size())};
    ppError(reporter, n, &p, args);
  } else {
    ppError(reporter, n, nullptr, args);
  }
}

PpLexOptions Preprocessor::Impl::lexOptions(bool fileLevel) const {
  PpLexOptions lo;
  lo.trigraphs = options.trigraphs;
  lo.trigraphProtection = options.trigraphProtection;
  // The lexer is told to stay silent on trigraphs only when the message filter turns down both 108
  // and 109.
  lo.trigraphMessages =
      !options.messageAllowed || options.messageAllowed(108) || options.messageAllowed(109);
  lo.digraphs = options.digraphs;
  lo.tabWidth = options.tabWidth;
  if (fileLevel) {
    // Margins, sequence columns and line offsets belong to files, not to inserted text.
    lo.margins = options.margins;
    lo.lineOffsets = true;
  }
  return lo;
}

void Preprocessor::Impl::pushText(std::string_view text, const std::string &name) {
  pushInput(std::make_unique<PpInputBuffer>(text, &buffers), name, false);
}

void Preprocessor::Impl::pushInput(std::unique_ptr<PpInputBuffer> input, const std::string &name,
                                   bool fileLevel) {
  // Inserted text gets a table entry too. The lexer's message handler captures the index, not a
  // reference to the entry, because it is called later, when the table may have grown.
  uint32_t index = static_cast<uint32_t>(files.size());
  PpSourceFile f;
  f.name = name;
  f.key = name;
  f.same = index;
  f.timestamp = "Tue Jan  1  0:00:01 1991";
  files.push_back(std::move(f));
  PpInputLevel level;
  level.file = index;
  // Groups below this depth belong to the levels underneath. endLevel cuts the groups back to it,
  // and the guard checks compare with it to tell whether a token stands outside this level's own
  // groups.
  level.condBase = groups.size();
  level.textLevel = !fileLevel;
  level.lexer = std::make_unique<PpLexer>(
      std::move(input), index, lexOptions(fileLevel),
      [this, index](int n, uint32_t line, uint32_t col, std::string insert) {
        PpPosition p{index, line, col, 0};
        ppError(reporter, n, &p, {PpArg(std::move(insert))});
      });
  // Reuses working storage that endLevel took from a finished lexer.
  if (!lexerRooms.empty()) {
    level.lexer->takeRoom(lexerRooms.back());
    lexerRooms.pop_back();
  }
  levels.push_back(std::move(level));
}

bool Preprocessor::Impl::locate(const std::string &candidate, win32::FolderCache::File &found,
                                bool &judged) {
  // JUDGED tells how far the answer can be relied on: when true, Found and Missing are final; when
  // false, the result only says whether realpath resolved the name, and pushFile still tries to
  // open it.
  judged = true;
  switch (folders.find_file(candidate, found)) {
  case win32::FolderCache::Lookup::Found:
    return true;
  case win32::FolderCache::Lookup::Missing:
    return false;
  default:
    break;
  }
  // A name the cache does not judge: the system's own answer, one call a component.
  judged = false;
  // For example "C:\inc\a.h" becomes "/inc/a.h": the drive is cut off first, then the separators
  // are turned.
  std::string key = toSlash(candidate);
  char *real = realpath(key.c_str(), nullptr);
  if (!real)
    return false;
  found.path = key;
  found.real = real;
  std::free(real);
  return true;
}

namespace {

// The whole of a regular file of SIZE bytes, read at its start without moving the descriptor:
// false when the read fails or the file holds other than SIZE bytes now.
bool readWhole(int fd, off_t size, std::string &out) {
  // One byte more than expected is asked for, so a file that has grown shows up as a count of SIZE
  // + 1 and a shortened one as a smaller count. As pread leaves the offset alone, the caller can
  // still read the descriptor from the start after a false.
  out.resize(static_cast<size_t>(size) + 1);
  ssize_t n;
  do
    n = ::pread(fd, out.data(), out.size(), 0);
  while (n < 0 && errno == EINTR);
  if (n != size)
    return false;
  out.resize(static_cast<size_t>(size));
  return true;
}

// What READ gives to its end (a read of no bytes), into OUT: 0, or the system's error code of
// the read that failed (OUT holding what came before it). READ: false with the error code.
using ReadSome = std::function<bool(char *to, size_t want, size_t &got, uint32_t &error)>;
uint32_t readToEnd(const ReadSome &read, std::string &out) {
  char chunk[65536];
  for (;;) {
    size_t got = 0;
    uint32_t error = 0;
    if (!read(chunk, sizeof chunk, got, error))
      return error;
    if (got == 0)
      return 0;
    out.append(chunk, got);
  }
}

bool readDescriptor(int fd, char *to, size_t want, size_t &got, uint32_t &error) {
  ssize_t n;
  do
    n = ::read(fd, to, want);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    error = win32::error_from_errno(errno);
    return false;
  }
  got = static_cast<size_t>(n);
  return true;
}

bool readHandle(HANDLE h, char *to, size_t want, size_t &got, uint32_t &error) {
  DWORD n = 0;
  if (!ReadFile(h, to, static_cast<DWORD>(want), &n, nullptr)) {
    error = static_cast<uint32_t>(GetLastError());
    return false;
  }
  got = n;
  return true;
}

} // namespace

// Answers true once the file is on top of the levels. A null FOUND makes it look the name up
// itself. With FOUND given, a non-negative OPENED is used instead of a new open and is closed here
// or handed to the input buffer. READBEFORE is the file index under which a repeated file's text
// is kept, or UINT32_MAX. Failing to open reports message 27 for the primary file only; for others
// the caller gets just the false.
bool Preprocessor::Impl::pushFile(const std::string &candidate, const PpTok *at, bool primary,
                                  const win32::FolderCache::File *found, int opened,
                                  const struct stat *openedStat, uint32_t readBefore) {
  win32::FolderCache::File located;
  if (!found) {
    bool judged = false;
    const bool exists = locate(candidate, located, judged);
    if (judged && !exists) {
      if (primary)
        error(27, at, {PpArg(candidate), PpArg(candidate)});
      return false;
    }
    // An unjudged name leaves FOUND null even if it resolved, which sends it to CreateFileA below.
    if (judged)
      found = &located;
  }
  std::unique_ptr<PpInputBuffer> input;
  std::string key;
  std::string diskPath;
  // This must be the index pushInput will assign, as readError and streamTexts use it beforehand;
  // nothing may add a file in between.
  uint32_t index = static_cast<uint32_t>(files.size());
  // Looks up files[index], so it may run only after pushInput has added the entry. It captures by
  // value because the input buffer is given it for reads that can come after this call returns.
  auto readError = [this, index](int err) {
    PpPosition p{index, 0, 0, 0};
    char buf[256] = "";
    DWORD len = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               static_cast<DWORD>(err), 0, buf, sizeof buf, nullptr);
    std::string text(buf, len);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
      text.pop_back();
    ppError(reporter, 28, &p, {PpArg(files[index].name), PpArg(text)});
  };
  // A read of a kept stream that failed, reported once the file is in the table.
  uint32_t streamError = 0;
  // The file's identity, where the folder cache found it: what fstat says of the descriptor.
  struct stat st {};
  bool identified = false;
  const auto kept = readBefore == UINT32_MAX ? keptTexts.end() : keptTexts.find(readBefore);
  if (found && kept != keptTexts.end()) {
    // Read a third time or more: the text kept at its second reading.
    if (opened >= 0)
      ::close(opened);
    // The stored stat stands in for an fstat, so the identity step at the end works for a kept
    // text as well.
    st = kept->second.st;
    identified = true;
    input = std::make_unique<PpInputBuffer>(std::string_view(kept->second.text), &buffers);
    key = found->real;
    diskPath = found->path;
  } else if (found) {
    // Found by the folder cache: one open, no look at its folders again.
    const int fd = opened >= 0 ? opened : win32::FolderCache::open_for_reading(*found);
    if (fd < 0) {
      if (primary)
        error(27, at, {PpArg(candidate), PpArg(candidate)});
      return false;
    }
    if (openedStat)
      st = *openedStat;
    identified = openedStat || ::fstat(fd, &st) == 0;
    if (identified && S_ISDIR(st.st_mode) && found->linked) {
      // A link to a folder: the system's own answer, as for a name the cache does not judge. A
      // FIFO or device is read from this open: a second one would lose what its writer wrote.
      ::close(fd);
      identified = false;
      // Clearing FOUND makes the CreateFileA branch below run as if the cache had not judged the
      // name.
      found = nullptr;
    } else if (options.keepStreamTexts && identified && !S_ISREG(st.st_mode)) {
      std::string &text = streamTexts[index];
      streamError =
          readToEnd([fd](char *to, size_t want, size_t &got,
                         uint32_t &error) { return readDescriptor(fd, to, want, got, error); },
                    text);
      ::close(fd);
      input = std::make_unique<PpInputBuffer>(std::string_view(text), &buffers);
      key = found->real;
      diskPath = found->path;
    } else {
      // Read a second time: the text is kept for the readings after.
      std::string text;
      // The text is kept only for a regular file within kKeptTextMax whose size still matches. If
      // any test fails, the same descriptor is read through the buffer instead, its offset still
      // untouched by readWhole.
      if (readBefore != UINT32_MAX && identified && S_ISREG(st.st_mode) &&
          st.st_size <= kKeptTextMax && readWhole(fd, st.st_size, text)) {
        ::close(fd);
        KeptText &k = keptTexts[readBefore];
        k.text = std::move(text);
        k.st = st;
        input = std::make_unique<PpInputBuffer>(std::string_view(k.text), &buffers);
      } else {
        input = std::make_unique<PpInputBuffer>(fd, readError, &buffers);
        if (identified && S_ISREG(st.st_mode))
          input->expectSize(static_cast<uint64_t>(st.st_size));
      }
      key = found->real;
      diskPath = found->path;
    }
  }
  if (!found) {
    HANDLE h = CreateFileA(candidate.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (primary)
        error(27, at, {PpArg(candidate), PpArg(candidate)});
      return false;
    }
    key = toSlash(candidate);
    diskPath = key;
    // The resolved path becomes the key, so that different spellings of one file compare equal; if
    // it cannot be resolved, the slashed name serves.
    if (char *real = realpath(key.c_str(), nullptr)) {
      key = real;
      std::free(real);
    }
    if (options.keepStreamTexts && GetFileType(h) != FILE_TYPE_DISK) {
      std::string &text = streamTexts[index];
      streamError = readToEnd([h](char *to, size_t want, size_t &got,
                                  uint32_t &error) { return readHandle(h, to, want, got, error); },
                              text);
      CloseHandle(h);
      input = std::make_unique<PpInputBuffer>(std::string_view(text), &buffers);
    } else {
      input = std::make_unique<PpInputBuffer>(h, readError, &buffers);
    }
  }
  // The includer's line and where it starts in its file.
  uint32_t includeFile = 0;
  uint32_t includeLine = 0;
  uint64_t includeOffset = 0;
  // Must be gathered before pushInput, after which levels.back() is the new file and no longer its
  // includer.
  if (!primary && !levels.empty()) {
    PpLexer &from = *levels.back().lexer;
    includeFile = levels.back().file;
    includeLine = at ? at->line : from.line();
    uint32_t physical = at ? static_cast<uint32_t>(at->line + from.physicalLine() - from.line())
                           : from.physicalLine();
    if (!from.lineFileOffset(physical, includeOffset))
      includeOffset = 0;
  }
  pushInput(std::move(input), candidate, true);
  PpSourceFile &f = files.back();
  f.key = std::move(key);
  f.diskPath = std::move(diskPath);
  f.included = !primary;
  f.includeFile = includeFile;
  f.includeLine = includeLine;
  f.includeOffset = includeOffset;
  f.timestampKnown = false; // only __TIMESTAMP__ needs the file's time
  if (identified) {
    const auto id =
        std::make_pair(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
    // emplace keeps an existing entry, so the first file with this device and inode stays the
    // representative: if file 7 is the same as file 3, its `same` is 3. Without an identity, the
    // file's own index set by pushInput remains.
    f.same = filesById.emplace(id, index).first->second;
  }
  if (streamError != 0)
    readError(static_cast<int>(streamError));
  return true;
}

bool Preprocessor::Impl::skipRead(uint32_t same) const {
  // SAME is the index of the first reading, where endLevel also stores the guard. Without
  // includeOnce, a file is skipped only while its guard macro is defined; after an #undef of it
  // the file is read again.
  return options.includeOnce || (!files[same].guard.empty() && findMacro(files[same].guard));
}

const std::string &Preprocessor::Impl::fileTimestamp(uint32_t index) {
  PpSourceFile &f = files[index];
  if (!f.timestampKnown) {
    // Set before the attempt, so a failing stat is not repeated and the placeholder time stays.
    f.timestampKnown = true;
    struct stat sb {};
    if (stat(f.key.c_str(), &sb) == 0)
      f.timestamp = asctimeText(sb.st_mtime);
  }
  return f.timestamp;
}

void Preprocessor::Impl::endLevel() {
  PpInputLevel &level = levels.back();
  // A file that ends inside a group it opened is an error, whether the group was being read or
  // skipped (a skipped one was reported by the skip already and closed there).
  if (!level.textLevel && groups.size() > level.condBase)
    error(21, nullptr);
  // Groups left open are dropped for text levels too, though without a message. With condBase 2
  // and 4 groups open, a file reports message 21 once and leaves 2. The min keeps resize from
  // adding groups if fewer are left.
  groups.resize(std::min(groups.size(), level.condBase));
  // The guard is stored at every entry a later include may consult: this reading, the one
  // registered under the same path, and the first with the same identity, which skipRead looks at.
  if (level.guard == GuardState::AfterGuard) {
    files[level.file].guard = level.guardName;
    if (PpIdent *k = fileAlreadyRead(files[level.file].key))
      files[k->fileIndex].guard = level.guardName;
    files[files[level.file].same].guard = level.guardName;
  }
  level.lexer->giveRoom(lexerRooms.emplace_back());
  levels.pop_back();
}

PpIdent *Preprocessor::Impl::macroEntry(std::string_view name) {
  PpIdent *e = idents.add(name);
  if (!e->macro) {
    // The number is the store's size after the addition, so it starts at 1. A name that already
    // has macro data keeps its entry and number.
    e->macro = &macroStore.emplace_back();
    e->macro->atom = static_cast<uint32_t>(macroStore.size());
  }
  return e;
}

PpIdent *Preprocessor::Impl::fileAlreadyRead(const std::string &key) const {
  PpIdent *e = idents.find(key);
  // Identifiers and file paths share one table, so the flag must be checked. The index and key are
  // compared as well, so an entry that does not match the file table is not accepted.
  if (e && (e->flags & kPpIdentFileName) && e->fileIndex < files.size() &&
      files[e->fileIndex].key == key)
    return e;
  return nullptr;
}

PpTok Preprocessor::Impl::getRaw() {
  PpTok t;
  getRaw(t);
  return t;
}

void Preprocessor::Impl::endOfList(PpTok &t) {
  // Resets T in place: the fields are assigned through the base and the text is only cleared,
  // which lets the string keep its storage for the next token.
  static_cast<PpTokFields &>(t) = PpTokFields{};
  t.text.clear();
}

// READ says that T already holds a token of the top level's lexer. The end of a level is hidden by
// closing it and reading from the one below; only the end of the last level is handed out, with
// that level still in place for next() to close.
void Preprocessor::Impl::lexRaw(PpTok &t, bool read) {
  if (!read)
    levels.back().lexer->next(t);
  for (;;) {
    PpInputLevel &level = levels.back();
    if (t.kind != PpTokKind::End) {
      // An include guard must enclose the whole file. A token outside the level's groups that does
      // not open a directive, such as a declaration after the final #endif, therefore ends the
      // guard detection for this level.
      if (level.guard != GuardState::None && groups.size() == level.condBase &&
          !(t.bol && t.is('#')))
        level.guard = GuardState::None;
      return;
    }
    if (levels.size() == 1)
      return;
    endLevel();
    levels.back().lexer->next(t);
  }
}

PpTok Preprocessor::Impl::next() {
  PpTok t;
  next(t);
  return t;
}

// READ tells where a token already in T came from: Pending needs no further bookkeeping, while
// Lexer still needs the end-of-level and guard handling that a fresh read gets. It applies to the
// first round only.
void Preprocessor::Impl::next(PpTok &t, TokenRead read) {
  bool carryBol = false;
  bool carryWs = false;
  for (;;) {
    if (read == TokenRead::Pending) {
      read = TokenRead::None; // the caller took T off the pending tokens
    } else if (read == TokenRead::Lexer) {
      // The caller read T from the last level's lexer.
      read = TokenRead::None;
      PpInputLevel &level = levels.back();
      if (t.kind == PpTokKind::End) {
        lexRaw(t, true);
      } else if (level.guard != GuardState::None && groups.size() == level.condBase &&
                 !(t.bol && t.is('#'))) {
        level.guard = GuardState::None;
      }
    } else if (pending.size() > pendingFloor) {
      popPending(t);
    } else if (!isolated && !levels.empty()) {
      // Straight from the lexer, the usual way, before the end of a level is looked at.
      PpInputLevel &level = levels.back();
      level.lexer->next(t);
      if (t.kind == PpTokKind::End) {
        lexRaw(t, true);
      } else if (level.guard != GuardState::None && groups.size() == level.condBase &&
                 !(t.bol && t.is('#'))) {
        level.guard = GuardState::None;
      }
    } else {
      getRaw(t);
    }
    if (t.kind == PpTokKind::Placemarker) {
      // The placemarker vanishes, but its line start and white space are remembered for the next
      // token handed out.
      carryBol = carryBol || t.bol;
      carryWs = carryWs || t.ws;
      continue;
    }
    if (t.kind == PpTokKind::End) {
      // Closes the last level at the true end of input, but not while isolated or while tokens are
      // still pending.
      if (!isolated && levels.size() == 1 && pending.empty()) {
        endLevel();
      }
      return;
    }
    // A '#' that came out of a macro never starts a directive, even at the start of a line.
    if (t.bol && t.is('#') && !t.fromMacro && !isolated) {
      directive(t);
      continue;
    }
    if (t.kind == PpTokKind::Ident && expand(t))
      continue;
    // Merged only after the directive test, so a '#' behind a dropped placemarker does not turn
    // into a directive.
    t.bol = t.bol || carryBol;
    t.ws = t.ws || carryWs;
    return;
  }
}

Preprocessor::Preprocessor(PpOptions options, std::function<void(const PpDiagnostic &)> diagnostics)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(diagnostics))) {}

Preprocessor::~Preprocessor() = default;

bool Preprocessor::startFile(const std::string &path) {
  std::string display = path;
  size_t slash = path.find_last_of("/\\");
  // The directory keeps its trailing separator: "src/a/b.c" gives "src\a\", and a bare name gives
  // ".\".
  impl_->primaryDir =
      slash == std::string::npos ? std::string(".\\") : toBackslash(path.substr(0, slash + 1));
  return impl_->pushFile(display, nullptr, true);
}

void Preprocessor::startText(std::string_view text, const std::string &name) {
  impl_->primaryDir = ".\\";
  impl_->pushText(text, name);
}

void Preprocessor::defineMacro(std::string_view definition) {
  std::string text(definition);
  size_t eq = text.find('=');
  // Only the first '=' separates: "A=2" is read as "A 2", "A" as "A 1", and "A=" leaves an empty
  // body. Text that does not begin with an identifier is ignored without a message.
  std::string line =
      eq == std::string::npos ? text + " 1" : text.substr(0, eq) + " " + text.substr(eq + 1);
  PpLexOptions lo;
  std::vector<PpTok> toks = PpLexer::lexPasted(line, lo);
  if (toks.empty() || toks[0].kind != PpTokKind::Ident)
    return;
  PpTok name = toks[0];
  toks.erase(toks.begin());
  impl_->defineFromTokens(name, std::move(toks), true);
}

void Preprocessor::undefineMacro(std::string_view name) {
  PpIdent *e = impl_->idents.find(name);
  if (e && e->special == 1) {
    impl_->error(35, nullptr, {PpArg(std::string(name))});
    return;
  }
  if (e)
    e->flags &= static_cast<uint8_t>(~kPpIdentDefined);
}

bool Preprocessor::isDefined(std::string_view name) const {
  return impl_->findMacro(name) != nullptr;
}

void Preprocessor::insertText(std::string_view text, uint32_t line, uint32_t column) {
  Impl &im = *impl_;
  // The text is charged to the current file, or to 0 without input, and adds no entry to the file
  // table, unlike startText.
  uint32_t file = im.levels.empty() ? 0 : im.levels.back().file;
  PpInputLevel level;
  level.file = file;
  level.condBase = im.groups.size();
  // Inserted text must not record an include guard for the file whose index it borrows.
  level.guard = GuardState::None;
  level.textLevel = true;
  level.lexer = std::make_unique<PpLexer>(
      std::make_unique<PpInputBuffer>(text, &im.buffers), file, im.lexOptions(false),
      [&im, file](int n, uint32_t l, uint32_t c, std::string insert) {
        PpPosition p{file, l, c, 0};
        ppError(im.reporter, n, &p, {PpArg(std::move(insert))});
      });
  level.lexer->setStart(line, column);
  im.levels.push_back(std::move(level));
}

void Preprocessor::ungetTokens(const std::vector<PpTok> &tokens) {
  // Pending tokens are taken from the back, so they go in reversed: for A B C, C is pushed first
  // and A is read next.
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
    impl_->pending.push_back(*it);
}

PpTok Preprocessor::getToken() { return impl_->next(); }

void Preprocessor::report(int n, const PpTok *at, const std::vector<PpArg> &args) {
  impl_->error(n, at, args);
}

unsigned Preprocessor::messageCount() const { return impl_->messages; }

std::string Preprocessor::fileName(uint32_t file) const {
  return file < impl_->files.size() ? impl_->files[file].name : std::string();
}

} // namespace orx::pp
