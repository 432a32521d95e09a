// The fixed-column RPG fields, their names and expressions, and the COBOL
// and PL/I word rules of the source text control.
#include "views/listing_line_analyser.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

// Finds the field, name or word at a position in a line of source text. findRpgField() chooses a
// column range by the line's type letter, from a table of these rows or through extendedFactor2();
// findRpgName() narrows that range to one name, and makeRpgExpression() rewrites a name as an
// expression. findWord() works from character classes instead. Positions taken and returned count
// from 1 over the whole line, while columns, as in these rows, count from 0 after the prefix and
// include both ends.
struct Row {
  char type;
  int32_t first, last;
  bool indicator;
};

// Plain-layout columns; the first matching row wins.
constexpr Row kDefinitionRows[] = {
    {'C', 12, 25, false}, {'C', 36, 49, false}, {'C', 50, 63, false}, {'C', 7, 8, true},
    {'C', 10, 11, true},  {'C', 71, 72, true},  {'C', 73, 74, true},  {'C', 75, 76, true},
    {'D', 7, 21, false},  {'I', 21, 30, false}, {'I', 49, 62, false}, {'I', 69, 70, true},
    {'I', 71, 72, true},  {'I', 73, 74, true},  {'O', 30, 43, false}, {'O', 22, 23, true},
    {'O', 25, 26, true},  {'O', 28, 29, true},
};

constexpr Row kExtensionRows[] = {
    {'C', 18, 27, false}, {'C', 33, 42, false}, {'C', 43, 48, false}, {'C', 7, 8, true},
    {'C', 10, 11, true},  {'C', 13, 14, true},  {'C', 16, 17, true},  {'C', 54, 55, true},
    {'C', 56, 57, true},  {'C', 58, 59, true},  {'E', 27, 32, false}, {'E', 46, 51, false},
    {'F', 33, 34, true},  {'F', 71, 72, true},  {'I', 7, 14, false},  {'I', 21, 30, false},
    {'I', 53, 58, false}, {'I', 19, 20, true},  {'I', 59, 60, true},  {'I', 61, 62, true},
    {'I', 63, 64, true},  {'I', 65, 66, true},  {'I', 67, 68, true},  {'I', 69, 70, true},
    {'O', 7, 14, false},  {'O', 32, 37, false}, {'O', 24, 25, true},  {'O', 27, 28, true},
    {'O', 30, 31, true},
};

constexpr const char *kKeywords = "CALLPDOUDOWEVALIFRETURNWHEN";

bool oneOf(char c, const char *set) {
  return c != '\0' && std::string(set).find(c) != std::string::npos;
}

} // namespace

bool ListingLineAnalyser::handles(int language) {
  return language == rpgDefinitions || language == cobol || language == rpgExtensions ||
         language == pli;
}

// Anything outside the line reads as a blank, so the scans below can run over a full column range
// on a short line. The sum is made in 64 bits so that a large column cannot overflow it.
char ListingLineAnalyser::at(const std::string &line, int32_t column) const {
  const int64_t index = int64_t(prefix_) + column;
  if (column < 0 || index < 0 || index >= int64_t(line.size()))
    return ' ';
  return line[size_t(index)];
}

// Looks for an operand in the long free-form area of a C line. decided tells the caller whether
// the opcode claims the line: false sends it on to the column table, true makes the returned field
// final, even an empty one.
ListingLineAnalyser::Field ListingLineAnalyser::extendedFactor2(const std::string &line,
                                                                int32_t column, int32_t shift,
                                                                bool &decided) const {
  decided = false;
  std::string opcode;
  for (int32_t i = 0; i < 6; ++i)
    opcode += at(line, 26 + shift + i);
  // Whatever follows a parenthesis is cut before trimming, so "EVAL(H" leaves "EVAL". Without one,
  // find() gives npos and substr() keeps all six characters.
  opcode = opcode.substr(0, opcode.find('('));
  const size_t from = opcode.find_first_not_of(" \t");
  // An all-blank opcode needs its own branch, because substr() throws when it is started at npos.
  opcode = from == std::string::npos
               ? std::string()
               : opcode.substr(from, opcode.find_last_not_of(" \t") - from + 1);
  for (char &c : opcode)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A blank opcode keeps the line on the factor and result columns.
  if (opcode.empty() || std::string(kKeywords).find(opcode) == std::string::npos)
    return {};
  decided = true;
  const char here = at(line, column);
  if (here == '(' || here == ')')
    return {};
  const int32_t low = 36 + shift, high = 80 + shift;
  int32_t end = high;
  for (int32_t i = column; i <= high; ++i)
    if (oneOf(at(line, i), ":;<=>*+,-./ '")) {
      end = i - 1;
      break;
    }
  int32_t start = low;
  for (int32_t i = column; i >= low; --i)
    if (oneOf(at(line, i), ":;<=>'()*+,-./ ")) {
      start = i + 1;
      break;
    }
  // A leading percent sign marks a built-in function, which is not a variable to look up.
  if (at(line, start) == '%')
    return {};
  int depth = 0;
  for (int32_t i = column; i <= end; ++i) {
    const char c = at(line, i);
    if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth < 0) {
      end = i - 1;
      depth = 0;
      break;
    }
  }
  // A parenthesis is left open when a delimiter cut the subscript short, as in ARR(I,J) seen from
  // ARR. No field is given then.
  if (depth > 0)
    return {};
  Field found;
  found.kind = Field::field;
  found.first = start;
  found.last = end;
  return found;
}

