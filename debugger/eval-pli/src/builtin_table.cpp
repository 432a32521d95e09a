// The built-in function table. Names are grouped by length and searched by
// halving within their group.
#include "builtin_table.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace plieval {

namespace {

// The code of a built-in is its position here plus one, and storeValue compares against such codes
// as plain numbers, so a new row in the middle would shift every code after it. A row gives the
// name, least and most arguments, whether the first may be an aggregate, handler class, index
// within that class, and whether the counts apply. ATAN takes one or two arguments and goes to
// class 5, the math handler, as its number 3. Rows ending in false are refused by
// EVAL_BUILTIN_CALL whatever their arguments.
constexpr BuiltinEntry kEntries[kBuiltinCount] = {
    {"ABS", 1, 1, 0, 2, 1, true},
    {"ACOS", 1, 1, 0, 5, 1, true},
    {"ADD", 3, 4, 0, 1, 1, true},
    {"ADDR", 1, 1, 1, 9, 1, true},
    {"ALL", 1, 1, 1, 7, 1, true},
    {"ALLOCATION", 1, 1, 1, 9, 2, true},
    {"ALLOCN", 1, 1, 1, 9, 3, true},
    {"ANY", 1, 1, 1, 7, 2, true},
    {"ASIN", 1, 1, 0, 5, 2, true},
    {"ATAN", 1, 2, 0, 5, 3, true},
    {"ATAND", 1, 2, 0, 5, 4, true},
    {"ATANH", 1, 1, 0, 5, 5, true},
    {"BIN", 1, 3, 0, 1, 2, true},
    {"BINVALUE", 1, 1, 0, 9, 4, true},
    {"BINARY", 1, 3, 0, 1, 3, true},
    {"BINARYVALUE", 1, 1, 0, 9, 5, true},
    {"BIT", 1, 2, 0, 6, 1, true},
    {"BOOL", 3, 3, 0, 6, 2, true},
    {"CEIL", 1, 1, 0, 2, 2, true},
    {"CHAR", 1, 2, 0, 6, 3, true},
    {"COMPLETION", 1, 1, 0, 11, 1, true},
    {"COMPLEX", 2, 2, 0, 2, 3, true},
    {"CONJG", 1, 1, 0, 2, 4, true},
    {"COPY", 2, 2, 0, 6, 4, true},
    {"COS", 1, 1, 0, 5, 6, true},
    {"COSD", 1, 1, 0, 5, 7, true},
    {"COSH", 1, 1, 0, 5, 8, true},
    {"COUNT", 1, 1, 0, 10, 1, true},
    {"CPLN", 1, 1, 0, 11, 2, true},
    {"CPLX", 2, 2, 0, 2, 5, true},
    {"CSTG", 1, 1, 1, 9, 6, true},
    {"CURRENTSTORAGE", 1, 1, 1, 9, 7, true},
    {"DATAFIELD", 0, 0, 0, 8, 1, true},
    {"DATE", 0, 0, 0, 13, 1, true},
    {"DATETIME", 0, 1, 0, 13, 2, true},
    {"DEC", 1, 3, 0, 1, 4, true},
    {"DECIMAL", 1, 3, 0, 1, 5, true},
    {"DIM", 1, 2, 1, 7, 3, true},
    {"DIVIDE", 3, 4, 0, 1, 6, true},
    {"EMPTY", 0, 0, 0, 9, 8, true},
    {"ENTRYADDR", 1, 1, 0, 9, 9, true},
    {"ERF", 1, 1, 0, 5, 9, true},
    {"ERFC", 1, 1, 0, 5, 10, true},
    {"EXP", 1, 1, 0, 5, 11, true},
    {"FIXED", 1, 3, 0, 1, 7, true},
    {"FLOAT", 1, 2, 0, 1, 8, true},
    {"FLOOR", 1, 1, 0, 2, 6, true},
    {"GRAPHIC", 1, 2, 0, 6, 5, true},
    {"HBOUND", 1, 2, 1, 7, 4, true},
    {"HIGH", 1, 1, 0, 6, 6, true},
    {"IMAG", 1, 1, 0, 2, 7, true},
    {"INDEX", 2, 3, 0, 14, 1, true},
    {"LBOUND", 1, 2, 1, 7, 5, true},
    {"LENGTH", 1, 1, 0, 14, 2, true},
    {"LINENO", 1, 1, 0, 10, 2, true},
    {"LOG", 1, 1, 0, 5, 12, true},
    {"LOG10", 1, 1, 0, 5, 13, true},
    {"LOG2", 1, 1, 0, 5, 14, true},
    {"LOW", 1, 1, 0, 6, 7, true},
    {"MAX", 2, 64, 0, 2, 8, true},
    {"MIN", 2, 64, 0, 2, 9, true},
    {"MOD", 2, 2, 0, 2, 10, true},
    {"MPSTR", 2, 3, 0, 6, 8, true},
    {"MULTIPLY", 3, 4, 0, 1, 9, true},
    {"NULL", 0, 0, 0, 9, 10, true},
    {"OFFSET", 2, 2, 0, 9, 11, true},
    {"ONCHAR", 0, 0, 0, 8, 2, true},
    {"ONCODE", 0, 0, 0, 8, 3, true},
    {"ONCOUNT", 0, 0, 0, 8, 4, true},
    {"ONFILE", 0, 0, 0, 8, 5, true},
    {"ONKEY", 0, 0, 0, 8, 6, true},
    {"ONLOC", 0, 0, 0, 8, 7, true},
    {"ONSOURCE", 0, 0, 0, 8, 8, true},
    {"PAGENO", 1, 1, 0, 10, 3, true},
    {"PLICANC", 0, 0, 0, 12, 1, true},
    {"PLICKPT", 0, 4, 0, 12, 2, true},
    {"PLIDUMP", 0, 2, 0, 12, 3, true},
    {"PLIREST", 0, 0, 0, 12, 4, true},
    {"PLIRETC", 1, 1, 0, 12, 5, true},
    {"PLIRETV", 0, 0, 0, 11, 3, true},
    {"PLISRTA", 4, 7, 0, 12, 6, true},
    {"PLISRTB", 5, 8, 0, 12, 7, true},
    {"PLISRTC", 5, 8, 0, 12, 8, true},
    {"PLISRTD", 6, 9, 0, 12, 9, true},
    {"PLITEST", 0, 1, 0, 12, 10, true},
    {"POINTER", 2, 2, 0, 9, 12, true},
    {"POINTERADD", 2, 2, 0, 9, 13, true},
    {"POINTERVALUE", 1, 1, 0, 9, 14, true},
    {"POLY", 2, 2, 0, 7, 6, true},
    {"PREC", 2, 3, 0, 1, 10, true},
    {"PRECISION", 2, 3, 0, 1, 11, true},
    {"PRIORITY", 0, 1, 0, 11, 4, true},
    {"PROD", 1, 1, 1, 7, 7, true},
    {"PTR", 2, 2, 0, 9, 15, true},
    {"PTRADD", 2, 2, 0, 9, 16, true},
    {"PTRVALUE", 1, 1, 0, 9, 17, true},
    {"REAL", 1, 1, 0, 2, 11, true},
    {"REPEAT", 2, 2, 0, 6, 9, true},
    {"ROUND", 2, 2, 0, 2, 12, true},
    {"SAMEKEY", 1, 1, 0, 10, 4, true},
    {"SIGN", 1, 1, 0, 2, 13, true},
    {"SIN", 1, 1, 0, 5, 15, true},
    {"SIND", 1, 1, 0, 5, 16, true},
    {"SINH", 1, 1, 0, 5, 17, true},
    {"SQRT", 1, 1, 0, 5, 18, true},
    {"STATUS", 1, 1, 0, 11, 5, true},
    {"STG", 1, 1, 1, 9, 18, true},
    {"STORAGE", 1, 1, 1, 9, 19, true},
    {"STRING", 1, 1, 1, 11, 6, true},
    {"SUBSTR", 2, 3, 0, 15, 1, true},
    {"SUM", 1, 1, 1, 7, 8, true},
    {"SYSNULL", 0, 0, 0, 9, 20, true},
    {"TAN", 1, 1, 0, 5, 19, true},
    {"TAND", 1, 1, 0, 5, 20, true},
    {"TANH", 1, 1, 0, 5, 21, true},
    {"TIME", 0, 0, 0, 13, 3, true},
    {"TRANSLATE", 2, 3, 0, 6, 10, true},
    {"TRUNC", 1, 1, 0, 2, 14, true},
    {"UNSPEC", 1, 1, 0, 11, 7, true},
    {"VERIFY", 2, 3, 0, 14, 3, true},
    {"CENTER", 2, 3, 0, 6, 11, true},
    {"CENTERLEFT", 2, 3, 0, 6, 12, true},
    {"CENTERRIGHT", 2, 3, 0, 6, 13, true},
    {"CENTRE", 2, 3, 0, 6, 14, true},
    {"CENTRELEFT", 2, 3, 0, 6, 15, true},
    {"CENTRERIGHT", 2, 3, 0, 6, 16, true},
    {"CHARACTER", 1, 2, 0, 6, 17, true},
    {"COLLATE", 0, 0, 0, 11, 8, true},
    {"COMPARE", 3, 3, 0, 9, 21, true},
    {"COTAN", 1, 1, 0, 5, 22, true},
    {"COTAND", 1, 1, 0, 5, 23, true},
    {"CURRENTSIZE", 1, 1, 1, 9, 22, true},
    {"DAYS", 0, 2, 0, 13, 4, true},
    {"DAYSTODATE", 1, 2, 0, 13, 5, true},
    {"DAYSTOSECS", 1, 1, 0, 13, 6, true},
    {"DIMENSION", 1, 2, 1, 7, 9, true},
    {"ENDFILE", 1, 1, 0, 10, 5, true},
    {"EPSILON", 1, 1, 0, 3, 1, true},
    {"EXPONENT", 1, 1, 0, 3, 2, true},
    {"FILEOPEN", 1, 1, 0, 10, 6, true},
    {"GAMMA", 1, 1, 0, 5, 24, true},
    {"HEX", 1, 2, 0, 11, 9, true},
    {"HEXIMAGE", 2, 3, 0, 11, 10, true},
    {"HUGE", 1, 1, 0, 3, 3, true},
    {"IAND", 1, 64, 0, 4, 1, true},
    {"IEOR", 2, 2, 0, 4, 2, true},
    {"IOR", 1, 64, 0, 4, 3, true},
    {"LEFT", 2, 3, 0, 6, 18, true},
    {"LOGGAMMA", 1, 1, 0, 5, 25, true},
    {"LOWER2", 2, 2, 0, 4, 4, true},
    {"MAXLENGTH", 1, 1, 0, 14, 4, true},
    {"MAXEXP", 1, 1, 0, 3, 4, true},
    {"MINEXP", 1, 1, 0, 3, 5, true},
    {"OFFSETADD", 2, 2, 0, 9, 23, true},
    {"OFFSETDIFF", 2, 2, 0, 9, 24, true},
    {"OFFSETSUBTRACT", 2, 2, 0, 9, 25, true},
    {"OFFSETVALUE", 1, 1, 0, 9, 26, true},
    {"OMITTED", 1, 1, 1, 11, 11, true},
    {"ONGSOURCE", 0, 0, 0, 8, 9, true},
    {"PLACES", 1, 1, 0, 3, 6, true},
    {"PLIFILL", 3, 3, 0, 12, 11, true},
    {"PLIMOVE", 3, 3, 0, 12, 12, true},
    {"POINTERDIFF", 2, 2, 0, 9, 27, true},
    {"POINTERSUBTRACT", 2, 2, 0, 9, 28, true},
    {"POS", 0, 0, 0, 9, 29, true},
    {"POSITION", 0, 0, 0, 9, 30, true},
    {"PRED", 1, 1, 0, 3, 7, true},
    {"PTRDIFF", 2, 2, 0, 9, 31, true},
    {"PTRSUBTRACT", 2, 2, 0, 9, 32, true},
    {"RADIX", 1, 1, 0, 3, 8, true},
    {"RAISE2", 2, 2, 0, 4, 5, true},
    {"RANDOM", 0, 1, 0, 11, 12, true},
    {"REM", 2, 2, 0, 2, 15, true},
    {"REVERSE", 1, 1, 0, 6, 19, true},
    {"RIGHT", 2, 3, 0, 6, 20, true},
    {"SCALE", 2, 2, 0, 3, 9, true},
    {"SEARCH", 2, 3, 0, 14, 5, true},
    {"SEARCHR", 2, 3, 0, 14, 6, true},
    {"SECS", 0, 2, 0, 13, 7, true},
    {"SECSTODATE", 1, 2, 0, 13, 8, true},
    {"SECSTODAYS", 1, 1, 0, 13, 9, true},
    {"SIGNED", 1, 3, 0, 1, 12, true},
    {"SIZE", 1, 1, 1, 9, 33, true},
    {"SUBTRACT", 3, 4, 0, 1, 13, true},
    {"SUCC", 1, 1, 0, 3, 10, true},
    {"TINY", 1, 1, 0, 3, 11, true},
    {"TRIM", 1, 3, 0, 14, 7, true},
    {"UNSIGNED", 1, 3, 0, 1, 14, true},
    {"VALID", 1, 1, 0, 11, 13, true},
    {"VERIFYR", 2, 3, 0, 14, 8, true},
    {"WEEKDAY", 0, 1, 0, 13, 10, true},
    {"INOT", 1, 1, 0, 4, 6, true},
    {"ISLL", 2, 2, 0, 4, 7, true},
    {"ISRL", 2, 2, 0, 4, 8, true},
    {"EDIT", 2, 2, 0, 11, 14, true},
    {"TALLY", 2, 2, 0, 14, 9, true},
    {"PACKAGENAME", 0, 0, 0, 11, 15, true},
    {"PROCEDURENAME", 0, 0, 0, 11, 16, true},
    {"PROCNAME", 0, 0, 0, 11, 17, true},
    {"LOC", 1, 1, 0, 9, 34, true},
    {"LOCATION", 1, 1, 0, 9, 35, true},
    {"BITLOC", 1, 1, 0, 9, 36, true},
    {"BITLOCATION", 1, 1, 0, 9, 37, true},
    {"ORDINALLOW", 1, 1, 0, 16, 1, true},
    {"ORDINALHIGH", 1, 1, 0, 16, 2, true},
    {"ORDINALPRED", 1, 1, 0, 16, 3, true},
    {"ORDINALSUCC", 1, 1, 0, 16, 4, true},
    {"ORDINALNAME", 1, 1, 0, 16, 5, true},
    {"ONFEEDBACK", 0, 0, 0, 8, 10, true},
    {"FINDCHAR", 3, 3, 0, 9, 38, true},
    {"UNLIMITED", 0, 0, 0, 11, 18, true},
    {"FLATTEN", 0, 0, 0, 11, 19, true},
    {"SEGMENT", 0, 0, 0, 11, 20, true},
    {"PLIOVER", 3, 3, 0, 12, 13, true},
    {"SOURCELINE", 0, 0, 0, 11, 21, true},
    {"SOURCEFILE", 0, 0, 0, 11, 22, true},
    {"ONCONDCOND", 0, 0, 0, 8, 11, true},
    {"AUTOMATIC", 1, 1, 0, 9, 39, true},
    {"INSTANCE", 1, 2, 0, 9, 40, true},
    {"HANDLE", 1, 1, 0, 9, 41, true},
    {"CHARGRAPHIC", 1, 2, 0, 6, 21, true},
    {"CHARG", 1, 2, 0, 6, 22, true},
    {"AUTO", 1, 1, 0, 9, 42, true},
    {"PARENT", 0, 0, 0, 9, 43, true},
    {"SELF", 0, 0, 0, 9, 44, true},
    {"TYPE", 1, 1, 0, 9, 45, true},
    {"ALLOCATE", 1, 1, 0, 9, 46, true},
    {"ALLOC", 1, 1, 0, 9, 47, true},
    {"PLIFREE", 1, 1, 0, 12, 14, true},
    {"ACOSF", 0, 1, 0, 3, 12, true},
    {"ASINF", 0, 1, 0, 3, 13, true},
    {"ATANF", 0, 1, 0, 3, 14, true},
    {"COSF", 0, 1, 0, 3, 15, true},
    {"SINF", 0, 1, 0, 3, 16, true},
    {"SQRTF", 0, 1, 0, 3, 17, true},
    {"TANF", 0, 1, 0, 3, 18, true},
    {"AVAILABLEAREA", 1, 1, 0, 9, 48, true},
    {"THREADID", 1, 1, 0, 9, 49, true},
    {"PLISTSIZE", 0, 0, 0, 9, 50, true},
    {"ONCONDID", 0, 0, 0, 8, 12, true},
    {"STACKADDR", 0, 0, 0, 9, 51, true},
    {"PLIDELETE", 0, 0, 0, 12, 15, true},
    {"STACKSIZE", 0, 0, 0, 9, 52, true},
    {"FILEID", 0, 0, 0, 10, 7, false},
    {"RANK", 0, 0, 0, 11, 23, false},
    {"POOLCREATE", 0, 0, 0, 11, 24, false},
    {"POOLDESTROY", 0, 0, 0, 11, 25, false},
    {"POOLRESET", 0, 0, 0, 11, 26, false},
    {"VALIDDATE", 0, 0, 0, 13, 11, false},
    {"SYSTEM", 0, 0, 0, 11, 27, false},
    {"PLIASCII", 0, 0, 0, 12, 16, false},
    {"PLIEBCDIC", 0, 0, 0, 12, 17, false},
    {"FILEREAD", 0, 0, 0, 11, 28, false},
    {"FILEWRITE", 0, 0, 0, 11, 29, false},
    {"FILESIZE", 0, 0, 0, 11, 30, false},
    {"FILEDATETIME", 0, 0, 0, 11, 31, false},
    {"FILELOCATION", 0, 0, 0, 11, 32, false},
    {"FILELOC", 0, 0, 0, 11, 33, false},
    {"PRESENT", 0, 0, 0, 11, 34, false},
    {"BLOCKOFFSET", 0, 0, 0, 11, 35, false},
    {"UNALLOCATED", 0, 0, 0, 11, 36, false},
    {"VARGLIST", 0, 0, 0, 11, 37, false},
    {"VARGSIZE", 0, 0, 0, 11, 38, false},
    {"VARGADDR", 0, 0, 0, 11, 39, false},
};

// Must not be less than the length of the longest name in the table, because the constructor of
// Groups uses the length as an index without a check. The longest now is POINTERSUBTRACT with 15
// characters, so the groups from 16 up are empty.
constexpr uint32_t kLongestName = 31;

// Per name length, the codes of that length in ascending order of the names' bytes.
struct Groups {
  // Indexed by the length itself, hence one more element than the longest length; element 0 stays
  // empty as no entry has an empty name.
  std::array<std::vector<uint16_t>, kLongestName + 1> codes;
  // Sorts the codes into groups by name length, then orders each group. The table must have
  // exactly kBuiltinCount rows: with fewer, the rest would be zeroed entries with no name to
  // measure.
  Groups() {
    for (uint16_t code = 1; code <= kBuiltinCount; ++code)
      codes[std::strlen(kEntries[code - 1].name)].push_back(code);
    // The table is not in alphabetical order (BINVALUE stands before BINARY, and CENTER comes
    // after VERIFY), so without this sort the halving search would miss names that are present.
    for (auto &group : codes)
      std::sort(group.begin(), group.end(), [](uint16_t a, uint16_t b) {
        // strcmp compares bytes as unsigned, as memcmp does in compareName. Both must give the
        // same order, or the search turns to the wrong half.
        return std::strcmp(kEntries[a - 1].name, kEntries[b - 1].name) < 0;
      });
  }
};

const Groups &groups() {
  // Built at the first call and kept until the program ends. The language makes this first
  // construction happen once even when threads race for it, and later calls only read.
  static const Groups g;
  return g;
}

// The name need not end in a zero, so its size bounds the comparison. The caller must pass a code
// from the group of that same length, or memcmp could read past the table's name. A negative
// result means the name sorts before the entry.
int compareName(std::string_view name, uint16_t code) {
  // Same length: an unsigned byte comparison.
  return std::memcmp(name.data(), kEntries[code - 1].name, name.size());
}

} // namespace

