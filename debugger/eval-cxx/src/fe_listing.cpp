// The listing: paging, page headers, source lines, pending diagnostic lines,
// the message entries and the summary, the include-file table.
#include "driver/fe_listing.h"
#include "fe_listing_format.h"

#include "driver/fe_driver.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_message_text.h"
#include "pp/pp_input.h"

#include <algorithm>
#include <array>
#include <cstring>

using orx::fe::feMessageText;

// The listing functions write nothing unless this is set and listingFile points to a listing; the
// listing's destructor clears both.
bool listingActive = false;
FeListing *listingFile = nullptr;

namespace {

FeListingSettings &settings() { return feListingSettings(); }

std::string caption(int number) { return feMessageText(number); }

using Args = std::vector<FeListingArg>;

// The front end's file index of the position the preprocessor reads.
void preprocessorPosition(uint32_t &file, uint32_t &line) {
  orx::pp::PpSourcePosition p;
  orx::pp::ppCurrentPosition(p);
  orx::pp::PpFileInfo info;
  file = 0;
  line = 0;
  if (orx::pp::ppFileInfo(p.file, info, 0) != 0 || info.name.empty())
    return;
  const int32_t index = orx::fe::feFileIndex(info.name.c_str(), false);
  if (index < 0)
    return;
  file = static_cast<uint32_t>(index);
  line = p.line;
}

std::string primarySourceName() {
  // File 0 is the primary source. Before it is registered the driver's path is used, and without a
  // driver the title is empty.
  const char *name = orx::fe::feFileName(0);
  if (name && *name)
    return name;
  FeDriver *driver = feCurrentDriver();
  return driver ? driver->sourcePath : std::string();
}

std::string compileTimeText() {
  FeListingSettings &s = settings();
  // The time is taken once, at the first page header that needs it, so later pages show the same
  // one. 0 means not taken yet.
  if (s.compileTime == 0)
    s.compileTime = std::time(nullptr);
  std::tm parts{};
  localtime_r(&s.compileTime, &parts);
  char text[128];
  const size_t n = std::strftime(text, sizeof text, "%c", &parts);
  return std::string(text, n);
}

// The headings of each section, repeated under every page header while it is written.
struct SectionHeadings {
  uint32_t section;
  std::array<int, 4> captions; // 0 ends the list
  bool newlines;               // each caption is followed by a newline
  bool blankLine;              // one more newline after them
};

// A row's section number is also its first caption. Places left out in the braces are zero and end
// the list, so {3019} writes one caption.
constexpr SectionHeadings kSectionHeadings[] = {
    {3019, {3019}, true, false},
    {3020, {3020, 3021, 3099, 3100}, true, false},
    {3024, {3024, 3097}, false, false},
    {3025, {3025, 3108, 3109}, true, true},
    {3061, {3061, 3062, 3063}, false, false},
    {3082, {3082, 3083, 3098}, false, false},
    {3101, {3101}, true, false},
};

void markerLine(FeListing &l, const std::string &prefix, int32_t column) {
  std::string text = prefix;
  // The prefix is followed by as many '=' as the column says and then the caret: column 4 gives
  // "====^". Column 0 puts the caret right after the prefix.
  if (column > 0)
    text.append(static_cast<size_t>(column), '=');
  text += "^\n";
  l.writeText(text.c_str());
}

void flushPending(FeListing &l) {
  std::vector<FePendingLine> lines;
  // The lines are moved out first, so the listing's own list is already empty while they are
  // written and none is written twice.
  lines.swap(l.pending);
  for (const FePendingLine &p : lines) {
    // Column -1 marks an ordinary text line; other entries hold the prefix of a marker line.
    if (p.column == -1)
      l.writeText(p.text.c_str());
    else
      markerLine(l, p.text, p.column);
  }
}

// Answers 1 when the line is among the last three source lines written, 2 when it is the one being
// read now, and 0 otherwise. A recent line of 0 is an empty slot.
int placeMessage(const FeListing &l, uint32_t file, uint32_t line) {
  for (int i = 0; i < 3; ++i)
    if (l.recentLines[i] != 0 && l.recentFiles[i] == file && l.recentLines[i] == line)
      return 1;
  uint32_t readingFile = 0;
  uint32_t readingLine = 0;
  if (settings().readingPosition)
    settings().readingPosition(readingFile, readingLine);
  else
    preprocessorPosition(readingFile, readingLine);
  return readingLine != 0 && readingFile == file && readingLine == line ? 2 : 0;
}

const char *severityColumn(int number) {
  switch (orx::fe::feMessageSeverity(number)) {
  case 0:
    return "00";
  case 4:
    return "10";
  case 8:
    return "30";
  default:
    return "40";
  }
}

// The catalog text of NUMBER with the literal inserts, after a seven-character
// message tag and two blanks' worth of separator.
std::string entryText(int number) {
  const auto &text = orx::fe::feDiagnosticServices().messageText;
  const std::string body = text ? text(number, "%1", "%2", "%3", true) : std::string();
  char tag[16];
  // The tag takes nine characters, "CXX3088: " for 3088. listingSummary cuts the entry at 7 and at
  // 9, so a change of this format has to be made there too.
  std::snprintf(tag, sizeof tag, "CXX%04d: ", number % 10000);
  return tag + body;
}

void pageHeader(FeListing &l);

} // namespace

