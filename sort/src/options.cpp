/*
 * Reads the command's words into the sort specification, the key list and the list of named
 * inputs. The words lie in a stack of argument sets: readOptions works on the top one, and a
 * parameter file pushes its own set, which is used up before the set below continues. Each option
 * goes to handleOption with its index in kOptions and a copy of its operand. An obsolescent key
 * may take two words, so its start waits in working until an end, another option or the end of the
 * command closes it. Errors are reported through issueMessage and their number is returned, which
 * ends the reading.
 */
#include "parser.h"

#include <windows.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace vlqn {
namespace {

// When operand is true, the rest of the word or the next word belongs to the option. When
// repeatable is false, a second use is refused with message 25.
struct OptionEntry {
  const char *name;
  bool operand;
  bool repeatable;
};

// 37 one-letter entries; the extended options follow from index 37 (extended_options.cpp).
const OptionEntry kOptions[37] = {
    {"A", false, true}, {"b", false, true}, {"c", false, false}, {"d", false, true},
    {"e", false, true}, {"f", false, true}, {"h", false, false}, {"i", false, true},
    {"k", true, true},  {"m", false, true}, {"n", false, true},  {"o", true, false},
    {"p", true, true},  {"q", false, true}, {"r", false, true},  {"s", true, true},
    {"t", true, false}, {"T", true, true},  {"u", false, true},  {"v", false, true},
    {"w", false, true}, {"x", true, true},  {"y", true, false},  {"z", true, false},
    {"", false, true},  {"0", true, true},  {"1", true, true},   {"2", true, true},
    {"3", true, true},  {"4", true, true},  {"5", true, true},   {"6", true, true},
    {"7", true, true},  {"8", true, true},  {"9", true, true},   {".", true, true},
    {"+", true, true}};

// The entry of a lone "-". Its name is empty, so the letter search never finds it and readOptions
// sets this index itself.
constexpr int kOptionStdin = 24;
// From here to 36 are the digits, '.' and '+', which start an obsolescent key position; the whole
// word is then the operand.
constexpr int kOptionFirstPosition = 25;

// Runs of blanks and tabs count as one separator, and quotes have no meaning here.
std::vector<std::string> splitBlanks(const std::string &text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

} // namespace

// One word, or an empty text when the operand is not exactly one word.
std::string oneWord(const std::string &operand) {
  auto words = splitBlanks(operand);
  return words.size() == 1 ? words[0] : std::string();
}

// Takes digits only, so no sign or blank. The limit of 18 digits keeps std::stoll within long
// long, so it cannot throw. The value is stored even when it is out of range and the result is
// false.
bool decimalInRange(const std::string &word, long long low, long long high, long long &value) {
  if (word.empty() || word.size() > 18)
    return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
  value = std::stoll(word);
  return value >= low && value <= high;
}

char escapeLetter(char c) {
  switch (c) {
  case 'n':
    return '\n';
  case 'r':
    return '\r';
  case 't':
    return '\t';
  case 'v':
    return '\v';
  // A backslash followed by a zero character stands for the backslash itself; a letter without a
  // meaning of its own stands for itself.
  case '\0':
    return '\\';
  default:
    return c;
  }
}

CommandParser::CommandParser(SortContext &ctx) : context(ctx), spec(ctx.spec) {}

// Moves a waiting obsolescent key to keys and clears working for the next one. Does nothing when
// none waits, so it can be called at any point.
int CommandParser::closePendingKey() {
  if (!key_pending)
    return 0;
  keys.push_back(working);
  working = FieldRange();
  key_pending = false;
  return 0;
}

// Reads the file as one text with comments removed, splits it into words and pushes them as the
// new top set. Nothing is pushed on failure.
int CommandParser::parameterFile(const std::string &name) {
  if (!name.empty() && (name.back() == '\\' || name.back() == '/')) {
    issueMessage(13, "Invalid file name specified: <%1$s>", 1, name);
    return 13;
  }
  char full[PATH_MAX];
  DWORD n = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
  // A result of the buffer's size or more is the room that would be needed, not a length written.
  if (n == 0 || n >= sizeof full) {
    issueMessage(13, "Invalid file name specified: <%1$s>", 1, name);
    return 13;
  }
  // The sets on the stack are the files still being read, so this stops a file that names itself,
  // directly or through another. A file already used up has left the stack and may be named again.
  // Full paths make different relative spellings compare equal.
  for (const auto &set : sets) {
    if (set.path == full) {
      issueMessage(4, "Error in parameter file <%1$s>", 1, name);
      return 4;
    }
  }
  FILE *file = std::fopen(full, "r");
  if (file == nullptr) {
    issueMessage(5, "Parameter file <%1$s> could not be opened", 1, name);
    return 5;
  }
  constexpr size_t kLimit = 8092;
  // The leading blank lets a '#' as the very first character start a comment. It counts towards
  // the limit, which leaves 8090 characters for the file's own text.
  std::string text = " ";
  char line[1024];
  int result = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    std::string piece = line;
    bool had_newline = !piece.empty() && piece.back() == '\n';
    // The newline becomes a blank so that the last word of a line does not join the first of the
    // next.
    if (had_newline)
      piece.back() = ' ';
    // A '#' after white space starts a comment to the end of the line.
    for (size_t i = 0; i < piece.size(); ++i) {
      // The first character of a piece is judged by the end of the text so far, because fgets
      // hands over a long line in several pieces and the '#' may stand in the middle of a word.
      bool after_space = i == 0 ? (text.empty() || text.back() == ' ' || text.back() == '\t')
                                : (piece[i - 1] == ' ' || piece[i - 1] == '\t');
      if (piece[i] == '#' && after_space) {
        piece.erase(i);
        // Replaces the blank that was erased together with the comment.
        piece += ' ';
        break;
      }
    }
    if (text.size() + piece.size() >= kLimit) {
      result = 50;
      break;
    }
    text += piece;
  }
  if (result == 0 && std::ferror(file))
    result = 4;
  std::fclose(file);
  if (result == 50) {
    issueMessage(50, "Parameter file <%1$s> too large", 1, name);
    return 50;
  }
  if (result == 4) {
    issueMessage(4, "Error in parameter file <%1$s>", 1, name);
    return 4;
  }
  ArgumentSet set;
  set.path = full;
  int rc = tokenizeCommand(text, set.words);
  if (rc != 0)
    return rc;
  sets.push_back(std::move(set));
  return 0;
}

