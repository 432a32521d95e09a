// The source scanner: copies a text group to the compiler's output, replacing
// active names by their values, invoking procedures and built-ins with the
// arguments that follow them and rescanning results.
#include "nmac_eval.h"
#include "nmac_run.h"
#include "nmac_symbols.h"
#include "nmac_tree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string>

namespace nmac {
namespace {

// Classes the fetch produces itself.
constexpr uint8_t kEndOfGroup = 40;
// Says that a rescanned value is used up. It stays the current class on further fetches until the
// frame is popped.
constexpr uint8_t kEndOfValue = 43;
// Put in place of an end of value when a missing right parenthesis is supplied.
constexpr uint8_t kClassRparen = 33;
// States run from 1 to 46; row 0 stays empty.
constexpr int kStates = 47;
// Bounds the nesting of rescans, while kMaxExpansions bounds their number for one name of the
// text.
constexpr int kMaxRescans = 100;
constexpr int32_t kMaxExpansions = 4096;
constexpr int32_t kArgumentRoom = 32767;
// Names are cut to this length for lookup; the text copied to the output keeps the full name.
constexpr size_t kKeptName = 200;

// ---- The state table

enum Group : uint32_t {
  // One bit per group lets a transition name several groups at once, and G_ALL holds all sixteen.
  G_LETTER = 1u << 0,
  G_EXTRA = 1u << 1,
  G_DIGIT = 1u << 2,
  G_UNDERSCORE = 1u << 3,
  G_SLASH = 1u << 4,
  G_STAR = 1u << 5,
  G_APOSTROPHE = 1u << 6,
  G_QUOTE = 1u << 7,
  G_LPAREN = 1u << 8,
  G_RPAREN = 1u << 9,
  G_COMMA = 1u << 10,
  G_SEMICOLON = 1u << 11,
  G_BLANK = 1u << 12,
  G_EOG = 1u << 13,
  G_EOV = 1u << 14,
  G_OTHER = 1u << 15,
  G_END = G_EOG | G_EOV,
  G_NAME = G_LETTER | G_EXTRA,
  G_IDENT = G_LETTER | G_EXTRA | G_UNDERSCORE,
  G_ALNUM = G_LETTER | G_EXTRA | G_DIGIT | G_UNDERSCORE,
  G_ALL = 0xFFFFu,
};

// Reduces character classes to the groups used in the rows. Class 0 and other classes without a
// case fall into G_OTHER.
uint32_t groupOf(int cls) {
  if (cls >= 9 && cls <= 23)
    return G_LETTER;
  if (cls >= 24 && cls <= 26)
    return G_DIGIT;
  switch (cls) {
  case 3:
    return G_EXTRA;
  case 27:
    return G_UNDERSCORE;
  case 7:
    return G_SLASH;
  case 6:
    return G_STAR;
  case 39:
    return G_APOSTROPHE;
  case 42:
    return G_QUOTE;
  case 32:
    return G_LPAREN;
  case 33:
    return G_RPAREN;
  case 35:
    return G_COMMA;
  case 36:
    return G_SEMICOLON;
  case 38:
    return G_BLANK;
  case kEndOfGroup:
    return G_EOG;
  case kEndOfValue:
    return G_EOV;
  default:
    return G_OTHER;
  }
}

struct Transition {
  uint32_t groups;
  uint8_t action;
  uint8_t next; // 0: the state stays
};

// States 1 to 10 copy plain text, 11 to 14 wait for a keyword's value and 15 to 19 for the "(" of
// a list. States 20 to 30 collect arguments, 31 to 38 read the statement form before and after its
// list, and 39 to 46 skip to its semicolon after an error. Within a range, the extra states follow
// comments, strings, names or numbers.
struct Row {
  int state;
  std::initializer_list<Transition> transitions;
};

// Each state's transitions; the first whose groups hold the class applies, and
// the last of each row is "every other class".
const Row kRows[] = {
    {1,
     {{G_IDENT, 10, 0},
      {G_DIGIT, 1, 10},
      {G_SLASH, 1, 2},
      {G_APOSTROPHE, 2, 5},
      {G_QUOTE, 2, 7},
      {G_EOV, 8, 0},
      {G_EOG, 9, 0},
      {G_ALL, 1, 0}}},
    {2, {{G_STAR, 1, 3}, {G_ALL, 4, 1}}},
    {3, {{G_STAR, 1, 4}, {G_END, 5, 1}, {G_ALL, 3, 0}}},
    {4, {{G_SLASH, 1, 1}, {G_STAR, 3, 0}, {G_END, 5, 1}, {G_ALL, 1, 3}}},
    {5, {{G_APOSTROPHE, 1, 6}, {G_END, 6, 1}, {G_ALL, 3, 0}}},
    {6, {{G_APOSTROPHE, 1, 5}, {G_NAME, 1, 9}, {G_ALL, 4, 1}}},
    {7, {{G_QUOTE, 1, 8}, {G_END, 7, 1}, {G_ALL, 1, 0}}},
    {8, {{G_QUOTE, 1, 7}, {G_NAME, 1, 9}, {G_ALL, 4, 1}}},
    {9, {{G_NAME, 3, 0}, {G_ALL, 4, 1}}},
    {10, {{G_ALNUM, 3, 0}, {G_ALL, 4, 1}}},
    {11,
     {{G_BLANK, 12, 0},
      {G_SLASH, 11, 12},
      {G_LPAREN, 16, 21},
      {G_NAME | G_SEMICOLON, 29, 35},
      {G_EOG, 24, 0},
      {G_ALL, 33, 39}}},
    {12, {{G_STAR, 11, 13}, {G_ALL, 33, 39}}},
    {13, {{G_STAR, 11, 14}, {G_EOV, 20, 11}, {G_EOG, 20, 0}, {G_ALL, 12, 0}}},
    {14, {{G_SLASH, 11, 11}, {G_STAR, 12, 0}, {G_EOV, 20, 11}, {G_EOG, 20, 0}, {G_ALL, 11, 13}}},
    {15, {{G_LPAREN, 16, 20}, {G_BLANK, 32, 16}, {G_SLASH, 32, 17}, {G_ALL, 31, 0}}},
    // An end met before the "(" (the look-ahead saw one the scan does not
    // reach) invokes without a list instead of waiting for ever.
    {16, {{G_LPAREN, 16, 20}, {G_SLASH, 11, 17}, {G_END, 31, 0}, {G_ALL, 12, 0}}},
    {17, {{G_END, 31, 0}, {G_ALL, 11, 18}}},
    {18, {{G_STAR, 11, 19}, {G_END, 31, 0}, {G_ALL, 12, 0}}},
    {19, {{G_SLASH, 11, 15}, {G_STAR, 12, 0}, {G_END, 31, 0}, {G_ALL, 11, 18}}},
    {20,
     {{G_IDENT, 25, 21},
      {G_DIGIT, 13, 30},
      {G_SLASH, 13, 22},
      {G_APOSTROPHE, 13, 25},
      {G_QUOTE, 13, 27},
      {G_BLANK, 15, 0},
      {G_LPAREN, 16, 21},
      {G_COMMA, 26, 20},
      {G_RPAREN, 27, 0},
      {G_EOV, 23, 0},
      {G_EOG, 24, 0},
      {G_ALL, 13, 21}}},
    {21,
     {{G_IDENT, 25, 0},
      {G_DIGIT, 13, 30},
      {G_SLASH, 13, 22},
      {G_APOSTROPHE, 13, 25},
      {G_QUOTE, 13, 27},
      {G_BLANK, 15, 0},
      {G_LPAREN, 16, 0},
      {G_COMMA, 17, 20},
      {G_RPAREN, 18, 0},
      {G_EOV, 23, 0},
      {G_EOG, 24, 0},
      {G_ALL, 14, 0}}},
    {22, {{G_STAR, 13, 23}, {G_ALL, 19, 21}}},
    {23, {{G_STAR, 13, 24}, {G_END, 20, 21}, {G_ALL, 14, 0}}},
    {24, {{G_SLASH, 13, 21}, {G_STAR, 14, 0}, {G_END, 20, 21}, {G_ALL, 13, 23}}},
    {25, {{G_APOSTROPHE, 13, 26}, {G_END, 21, 21}, {G_ALL, 14, 0}}},
    {26, {{G_APOSTROPHE, 13, 25}, {G_NAME, 13, 29}, {G_ALL, 19, 21}}},
    {27, {{G_QUOTE, 13, 28}, {G_END, 22, 21}, {G_ALL, 13, 0}}},
    {28, {{G_QUOTE, 13, 27}, {G_NAME, 13, 29}, {G_ALL, 19, 21}}},
    {29, {{G_NAME, 14, 0}, {G_ALL, 19, 21}}},
    {30, {{G_ALNUM, 14, 0}, {G_ALL, 19, 21}}},
    {31,
     {{G_NAME, 28, 0},
      {G_LPAREN, 16, 20},
      {G_SEMICOLON, 30, 0},
      {G_BLANK, 12, 0},
      {G_SLASH, 11, 32},
      {G_EOG, 24, 0},
      {G_ALL, 33, 39}}},
    {32, {{G_STAR, 11, 33}, {G_ALL, 33, 39}}},
    {33, {{G_STAR, 11, 34}, {G_END, 20, 21}, {G_ALL, 12, 0}}},
    {34, {{G_SLASH, 11, 31}, {G_STAR, 12, 0}, {G_END, 20, 21}, {G_ALL, 11, 33}}},
    {35,
     {{G_NAME, 28, 0},
      {G_SEMICOLON, 30, 0},
      {G_BLANK, 12, 0},
      {G_SLASH, 11, 36},
      {G_EOG, 24, 0},
      {G_ALL, 33, 39}}},
    {36, {{G_STAR, 11, 37}, {G_ALL, 33, 39}}},
    {37, {{G_STAR, 11, 38}, {G_END, 20, 21}, {G_ALL, 12, 0}}},
    {38, {{G_SLASH, 11, 35}, {G_STAR, 12, 0}, {G_END, 20, 21}, {G_ALL, 11, 37}}},
    {39,
     {{G_SEMICOLON | G_EOV, 30, 0},
      {G_SLASH, 11, 40},
      {G_APOSTROPHE, 11, 43},
      {G_QUOTE, 11, 45},
      {G_EOG, 24, 0},
      {G_ALL, 12, 0}}},
    {40, {{G_STAR, 11, 41}, {G_EOV, 30, 0}, {G_EOG, 24, 0}, {G_ALL, 11, 39}}},
    {41, {{G_STAR, 11, 42}, {G_EOV, 20, 39}, {G_EOG, 20, 0}, {G_ALL, 12, 0}}},
    {42, {{G_SLASH, 11, 39}, {G_STAR, 12, 0}, {G_EOV, 20, 39}, {G_EOG, 20, 0}, {G_ALL, 11, 41}}},
    {43, {{G_APOSTROPHE, 11, 44}, {G_EOV, 21, 39}, {G_EOG, 21, 0}, {G_ALL, 12, 0}}},
    {44, {{G_APOSTROPHE, 11, 43}, {G_ALL, 4, 39}}},
    {45, {{G_QUOTE, 11, 46}, {G_EOV, 22, 39}, {G_EOG, 22, 0}, {G_ALL, 11, 0}}},
    {46, {{G_QUOTE, 11, 45}, {G_ALL, 4, 39}}},
};

struct Entry {
  uint8_t action;
  uint8_t next;
};

// Expands the rows into direct lookup by state and class. Cells that no row fills keep action 0,
// which scan() treats as a logic error.
struct StateTable {
  std::array<std::array<Entry, 64>, kStates> rows{};
  StateTable() {
    for (const Row &row : kRows) {
      for (int cls = 0; cls <= kEndOfValue; ++cls) {
        const uint32_t group = groupOf(cls);
        for (const Transition &t : row.transitions) {
          if (t.groups & group) {
            // A next state of 0 is replaced by the row's own state, so scan() can assign it
            // without a test. In state 1 a letter is stored as action 10, next 1; a digit as
            // action 1, next 10.
            rows[static_cast<size_t>(row.state)][static_cast<size_t>(cls)] = {
                t.action, t.next ? t.next : static_cast<uint8_t>(row.state)};
            // The first match must win, because G_ALL at the end of a row would match the earlier
            // classes too.
            break;
          }
        }
      }
    }
  }
};

const StateTable &stateTable() {
  static const StateTable table;
  return table;
}

// ---- Frames and collections

struct RESCAN_FRAME {
  // Frames form a stack: characters come from the innermost one, and its enclosing frame goes on
  // once it is popped.
  RESCAN_FRAME *enclosing;
  const char *next;
  int32_t length;
  int32_t position; // of the next character, from 1
  // The state to continue in after the value has been read: 1 for plain text, 21 inside an
  // argument.
  int32_t return_state;
  // The text lies directly behind the header in the same storage block.
  char *text() { return reinterpret_cast<char *>(this + 1); }
};

// The arguments of one invocation while they are read. Invocations inside arguments stack through
// enclosing. Finished arguments move to the evaluation stack, so text holds just the one in
// progress.
struct ARG_COLLECTION {
  ARG_COLLECTION *enclosing;
  int32_t length;
  // Stack entries pushed so far, omitted ones included.
  int32_t entries;
  // Open parentheses: 0 before or after a list, 1 in the list itself, more inside nested ones.
  // Commas separate arguments at 1 alone.
  int32_t depth;
  // The number of the parameter whose keyword value is being read, or 0 for positional arguments.
  // One more than the parameter count marks an unknown name.
  int32_t keyword;
  int32_t return_state;
  SYM_ENTRY *entry;
  int32_t base; // the stack top before the first entry
  char text[kArgumentRoom];
};

bool active(const SYM_ENTRY &entry) { return !(entry.scan & SCAN_INACTIVE); }
bool rescanned(const SYM_ENTRY &entry) { return (entry.scan & SCAN_RESCAN) != 0; }
// Must match the classes behind G_ALNUM: 3, the letters 9 to 23, the digits 24 to 26 and the
// underscore 27.
bool identifierClass(uint8_t cls) { return cls == 3 || (cls >= 9 && cls <= 27); }

// Runs the state table over a group's records. fetch() takes a character from the innermost frame
// or the current record, and scan() performs the action found. identifier() starts replacements,
// whose results return through deliver() as a new frame or as text. append() sends text to the
// innermost collection, or to the output line when none is open.
class Scanner {
public:
  explicit Scanner(GRP_NODE &group);
  ~Scanner();
  void scan();

private:
  // A reading position to go back to. With a frame, just the position in the frame counts; without
  // one, the record and column do.
  struct Cursor {
    RESCAN_FRAME *frame;
    int32_t frame_position;
    SRC_RECORD *record;
    int32_t column;
  };