void feListingWriteWrapped(FeListing &l, const std::string &text, size_t indent) {
  size_t start = 0;
  while (start < text.size() && text[start] == '\n') {
    l.writeText("\n");
    ++start;
  }
  std::string rest = text.substr(start);
  if (rest.size() <= kListingPageWidth) {
    l.writeText(rest.c_str());
    return;
  }
  // Lines after the first are shorter by the indent. The step is at least 1, otherwise an indent
  // as wide as the page would keep the loop from ending.
  const size_t step = kListingPageWidth > indent ? kListingPageWidth - indent : 1;
  // The cut is by length alone: newlines inside the text are neither looked for nor counted in the
  // width.
  l.write(rest.data(), kListingPageWidth);
  for (size_t at = kListingPageWidth; at < rest.size(); at += step) {
    l.writeText("\n");
    l.writeText(std::string(indent, ' ').c_str());
    l.write(rest.data() + at, std::min(step, rest.size() - at));
  }
}

void feListingWriteHeadings(FeListing &l, uint32_t section) {
  for (const SectionHeadings &h : kSectionHeadings) {
    if (h.section != section)
      continue;
    for (int n : h.captions) {
      // A row may use all four places, in which case there is no 0 and the array's end stops the
      // loop.
      if (n == 0)
        break;
      l.writeText(feMessageText(n));
      if (h.newlines)
        l.writeText("\n");
    }
    if (h.blankLine)
      l.writeText("\n");
    return;
  }
}

FeListingSettings &feListingSettings() {
  static FeListingSettings s;
  return s;
}

namespace {

void pageHeader(FeListing &l) {
  FeListingSettings &s = settings();
  // Both are reset before the first writeText, because that goes back through FeListing::write: a
  // break still pending there would begin another header, and the header's own lines must count on
  // the new page.
  l.breakPending = false;
  l.lineCount = 0;
  ++s.pageNumber;
  l.writeText("\f");
  const std::string title = s.listTitle.empty() ? primarySourceName() : s.listTitle;
  l.writeText(
      feListingCaption(3018, {title, compileTimeText(), static_cast<long>(s.pageNumber)}).c_str());
  // A long subtitle is cut into pieces of the title width, one to a line; an empty one writes no
  // line.
  for (size_t at = 0; at < s.listSubtitle.size(); at += kListingTitleWidth) {
    const std::string piece = s.listSubtitle.substr(at, kListingTitleWidth) + "\n";
    l.writeText(piece.c_str());
  }
  // The current section's headings come again on the new page. Section 0 has no row in the table
  // and gets none.
  feListingWriteHeadings(l, l.section);
}

} // namespace

FeListing::~FeListing() {
  try {
    // Held lines have to go out before close(). An exception must not leave a destructor, so a
    // failure here is dropped.
    flushPending(*this);
    listingActive = false;
    if (listingFile == this)
      listingFile = nullptr;
    close();
  } catch (...) {
  }
}

