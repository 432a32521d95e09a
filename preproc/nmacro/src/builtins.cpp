// The built-in functions of the macro language.
#include "nmac_eval.h"

#include "nmac_run.h"
#include "pp_pli_services.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace nmac {
namespace {

// Computes a built-in function from arguments on the expression stack and leaves its value in
// their place. ORXNBIFE finds the first argument and calls compute(), which picks the code for the
// number; the answer comes back as a Result that owns its text, and only then are the arguments
// popped and the result pushed. Bad arguments are either repaired, with a message queued and a
// substitute value used, or end the run through EXIT_TO_DRIVER. The enumerators index kMinimum and
// kMaximum, so their order and the tables must change together.
enum Builtin : int16_t {
  BI_COLLATE = 1,
  BI_COMMENT,
  BI_COMPILEDATE,
  BI_COMPILETIME,
  BI_COPY,
  BI_COUNTER,
  BI_DIM,
  BI_DIMENSION,
  BI_HBOUND,
  BI_INDEX,
  BI_LBOUND,
  BI_LENGTH,
  BI_MACCOL,
  BI_MACLMAR,
  BI_MACRMAR,
  BI_MAX,
  BI_MIN,
  BI_PARMSET,
  BI_QUOTE,
  BI_REPEAT,
  BI_SUBSTR,
  BI_SYSPARM,
  BI_SYSTEM,
  BI_SYSVERSION,
  BI_TRANSLATE,
  BI_VERIFY,
};

// Argument limits by number; entry 0 is no built-in.
constexpr std::array<uint8_t, 27> kMinimum = {0, 0, 1, 0, 0, 2, 0, 1, 1, 1, 2, 1, 1, 0,
                                              0, 0, 1, 1, 1, 1, 2, 2, 0, 0, 0, 2, 2};
// Read in parallel with kMinimum: entry 10, BI_INDEX, has 2 there and 3 here, so its third
// argument is optional.
constexpr std::array<uint8_t, 27> kMaximum = {0, 0, 1,  0,  0, 2, 0, 2, 2, 2, 3, 2, 1, 0,
                                              0, 0, 63, 63, 1, 1, 2, 3, 0, 0, 0, 3, 3};

// Limit for the second and third arguments of TRANSLATE; the string being translated is not held
// to it.
constexpr int16_t kPieceLength = 32767;

// Inserts are numbered in the order added, so this must come before the other inserts of a
// message.
void nameInsert(int16_t number) {
  addNameInsert(INTERN_IN_TABLE(run().name_table, BUILTIN_NAME(number),
                                static_cast<int32_t>(std::strlen(BUILTIN_NAME(number)))));
}

// Returns after queueing, so the caller must go on with a usable value of its own.
void repaired(int32_t message, int16_t number, bool named) {
  if (named)
    nameInsert(number);
  QUEUE_MESSAGE(message);
}

// Stops with MESSAGE, the built-in's name first when NAMED.
[[noreturn]] void stop(int32_t message, int16_t number, bool named) {
  repaired(message, number, named);
  EXIT_TO_DRIVER();
}

// The view does not own its characters. Use it only while the argument is still on the stack.
std::string_view stringArg(int32_t index) {
  return {EXP_GET_STR_ADDR(index), static_cast<size_t>(EXP_GET_STR_LEN(index))};
}

// Fixed and Truth use integer, Temporary and Pooled use text. The last two differ in where
// ORXNBIFE stores the characters.
struct Result {
  enum Kind { Fixed, Truth, Temporary, Pooled } kind = Fixed;
  int32_t integer = 0;
  std::string text;
};

Result fixed(int32_t value) { return {Result::Fixed, value, {}}; }
Result temporary(std::string text) { return {Result::Temporary, 0, std::move(text)}; }
Result pooled(std::string text) { return {Result::Pooled, 0, std::move(text)}; }

// Called with the length of the result before it is built, so an overlong text is never assembled.
void checkLength(size_t length, int32_t message, int16_t number) {
  if (length > static_cast<size_t>(kWorkAreaSize))
    stop(message, number, true);
}

// A comment delimiter inside the text would open or close a comment too early, so its star is
// replaced by an angle bracket. Each pair stays two characters long, which is why the result is
// exactly four longer than the argument.
Result comment(std::string_view s) {
  checkLength(s.size() + 4, 3817, BI_COMMENT);
  std::string out = "/*";
  for (size_t i = 0; i < s.size(); ++i) {
    if (i + 1 < s.size() && s[i] == '/' && s[i + 1] == '*') {
      out += "/>";
      // Skips the star as well, so that it cannot also count as the start of a closing delimiter.
      ++i;
    } else if (i + 1 < s.size() && s[i] == '*' && s[i + 1] == '/') {
      out += "</";
      ++i;
    } else {
      out += s[i];
    }
  }
  return temporary(out + "*/");
}

// A leading zero of the day becomes a blank: day 05 of month 03 starts the text with a blank and
// 5.MAR. before the last two digits of the year.
std::string compileTime(const PP_OPTION_BLOCK &o) {
  static const char *const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const int month = (o.date_month[0] - '0') * 10 + (o.date_month[1] - '0');
  std::string out;
  out += o.date_day[0] == '0' ? ' ' : o.date_day[0];
  out += o.date_day[1];
  out += '.';
  out += month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
  out += '.';
  out.append(o.date_year + 2, 2);
  out += ' ';
  out.append(o.time_hour, 2);
  out += '.';
  out.append(o.time_minute, 2);
  out += '.';
  out.append(o.time_second, 2);
  return out;
}

Result repeat(int16_t number, int32_t base) {
  const std::string_view s = stringArg(base);
  int32_t k = EXP_GET_INT_VALUE(base + 1);
  if (k < 0) {
    repaired(3514, number, true);
    k = 0;
  }
  // COPY of AB with 3 gives ABABAB, REPEAT gives one more AB. The sum is formed in 64 bits because
  // k + 1 could overflow an int32_t.
  const int64_t count = number == BI_REPEAT ? int64_t{k} + 1 : k;
  if (static_cast<int64_t>(s.size()) * count > kWorkAreaSize) {
    nameInsert(number);
    addIntegerInsert(static_cast<int32_t>(s.size()));
    addIntegerInsert(static_cast<int32_t>(count));
    QUEUE_MESSAGE(3813);
    EXIT_TO_DRIVER();
  }
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    out += s;
  return temporary(out);
}

// A fresh run starts at 0, so the first call answers 00001. The call after 99999 queues message
// 3511 and answers 00000.
Result counter() {
  RunState &s = run();
  if (s.counter >= 99999) {
    QUEUE_MESSAGE(3511);
    s.counter = 0;
  } else {
    ++s.counter;
  }
  char digits[12];
  std::snprintf(digits, sizeof digits, "%05d", s.counter % 100000);
  return pooled(digits);
}

Result bound(int16_t number, int32_t base, int32_t n) {
  const EXP_ENTRY &array = stackEntry(base);
  // Checked first, because only then is value read as the symbol of an array.
  if (array.storage_class != EXP_ARRAY)
    stop(3770, number, true);
  const auto &entry = *static_cast<const SYM_ENTRY *>(array.value);
  int32_t d = 1;
  if (n == 1) {
    if (entry.dimensions > 1)
      repaired(3523, number, true);
  } else {
    // An explicit dimension is brought into 1 to dimensions before it indexes bounds.
    d = EXP_GET_INT_VALUE(base + 1);
    if (d < 1) {
      repaired(3524, number, true);
      d = 1;
    } else if (d > entry.dimensions) {
      nameInsert(number);
      addIntegerInsert(entry.dimensions);
      QUEUE_MESSAGE(3525);
      d = entry.dimensions;
    }
  }
  const ARRAY_DIM &dim = entry.bounds[d - 1];
  if (number == BI_LBOUND)
    return fixed(dim.lower);
  if (number == BI_HBOUND)
    return fixed(dim.upper);
  // Both bounds count: 2 to 5 gives an extent of 4.
  return fixed(dim.upper - dim.lower + 1);
}

Result index(int32_t base, int32_t n) {
  const std::string_view s = stringArg(base);
  const std::string_view t = stringArg(base + 1);
  int32_t p = 1;
  if (n == 3) {
    p = EXP_GET_INT_VALUE(base + 2);
    if (p < 1)
      stop(3772, BI_INDEX, false);
  }
  // An empty search string answers 0 here, where find would report a match. A start beyond the
  // string also answers 0, without a message.
  if (t.empty() || static_cast<size_t>(p) > s.size())
    return fixed(0);
  // Converts between positions from 1 and offsets from 0: AB in ABCAB from position 2 is searched
  // from offset 1, found at offset 3 and answered as 4.
  const size_t at = s.find(t, static_cast<size_t>(p - 1));
  return fixed(at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1));
}