  // ---- Characters
  uint8_t classOf(char c) const;
  int32_t recordEnd(const SRC_RECORD &record) const;
  void fetch();
  void putBack() { restore(saved_); }
  Cursor cursor() const { return {frames_, frames_ ? frames_->position : 0, record_, column_}; }
  void restore(const Cursor &c);
  void moveToRecord(SRC_RECORD *record, bool write_line);
  bool lookAheadParenthesis() const;

  // ---- Output
  void startLine(const SRC_RECORD &record);
  void writeLine();
  void append(char c);
  void append(const char *text, int32_t length);
  void appendToLine(const char *text, int32_t length);
  void place(char c);
  void emit();

  // ---- Names and invocations
  std::string collectIdentifier(char first);
  void identifier(char first, bool in_arguments);
  std::string variableText(const SYM_ENTRY &entry) const;
  void startCollection(SYM_ENTRY &entry, int32_t return_state);
  void endArgument();
  void fillKeywordSlot(bool empty);
  void keywordParameter(char first);
  void invoke(bool listed);
  void deliver(const std::string &result, bool rescan, int32_t return_state);
  void pushFrame(const std::string &text, int32_t return_state);
  void popFrame();
  std::string popResult();
  void dropCollections();

  RunState &s_;
  const StateTable &table_;
  SRC_RECORD *first_;
  SRC_RECORD *last_;
  SRC_RECORD *record_;
  int32_t column_ = 0; // 0-based, next to read
  // The record whose file, line and length the output line is written with. It falls behind
  // record_ while arguments or a split name run over several records.
  SRC_RECORD *out_record_;
  std::string line_;
  int32_t next_column_ = 0; // 1-based
  // Blanks seen but not yet placed; they are dropped when the line is written.
  int32_t pending_blanks_ = 0;
  int32_t expansions_ = 0;
  RESCAN_FRAME *frames_ = nullptr;
  ARG_COLLECTION *collection_ = nullptr;
  // Where the current string in plain text began, for the message about a string that is not
  // closed.
  int32_t string_start_ = 0;
  int32_t left_;
  int32_t right_;
  uint8_t flags_;