void FeListing::write(const char *text, size_t length) {
  if (breakPending && text && length != 0) {
    // A pending break waits for real text, so no empty page is written for it. It is cleared first
    // because pageHeader writes through this same function.
    breakPending = false;
    lineCount = 0;
    pageHeader(*this);
  }
  // The echo comes before the test for failure, so the text still reaches standard output when the
  // listing file cannot be written.
  if (listEcho && text)
    std::fwrite(text, 1, length, stdout);
  if (failed || !text)
    return;
  if (!isOpen)
    open(false);
  if (failed)
    return;
  const uint32_t perPage = settings().linesPerPage;
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '\n')
      continue;
    ++lineCount;
    // Header lines are counted but start no further header, which would otherwise recurse. 0 lines
    // per page turns paging off.
    if (inHeader_ || perPage == 0 || lineCount < perPage)
      continue;
    // The page is written up to and including its last newline, then the header goes in, then the
    // rest of the text follows. With 60 lines per page the 60th newline brings the new header,
    // even if the text ends there.
    writeBytes(text + start, i + 1 - start);
    start = i + 1;
    if (failed)
      return;
    inHeader_ = true;
    pageHeader(*this);
    inHeader_ = false;
    if (failed)
      return;
  }
  if (start < length)
    writeBytes(text + start, length - start);
}

void listingStart() {
  if (!listingActive || !listingFile)
    return;
  FeListing &l = *listingFile;
  l.lineCount = 0;
  // With section 0 the first page carries the title but no section headings.
  l.section = 0;
  listingNewPage();
  settings().listingStarted = true;
}

void listingNewPage() {
  if (!listingActive || !listingFile)
    return;
  // Written as the header after a full page is, so that its lines count on the new page.
  listingFile->lineCount = 0;
  pageHeader(*listingFile);
}

void listingWriteSource(const char *text, size_t length, uint32_t fileIndex, uint32_t line) {
  if (!listingActive || !listingFile || !settings().listSource)
    return;
  FeListing &l = *listingFile;
  if (!l.sourceHeadingWritten) {
    l.sourceHeadingWritten = true;
    // The start comes before the section is set, since listingStart puts the section back to 0.
    // From then on page headers repeat the source headings.
    if (!settings().listingStarted)
      listingStart();
    l.section = 3020;
    feListingWriteHeadings(l, l.section);
  }
  if (line > 100000)
    line %= 100000;
  const std::string marker = l.altMarker ? "+" : "|";
  const std::string prefix =
      fileIndex != 0
          ? feListingCaption(3022, {static_cast<long>(fileIndex), static_cast<long>(line), marker})
          : feListingCaption(3059, {static_cast<long>(line), marker});
  std::string body(text ? text : "", text ? length : 0);
  // One newline, and a carriage return before it, are taken off because the closing marker is
  // passed to the caption as a value after the body.
  if (!body.empty() && body.back() == '\n') {
    body.pop_back();
    if (!body.empty() && body.back() == '\r')
      body.pop_back();
  }
  constexpr size_t kPiece = 96;
  if (body.size() <= kPiece) {
    l.writeText(feListingCaption(3130, {prefix, body, marker}).c_str());
  } else {
    // A long line is cut into pieces of 96 characters, and a backslash marks those that go on: 200
    // characters give 96, 96 and 8, the first two with the mark. At exactly 192 there is no empty
    // third piece.
    for (size_t at = 0; at < body.size(); at += kPiece) {
      std::string piece = body.substr(at, kPiece);
      if (at + kPiece < body.size())
        piece += '\\';
      l.writeText(feListingCaption(3130, {prefix, piece, marker}).c_str());
    }
  }
  // Shifted from the oldest slot down, so that no entry is overwritten before it is copied. Slot 0
  // is the newest line, and placeMessage searches all three.
  for (int i = 2; i > 0; --i) {
    l.recentFiles[i] = l.recentFiles[i - 1];
    l.recentLines[i] = l.recentLines[i - 1];
  }
  l.recentFiles[0] = fileIndex;
  l.recentLines[0] = line;
  // Messages held while this line was being read come out now, directly under it.
  flushPending(l);
}

int listingPlaceMessage(uint32_t file, uint32_t line) {
  if (!listingActive || !listingFile)
    return 0;
  return placeMessage(*listingFile, file, line);
}

void listingAddPending(const char *text, int32_t column) {
  if (!listingActive || !listingFile)
    return;
  listingFile->pending.push_back({text ? text : "", column});
}

void listingMarkerLine(const char *prefix, int32_t column) {
  if (!listingActive || !listingFile)
    return;
  markerLine(*listingFile, prefix ? prefix : "", column);
}

