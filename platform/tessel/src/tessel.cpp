// The editor stand-in: documents of line elements and the operations parsers call.
#include "tessel.h"
#include "tessel_driver.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

// LineRec and LineData point at each other, as do LineData and Doc, so the names have to exist
// before the definitions.
struct LineData;

// The element handed out; the link is its first member, so the element's
// address is the record's.
struct LineRec {
  EDIT_LINE link;
  LineData *data;
};

struct Doc;

// One document line. It lives on the heap and is held by pointer, because its embedded record is
// handed out by address and has to stay put while the document's vector grows.
struct LineData {
  LineRec rec{};
  std::string text;
  std::string styles;
  uint32_t classWord = 0;
  bool changed = false;
  bool show = false;
  // Number of the last text line up to and including this one: a show line repeats the number
  // before it, or has 0 at the top. Set by relink.
  int number = 0;
  // Position in Doc::lines, show lines included; EditPreviousLine steps back through it.
  size_t index = 0;
  Doc *doc = nullptr;
};

// A document and the three linked records callers walk: handle, view, anchor. They point into this
// object, so a Doc must not move once openDocument has wired them.
struct Doc {
  EDIT_HANDLE handle{};
  EDIT_VIEW view{};
  EDIT_ANCHOR anchor{};
  std::vector<std::unique_ptr<LineData>> lines;
  // Null when the document was opened without lines or setCursor named a line that does not exist;
  // EditQueryCursor then fails.
  LineData *cursorLine = nullptr;
  int cursorColumn = 1;
};

struct State {
  std::vector<std::unique_ptr<Doc>> docs;
  std::map<std::pair<const void *, std::string>, std::string> parameters;
  std::vector<std::string> searchPath;
  std::string messageFile;
  int menuResult = 0;
  uint32_t aiResult = 0;
  std::vector<std::pair<std::string, int>> aiSet;
  std::map<std::string, bool> failing;
  std::vector<std::string> log;
  std::map<std::string, int> counts;
  std::vector<std::string> shown;
  bool logText = true;
  bool (*logKeeps)(const std::string &operation) = nullptr;
};

// The static is built on first use, so it is ready even when an operation is called while other
// globals are still being initialised.
State &state() {
  static State s;
  return s;
}

// Counts first and then decides about the text, so callCount stays exact while the log is switched
// off or filtered. Operations call it before checking their arguments, which means a failed call
// is counted as well.
void record(const std::string &op, const std::string &args) {
  State &s = state();
  ++s.counts[op];
  if (s.logText && (s.logKeeps == nullptr || s.logKeeps(op)))
    s.log.push_back(op + "(" + args + ")");
}

// Looks up with find, so asking about an operation adds no entry to the map.
bool fails(const char *op) {
  auto it = state().failing.find(op);
  return it != state().failing.end() && it->second;
}

LineData *data(EDIT_LINE *line) { return line ? reinterpret_cast<LineRec *>(line)->data : nullptr; }

// Finds the document by comparing addresses without reading through the handle, so null and a
// handle already closed both give null.
Doc *doc(EDIT_HANDLE *h) {
  for (auto &d : state().docs)
    if (&d->handle == h)
      return d.get();
  return nullptr;
}

// The cap is the largest signed 16-bit value, not the 65535 that the callers' uint16_t could hold.
int16_t clip16(size_t n) { return static_cast<int16_t>(std::min<size_t>(n, 32767)); }

// Rebuilds index, number, links and the first and last pointers from the vector's order. It has to
// run after every change to Doc::lines. For "a", a show line and "b" the numbers become 1, 1, 2.
void relink(Doc &d) {
  int number = 0;
  for (size_t i = 0; i < d.lines.size(); ++i) {
    LineData &l = *d.lines[i];
    l.index = i;
    if (!l.show)
      ++number;
    l.number = number;
    l.rec.link.next = i + 1 < d.lines.size() ? &d.lines[i + 1]->rec.link : nullptr;
  }
  d.anchor.first = d.lines.empty() ? nullptr : &d.lines.front()->rec.link;
  d.view.last = d.lines.empty() ? nullptr : &d.lines.back()->rec.link;
}

// Sets the back pointers that data() and EditPreviousLine depend on; number, index and link stay
// unset until the caller has stored the line and run relink.
std::unique_ptr<LineData> makeLine(Doc &d, const std::string &text) {
  auto l = std::make_unique<LineData>();
  l->rec.data = l.get();
  l->text = text;
  l->doc = &d;
  return l;
}

std::string num(long v) { return std::to_string(v); }