  char c_ = 0;
  uint8_t cls_ = 0;
  // The position before the last fetch, so one character can be put back.
  Cursor saved_{};
  int state_ = 1;
  bool ended_ = false;
};

Scanner::Scanner(GRP_NODE &group)
    : s_(run()), table_(stateTable()), first_(static_cast<SRC_RECORD *>(group.head)),
      last_(static_cast<SRC_RECORD *>(group.body)), record_(first_), out_record_(first_),
      left_(std::max<int32_t>(s_.left_margin, 1)), right_(s_.right_margin),
      flags_((s_.options->flags & PP_OPT_DECK) ? 0x80 : 0) {
  // The line must hold the longest record of the group, because emit() sends the record's full
  // length from it, and also the right margin, because place() writes up to that column.
  size_t width = 256;
  for (const SRC_RECORD *r = first_; r; r = r->next) {
    width = std::max(width, static_cast<size_t>(r->text_length));
    if (r == last_)
      break;
  }
  line_.assign(std::max(width, static_cast<size_t>(std::max(right_, 0))), ' ');
  startLine(*first_);
  column_ = left_ - 1;
  s_.position = makePosition(first_->file, first_->line);
}

Scanner::~Scanner() {
  // A group that ends normally leaves nothing; an exit through the exit label
  // leaves the blocks to the end of the run.
  if (std::uncaught_exceptions() == 0)
    dropCollections();
}

uint8_t Scanner::classOf(char c) const {
  const uint8_t cls = s_.class_table[static_cast<uint8_t>(c)];
  // Class 43 of the text is an invalid character, never the end of a value.
  return cls == kEndOfValue || cls > kEndOfValue ? 0 : cls;
}

// The offset just past the last column to read, so text beyond the right margin is never scanned.
int32_t Scanner::recordEnd(const SRC_RECORD &record) const {
  return std::min(record.text_length, right_);
}

void Scanner::startLine(const SRC_RECORD &record) {
  std::fill(line_.begin(), line_.end(), ' ');
  // The columns before the left margin are carried over unscanned: with left margin 2 that is one
  // column.
  const int32_t copied = std::min(left_ - 1, record.text_length);
  if (copied > 0)
    std::memcpy(line_.data(), record.text(), static_cast<size_t>(copied));
  next_column_ = left_;
}

void Scanner::writeLine() {
  // Held blanks need no placing, because the line was filled with blanks when it was started.
  pending_blanks_ = 0;
  emit();
}

void Scanner::emit() {
  PP_OUTPUT_REQUEST request{};
  request.text = line_.data();
  request.text_length = static_cast<int16_t>(out_record_->text_length);
  request.flags = flags_;
  request.file = out_record_->file;
  request.line = out_record_->line;
  int32_t rc = 0;
  int32_t reason = 0;
  pp::callService(s_.control, s_.control->svc_output, &request, rc, reason);
}

void Scanner::place(char c) {
  // A replacement that does not fit goes on in a further line with the same file and line number.
  // Its columns before the left margin are blank, since startLine() is not called.
  if (next_column_ > right_) {
    emit();
    std::fill(line_.begin(), line_.end(), ' ');
    next_column_ = left_;
  }
  line_[static_cast<size_t>(next_column_ - 1)] = c;
  ++next_column_;
}

// Blanks are placed only when more text follows them: the blanks that pad a
// record never push a longer replacement onto an extra record.
void Scanner::appendToLine(const char *text, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] == ' ') {
      // After "AB", two blanks and "X", the two blanks are placed just before the X. Without the X
      // they would never take up columns.
      ++pending_blanks_;
      continue;
    }
    for (; pending_blanks_ > 0; --pending_blanks_)
      place(' ');
    place(text[i]);
  }
}

