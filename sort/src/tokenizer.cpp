/*
 * Splits command text into words with a one-pass state machine and joins program arguments into
 * such text. Both public tokenizing functions run the same machine; the lexing one also cuts words
 * at parentheses, asterisks and comparison or logic symbols, even without blanks around them.
 * Results are 0 or the number of the message just issued, and after a failure the output keeps
 * what was gathered so far.
 */
#include "parser.h"

namespace vlqn {
namespace {

// A newline is not a blank here, so it becomes part of a word.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// SingleDouble is a double-quoted stretch inside single quotes, where a single quote does not
// close the word: 'a "it's" b' stays one word.
enum class State { Between, Plain, Double, Single, SingleDouble };

// The command tokenizer; OPERATORS turns on the condition lexer's operator words.
int tokenize(const std::string &text, std::vector<std::string> &words, bool operators) {
  words.clear();
  State state = State::Between;
  std::string word;
  auto finish = [&]() {
    words.push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Looks one character back only; the backslash itself stays in the word.
    bool escaped = i > 0 && text[i - 1] == '\\';
    switch (state) {
    case State::Between:
    case State::Plain: {
      if (state == State::Between && isBlank(c))
        continue;
      if (state == State::Plain && isBlank(c)) {
        finish();
        state = State::Between;
        continue;
      }
      if (c == '"' && !(state == State::Plain && escaped)) {
        if (state == State::Plain)
          finish();
        // Double-quoted words keep both quotes, while single-quoted ones lose theirs, so later
        // code can tell "a" from a.
        word.assign(1, '"');
        state = State::Double;
        continue;
      }
      if (c == '\'' && !(state == State::Plain && escaped)) {
        if (state == State::Plain)
          finish();
        state = State::Single;
        continue;
      }
      if (operators) {
        if (c == '(' || c == ')' || c == '*') {
          if (state == State::Plain)
            finish();
          words.push_back(std::string(1, c));
          state = State::Between;
          continue;
        }
        if (c == '<' || c == '>' || c == '=' || c == '!' || c == '&' || c == '|') {
          if (state == State::Plain)
            finish();
          size_t j = i;
          std::string op;
          while (j < text.size() && std::string("<>=!&|").find(text[j]) != std::string::npos)
            op += text[j++];
          // Longest operator spelling first.
          static const std::pair<const char *, const char *> table[] = {
              {"!>=", "lt"}, {"!=>", "lt"}, {"!<=", "gt"}, {"!=<", "gt"}, {"!<>", "eq"},
              {"!><", "eq"}, {"!==", "ne"}, {">=", "ge"},  {"=>", "ge"},  {"==", "eq"},
              {"<>", "ne"},  {"><", "ne"},  {"<=", "le"},  {"=<", "le"},  {"!>", "le"},
              {"!<", "ge"},  {"!=", "ne"},  {"&&", "and"}, {"||", "or"},  {">", "gt"},
              {"=", "eq"},   {"<", "lt"},   {"!", "not"},  {"&", "and"},  {"|", "or"}};
          bool matched = false;
          // The first prefix match wins, so longer spellings must precede shorter ones: for "!>=5"
          // the entry "!>=" gives lt, where an earlier "!>" would give le and leave "=" to become
          // eq.
          for (const auto &entry : table) {
            std::string spelling = entry.first;
            if (op.compare(0, spelling.size(), spelling) == 0) {
              words.push_back(entry.second);
              // One less than the spelling, because the loop's own increment passes its last
              // character.
              i += spelling.size() - 1;
              matched = true;
              break;
            }
          }
          if (!matched)
            words.push_back(std::string(1, c));
          state = State::Between;
          continue;
        }
      }
      word += c;
      state = State::Plain;
      continue;
    }
    case State::Double:
      word += c;
      if (c == '"' && !escaped) {
        finish();
        state = State::Between;
      }
      continue;
    case State::Single:
      if (c == '"' && !escaped) {
        word += c;
        state = State::SingleDouble;
        continue;
      }
      if (c == '\'' && !escaped) {
        // Pushes even an empty word, so '' counts as a word.
        finish();
        state = State::Between;
        continue;
      }
      word += c;
      continue;
    case State::SingleDouble:
      word += c;
      if (c == '"' && !escaped)
        state = State::Single;
      continue;
    }
  }
  switch (state) {
  case State::Double:
  case State::SingleDouble:
    if (state == State::Double) {
      issueMessage(52, "Non-matching double quote");
      return 52;
    }
    issueMessage(51, "Non-matching quote");
    return 51;
  case State::Single:
    issueMessage(51, "Non-matching quote");
    return 51;
  case State::Plain:
    finish();
    break;
  case State::Between:
    break;
  }
  return 0;
}

} // namespace

int tokenizeCommand(const std::string &text, std::vector<std::string> &words) {
  return tokenize(text, words, false);
}

int lexWords(const std::string &text, std::vector<std::string> &words) {
  return tokenize(text, words, true);
}

// Skips argv[0] and ends each argument with a space. Only an argument that starts with a blank
// gets quotes; one like "a b" goes in bare and is later split in two. A null or empty argument
// fails with 52.
int joinArguments(int argc, char **argv, std::string &text) {
  text.clear();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] == nullptr ? std::string() : argv[i];
    if (arg.empty()) {
      issueMessage(52, "Non-matching double quote");
      return 52;
    }
    if (isBlank(arg[0]))
      text += "\"" + arg + "\"";
    else
      text += arg;
    text += ' ';
  }
  return 0;
}

} // namespace vlqn