// Handles the top set until the stack is empty. options_ended is not reset between sets, so once a
// parameter file names an input or holds "--", the words left in the sets below are inputs too.
int CommandParser::readOptions() {
  while (!sets.empty()) {
    ArgumentSet *set = &sets.back();
    // Reading options of the current set.
    while (!options_ended) {
      if (set->next >= set->words.size())
        break;
      const std::string &word = set->words[set->next];
      int index = -1;
      std::string operand;
      bool missing = false;
      // Position 0 is the start of a word; otherwise it is the place of the next letter in a
      // cluster. For "-bd" it is 1 for b, then 2 for d, then 0 with the next word.
      if (set->position == 0) {
        if (word == "--") {
          ++set->next;
          options_ended = double_dash = true;
          break;
        }
        if (word == "-") {
          ++set->next;
          // A lone "-" does not end the options: in "- -r" the r is still read as one.
          index = kOptionStdin;
        } else if (word.size() > 1 && word[0] == '-') {
          set->position = 1;
        } else if (!word.empty() && word[0] == '+') {
          set->position = 0;
          // The word goes whole to the obsolescent key case, its '+' included.
          index = 36;
          operand = word;
          ++set->next;
        } else {
          options_ended = true;
          break;
        }
      }
      if (index < 0) {
        char c = word[set->position];
        for (int k = 0; k < 37; ++k) {
          if (kOptions[k].name[0] == c && c != '\0') {
            index = k;
            break;
          }
        }
        if (index < 0) {
          // A long option ("--name") is named whole: its second minus alone says nothing.
          const bool long_option = set->position == 1 && c == '-';
          issueMessage(10, "Invalid option specified: %1$s", 1,
                       long_option ? word : std::string(1, c));
          return 10;
        }
        // For "-2.1" the letter found is '2', but the operand is all of "-2.1", since the minus
        // tells the end of a key from its start.
        if (index >= kOptionFirstPosition) {
          operand = word;
          ++set->next;
          set->position = 0;
        } else if (!kOptions[index].operand) {
          ++set->position;
          if (set->position >= word.size()) {
            ++set->next;
            set->position = 0;
          }
        } else {
          // "-k2,3" gives the operand "2,3", and "-k 2,3" takes it from the next word. That word
          // is taken even when it begins with a minus.
          if (set->position + 1 < word.size()) {
            operand = word.substr(set->position + 1);
            ++set->next;
          } else if (set->next + 1 < set->words.size()) {
            operand = set->words[set->next + 1];
            set->next += 2;
          } else {
            missing = true;
            ++set->next;
          }
          set->position = 0;
        }
      }
      const char *name = index == kOptionStdin ? "-" : kOptions[index].name;
      // seen belongs to the parser and not to a set, so an option on the command line and again in
      // a parameter file counts as twice.
      if (seen[index] && !kOptions[index].repeatable) {
        issueMessage(25, "Flag %1$s specified multiple times", 1, name);
        return 25;
      }
      if (missing) {
        issueMessage(6, "Operand missing from option <%1$s>", 1, name);
        return 6;
      }
      seen[index] = true;
      // Closed before the option is handled, so that in "+1 -r" the r finds the key at the back of
      // keys instead of becoming global. Positions are left out because the next one may be this
      // key's end.
      if (key_pending && index < kOptionFirstPosition)
        closePendingKey();
      int rc = handleOption(index, operand);
      if (rc != 0)
        return rc;
      // The push may have moved the elements of sets, so the old pointer must not be used again.
      set = &sets.back(); // a parameter file may have been pushed
    }
    // The words left in this set are inputs.
    set = &sets.back();
    if (set->position != 0) {
      ++set->next;
      set->position = 0;
    }
    bool pushed = false;
    while (set->next < set->words.size()) {
      const std::string &word = set->words[set->next++];
      FileRecord input;
      // After "--" a "-" is the name of a file and no longer standard input.
      if (word == "-" && !double_dash) {
        input.kind = 2;
        input.name = "stdin";
      } else {
        input.kind = 3;
        input.name = word;
      }
      named.push_back(input);
      ++named_inputs;
      (void)pushed;
    }
    sets.pop_back();
  }
  // A start without an end, as in a command that closes with "+1", still becomes a key.
  closePendingKey();
  return 0;
}