// All copied text and delivered results pass through here, so this is where the step limit counts
// them and where an open collection takes them instead of the line.
void Scanner::append(const char *text, int32_t length) {
  COUNT_STEP(length);
  if (!collection_) {
    appendToLine(text, length);
    return;
  }
  // An argument may fill the room exactly; one character more ends the run with 3959.
  if (collection_->length + length > kArgumentRoom) {
    QUEUE_MESSAGE(3959);
    EXIT_TO_DRIVER();
  }
  std::memcpy(collection_->text + collection_->length, text, static_cast<size_t>(length));
  collection_->length += length;
}

void Scanner::append(char c) { append(&c, 1); }

void Scanner::moveToRecord(SRC_RECORD *record, bool write_line) {
  record_ = record;
  column_ = left_ - 1;
  // While arguments are collected the line stays open, so the result can follow the text that
  // stood before the name.
  if (write_line && !collection_) {
    writeLine();
    out_record_ = record;
    startLine(*record);
    s_.position = makePosition(record->file, record->line);
  }
}

// Charges a step for each character, so a scan that keeps replacing text reaches the step limit in
// the end.
void Scanner::fetch() {
  COUNT_STEP();
  saved_ = cursor();
  if (frames_) {
    // The end of a value is reported and not skipped, so the enclosing text is not read before
    // scan() has popped the frame.
    if (frames_->position > frames_->length) {
      cls_ = kEndOfValue;
      c_ = 0;
      return;
    }
    c_ = frames_->next[frames_->position - 1];
    ++frames_->position;
    cls_ = classOf(c_);
    return;
  }
  // A loop, because a record can have no column inside the margins; such a record is passed over
  // after its line is written.
  while (column_ >= recordEnd(*record_)) {
    // The last record's line is still unwritten here; the action for the end of the group writes
    // it.
    if (record_ == last_ || !record_->next) {
      cls_ = kEndOfGroup;
      c_ = 0;
      return;
    }
    moveToRecord(record_->next, true);
  }
  c_ = record_->text()[column_++];
  cls_ = classOf(c_);
}

// Used just for names whose "(" is missing, while a collection is open. Crossing into another
// record then wrote no line, so going back cannot repeat output.
void Scanner::restore(const Cursor &c) {
  if (c.frame) {
    if (c.frame == frames_)
      frames_->position = c.frame_position;
    return;
  }
  record_ = c.record;
  column_ = c.column;
}

