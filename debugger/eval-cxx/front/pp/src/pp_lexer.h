// Splits one input text into preprocessing tokens.
#pragma once

#include "pp/pp_token.h"
#include "pp_input_buffer.h"
#include "pp_margins.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orx::pp {

struct PpLexOptions {
  bool trigraphs = true;
  bool trigraphProtection = false; // no trigraph inside a string or character literal
  bool trigraphMessages = true;    // report trigraphs replaced inside literals (108, 109)
  bool digraphs = false;
  int tabWidth = 8;
  PpMargins margins;
  bool lineOffsets = false; // keep the file offset of each line (line synchronisation)
};

// File offsets of line starts. A block of text appends its lines' through room() and grow(),
// without a check of the room a line.
class PpLineStarts {
public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint64_t operator[](size_t i) const { return store_[i]; }
  void clear() { size_ = 0; }
  void push_back(uint64_t offset) { *room(1) = offset, ++size_; }
  // Space for MORE offsets behind the last; grow(K) then takes K of them.
  uint64_t *room(size_t more) {
    if (store_.size() - size_ < more)
      store_.resize(std::max(2 * store_.size(), size_ + more + 256));
    return store_.data() + size_;
  }
  void grow(size_t k) { size_ += k; }
  void eraseFront(size_t k) {
    std::copy(store_.begin() + static_cast<std::ptrdiff_t>(k),
              store_.begin() + static_cast<std::ptrdiff_t>(size_), store_.begin());
    size_ -= k;
  }
  void assignFrom(const PpLineStarts &other) {
    clear();
    std::copy(other.store_.begin(), other.store_.begin() + static_cast<std::ptrdiff_t>(other.size_),
              room(other.size_));
    size_ = other.size_;
  }
  void swap(PpLineStarts &other) {
    store_.swap(other.store_);
    std::swap(size_, other.size_);
  }

private:
  std::vector<uint64_t> store_; // its size is the room
  size_t size_ = 0;
};

class PpLexer {
public:
  using Report = std::function<void(int n, uint32_t line, uint32_t column, std::string text)>;

  // A text held in memory (one buffer).
  PpLexer(std::string_view raw, uint32_t file, const PpLexOptions &options, Report report);
  // A file read chunk by chunk.
  PpLexer(std::unique_ptr<PpInputBuffer> input, uint32_t file, const PpLexOptions &options,
          Report report);
  ~PpLexer();
  // Lexes a pasted text: no comments, no line structure.
  static std::vector<PpTok> lexPasted(std::string_view text, const PpLexOptions &options);

  PpTok next();
  // The next token into T, whose room (a long spelling's block) it reuses.
  void next(PpTok &t);
  // Skips lines until one that starts with `#`; answers that token (or End).
  PpTok nextDirectiveInSkip();
  // In a skipped group, after its `#`: the directive's name when blanks and a name that ends
  // in the text at hand are all that come first, without reading it; empty otherwise (the
  // caller reads the name as a token then). White space waiting for the next token is given up,
  // as reading the name would.
  std::string_view peekSkippedName();
  // Passes the rest of the current line without making tokens.
  void skipRestOfLine();
  // The characters up to the end of the current line, without a comment.
  std::string restOfLineText();
  bool atLineEnd();
  // The column of the next character to be read.
  uint32_t currentColumn() { return columnOf(pos_); }

  uint32_t line() const { return static_cast<uint32_t>(line_ + lineAdjust_); }
  uint32_t physicalLine() const { return line_; }
  // The file offset of the next character to be read (with lineOffsets; 0 otherwise).
  uint64_t fileOffset();
  // The file offset where physical line LINE starts, when it is still known.
  bool lineFileOffset(uint32_t line, uint64_t &offset) const;
  // The next line (after the current one) becomes line VALUE.
  void setNextLine(uint32_t value);
  void setQuiet(bool quiet) { quiet_ = quiet; }
  // The text starts at LINE and COLUMN instead of 1 and 1.
  void setStart(uint32_t line, uint32_t column) {
    lineAdjust_ = static_cast<int64_t>(line) - 1;
    firstColumn_ = column > 0 ? column - 1 : 0;
    colValue_ = 1 + firstColumn_;
    endPlainStretch();
  }

