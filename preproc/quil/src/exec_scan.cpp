// An EXEC QUIL statement split into (keyword, value) pairs on the raw pair queue, and the
// queue loaded into the request block's pair array.
#include "quil_run.hpp"

#include <cstring>

namespace quil {

namespace {

// Splits the text of one statement into keyword and value pairs, checks its syntax and passes a
// good one to the back end. execScanStatement reads character by character through
// StatementReader, copies words and values into the statement pool and pushes the pairs onto a
// ring in the Run, from which epsLoadPairs fills the request array. The pairs hold only pointers,
// so they are good until the next statement frees the pool. Failures travel as three local
// exception types and end as queued messages.
constexpr char kExec[] = "EXEC";
constexpr char kQuil[] = "QUIL";

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool isKeywordChar(char c) { return isLetterOrDigit(c) || c == '_' || c == '='; }
bool isStatementChar(char c) { return c == ' ' || c == '(' || c == '/' || isKeywordChar(c); }
bool isValueDelimiter(char c) {
  return c == '(' || c == '\'' || c == '"' || c == '/' || c == ')' || c == ';';
}

struct EndOfText {};
struct SyntaxError {};
struct NoStorage {};

class StatementReader {
public:
  StatementReader(const char *text, int16_t length) : text_(text), length_(length) {}
  // Reads the next character; past the end the statement has no semicolon.
  char read() {
    if (position_ > length_)
      throw EndOfText{};
    current_ = text_[position_ - 1];
    ++position_;
    return current_;
  }
  char current() const { return current_; }

private:
  const char *text_;
  int16_t length_;
  int16_t position_ = 1;
  char current_ = 0;
};

// From the character after "(" to the matching ")"; false on an error.
bool scanValue(StatementReader &in, std::string &value) {
  const auto add = [&](char c) {
    // Stops at 1025, one past the 1024 allowed, so the caller can tell a value that is too long
    // from one that just fits without storing the rest.
    if (value.size() < 1025)
      value += c;
  };
  while (in.current() != ')') {
    const char c = in.current();
    if (c == ';')
      return false;
    if (c == ' ') {
      while (in.read() == ' ') {
      }
      add(' ');
    } else if (c == '/') {
      if (in.read() == '*') {
        char previous = 0;
        for (char d = in.read(); !(previous == '*' && d == '/'); d = in.read())
          previous = d;
        in.read();
        add(' ');
      } else {
        add('/');
      }
    } else if (c == '\'' || c == '"') {
      add(c);
      for (;;) {
        const char d = in.read();
        add(d);
        if (d != c)
          continue;
        if (in.read() != c)
          break;
        add(c); // a doubled quote stays in the string
      }
    } else if (c == '(') {
      add('(');
      in.read();
      // The nested call adds to the same string and stops on its own closing bracket, so the
      // recursion keeps track of the depth.
      if (!scanValue(in, value) || in.current() != ')')
        return false;
      add(')');
      in.read();
    } else {
      // A blank does not end this run, so two blanks after a word both stay, while blanks straight
      // after a delimiter shrink to one.
      for (char d = c; !isValueDelimiter(d); d = in.read())
        add(d);
    }
  }
  return true;
}

const char *copyText(Run &run, const std::string &text) {
  auto *copy =
      static_cast<char *>(spcAlloc(run, run.statement_pool, static_cast<int32_t>(text.size() + 1)));
  if (!copy)
    throw NoStorage{};
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void push(Run &run, const char *keyword, const char *value) {
  // rawPush itself does not check for room, and a 129th pair would make the full ring look empty.
  if (rawCount(run) >= 128)
    throw NoStorage{};
  rawPush(run, keyword, value);
}

void readToSemicolon(StatementReader &in) {
  while (in.current() != ';')
    in.read();
}

} // namespace

void rawPush(Run &run, const char *keyword, const char *value) {
  run.raw_tail = static_cast<uint16_t>((run.raw_tail + 1) % 129);
  run.raw[run.raw_tail] = {keyword, value};
}

void rawPull(Run &run, const char *&keyword, const char *&value) {
  if (run.raw_head == run.raw_tail) {
    keyword = value = nullptr;
    return;
  }
  run.raw_head = static_cast<uint16_t>((run.raw_head + 1) % 129);
  keyword = run.raw[run.raw_head].keyword;
  value = run.raw[run.raw_head].value;
}

int16_t rawCount(const Run &run) {
  // The added 129 keeps the difference positive after the tail has wrapped: head 120 and tail 3
  // give 12 pairs.
  return static_cast<int16_t>((run.raw_tail - run.raw_head + 129) % 129);
}

void epsLoadPairs(Run &run) {
  const int16_t count = rawCount(run);
  if (run.eps)
    run.eps->pair_count = static_cast<uint16_t>(count);
  for (int16_t i = 0; i < count; ++i) {
    const char *keyword = nullptr;
    const char *value = nullptr;
    // Pulling each pair and pushing it back turns the ring once round, so the queue ends with the
    // same pairs in the same order.
    rawPull(run, keyword, value);
    rawPush(run, keyword, value);
    EPS_PAIR &pair = run.pairs[i];
    pair.keyword_length = keyword ? static_cast<uint16_t>(std::strlen(keyword)) : 0;
    pair.keyword = keyword;
    // A length of -1 marks a keyword without a value, while empty brackets give 0.
    pair.value_length = value ? static_cast<int16_t>(std::strlen(value)) : -1;
    pair.value = value;
  }
}

void execScanStatement(Run &run, const char *text, int16_t length) {
  StatementReader in(text, length);
  try {
    try {
      if (length <= 0)
        throw EndOfText{};
      in.read();
      // The queue is emptied before the pool is freed, as its old entries point into that pool.
      run.raw_tail = run.raw_head;
      spcFreePool(run, run.statement_pool);
      run.statement_pool = spcNewPool(run);
      if (!run.statement_pool.current)
        throw NoStorage{};
      rawPush(run, kExec, nullptr);
      // A word waits in pending until the next token shows whether it has a value: for LINK
      // PROGRAM(X); the queue gets EXEC, QUIL and LINK without values, then PROGRAM with X.
      const char *pending = kQuil;
      while (isStatementChar(in.current())) {
        const char c = in.current();
        if (c == ' ') {
          in.read();
        } else if (c == '/') {
          if (in.read() != '*')
            throw SyntaxError{};
          char previous = 0;
          for (char d = in.read(); !(previous == '*' && d == '/'); d = in.read())
            previous = d;
          in.read();
        } else if (c == '(') {
          in.read();
          std::string value;
          if (!scanValue(in, value) || in.current() != ')' || value.size() > 1024)
            throw SyntaxError{};
          const char *copy = copyText(run, value);
          push(run, pending, copy);
          pending = nullptr;
          in.read();
        } else {
          if (pending)
            push(run, pending, nullptr);
          std::string word;
          for (char d = c; isKeywordChar(d); d = in.read())
            word += d;
          if (word.size() > 31)
            throw SyntaxError{};
          pending = copyText(run, word);
        }
      }
      if (pending)
        push(run, pending, nullptr);
      if (in.current() != ';')
        throw SyntaxError{};
    } catch (const SyntaxError &) {
      // If no semicolon follows, this read throws EndOfText to the outer try, so only the
      // end-of-text message is queued. In the storage case below the message is queued before the
      // read, so both appear.
      readToSemicolon(in);
      queueMessage(run, 8, static_cast<int16_t>(MSG_SYNTAX));
      return;
    } catch (const NoStorage &) {
      queueMessage(run, 16, static_cast<int16_t>(MSG_NO_MEMORY));
      readToSemicolon(in);
      return;
    }
  } catch (const EndOfText &) {
    queueMessage(run, 12, static_cast<int16_t>(MSG_STMT_ENDS_WITH_EOF));
    return;
  }
  epsRequest(run, EPS_FUNC_XLATE_EXEC);
}

} // namespace quil