// Tells whether the next text after blanks and comments is a "(", without moving the scan. For a
// name inside a value just the rest of that value is searched, not the text behind it.
bool Scanner::lookAheadParenthesis() const {
  bool comment = false;
  // Leaves answer at -1 when the text runs out before anything decisive. The comment flag lives
  // outside the lambda, so a comment may continue on the next record.
  auto examine = [&](const char *text, int32_t from, int32_t to, int &answer) {
    for (int32_t i = from; i < to; ++i) {
      const char c = text[i];
      if (comment) {
        if (c == '*' && i + 1 < to && text[i + 1] == '/') {
          comment = false;
          ++i;
        }
        continue;
      }
      if (c == ' ' || c == '\t')
        continue;
      if (c == '/' && i + 1 < to && text[i + 1] == '*') {
        comment = true;
        ++i;
        continue;
      }
      answer = c == '(' ? 1 : 0;
      return;
    }
  };
  int answer = -1;
  // The current character (the blank or the slash) is examined again.
  if (saved_.frame) {
    // frame_position counts from 1 and was saved before the fetch, so one less is the offset of
    // the current character.
    examine(saved_.frame->next, saved_.frame_position - 1, saved_.frame->length, answer);
    return answer == 1;
  }
  const SRC_RECORD *record = saved_.record;
  int32_t from = saved_.column;
  for (;;) {
    examine(record->text(), from, recordEnd(*record), answer);
    if (answer >= 0)
      return answer == 1;
    if (record == last_ || !record->next)
      return false;
    record = record->next;
    from = left_ - 1;
  }
}

// The first character is already fetched; the rest is read directly, so saved_ still names the
// place before the name. The character that ends the name is left for the next fetch.
std::string Scanner::collectIdentifier(char first) {
  std::string name(1, first);
  for (;;) {
    if (frames_) {
      // A name ends with its value and is not joined to the text that follows in the enclosing
      // source.
      if (frames_->position > frames_->length)
        break;
      const char c = frames_->next[frames_->position - 1];
      if (!identifierClass(classOf(c)))
        break;
      name += c;
      ++frames_->position;
      continue;
    }
    if (column_ < recordEnd(*record_)) {
      const char c = record_->text()[column_];
      if (!identifierClass(classOf(c)))
        break;
      name += c;
      ++column_;
      continue;
    }
    // Split across records: the next record goes on from its left margin,
    // without writing the line.
    if (record_ == last_ || !record_->next)
      break;
    const SRC_RECORD *next = record_->next;
    const int32_t at = left_ - 1;
    // The name goes on only if the next record has a name character right at its left margin; a
    // blank there ends it.
    if (at >= recordEnd(*next) || !identifierClass(classOf(next->text()[at])))
      break;
    moveToRecord(record_->next, false);
  }
  return name;
}

std::string Scanner::variableText(const SYM_ENTRY &entry) const {
  const void *storage = nullptr;
  // In a running invocation a parameter's value is taken from that invocation; the entry's own
  // storage is the fallback.
  if ((entry.proc_flags & PROC_PARAMETER) && s_.invocation && entry.parameter >= 1 &&
      entry.parameter <= kMaxParameters)
    storage = s_.invocation->parameters[entry.parameter];
  const bool fixed = (entry.kind & SYM_FIXED) != 0;
  if (!storage)
    storage = fixed ? static_cast<const void *>(&entry.fixed) : &entry.chars;
  if (fixed)
    return FIXED_TO_CHARACTERS(*static_cast<const int32_t *>(storage));
  const auto &chars = *static_cast<const CHAR_STORAGE *>(storage);
  return chars.address ? std::string(chars.address, static_cast<size_t>(chars.length))
                       : std::string();
}

// Decides what a name in the text becomes. Names that cannot be replaced are copied, variables and
// procedures or built-ins that need no arguments are delivered at once, and the rest open a
// collection whose end calls invoke().
void Scanner::identifier(char first, bool in_arguments) {
  // column_ has already moved past the first character, so as a number from 1 it is the column of
  // that character.
  if (!in_arguments && !frames_)
    s_.macro_column = column_;
  const std::string name = collectIdentifier(first);
  const int32_t return_state = in_arguments ? 21 : 1;
  // Lookup uses a shortened and folded copy; name keeps the spelling for the case that it is
  // copied unchanged.
  std::string key = name.substr(0, kKeptName);
  if (s_.fold_table)
    for (char &c : key)
      c = static_cast<char>(s_.fold_table[static_cast<uint8_t>(c)]);
  SYM_ENTRY *entry = LOOKUP_SYMBOL(INTERN_NAME(key.data(), static_cast<int32_t>(key.size())));
  const bool too_deep = in_arguments && s_.rescan_depth > kMaxRescans;
  if (!entry || !active(*entry) || too_deep || (entry->kind & (SYM_LABEL)) != 0 ||
      entry->dimensions) {
    append(name.data(), static_cast<int32_t>(name.size()));
    state_ = return_state;
    return;
  }
  if (entry->kind & SYM_BUILTIN) {
    if (builtinMinimum(entry->builtin) == 0) {
      ORXNBIFE(entry->builtin, 0);
      deliver(popResult(), rescanned(*entry), return_state);
      return;
    }
    startCollection(*entry, return_state);
    state_ = 15;
    return;
  }
  if (entry->kind & SYM_PROCEDURE) {
    const bool statement_form = (entry->proc_flags & PROC_STATEMENT) != 0;
    // Without parameters there is no list to wait for, so a "(" after the name stays ordinary
    // text. The statement form must still be read up to its semicolon.
    if (entry->parameter_count == 0 && !statement_form) {
      EXP_INVOKE_ENTRY_IN_SCAN(entry, 0);
      deliver(popResult(), rescanned(*entry), return_state);
      return;
    }
    startCollection(*entry, return_state);
    state_ = statement_form ? 31 : 15;
    return;
  }
  deliver(variableText(*entry), rescanned(*entry), return_state);
}