std::string lineArg(EDIT_LINE *line) {
  LineData *l = data(line);
  return l ? num(l->number) : "null";
}

// Turns a line number into an insert position. The result lies directly behind the text line,
// ahead of show lines already following it; a number past the end gives the end.
size_t position(Doc &d, int after) {
  if (after <= 0)
    return 0;
  for (size_t i = 0; i < d.lines.size(); ++i)
    if (!d.lines[i]->show && d.lines[i]->number == after)
      return i + 1;
  return d.lines.size();
}

// Asks the dynamic loader which binary holds a function of this library, so the catalog is found
// beside that binary whatever the working directory is.
std::string ownDirectory() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void *>(&TesselConfigPLIMSGFILE), &info) || !info.dli_fname)
    return ".";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

extern "C" {

const char *EditQueryParameter(EDIT_HANDLE *, const void *scope, const char *name, char *buffer,
                               size_t size) {
  record("EditQueryParameter", name ? name : "");
  // Nine bytes are the least that can hold the eight-byte prefix and a terminator, and the check
  // keeps `size - 9` below from wrapping around.
  if (!name || !buffer || size < 9 || fails("EditQueryParameter"))
    return nullptr;
  auto &p = state().parameters;
  auto it = p.find({scope, name});
  if (it == p.end())
    return nullptr;
  // A longer value is cut without an error: with a 12-byte buffer, 12 - 9 leaves 3 characters, so
  // "CODE COMMENT" arrives as "COD".
  size_t n = std::min(it->second.size(), size - 9);
  std::memset(buffer, 0, 8);
  std::memcpy(buffer + 8, it->second.data(), n);
  buffer[8 + n] = 0;
  return buffer + 8;
}

int EditSearchPath(EDIT_HANDLE *, const char *name, char *buffer, int size, int, int) {
  record("EditSearchPath", name ? name : "");
  if (!name || !buffer || size <= 0 || fails("EditSearchPath"))
    return 1;
  for (const std::string &folder : state().searchPath) {
    std::string path = folder + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    // The search ends at the first folder holding the file: if that path and its terminator do not
    // fit, the call fails and later folders are not tried.
    if (path.size() + 1 > static_cast<size_t>(size))
      return 1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
  }
  return 1;
}

// Hands out a pointer into the line's own string, not a copy. It can become invalid as soon as the
// text is replaced or the document closed.
int EditQueryText(EDIT_HANDLE *, EDIT_LINE *line, uint16_t *length, const char **text) {
  record("EditQueryText", lineArg(line));
  LineData *l = data(line);
  if (!l || fails("EditQueryText"))
    return 1;
  *length = clip16(l->text.size());
  *text = l->text.data();
  return 0;
}

int EditQueryStyle(EDIT_HANDLE *, EDIT_LINE *line, uint16_t *length, char *buffer, size_t size) {
  record("EditQueryStyle", lineArg(line));
  LineData *l = data(line);
  if (!l || !buffer || size == 0 || fails("EditQueryStyle"))
    return 1;
  // One byte is kept for the terminator: styles "KKS" with a size of 3 give "KK" and a length of
  // 2.
  size_t n = std::min({l->styles.size(), size - 1, size_t{32767}});
  std::memcpy(buffer, l->styles.data(), n);
  buffer[n] = 0;
  *length = static_cast<uint16_t>(n);
  return 0;
}

int EditSetStyle(EDIT_HANDLE *, EDIT_LINE *line, int length, const char *styles) {
  record("EditSetStyle", lineArg(line) + ", " + num(length));
  LineData *l = data(line);
  if (!l || length < 0 || fails("EditSetStyle"))
    return 1;
  // Null styles clear the line whatever the length says; otherwise exactly `length` bytes are
  // read, with no stop at a terminator.
  l->styles.assign(styles ? styles : "", styles ? static_cast<size_t>(length) : 0);
  return 0;
}

int EditQueryClass(EDIT_HANDLE *, EDIT_LINE *line, uint32_t *word) {
  record("EditQueryClass", lineArg(line));
  LineData *l = data(line);
  if (!l || fails("EditQueryClass"))
    return 1;
  *word = l->classWord;
  return 0;
}

int EditSetClass(EDIT_HANDLE *, EDIT_LINE *line, uint32_t word) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", word);
  record("EditSetClass", lineArg(line) + ", " + hex);
  LineData *l = data(line);
  if (!l || fails("EditSetClass"))
    return 1;
  l->classWord = word;
  return 0;
}