// Codes start at 1, and 0 is what BUILTIN_CODE_OF returns for an unknown name, so 0 and codes
// above the table give null. The pointer leads into the constant table and is not to be freed.
// EVAL_BUILTIN_CALL and failBuiltin use it without a null check and so need a valid code.
const BuiltinEntry *builtinEntry(uint16_t code) {
  return code >= 1 && code <= kBuiltinCount ? &kEntries[code - 1] : nullptr;
}

// Finds the code of a name, or 0 when there is none. Bytes must match exactly, so abs in lower
// case is not found. For CURRENTSTORAGE, group 14 holds it and OFFSETSUBTRACT: the first middle is
// 1, the name sorts lower, high becomes 1, and the next middle 0 matches and returns 32.
uint16_t BUILTIN_CODE_OF(std::string_view name) {
  // This has to come before the group is picked, since a longer name would index past the array.
  // Names of 16 to 31 characters pass but meet an empty group and give 0.
  if (name.empty() || name.size() > kLongestName)
    return 0;
  const auto &group = groups().codes[name.size()];
  // The codes still possible lie from low up to but not including high. Each miss drops the middle
  // one as well, so the range shrinks on every pass and the loop ends.
  size_t low = 0, high = group.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const int c = compareName(name, group[middle]);
    // Names within a group all have the length searched for, so equal bytes mean the whole name
    // matches and not just its beginning.
    if (c == 0)
      return group[middle];
    if (c < 0)
      high = middle;
    else
      low = middle + 1;
  }
  return 0;
}