std::string Scanner::popResult() {
  const int32_t top = stackTop();
  // The result is copied before the pop, so it does not depend on the stack entry afterwards.
  std::string result(EXP_GET_STR_ADDR(top), static_cast<size_t>(EXP_GET_STR_LEN(top)));
  POP_VALUES(1);
  return result;
}

void Scanner::deliver(const std::string &result, bool rescan, int32_t return_state) {
  // The rescans of one name of the text are bounded in number as well as in
  // depth: a value naming itself twice would otherwise double at each level.
  if (s_.rescan_depth == 0)
    expansions_ = 0;
  // A result that is empty, not to be rescanned or past a limit is appended as plain text, and the
  // scan goes on in return_state.
  if (rescan && !result.empty() && s_.rescan_depth < kMaxRescans &&
      ++expansions_ <= kMaxExpansions) {
    pushFrame(result, return_state);
    // A value is scanned as plain text even inside an argument. append() still sends it to the
    // collection, and the frame's return state brings the scan back to 21.
    state_ = 1;
    return;
  }
  append(result.data(), static_cast<int32_t>(result.size()));
  state_ = return_state;
}

void Scanner::pushFrame(const std::string &text, int32_t return_state) {
  const auto length = static_cast<int32_t>(text.size());
  auto *frame =
      static_cast<RESCAN_FRAME *>(GET_STORAGE(static_cast<int32_t>(sizeof(RESCAN_FRAME)) + length));
  frame->enclosing = frames_;
  std::memcpy(frame->text(), text.data(), text.size());
  frame->next = frame->text();
  frame->length = length;
  frame->position = 1;
  frame->return_state = return_state;
  frames_ = frame;
  // The depth is kept in the run state, not in the scanner, so each push must be matched by a
  // popFrame().
  ++s_.rescan_depth;
}

void Scanner::popFrame() {
  RESCAN_FRAME *frame = frames_;
  frames_ = frame->enclosing;
  --s_.rescan_depth;
  // The size has to be worked out as in pushFrame(), because the storage service is told the
  // length again.
  FREE_STORAGE(frame, static_cast<int32_t>(sizeof(RESCAN_FRAME)) + frame->length);
}

void Scanner::startCollection(SYM_ENTRY &entry, int32_t return_state) {
  auto *collection = static_cast<ARG_COLLECTION *>(GET_STORAGE(sizeof(ARG_COLLECTION)));
  collection->enclosing = collection_;
  collection->length = 0;
  collection->entries = 0;
  collection->depth = 0;
  collection->keyword = 0;
  collection->return_state = return_state;
  collection->entry = &entry;
  // Entries pushed from here on belong to this invocation. Keyword slots are found from this base,
  // and dropCollections() pops back to it.
  collection->base = stackTop();
  collection_ = collection;
}

// Gives up unfinished invocations, innermost first, and removes the arguments they had pushed.
// Their text is lost and they are not invoked.
void Scanner::dropCollections() {
  while (collection_) {
    ARG_COLLECTION *collection = collection_;
    collection_ = collection->enclosing;
    if (stackTop() > collection->base)
      POP_VALUES(stackTop() - collection->base);
    FREE_STORAGE(collection, sizeof(ARG_COLLECTION));
  }
  while (frames_)
    popFrame();
}

// The end of one argument at depth 1.
void Scanner::endArgument() {
  ARG_COLLECTION &c = *collection_;
  const bool builtin = (c.entry->kind & SYM_BUILTIN) != 0;
  const bool empty = c.length == 0;
  // A keyword's value goes into a slot that already exists and is not counted as a further
  // argument.
  if (c.keyword > 0) {
    fillKeywordSlot(empty);
    c.length = 0;
    return;
  }
  // Empty arguments are counted too, so "F()" gives one entry.
  ++c.entries;
  EXP_ENTRY *entry = PUSH_VALUE();
  if (!empty) {
    entry->storage_class = EXP_POOLED;
    entry->type = EXP_CHAR;
    entry->length = c.length;
    entry->value = KEEP_STRING(c.length, c.text);
  } else if (builtin) {
    // For a built-in the null string stands in for an empty argument, with message 3311 giving the
    // argument's number. A procedure gets an omitted entry without a message.
    addNameInsert(c.entry->name);
    addIntegerInsert(c.entries);
    QUEUE_MESSAGE(3311);
    entry->storage_class = EXP_POOLED;
    entry->type = EXP_CHAR;
    entry->value = KEEP_STRING(0, "");
  } else {
    entry->storage_class = EXP_OMITTED;
  }
  c.length = 0;
}

// A keyword parameter's value (or the null string) into its slot.
void Scanner::fillKeywordSlot(bool empty) {
  ARG_COLLECTION &c = *collection_;
  const int32_t k = c.keyword;
  // Cleared before the early returns, so that a dropped value cannot leave the collection in
  // keyword mode.
  c.keyword = 0;
  if (k > c.entry->parameter_count)
    return; // an unknown name: the value is dropped
  // Parameters count from 1 above the base: with base 4, parameter 2 is stack entry 6.
  EXP_ENTRY &slot = stackEntry(c.base + k);
  const bool omitted = slot.storage_class == EXP_OMITTED;
  const bool null_string =
      slot.storage_class != EXP_OMITTED && slot.type == EXP_CHAR && slot.length == 0;
  // A slot may be filled if it was omitted, or if it holds the null string and the new value is
  // not empty. Otherwise the parameter already has a value, which is kept, and 3580 names it.
  if (!(omitted || (!empty && null_string))) {
    // The parameter's name: the k-th of the procedure statement.
    const TXT_NODE *list = c.entry->procedure;
    int32_t n = 0;
    for (const TXT_NODE *e = list->next; e != list; e = e->next) {
      if (e->kind == TXT_NAME && e->operand3 && ++n == k) {
        addNameInsert(reinterpret_cast<const int16_t *>(e->operand1));
        break;
      }
    }
    QUEUE_MESSAGE(3580);
    return;
  }
  slot = EXP_ENTRY{};
  slot.storage_class = EXP_POOLED;
  slot.type = EXP_CHAR;
  slot.length = empty ? 0 : c.length;
  // For an empty value the length is 0, and KEEP_STRING then does not look at the text.
  slot.value = KEEP_STRING(slot.length, c.text);
}