int CommandParser::handleOption(int index, const std::string &operand) {
  // A modifier before any key goes to global, and after one to the latest key. The letter b sets
  // both b_s and b_e in global but only b_e in a key.
  auto modifier = [&](char letter) {
    FieldRange &target = keys.empty() ? global : keys.back();
    if (keys.empty()) {
      global_set = true;
      if (letter == 'b') {
        target.b_s = target.b_e = true;
        return 0;
      }
    } else if (letter == 'b') {
      target.b_e = true;
      return 0;
    }
    switch (letter) {
    case 'd':
      target.d = true;
      break;
    case 'e':
      target.e = true;
      break;
    case 'f':
      target.f = true;
      break;
    case 'i':
      target.i = true;
      break;
    case 'n':
      target.n = true;
      break;
    case 'q':
      target.q = true;
      break;
    case 'r':
      target.r = true;
      break;
    case 'w':
      // w switches q on as well.
      target.q = target.w = true;
      break;
    }
    return 0;
  };
  auto mainFunction = [&](int value) {
    // Naming the same function again is accepted; only a different one is a conflict.
    if (spec.main_function != kNoMain && spec.main_function != value) {
      issueMessage(3, "Multiple main functions specified");
      return 3;
    }
    spec.main_function = value;
    return 0;
  };
  auto invalid = [&](const char *letter) {
    issueMessage(8, "Invalid operand in option <%1$s>", 1, letter);
    return 8;
  };
  switch (index) {
  case 0: // A
    if (spec.locale_given) {
      issueMessage(53, "Conflicting options <%1$s> and <%2$s> both specified", 2, "A", "locale");
      return 53;
    }
    spec.A = true;
    // A collating table that is already set leaves the locale fields as they are.
    if (spec.collating_table == nullptr) {
      spec.locale_name = "C";
      spec.locale_collation = false;
    }
    return 0;
  case 1:
    return modifier('b');
  case 2:
    return mainFunction(kCheck);
  case 3:
    return modifier('d');
  case 4:
    return modifier('e');
  case 5:
    return modifier('f');
  case 6: // h
    if (spec.call_mode == 0) {
      issueMessage(800, "Usage: vlqnsort [-s MainFunction]...[Option][-x ExtendedOption]\n\t\t\t\t "
                        "[-bdefinr][-k FieldRange]...[--]...[Infile]...");
      // Message 800 is above 255, so issueMessage sets neither the return code nor reporting; both
      // are set here. The lock can be taken because issueMessage has released it, and the 1
      // returned stops the reading.
      std::lock_guard<std::mutex> hold(context.status_lock);
      if (context.return_code == 0)
        context.return_code = 1;
      context.reporting = false;
      return 1;
    }
    return 0;
  case 7:
    return modifier('i');
  case 8: { // k
    std::vector<std::string> words;
    if (lexWords(operand, words) != 0 || words.size() != 1)
      return invalid("key specification");
    FieldRange range;
    if (!parseKeyForm(words[0], range, spec))
      return invalid("key specification");
    keys.push_back(range);
    return 0;
  }
  case 9:
    return mainFunction(kMerge);
  case 10:
    return modifier('n');
  case 11: { // o
    std::string word = oneWord(operand);
    if (word.empty())
      return invalid("o");
    if (spec.output.kind != 0) {
      issueMessage(26, "Too many outputs specified");
      return 26;
    }
    spec.output.kind = 3;
    spec.output.name = word;
    return 0;
  }
  case 12:
    return parameterFile(operand);
  case 13:
    return modifier('q');
  case 14:
    return modifier('r');
  case 15: { // s
    std::string word = oneWord(operand);
    static const char *names[] = {"sort", "merge", "copy", "check"};
    for (int k = 0; k < 4; ++k)
      if (word == names[k])
        return mainFunction(k);
    return invalid("s");
  }
  case 16: { // t
    // Four forms are accepted: |, \t, "|" and "\t", the last two with their quotes. A single
    // backslash is one character and so stands for itself.
    std::string t = operand;
    char sep;
    if (t.size() == 1)
      sep = t[0];
    else if (t.size() == 2 && t[0] == '\\')
      sep = escapeLetter(t[1]);
    else if (t.size() == 3 && t[0] == '"' && t[2] == '"')
      sep = t[1];
    else if (t.size() == 4 && t[0] == '"' && t[1] == '\\' && t[3] == '"')
      sep = escapeLetter(t[2]);
    else
      return invalid("t");
    spec.blank_separated = false;
    spec.separator = sep;
    // Going through unsigned char keeps a byte above 127 from turning negative where char is
    // signed.
    spec.wide_separator = static_cast<unsigned char>(sep);
    return 0;
  }
  case 17: { // T
    std::string word = oneWord(operand);
    if (word.empty())
      return invalid("T");
    if (word.back() != '/' && word.back() != '\\')
      word += '/';
    // Each new folder goes to the front, so "-T a -T b" leaves b/ before a/.
    spec.tdirs.insert(spec.tdirs.begin(), word);
    return 0;
  }
  case 18: // u
    if (spec.ustop) {
      issueMessage(53, "Conflicting options <%1$s> and <%2$s> both specified", 2, "u", "ustop");
      return 53;
    }
    spec.u = true;
    return 0;
  case 19:
    spec.v = true;
    return 0;
  case 20:
    return modifier('w');
  case 21:
    return extendedOption(operand);
  case 22: { // y
    long long value = 0;
    if (!decimalInRange(oneWord(operand), 1, 2000000, value))
      return invalid("y");
    // The operand counts units of 1024 bytes; the largest, 2000000, gives 2048000000.
    spec.y = value * 1024;
    return 0;
  }
  case 23: { // z
    long long value = 0;
    if (!decimalInRange(oneWord(operand), 2, 65535, value))
      return invalid("z");
    z_size = static_cast<int>(value);
    return 0;
  }
  case kOptionStdin: {
    FileRecord input;
    input.kind = 2;
    input.name = "stdin";
    named.push_back(input);
    ++named_inputs;
    return 0;
  }
  default: { // obsolescent positions
    std::vector<std::string> words;
    if (lexWords(operand, words) != 0 || words.size() != 1)
      return invalid("key specification");
    const std::string &word = words[0];
    // An end position joins the waiting start, so "+1 -2" makes one key. Without a start it begins
    // from an empty range. Either way the key is complete and is closed at once.
    if (word[0] == '-') {
      if (!key_pending)
        working = FieldRange();
      if (!parseObsolescent(word, working, spec))
        return invalid("key specification");
      key_pending = true;
      closePendingKey();
      return 0;
    }
    // A new start closes the one before it: "+1 +3" makes two keys.
    closePendingKey();
    working = FieldRange();
    if (!parseObsolescent(word[0] == '+' ? word : "+" + word, working, spec))
      return invalid("key specification");
    key_pending = true;
    return 0;
  }
  }
}

} // namespace vlqn