  // The room of the cleaned text and of the line table, handed from a lexer that is done to the
  // next, which then neither grows them again nor touches new pages.
  struct Room {
    std::string text;
    PpLineStarts lineStarts;
  };
  void takeRoom(Room &room) { // before the first token
    room.text.clear();
    text_.swap(room.text);
    room.lineStarts.assignFrom(lineStarts_);
    lineStarts_.swap(room.lineStarts);
  }
  void giveRoom(Room &room) { // once done
    room.text.swap(text_);
    room.lineStarts.swap(lineStarts_);
  }

private:
  // Text up to index I is available (false: the input ends before it).
  bool have(size_t i) { return i < text_.size() || fill(i); }
  bool fill(size_t i);
  void feed(std::string_view chunk, bool last);
  std::string_view lineStage(std::string_view chunk, bool last);
  void cutLine(std::string_view line, bool crlf);
  // Steps the literal state over the cleaned text up to the absolute offset UPTO.
  void catchUpLiterals(size_t upto);
  // Messages found before the text is tokenized wait until the scan reaches their line.
  void note(int n, uint32_t physicalLine, uint32_t column, std::string text);
  void flushNotes(bool all);
  void dropScanned();
  static constexpr size_t kDropAt = 65536;
  void advanceNewline();
  // Columns are counted on from the last offset asked for on the same line; without a tab
  // between, by the distance: inside the stretch without a tab that the last count found, a
  // column is the offset moved by a fixed amount.
  [[gnu::always_inline]] uint32_t columnOf(size_t offset) {
    if (offset - plainFrom_ <= plainSpan_)
      return static_cast<uint32_t>(offset + plainBias_);
    return columnAcross(offset);
  }
  // A line end or dropped text ends the stretch.
  void endPlainStretch() {
    plainFrom_ = SIZE_MAX; // no offset lies past it by at most the span
    plainSpan_ = 0;
  }
  uint32_t columnAcross(size_t offset);
  // The column of OFFSET, which starts the current line when it is a line's first token's:
  // without the line's stretch, which the line's next token sets up when it is asked.
  [[gnu::always_inline]] uint32_t tokenColumn(size_t offset) {
    if (offset == lineStart_)
      return lineStart_ + dropped_ == 0 ? 1 + firstColumn_ : 1;
    return columnOf(offset);
  }
  void restartColumns();
  bool skipSpace(bool &sawComment, bool &newline, bool stopAtNewline);
  size_t passCommentText(size_t at, char slash);
  void lexQuoted(PpTok &t, char quote);
  void lexPunct(PpTok &t);
  // T's spelling is the text from START to the read position; T's spelling is empty.
  [[gnu::always_inline]] void setSpelling(PpTok &t, size_t start) {
    const size_t n = pos_ - start;
    if (n < PpText::kCopyRoom && start + PpText::kCopyRoom <= text_.size())
      t.text.setShort(text_.data() + start, n);
    else
      t.text.assign(std::string_view(text_.data() + start, n));
  }

  std::unique_ptr<PpInputBuffer> input_;
  std::string carry_; // raw bytes waiting for the next chunk
  bool finished_ = false;
  size_t dropped_ = 0;          // bytes of text_ already given up
  std::string text_;            // the cleaned text from the current line on
  std::vector<size_t> splices_; // cleaned offsets where a physical line was joined
  size_t splice_ = 0;
  size_t pos_ = 0;
  size_t lineStart_ = 0;
  size_t colOffset_ = 0;
  uint32_t colValue_ = 1;
  // No tab lies from tabFrom_ up to tabAt_ (a tab, or where the search stopped).
  size_t tabFrom_ = 0;
  size_t tabAt_ = 0;
  // The stretch of the current line from plainFrom_ on, plainSpan_ long, holds no tab; the
  // column of an offset in it is the offset plus plainBias_ (modulo the word).
  size_t plainFrom_ = SIZE_MAX;
  size_t plainSpan_ = 0;
  size_t plainBias_ = 0;
  uint32_t line_ = 1;
  int64_t lineAdjust_ = 0;
  uint32_t file_;
  bool bol_ = true;
  bool quiet_ = false;
  bool pasteMode_ = false;
  uint32_t firstColumn_ = 0; // columns before the text's first line
  bool pendingWs_ = false;   // white space skipped by atLineEnd
  bool pendingOnlyComments_ = false;
  // The usual token may have to look further: text to drop, white space skipped by atLineEnd,
  // splices or messages waiting. Set where they arise, worked out again by the next token.
  bool attention_ = true;
  PpLexOptions options_;
  Report report_;
  // Before cleaning: whole lines for the margins, file offsets of line starts.
  std::string stageCarry_;
  std::string stageOut_;
  uint32_t stageLine_ = 1;
  uint64_t rawOffset_ = 0;  // file offset of the next chunk's first byte
  PpLineStarts lineStarts_; // file offsets of physical lines lineStartsBase_ on
  uint32_t lineStartsBase_ = 1;
  // Cleaning: where the trigraph messages point, and whether a literal is open.
  uint32_t feedLine_ = 1;
  size_t feedColumn_ = 0; // bytes of the current line before the text being cleaned
  uint8_t litState_ = 0;  // 0 text, 1 string, 2 character, 3 block comment, 4 line comment
  bool litEscape_ = false;
  char litPrev_ = 0;
  size_t litAt_ = 0; // the state holds for the cleaned text before this (counted from its start)
  struct Note {
    int n;
    std::string text;
  };
  std::multimap<std::pair<uint32_t, uint32_t>, Note> notes_; // by physical line and column
};

} // namespace orx::pp