void listingNoteMessage(int number, uint32_t file, uint32_t line) {
  if (!listingActive || !listingFile)
    return;
  std::vector<FeMessageEntry> &entries = listingFile->messages;
  // Entries stay sorted by number and their positions by file and line, without duplicates. These
  // searches and the order of the summary depend on it. The text is fetched once, when a number is
  // first seen.
  auto it = std::lower_bound(entries.begin(), entries.end(), number,
                             [](const FeMessageEntry &e, int n) { return e.number < n; });
  if (it == entries.end() || it->number != number)
    it = entries.insert(it, FeMessageEntry{number, entryText(number), {}});
  std::vector<FeMessagePosition> &positions = it->positions;
  auto before = [](const FeMessagePosition &a, const FeMessagePosition &b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  };
  const FeMessagePosition p{file, line};
  auto at = std::lower_bound(positions.begin(), positions.end(), p, before);
  if (at != positions.end() && at->file == file && at->line == line)
    return;
  positions.insert(at, p);
}

void listingIncludeTable() {
  if (!listingActive || !listingFile || !settings().listSource)
    return;
  const uint32_t count = orx::fe::feFileCount();
  // File 0 is the primary source, so a table needs at least two files.
  if (count < 2)
    return;
  FeListing &l = *listingFile;
  feListingWriteHeadings(l, 3024);
  // Set after the headings are out; a page that fills up among the rows then repeats them.
  l.section = 3024;
  for (uint32_t i = 1; i < count; ++i) {
    std::string line = feListingFormat("                   %4d       ", {static_cast<long>(i)});
    line += orx::fe::feFileName(i);
    line += '\n';
    l.writeText(line.c_str());
  }
  l.writeText(feMessageText(3086));
}

void listingSummary() {
  if (!listingActive || !listingFile)
    return;
  FeListing &l = *listingFile;
  // Held lines still belong to the old page, so they go first. The section is set before the new
  // page because its header writes the headings.
  flushPending(l);
  l.section = 3061;
  listingNewPage();
  const orx::fe::FeMessageCounts &c = orx::fe::feMessageCounts();
  Args counts{static_cast<long>(c.total)};
  for (uint32_t n : c.byClass)
    counts.emplace_back(static_cast<long>(n));
  l.writeText(feListingCaption(3064, counts).c_str());
  l.writeText(feMessageText(3088));
  if (settings().summaryList && !l.messages.empty()) {
    l.writeText("\n");
    l.section = 3082;
    feListingWriteHeadings(l, l.section);
    l.writeText("\n");
    for (const FeMessageEntry &e : l.messages) {
      // The first seven characters are the tag without its colon; the text starts at the tenth.
      const std::string tail = e.text.size() > 9 ? e.text.substr(9) : std::string();
      feListingWriteWrapped(
          l,
          feListingFormat("%7.7s%7s      %s",
                          {e.text.substr(0, 7), std::string(severityColumn(e.number)), tail}),
          20);
      l.writeText("\n");
      // Positions start in the column the wrapped text is indented to, and read like "( 0:12, 1:7
      // )". A piece that would pass the page width begins a new line.
      std::string line(20, ' ');
      line += '(';
      for (size_t i = 0; i < e.positions.size(); ++i) {
        const bool last = i + 1 == e.positions.size();
        const std::string piece = feListingFormat(
            last ? " %ld:%ld )" : " %ld:%ld,",
            {static_cast<long>(e.positions[i].file), static_cast<long>(e.positions[i].line)});
        if (line.size() + piece.size() > kListingPageWidth) {
          line += '\n';
          l.writeText(line.c_str());
          line.assign(20, ' ');
        }
        line += piece;
      }
      line += '\n';
      l.writeText(line.c_str());
    }
  }
  l.writeText(feMessageText(3065));
}

int feListingMode(uint32_t fileIndex, uint32_t line) {
  return listingPlaceMessage(fileIndex, line);
}

void feListingWrite(const char *text) {
  if (!listingActive || !listingFile || !text)
    return;
  listingFile->writeText(text);
}

// A negative column writes the text at once; otherwise the text is not used and a marker line is
// written for the column.
void feListingWriteAt(const char *text, int32_t column) {
  if (column < 0)
    feListingWrite(text);
  else
    listingMarkerLine(caption(3023).c_str(), column);
}

void feListingWriteAtMode2(const char *text, int32_t column) {
  // The same choice as in feListingWriteAt, but held back until the next source line, the summary
  // or the end of the listing writes it.
  if (column < 0)
    listingAddPending(text, -1);
  else
    listingAddPending(caption(3023).c_str(), column);
}

void feListingWriteFileSection() { listingIncludeTable(); }