// Turns a keyword of the statement form into a parameter number and leaves it in c.keyword. The
// state after this reads the value, and fillKeywordSlot() stores it.
void Scanner::keywordParameter(char first) {
  ARG_COLLECTION &c = *collection_;
  std::string name = collectIdentifier(first).substr(0, kKeptName);
  if (s_.fold_table)
    for (char &ch : name)
      ch = static_cast<char>(s_.fold_table[static_cast<uint8_t>(ch)]);
  const int16_t *interned = INTERN_NAME(name.data(), static_cast<int32_t>(name.size()));
  int32_t k = 0;
  int32_t n = 0;
  const TXT_NODE *list = c.entry->procedure;
  bool in_list = false;
  // The list is circular and ends where it began. Names are counted from after the PROCEDURE
  // keyword to the right parenthesis, so names standing before the keyword do not shift the
  // numbers.
  for (const TXT_NODE *e = list->next; e != list; e = e->next) {
    if (e->kind == TXT_KEYWORD && e->number == VOC_PROCEDURE) {
      in_list = true;
      continue;
    }
    if (!in_list)
      continue;
    if (e->kind == TXT_LEXEME && e->number == LEX_RPAREN)
      break;
    // Both names are interned, so comparing the addresses is enough.
    if (e->kind == TXT_NAME && ++n <= c.entry->parameter_count &&
        reinterpret_cast<const int16_t *>(e->operand1) == interned) {
      k = n;
      break;
    }
  }
  if (k == 0) {
    addNameInsert(interned);
    QUEUE_MESSAGE(3581);
    // A number past the last parameter lets the value be read as usual and then dropped.
    c.keyword = c.entry->parameter_count + 1;
    return;
  }
  c.keyword = k;
  // The slot must exist before it can be filled: with 1 entry and k = 3, two omitted entries are
  // pushed.
  while (c.entries < k) {
    PUSH_VALUE()->storage_class = EXP_OMITTED;
    ++c.entries;
  }
}

void Scanner::invoke(bool listed) {
  ARG_COLLECTION *c = collection_;
  SYM_ENTRY &entry = *c->entry;
  const int32_t return_state = c->return_state;
  // The result goes where the collection's own text would have gone.
  collection_ = c->enclosing;
  const ARG_COLLECTION *kept = c;
  int32_t n = c->entries;
  if (entry.kind & SYM_BUILTIN) {
    const int maximum = builtinMaximum(entry.builtin);
    // Too few arguments for a built-in end the run, while too many are cut off the top of the
    // stack with message 3639.
    if (!listed || n < builtinMinimum(entry.builtin)) {
      addNameInsert(entry.name);
      QUEUE_MESSAGE(3774);
      EXIT_TO_DRIVER();
    }
    if (n > maximum) {
      addNameInsert(entry.name);
      QUEUE_MESSAGE(3639);
      POP_VALUES(n - maximum);
      n = maximum;
    }
    ORXNBIFE(entry.builtin, n);
  } else {
    // A procedure named without its list is reported with 3322 but still invoked, with the entries
    // it has.
    if (!listed) {
      addNameInsert(entry.name);
      QUEUE_MESSAGE(3322);
    }
    EXP_INVOKE_ENTRY_IN_SCAN(&entry, n);
  }
  const std::string result = popResult();
  // The collection has left the chain, so dropCollections() no longer reaches it and it has to be
  // freed here.
  FREE_STORAGE(const_cast<ARG_COLLECTION *>(kept), sizeof(ARG_COLLECTION));
  deliver(result, rescanned(entry), return_state);
}