Result parmset(int32_t base) {
  const EXP_ENTRY &p = stackEntry(base);
  if (p.storage_class != EXP_VARIABLE)
    stop(3765, BI_PARMSET, true);
  const auto &entry = *static_cast<const SYM_ENTRY *>(p.value);
  if (!(entry.proc_flags & PROC_PARAMETER))
    stop(3764, BI_PARMSET, true);
  // The stored bit means not given, so it is inverted: 1 when the argument was supplied.
  return {Result::Truth, parameterNotGiven(entry.parameter) ? 0 : 1, {}};
}

Result substr(int32_t base, int32_t n) {
  const std::string_view s = stringArg(base);
  const auto len = static_cast<int32_t>(s.size());
  int32_t i = EXP_GET_INT_VALUE(base + 1);
  if (i < 1) {
    QUEUE_MESSAGE(3617);
    i = 1;
  } else if (i > len + 1) {
    QUEUE_MESSAGE(3618);
    // One past the end is a valid start that leaves nothing. With five characters a start of 9
    // becomes 6, and the remaining length is 0.
    i = len + 1;
  }
  int32_t j = len - i + 1;
  if (n == 3) {
    j = EXP_GET_INT_VALUE(base + 2);
    if (j < 0) {
      QUEUE_MESSAGE(3619);
      j = 1;
    }
    if (j > len - i + 1) {
      QUEUE_MESSAGE(3620);
      j = len - i + 1;
    }
  }
  return temporary(std::string(s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(j))));
}