int EditQueryLineNumber(EDIT_HANDLE *, EDIT_LINE *line) {
  record("EditQueryLineNumber", lineArg(line));
  LineData *l = data(line);
  return l ? l->number : 0;
}

// Goes through the stored index, so it also returns show lines, and null before the first line.
EDIT_LINE *EditPreviousLine(EDIT_HANDLE *, EDIT_LINE *line) {
  record("EditPreviousLine", lineArg(line));
  LineData *l = data(line);
  if (!l || l->index == 0)
    return nullptr;
  return &l->doc->lines[l->index - 1]->rec.link;
}

int EditIsShowLine(EDIT_LINE *line) {
  LineData *l = data(line);
  return l && l->show ? 1 : 0;
}

int EditQueryCursor(EDIT_HANDLE *h, EDIT_LINE **line, uint16_t *column) {
  record("EditQueryCursor", "");
  Doc *d = doc(h);
  if (!d || fails("EditQueryCursor") || !d->cursorLine)
    return 1;
  *line = &d->cursorLine->rec.link;
  *column = static_cast<uint16_t>(d->cursorColumn);
  return 0;
}

// A null line is refused and the cursor stays where it was, unlike setCursor, which drops the
// cursor when the line does not exist.
int EditSetCursor(EDIT_HANDLE *h, EDIT_LINE *line, int column) {
  record("EditSetCursor", lineArg(line) + ", " + num(column));
  Doc *d = doc(h);
  if (!d || !data(line) || fails("EditSetCursor"))
    return 1;
  d->cursorLine = data(line);
  d->cursorColumn = column;
  return 0;
}

int EditSetText(EDIT_HANDLE *, EDIT_LINE *line, int length, const char *text) {
  record("EditSetText", lineArg(line) + ", " + num(length));
  LineData *l = data(line);
  if (!l || length < 0 || fails("EditSetText"))
    return 1;
  // Only the text changes here; the styles keep their old length, whereas editLine trims them.
  l->text.assign(text ? text : "", text ? static_cast<size_t>(length) : 0);
  l->changed = true;
  return 0;
}

int EditQueryTextMods(EDIT_HANDLE *, EDIT_LINE *line, uint16_t *changed) {
  record("EditQueryTextMods", lineArg(line));
  LineData *l = data(line);
  if (!l || fails("EditQueryTextMods"))
    return 1;
  *changed = l->changed ? 1 : 0;
  return 0;
}

int EditCheckMenuItem(EDIT_HANDLE *, uint16_t id, int checked) {
  record("EditCheckMenuItem", num(id) + ", " + num(checked));
  return state().menuResult;
}

int EditSetFilters(EDIT_HANDLE *, int on) {
  record("EditSetFilters", num(on));
  return 0;
}

int EditSetStop(EDIT_HANDLE *, const char *name) {
  record("EditSetStop", name ? name : "");
  return 0;
}

int EditResetStyles(EDIT_HANDLE *h) {
  record("EditResetStyles", "");
  if (Doc *d = doc(h))
    for (auto &l : d->lines)
      l->styles.clear();
  return 0;
}

int EditInvokeCommand(EDIT_HANDLE *, int flags, const char *command, const char *argument) {
  record("EditInvokeCommand",
         num(flags) + ", " + (command ? command : "") + ", " + (argument ? argument : ""));
  return fails("EditInvokeCommand") ? 1 : 0;
}

int EditDisplayMessage(EDIT_HANDLE *, const char *format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 characters is cut. The same cut text goes to the log and to the list behind
  // messages(), which is filled even when logging is off.
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  record("EditDisplayMessage", text);
  state().shown.push_back(text);
  return 0;
}

void lexdrop(EDIT_VIEW *, EDIT_LINE *line) { record("lexdrop", lineArg(line)); }

// Scans the catalog for the first line that starts with the number, then copies its text with %1
// to %9 replaced by the inserts. Any failure returns 1, so the low 16 bits are non-zero.
uint32_t LoadMessage(int number, const char *file, const char *const *inserts, int count,
                     char *buffer, uint8_t *out) {
  std::string args = num(number);
  for (int i = 0; i < count; ++i)
    args += std::string(", ") + (inserts[i] ? inserts[i] : "");
  record("LoadMessage", args);
  if (out)
    *out = 0;
  if (!buffer || fails("LoadMessage"))
    return 1;
  std::ifstream in(file ? file : "");
  std::string line;
  while (std::getline(in, line)) {
    char *end = nullptr;
    long n = std::strtol(line.c_str(), &end, 10);
    // strtol leaves `end` at the start when a line has no leading number; without that test such a
    // line would pass as message 0.
    if (end == line.c_str() || n != number)
      continue;
    std::string text;
    // Skips a single space after the number; further spaces belong to the text.
    for (const char *p = end + (*end == ' ' ? 1 : 0); *p; ++p) {
      if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
        int k = p[1] - '1';
        // A placeholder without a matching insert vanishes from the text. Only one digit is read,
        // so "%12" is insert 1 followed by "2".
        if (k < count && inserts[k])
          text += inserts[k];
        ++p;
        continue;
      }
      text += *p;
    }
    // The buffer has 512 bytes by contract, which leaves 511 for text.
    size_t n2 = std::min<size_t>(text.size(), 511);
    std::memcpy(buffer, text.data(), n2);
    buffer[n2] = 0;
    return 0;
  }
  buffer[0] = 0;
  return 1;
}