// Each turn looks up the state and class and performs one action. Actions that clear fetch_next
// have the same character looked at again in the new state, which is how an end closes several
// open constructs one after another.
void Scanner::scan() {
  bool fetch_next = true;
  state_ = 1;
  while (!ended_) {
    if (fetch_next)
      fetch();
    fetch_next = true;
    const Entry entry = table_.rows[static_cast<size_t>(state_)][cls_];
    const int next = entry.next;
    const bool end_of_value = cls_ == kEndOfValue;
    switch (entry.action) {
    case 1:
    case 13:
      append(c_);
      state_ = next;
      break;
    // Opening a string notes its position, since its end may be missing.
    case 2:
      string_start_ = s_.position;
      append(c_);
      state_ = next;
      break;
    case 3:
    case 14:
      append(c_);
      break;
    // The character does not belong to the construct being read: in "/A" the A ends state 2 and
    // then starts a name in state 1.
    case 4:
    case 19:
      state_ = next;
      fetch_next = false;
      break;
    // An end inside a comment. At the end of a value the scan goes on after message 3962; at the
    // end of the group it stops and gives up open collections.
    case 5:
    case 20:
      if (end_of_value) {
        QUEUE_MESSAGE(3962);
        append("*/", 2);
        state_ = next;
        fetch_next = false;
      } else {
        QUEUE_MESSAGE(3960);
        dropCollections();
        writeLine();
        ended_ = true;
      }
      break;
    case 6:
    case 7:
    case 21:
    case 22: {
      const bool apostrophe = entry.action == 6 || entry.action == 21;
      // Strings of plain text are reported where they began, the others at the current position.
      const int32_t at = entry.action <= 7 ? string_start_ : s_.position;
      if (end_of_value) {
        QUEUE_MESSAGE(3963, at);
        // The missing quote is supplied, and the next state then meets the same end of value.
        append(apostrophe ? '\'' : '"');
        state_ = next;
        fetch_next = false;
      } else {
        QUEUE_MESSAGE(3961, at);
        dropCollections();
        writeLine();
        ended_ = true;
      }
      break;
    }
    case 8: {
      // Read before popFrame() frees the frame that holds it.
      const int32_t back = frames_->return_state;
      popFrame();
      state_ = back;
      break;
    }
    case 9:
      writeLine();
      ended_ = true;
      break;
    case 10:
      identifier(c_, false);
      break;
    case 11:
      state_ = next;
      break;
    case 12:
      break;
    // If just blanks follow on the record, they are skipped after this one, so an argument that
    // runs on to the next record does not collect the padding. Inside a value the blanks are kept.
    case 15: {
      append(c_);
      if (!frames_) {
        bool blank = true;
        for (int32_t i = column_; i < recordEnd(*record_) && blank; ++i)
          blank = record_->text()[i] == ' ';
        if (blank)
          column_ = recordEnd(*record_);
      }
      break;
    }
    case 16:
      // The "(" that opens the list is not part of an argument; nested ones are copied.
      if (collection_->depth++ > 0)
        append(c_);
      state_ = next;
      break;
    case 17:
      // In "F((1,2),3)" the first comma comes at depth 2 and is copied, the second at depth 1 and
      // ends an argument. Commas in a keyword's value are always copied.
      if (collection_->depth == 1 && collection_->keyword == 0)
        endArgument();
      else
        append(c_);
      state_ = next;
      break;
    case 18:
    case 27:
      if (collection_->depth == 1) {
        // Back to 0, so that the "(" of a following keyword value opens a new list instead of
        // counting as nested.
        collection_->depth = 0;
        const bool statement_form = (collection_->entry->kind & SYM_PROCEDURE) &&
                                    (collection_->entry->proc_flags & PROC_STATEMENT);
        // The statement form is not complete at its ")": further keywords may follow, and the
        // semicolon invokes it. Other forms are invoked at once.
        if (collection_->keyword > 0 || statement_form) {
          endArgument();
          state_ = 35;
        } else {
          endArgument();
          invoke(true);
        }
      } else {
        --collection_->depth;
        append(c_);
        state_ = entry.action == 27 ? 21 : next;
      }
      break;
    // The value ended inside a list, so a ")" is supplied. It closes one level and the next fetch
    // meets the end again: two open parentheses give two 3591 messages.
    case 23:
      QUEUE_MESSAGE(3591);
      c_ = ')';
      cls_ = kClassRparen;
      fetch_next = false;
      break;
    case 24:
      QUEUE_MESSAGE(3983);
      dropCollections();
      writeLine();
      ended_ = true;
      break;
    case 25:
      identifier(c_, true);
      break;
    // A comma right after "(" or another comma: at depth 1 the argument is empty.
    case 26:
      if (collection_->depth == 1 && collection_->keyword == 0)
        endArgument();
      else
        append(c_);
      state_ = next;
      break;
    case 28:
      keywordParameter(c_);
      state_ = 11;
      break;
    // A keyword without a value gets the null string. The character is looked at again, because it
    // is the next keyword or the semicolon.
    case 29:
      fillKeywordSlot(true);
      state_ = next;
      fetch_next = false;
      break;
    case 30:
      invoke(true);
      break;
    // No list follows. The character is put back so that it comes after the result; an end needs
    // no putting back, since fetch() reports it again.
    case 31:
      if (cls_ != kEndOfValue && cls_ != kEndOfGroup)
        putBack();
      invoke(false);
      break;
    // A blank or a slash may stand before the "(". If none follows, the character is put back, so
    // the blanks or the comment after the name are kept in the text.
    case 32:
      if (lookAheadParenthesis()) {
        state_ = next;
      } else {
        putBack();
        invoke(false);
      }
      break;
    // Unexpected text in a statement form: the rest up to the semicolon is skipped, and the
    // procedure is invoked with what was collected.
    case 33:
      QUEUE_MESSAGE(3930);
      state_ = next;
      break;
    // Reached through table cells that no row fills.
    default:
      LOGIC_ERROR("ORXNSCN");
    }
  }
}

} // namespace

// Scans the records from group.head to group.body. The scanner is built only when some name may be
// active; otherwise the records are sent whole, without regard to the margins.
void ORXNSCN(GRP_NODE &group) {
  RunState &s = run();
  if (s.names_active) {
    Scanner scanner(group);
    scanner.scan();
    return;
  }
  // No name can be replaced yet: every record goes out as it is.
  const auto *first = static_cast<const SRC_RECORD *>(group.head);
  const auto *last = static_cast<const SRC_RECORD *>(group.body);
  for (const SRC_RECORD *record = first; record; record = record->next) {
    s.position = makePosition(record->file, record->line);
    PP_OUTPUT_REQUEST request{};
    request.text = record->text();
    request.text_length = static_cast<int16_t>(record->text_length);
    request.flags = (s.options->flags & PP_OPT_DECK) ? 0x80 : 0;
    request.file = record->file;
    request.line = record->line;
    int32_t rc = 0;
    int32_t reason = 0;
    pp::callService(s.control, s.control->svc_output, &request, rc, reason);
    if (record == last)
      break;
  }
}

} // namespace nmac