ListingLineAnalyser::Field ListingLineAnalyser::findRpgField(int language, const std::string &line,
                                                             int32_t column) const {
  // Column 7 has to exist, as it is the first one tested for a comment.
  if (int64_t(line.size()) < int64_t(prefix_) + 8)
    return {};
  const bool definitions = language == rpgDefinitions;
  const char six = at(line, 6);
  // A digit in column 6, or a blank there with no star after it, means the specification starts
  // further right. In the definitions layout the shift is 5, so the type letter is read from
  // column 11 and the row D 7 to 21 covers 12 to 26.
  const bool numbered =
      std::isdigit(static_cast<unsigned char>(six)) != 0 || (six == ' ' && at(line, 7) != '*');
  const int32_t shift = numbered ? (definitions ? 5 : 6) : 0;
  if (at(line, 7 + shift) == '*') {
    Field comment;
    comment.kind = Field::comment;
    return comment;
  }
  char type = at(line, 6 + shift);
  if (definitions) {
    // Only the definitions layout accepts a lower-case type letter; in the other one it matches
    // nothing.
    type = static_cast<char>(std::toupper(static_cast<unsigned char>(type)));
    if (!oneOf(type, "CDIO"))
      return {};
  } else if (!oneOf(type, "CEFIO")) {
    return {};
  }
  if (definitions && type == 'C' && column >= 36 + shift && column <= 80 + shift) {
    bool decided = false;
    const Field extended = extendedFactor2(line, column, shift, decided);
    if (decided)
      return extended;
  }
  // Generic because the two tables are arrays of different lengths. Rows hold unshifted columns,
  // so the shift goes into both the comparison and the result.
  const auto lookUp = [&](const auto &rows) -> Field {
    for (const Row &row : rows)
      if (row.type == type && column >= row.first + shift && column <= row.last + shift) {
        Field found;
        found.kind = Field::field;
        found.first = row.first + shift;
        found.last = row.last + shift;
        found.indicator = row.indicator;
        return found;
      }
    return {};
  };
  return definitions ? lookUp(kDefinitionRows) : lookUp(kExtensionRows);
}

// Narrows the field first at a colon, then to the inside of a pair of parentheses, and rejects
// what is left if it is blank. start and end are written only when the result is true.
bool ListingLineAnalyser::findRpgName(int language, const std::string &line, int32_t position,
                                      int32_t &start, int32_t &end) const {
  const int32_t column = position - prefix_ - 1;
  const Field field = findRpgField(language, line, column);
  if (field.kind != Field::field)
    return false;
  int32_t first = field.first, last = field.last;
  const int32_t lineLast = static_cast<int32_t>(line.size()) - prefix_ - 1;
  // The table may give a field that runs past the end of a short line.
  last = std::min(last, lineLast);
  bool colon = false;
  // A colon splits the field, and the side holding the column is kept: in AB:CD a column on B
  // gives AB and one on C gives CD.
  for (int32_t i = column; i <= last; ++i)
    if (at(line, i) == ':') {
      last = i - 1;
      colon = true;
      break;
    }
  if (!colon)
    for (int32_t i = column; i >= first; --i)
      if (at(line, i) == ':') {
        first = i + 1;
        break;
      }
  const int32_t keptFirst = first, keptLast = last;
  bool closed = false, opened = false;
  for (int32_t i = column; i <= last; ++i)
    if (at(line, i) == ')') {
      last = i - 1;
      closed = true;
      break;
    }
  if (closed)
    for (int32_t i = column; i >= first; --i)
      if (at(line, i) == '(') {
        first = i + 1;
        opened = true;
        break;
      }
  if (!(closed && opened && column >= first && column <= last)) {
    first = keptFirst;
    last = keptLast;
  }
  bool blank = true;
  for (int32_t i = first; i <= last; ++i)
    if (at(line, i) != ' ')
      blank = false;
  if (blank)
    return false;
  // The results count from 1, and end is one past the last character. With no prefix, columns 12
  // to 25 become 13 and 27.
  start = first + prefix_ + 1;
  end = last + prefix_ + 2;
  return true;
}

void ListingLineAnalyser::makeRpgExpression(int language, const std::string &line,
                                            int32_t startPosition, std::string &text) const {
  const Field field = findRpgField(language, line, startPosition - prefix_ - 1);
  if (field.kind == Field::none)
    return;
  // An indicator field holds only the number, so 01 becomes *IN01.
  if (field.indicator) {
    text = "*IN" + text;
    return;
  }
  if (language != rpgExtensions)
    return;
  const size_t comma = text.find(',');
  if (comma != std::string::npos) {
    text[comma] = '(';
    text += ')';
  }
}

// findWord() asks only whether the class is 0, which ends a word. The hyphen joins names in COBOL
// alone, the ampersand and underscore in PL/I alone.
int ListingLineAnalyser::charClass(int language, char c) {
  if (c >= '0' && c <= '9')
    return 1;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
    return 2;
  if (language == cobol && c == '-')
    return 3;
  if (language == pli && c == '&')
    return 4;
  if (language == pli && c == '_')
    return 5;
  return 0;
}

// Grows outwards from position, which is itself not tested, so the result covers at least that one
// character. In the COBOL text MOVE CUST-ID, without a prefix, position 7 gives start 6 and end
// 13, one past the word.
bool ListingLineAnalyser::findWord(int language, const std::string &line, int32_t position,
                                   int32_t &start, int32_t &end) const {
  const auto classAt = [&](int32_t p) {
    return p >= 1 && p <= int32_t(line.size()) ? charClass(language, line[size_t(p - 1)]) : 0;
  };
  int32_t first = position;
  // The bound keeps the word from growing back into the prefix.
  while (first - 1 >= prefix_ + 1 && classAt(first - 1) != 0)
    --first;
  int32_t last = position;
  while (classAt(last + 1) != 0)
    ++last;
  start = first;
  end = last + 1;
  return true;
}