// A 0 has several meanings: the built-in may be called without arguments, as DATE is, its row has
// no counts, as with RANK, or the code is unknown. A caller that must tell them apart has to look
// at the entry.
uint8_t BUILTIN_MIN_ARGS(uint16_t code) {
  const BuiltinEntry *e = builtinEntry(code);
  return e != nullptr && e->counted ? e->min_args : 0;
}

// Here too 0 covers both a built-in that takes no arguments and one without counts.
// EVAL_BUILTIN_CALL therefore tests counted itself before it compares with the limit. The largest
// limit in the table is 64, for MAX, MIN, IAND and IOR.
uint8_t BUILTIN_MAX_ARGS(uint16_t code) {
  const BuiltinEntry *e = builtinEntry(code);
  return e != nullptr && e->counted ? e->max_args : 0;
}

// Speaks for the first argument only: EVAL_BUILTIN_CALL refuses an aggregate in any later place
// with 1042. HBOUND, for example, accepts an array first, but its second argument may not be one.
uint8_t BUILTIN_AGGREGATE_OK(uint16_t code) {
  const BuiltinEntry *e = builtinEntry(code);
  return e != nullptr && e->counted ? e->aggregate_ok : 0;
}

// Gives the number of names of one length, such as 2 for 14. Lengths beyond the array give 0
// instead of reading past its end, and so does length 0.
uint32_t builtinGroupSize(uint32_t length) {
  return length <= kLongestName ? static_cast<uint32_t>(groups().codes[length].size()) : 0;
}

} // namespace plieval