// Plays the dialog: writes the scripted indents into the caller's entries by name. All entries of
// the same name change, and a name scripted twice ends with its later value.
uint32_t UtilAIAutoIndent(EDIT_HANDLE *, const char *language, AI_ENTRY *entries, uint32_t count) {
  record("UtilAIAutoIndent", std::string(language ? language : "") + ", " + num(count));
  for (const auto &[name, value] : state().aiSet)
    for (uint32_t i = 0; i < count; ++i)
      if (entries[i].name && name == entries[i].name)
        entries[i].indent = value;
  return state().aiResult;
}

// The default path is worked out once and kept in the state, so the returned pointer holds until
// setMessageFile or reset changes the string.
const char *TesselConfigPLIMSGFILE(void) {
  State &s = state();
  if (s.messageFile.empty())
    s.messageFile = ownDirectory() + "/tessel_pli.msg";
  return s.messageFile.c_str();
}

} // extern "C"

namespace tessel {

EDIT_HANDLE *openDocument(const std::vector<std::string> &lines) {
  auto d = std::make_unique<Doc>();
  d->handle.view = &d->view;
  d->view.anchor = &d->anchor;
  for (const std::string &t : lines)
    d->lines.push_back(makeLine(*d, t));
  relink(*d);
  d->cursorLine = d->lines.empty() ? nullptr : d->lines.front().get();
  // Taken before the move, which leaves `d` null. The Doc itself stays at its heap address, so the
  // handle remains good.
  EDIT_HANDLE *h = &d->handle;
  state().docs.push_back(std::move(d));
  return h;
}

EDIT_HANDLE *openDocumentFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return nullptr;
  // A document is not opened in part: one that cannot be read is none, and one larger than
  // the memory left leaves the caller the allocation's failure.
  in.exceptions(std::ios::badbit);
  std::vector<std::string> lines;
  std::string line;
  // The end of the file sets only eofbit and failbit, which are outside the exception mask, so the
  // loop ends normally; a read error throws and is caught here. A final LF does not add an empty
  // line.
  try {
    while (std::getline(in, line))
      lines.push_back(line);
  } catch (const std::ios_base::failure &) {
    return nullptr;
  }
  return openDocument(lines);
}

// Frees the lines along with the document, so line pointers taken from it end here too. An unknown
// handle changes nothing.
void closeDocument(EDIT_HANDLE *h) {
  auto &docs = state().docs;
  docs.erase(std::remove_if(docs.begin(), docs.end(),
                            [h](const std::unique_ptr<Doc> &d) { return &d->handle == h; }),
             docs.end());
}

// The last element's number is the count even when it is a show line, since that repeats the
// number of the text line before it.
int lineCount(EDIT_HANDLE *h) {
  Doc *d = doc(h);
  return d && !d->lines.empty() ? d->lines.back()->number : 0;
}

EDIT_LINE *lineAt(EDIT_HANDLE *h, int number) {
  Doc *d = doc(h);
  if (!d)
    return nullptr;
  // Show lines have to be skipped because they share a number with the text line above them.
  for (auto &l : d->lines)
    if (!l->show && l->number == number)
      return &l->rec.link;
  return nullptr;
}

std::string lineText(EDIT_LINE *line) { return data(line) ? data(line)->text : ""; }
std::string lineStyles(EDIT_LINE *line) { return data(line) ? data(line)->styles : ""; }
uint32_t lineClass(EDIT_LINE *line) { return data(line) ? data(line)->classWord : 0; }

void setLineClass(EDIT_LINE *line, uint32_t word) {
  if (LineData *l = data(line))
    l->classWord = word;
}

void setLineStyles(EDIT_LINE *line, const std::string &styles) {
  if (LineData *l = data(line))
    l->styles = styles;
}