Result systemName(const PP_OPTION_BLOCK &o) {
  static const char *const kSystems[] = {" VOR ",  " VORTPL ", " ZOQ ",   " QAD ",
                                         " QUIL ", " HIX ",    " KAVOS ", " LIBRARY ",
                                         " LUNE ", " WIN ",    " DEBUG "};
  // Guards the index into kSystems, which has eleven entries numbered from 1.
  if (o.target_system < 1 || o.target_system > 11)
    LOGIC_ERROR("ORXNBIFE");
  return pooled(kSystems[o.target_system - 1]);
}

Result translate(int32_t base, int32_t n) {
  const std::string_view s = stringArg(base);
  const std::string_view t = stringArg(base + 1);
  const std::string_view f = n == 3 ? stringArg(base + 2) : std::string_view();
  if (t.size() > static_cast<size_t>(kPieceLength) || f.size() > static_cast<size_t>(kPieceLength))
    stop(3816, BI_TRANSLATE, false);
  std::array<uint8_t, 256> table{};
  if (n == 3) {
    // The first occurrence of a character in the "from" string counts.
    for (int c = 0; c < 256; ++c)
      table[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    // Runs backwards so that lower positions overwrite higher ones: from AA to XY sets A to Y,
    // then to X. Characters without a partner in t become blanks.
    for (size_t k = f.size(); k-- > 0;)
      table[static_cast<uint8_t>(f[k])] = k < t.size() ? static_cast<uint8_t>(t[k]) : ' ';
  } else {
    // Without a "from" string, t is indexed by character code, and codes beyond its length become
    // blanks.
    for (size_t c = 0; c < 256; ++c)
      table[c] = c < t.size() ? static_cast<uint8_t>(t[c]) : ' ';
  }
  std::string out(s);
  for (char &c : out)
    c = static_cast<char>(table[static_cast<uint8_t>(c)]);
  return temporary(out);
}

Result verify(int32_t base, int32_t n) {
  const std::string_view s = stringArg(base);
  const std::string_view c = stringArg(base + 1);
  int32_t p = 1;
  if (n == 3) {
    p = EXP_GET_INT_VALUE(base + 2);
    if (p < 1)
      stop(3772, BI_VERIFY, false);
  }
  const auto len = static_cast<int32_t>(s.size());
  // A start just past the end is accepted quietly, which also covers an empty string with the
  // default start. Anything further raises STRINGRANGE.
  if (p == len + 1)
    return fixed(0);
  if (p > len + 1) {
    run().pli->ORXPESGU(pp::PLI_STRINGRANGE);
    return fixed(0);
  }
  std::array<bool, 256> in_set{};
  for (const char ch : c)
    in_set[static_cast<uint8_t>(ch)] = true;
  // Answers the position from 1 of the first character outside the set: 12A4 checked against the
  // ten digits gives 3.
  for (int32_t i = p - 1; i < len; ++i)
    if (!in_set[static_cast<uint8_t>(s[static_cast<size_t>(i)])])
      return fixed(i + 1);
  return fixed(0);
}

// Arguments lie at base to base + n - 1. Nothing here compares n with the limits of the built-in,
// so the caller must have done that.
Result compute(int16_t number, int32_t base, int32_t n) {
  RunState &s = run();
  const PP_OPTION_BLOCK &o = *s.options;
  switch (number) {
  case BI_COLLATE:
    // The explicit length keeps a zero byte in the sequence from ending the string.
    return pooled(std::string(reinterpret_cast<const char *>(o.collating_sequence), 256));
  case BI_COMMENT:
    return comment(stringArg(base));
  case BI_COMPILEDATE:
    // Reads 17 characters from the start of date_year, so the option block must hold that many
    // from there.
    return pooled(std::string(o.date_year, 17));
  case BI_COMPILETIME:
    return pooled(compileTime(o));
  case BI_COPY:
  case BI_REPEAT:
    return repeat(number, base);
  case BI_COUNTER:
    return counter();
  case BI_DIM:
  case BI_DIMENSION:
  case BI_HBOUND:
  case BI_LBOUND:
    return bound(number, base, n);
  case BI_INDEX:
    return index(base, n);
  case BI_LENGTH:
    return fixed(EXP_GET_STR_LEN(base));
  case BI_MACCOL:
    return fixed(s.macro_column);
  case BI_MACLMAR:
    return fixed(o.left_margin);
  case BI_MACRMAR:
    return fixed(o.right_margin);
  case BI_MAX:
  case BI_MIN: {
    // Starting from the first argument lets a single argument answer itself.
    int32_t r = EXP_GET_INT_VALUE(base);
    for (int32_t i = 1; i < n; ++i) {
      const int32_t v = EXP_GET_INT_VALUE(base + i);
      r = number == BI_MAX ? std::max(r, v) : std::min(r, v);
    }
    return fixed(r);
  }
  case BI_PARMSET:
    return parmset(base);
  case BI_QUOTE: {
    const std::string_view text = stringArg(base);
    checkLength(text.size() + 2, 3817, BI_QUOTE);
    return temporary("'" + std::string(text) + "'");
  }
  case BI_SUBSTR:
    return substr(base, n);
  case BI_SYSPARM:
    // A negative length gives an empty string, and one larger than the field is cut to the field.
    return pooled(std::string(o.sysparm, static_cast<size_t>(std::clamp<int16_t>(
                                             o.sysparm_length, 0, sizeof o.sysparm))));
  case BI_SYSTEM:
    return systemName(o);
  case BI_SYSVERSION:
    return pooled(std::string(o.version, sizeof o.version) + std::string(9, ' '));
  case BI_TRANSLATE:
    return translate(base, n);
  case BI_VERIFY:
    return verify(base, n);
  default:
    break;
  }
  LOGIC_ERROR("ORXNBIFE");
}

} // namespace