void editLine(EDIT_HANDLE *h, int number, const std::string &text) {
  if (LineData *l = data(lineAt(h, number))) {
    l->text = text;
    // Keeps the styles no longer than the text; when the text grows they are not extended.
    if (l->styles.size() > text.size())
      l->styles.resize(text.size());
    l->changed = true;
  }
}

static EDIT_LINE *insertAt(EDIT_HANDLE *h, int after, const std::string &text, bool show) {
  Doc *d = doc(h);
  if (!d)
    return nullptr;
  auto l = makeLine(*d, text);
  l->changed = !show;
  l->show = show;
  // Saved because `l` is empty after the move. Inserting shifts only the owning pointers, so line
  // pointers handed out earlier stay valid.
  LineData *raw = l.get();
  d->lines.insert(d->lines.begin() + static_cast<long>(position(*d, after)), std::move(l));
  relink(*d);
  return &raw->rec.link;
}

EDIT_LINE *insertLine(EDIT_HANDLE *h, int after, const std::string &text) {
  return insertAt(h, after, text, false);
}

EDIT_LINE *insertShowLine(EDIT_HANDLE *h, int after, const std::string &text) {
  return insertAt(h, after, text, true);
}

void clearChanged(EDIT_HANDLE *h) {
  if (Doc *d = doc(h))
    for (auto &l : d->lines)
      l->changed = false;
}

void setCursor(EDIT_HANDLE *h, int line, int column) {
  Doc *d = doc(h);
  if (!d)
    return;
  // A number outside the document makes the cursor line null; cursor() then answers {0, 0}.
  d->cursorLine = data(lineAt(h, line));
  d->cursorColumn = column;
}

std::pair<int, int> cursor(EDIT_HANDLE *h) {
  Doc *d = doc(h);
  if (!d || !d->cursorLine)
    return {0, 0};
  return {d->cursorLine->number, d->cursorColumn};
}

void setViewFlags(EDIT_HANDLE *h, uint32_t flags) {
  if (Doc *d = doc(h))
    d->view.flags = flags;
}

void setParameter(const void *scope, const std::string &name, const std::string &value) {
  state().parameters[{scope, name}] = value;
}

void clearParameters() { state().parameters.clear(); }
void setSearchPath(const std::vector<std::string> &folders) { state().searchPath = folders; }
// An empty path brings back the default beside the library on the next query.
void setMessageFile(const std::string &path) { state().messageFile = path; }
void setMenuResult(int result) { state().menuResult = result; }

void setAutoIndentScript(uint32_t result, const std::vector<std::pair<std::string, int>> &set) {
  state().aiResult = result;
  state().aiSet = set;
}

void setFailing(const std::string &operation, bool failing) {
  state().failing[operation] = failing;
}

// Refers to the live log, so later operations and clearLog show through it; messages() returns a
// copy instead.
const std::vector<std::string> &callLog() { return state().log; }

void logCall(const std::string &operation, const std::string &arguments) {
  record(operation, arguments);
}

int callCount(const std::string &operation) {
  auto it = state().counts.find(operation);
  return it == state().counts.end() ? 0 : it->second;
}

void setLogText(bool on) { state().logText = on; }

// The filter is asked only while log text is on, and it has no effect on the counts.
void setLogFilter(bool (*keep)(const std::string &operation)) { state().logKeeps = keep; }

void clearLog() {
  state().log.clear();
  state().counts.clear();
  state().shown.clear();
}

std::vector<std::string> messages() { return state().shown; }

// Show lines print the word "show" in place of their number, padded to the same five columns.
std::string dump(EDIT_HANDLE *h) {
  Doc *d = doc(h);
  if (!d)
    return "";
  std::string out;
  for (auto &l : d->lines) {
    char head[32];
    if (l->show)
      std::snprintf(head, sizeof head, "%5s|", "show");
    else
      std::snprintf(head, sizeof head, "%5d|", l->number);
    char tail[16];
    std::snprintf(tail, sizeof tail, "|%08X\n", l->classWord);
    out += head + l->text + "|" + l->styles + tail;
  }
  return out;
}

// Destroys all documents, so handles and lines from before the call must not be used afterwards.
void reset() {
  State &s = state();
  s.docs.clear();
  s.parameters.clear();
  s.searchPath.clear();
  s.messageFile.clear();
  s.menuResult = 0;
  s.aiResult = 0;
  s.aiSet.clear();
  s.failing.clear();
  s.logText = true;
  s.logKeeps = nullptr;
  clearLog();
}

} // namespace tessel