// Answers 0 for an unknown number too, so 0 does not show that the built-in exists.
int builtinMinimum(int16_t number) {
  return number >= 1 && number <= 26 ? kMinimum[static_cast<size_t>(number)] : 0;
}

int builtinMaximum(int16_t number) {
  return number >= 1 && number <= 26 ? kMaximum[static_cast<size_t>(number)] : 0;
}

void ORXNBIFE(int16_t number, int32_t n) {
  if (number < 1 || number > 26 || n < 0 || n > stackTop())
    LOGIC_ERROR("ORXNBIFE");
  // With 7 entries and n = 3 the arguments are 5, 6 and 7, and the result becomes entry 5. With n
  // = 0 the base lies above the top and no argument is read.
  const int32_t base = stackTop() - n + 1;
  Result result = compute(number, base, n);
  // Must follow compute(), whose string views refer to the arguments.
  POP_VALUES(n);
  EXP_ENTRY *entry = PUSH_VALUE();
  const auto length = static_cast<int32_t>(result.text.size());
  switch (result.kind) {
  case Result::Fixed:
    entry->storage_class = EXP_TEMPORARY;
    entry->type = EXP_FIXED;
    entry->integer = result.integer;
    break;
  case Result::Truth:
    entry->storage_class = EXP_TRUTH;
    entry->type = EXP_BIT;
    entry->length = 1;
    entry->integer = result.integer;
    break;
  case Result::Pooled:
    entry->storage_class = EXP_POOLED;
    entry->type = EXP_CHAR;
    entry->length = length;
    // The class tells later readers what value points to: a POOL_STRING here, a TMP_BLOCK for a
    // temporary string.
    entry->value = KEEP_STRING(length, result.text.data());
    break;
  case Result::Temporary:
    entry->storage_class = EXP_TEMPORARY;
    entry->type = EXP_CHAR;
    entry->length = length;
    entry->value = NEW_TMP_BLOCK(length, result.text.data());
    break;
  }
}

} // namespace nmac
