// The built-in function table and the checks of a reference's arguments.
#include "macro_builtins.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

// The bound of 16 makes the compiler insist on 15 characters and a terminator. The terminator is
// dropped, so a row's name is 15 blank-padded bytes without a null and must be read by length.
constexpr BIF_ROW row(const char (&name)[16], uint8_t code, uint8_t attribute) {
  BIF_ROW r{};
  for (int i = 0; i < 15; ++i)
    r.name[i] = name[i];
  r.code = code;
  r.attribute = attribute;
  return r;
}

struct Entry {
  const char *name;
  uint8_t code, scope, type;
};

// Both tables take their rows from here in this order. Some codes stand under several names, such
// as 0xD1 for TRANSLATE and TRANS, and a search by code stops at the first, so rows sharing a code
// must share the type too. NOT_FOUND has to stay last because ZAMKCBIF leaves the last row out of
// its search.
constexpr Entry entries[BIF_ROWS] = {
    {"FIXED", 0xBE, 2, 1},       {"INDEX", 0xC3, 2, 1},       {"LENGTH", 0xB5, 2, 1},
    {"MACCOL", 0xC4, 3, 1},      {"MACGLMAR", 0xC0, 3, 1},    {"MACGRMAR", 0xC1, 3, 1},
    {"MACLMAR", 0xB8, 3, 1},     {"MACRMAR", 0xB9, 3, 1},     {"NUMBER", 0xB4, 3, 1},
    {"CHAR", 0xBD, 2, 2},        {"COMMENT", 0xBB, 2, 2},     {"MACCONC", 0xC2, 3, 2},
    {"MACDATE", 0xB6, 3, 2},     {"MACINDEX", 0xBF, 3, 2},    {"MACLABEL", 0xB3, 3, 2},
    {"MACLIST", 0xB0, 3, 2},     {"MACNAME", 0xB2, 3, 2},     {"MACPARM", 0xC5, 3, 2},
    {"MACTIME", 0xB7, 3, 2},     {"QUOTE", 0xBA, 2, 2},       {"REPEAT", 0xBC, 2, 2},
    {"MACKEYS", 0xC6, 3, 2},     {"SYSVERSION", 0xC7, 2, 2},  {"SYSRULESMOD", 0xC8, 2, 2},
    {"SYSENVLIST", 0xC9, 2, 2},  {"SYSENVQUERY", 0xCA, 2, 1}, {"DIM", 0xCB, 2, 1},
    {"LBOUND", 0xCC, 2, 1},      {"HBOUND", 0xCD, 2, 1},      {"MIN", 0xCE, 2, 1},
    {"MAX", 0xCF, 2, 1},         {"VERIFY", 0xD0, 2, 1},      {"TRANSLATE", 0xD1, 2, 2},
    {"TRANS", 0xD1, 2, 2},       {"MACRETCODE", 0xD2, 3, 1},  {"MACECHO", 0xD3, 3, 2},
    {"MACKEY", 0xD4, 3, 1},      {"COLLATE", 0xA1, 2, 2},     {"SUBSTR", 0xA2, 2, 2},
    {"COUNTER", 0xA3, 2, 2},     {"COMPILETIME", 0xA4, 2, 2}, {"PARMSET", 0xD4, 3, 1},
    {"SYSTEM", 0xC9, 2, 2},      {"SYSPARM", 0xC5, 2, 2},     {"ITEM", 0x71, 2, 2},
    {"ITEMCOUNT", 0x72, 2, 1},   {"MACARGS", 0x73, 3, 2},     {"MACPARMSET", 0xD4, 3, 1},
    {"COMPILEDATE", 0x74, 2, 2}, {"NOT_FOUND", 0, 0, 0}};

// Type chooses whether an entry's type or its scope becomes the attribute. The array sits in a
// struct because a function cannot return a plain array.
template <bool Type> constexpr auto makeTable() {
  struct Table {
    BIF_ROW rows[BIF_ROWS];
  } t{};
  for (int i = 0; i < BIF_ROWS; ++i) {
    // DIM overwrites the first three blanks and leaves twelve, the padding that the comparison in
    // ZAMKCBIF relies on. A name may have at most 15 characters.
    char name[16] = "               ";
    for (int j = 0; entries[i].name[j]; ++j)
      name[j] = entries[i].name[j];
    t.rows[i] = row(name, entries[i].code, Type ? entries[i].type : entries[i].scope);
  }
  return t;
}

constexpr auto name_table = makeTable<false>();
constexpr auto type_table = makeTable<true>();

bool in(uint8_t code, std::initializer_list<uint8_t> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Codes of the built-ins that take no argument.
constexpr std::initializer_list<uint8_t> no_argument = {
    0xC9, 0xC8, 0xC7, 0xC4, 0xC2, 0xB6, 0xD3, 0xC0, 0xC1, 0xBF, 0xC6, 0xB3,
    0xB0, 0xB8, 0xB9, 0xB2, 0xC5, 0xD2, 0x73, 0x74, 0xB7, 0xA3, 0xA4, 0xA1};

// Cuts the padding: the last nonblank of DIM is at index 2, so three characters remain. The view
// points into the row and copies nothing.
std::string_view nameOf(const BIF_ROW &r) {
  std::string_view name(r.name, 15);
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

} // namespace

extern "C" {

// The R list must grow with BIF_ROWS, or the rows beyond it would be filled with zeros.
const BIF_ROW BIF_NAME_TABLE[BIF_ROWS] = {
#define R(i) name_table.rows[i]
    R(0),  R(1),  R(2),  R(3),  R(4),  R(5),  R(6),  R(7),  R(8),  R(9),  R(10), R(11), R(12),
    R(13), R(14), R(15), R(16), R(17), R(18), R(19), R(20), R(21), R(22), R(23), R(24), R(25),
    R(26), R(27), R(28), R(29), R(30), R(31), R(32), R(33), R(34), R(35), R(36), R(37), R(38),
    R(39), R(40), R(41), R(42), R(43), R(44), R(45), R(46), R(47), R(48), R(49)};
#undef R
const BIF_ROW BIF_TYPE_TABLE[BIF_ROWS] = {
#define R(i) type_table.rows[i]
    R(0),  R(1),  R(2),  R(3),  R(4),  R(5),  R(6),  R(7),  R(8),  R(9),  R(10), R(11), R(12),
    R(13), R(14), R(15), R(16), R(17), R(18), R(19), R(20), R(21), R(22), R(23), R(24), R(25),
    R(26), R(27), R(28), R(29), R(30), R(31), R(32), R(33), R(34), R(35), R(36), R(37), R(38),
    R(39), R(40), R(41), R(42), R(43), R(44), R(45), R(46), R(47), R(48), R(49)};
#undef R

// Looks up the run state's current name and gives back its code, or 0 when the name is no
// built-in, is not offered in this language mode or is out of scope in this pass.
void ZAMKCBIF(uint8_t *code) {
  const MACRO_RUN_STATE &r = *pp::macro::currentRun();
  *code = 0;
  // A longer name could match no row, and the limit also keeps the copy within key.
  if (r.current_name_length < 1 || r.current_name_length > 15)
    return;
  char key[15];
  std::memset(key, ' ', sizeof key);
  std::memcpy(key, r.current_name, static_cast<size_t>(r.current_name_length));
  const std::string_view name(key, static_cast<size_t>(r.current_name_length));
  if (r.language_mode != 0 &&
      (name == "SYSTEM" || name == "ITEM" || name == "ITEMCOUNT" || name == "MACARGS"))
    return;
  // SYSENVLIST and SYSTEM share 0xC9, so each mode reaches that code by just one of the two names.
  if (r.language_mode == 0 &&
      (name == "MACLIST" || name == "CHAR" || name == "MACRETCODE" || name == "DIM" ||
       name == "MACPARM" || name == "SYSENVLIST" || name == "MACGLMAR" || name == "MACGRMAR"))
    return;
  for (int i = 0; i < BIF_ROWS - 1; ++i)
    if (std::memcmp(BIF_NAME_TABLE[i].name, key, sizeof key) == 0) {
      const bool accepted =
          BIF_NAME_TABLE[i].attribute == BIF_SCOPE_ANY ||
          (BIF_NAME_TABLE[i].attribute == BIF_SCOPE_PROCEDURE && r.current_pass != 1);
      if (accepted)
        *code = BIF_NAME_TABLE[i].code;
      // Names are unique in the table, so a name that is out of scope ends the search as well,
      // with the code still 0.
      return;
    }
}

// Checks the argument count of a built-in. On a mismatch it reports one message, sets error to
// 0x80 and puts a value in place of the reference on the statement stack.
void ZAMKSBIF(uint8_t code, uint8_t flags, int32_t count, uint8_t *error) {
  MACRO_RUN_STATE &r = *pp::macro::currentRun();
  *error = 0;
  static constexpr std::initializer_list<uint8_t> extra_allowed = {
      0xC9, 0xC8, 0xC7, 0xB6, 0xD3, 0xBF, 0xC6, 0xB3, 0xB0, 0xB2, 0xC5, 0xB7, 0xA4};
  int32_t message = 0;
  // This test comes first: a code off the list gets 8728 whatever its count, while a listed one
  // still goes through the count checks.
  if ((flags & 0x80) && !in(code, extra_allowed)) {
    message = 8728;
  } else if (count == 0) {
    if (!in(code, no_argument))
      message = 8729;
  } else if (count == 1) {
    // MIN and MAX of a single argument are reported here under their table name, but message stays
    // 0, so error stays 0 and the stack is left alone.
    if (code == 0xCE || code == 0xCF) {
      const BIF_ROW *row = std::find_if(BIF_NAME_TABLE, BIF_NAME_TABLE + BIF_ROWS,
                                        [&](const BIF_ROW &b) { return b.code == code; });
      const std::string_view name = nameOf(*row);
      pp::macro::report(8366, name.data(), static_cast<int32_t>(name.size()));
    } else if (code == 0xD1) {
      if (r.language_mode == 0)
        message = 8728;
    } else if (!in(code, {0xBD, 0xBB, 0xCB, 0xBE, 0xCD, 0xCC, 0xB5, 0xBA, 0xBC, 0xD4, 0xB0, 0x72,
                          0xB4, 0xCA})) {
      // A no-argument built-in given one argument is taken only as the compiler marks it.
      message = 8728;
    }
  } else if (count == 2) {
    if (!in(code, {0xBD, 0xCB, 0xCD, 0xC3, 0xCC, 0xCF, 0xCE, 0xBC, 0xD1, 0xD0, 0x71, 0xB0, 0xA2}))
      message = 8728;
  } else if (count == 3) {
    if (!in(code, {0xC3, 0xCF, 0xCE, 0xD1, 0xB0, 0xD0, 0xA2}))
      message = 8728;
  } else if (!in(code, {0xCF, 0xCE, 0xB0})) {
    message = 8728;
  }
  if (message == 0)
    return;
  pp::macro::report(message, r.current_name, std::min(r.current_name_length, 100));
  *error = 0x80;
  const BIF_ROW *type = std::find_if(BIF_TYPE_TABLE, BIF_TYPE_TABLE + BIF_ROWS,
                                     [&](const BIF_ROW &b) { return b.code == code; });
  // The reference and its arguments give way to one value entry of the result type.
  STMT_COMPILER_STATE &s = r.statement;
  // stack_top is the offset just past the top entry, and each entry holds the length of the one
  // below it. With a top of 100 and a length of 20 the entry starts at 80; if that one holds 30,
  // the next starts at 50.
  int32_t at = s.stack_top;
  int16_t length = s.stack_top_length;
  bool found = false;
  while (!found && at - length >= 0 && length > 0) {
    at -= length;
    const uint8_t *e = ZAMKUTR(s.stack_table, at);
    found = pp::macro::load<int16_t>(e + SE_KIND) == SE_REFERENCE;
    length = pp::macro::load<int16_t>(e + SE_BELOW);
  }
  // Without a reference the stack stays as it was, though error is already set.
  if (!found)
    return;
  // The length of the entry below must be read before the clearing, or later walks down the stack
  // would stop here.
  const int16_t below = pp::macro::load<int16_t>(ZAMKUTR(s.stack_table, at) + SE_BELOW);
  uint8_t *e = ZAMKUTR(s.stack_table, at);
  std::memset(e, 0, SV_SIZE);
  pp::macro::store<int16_t>(e + SE_KIND, SE_VALUE);
  pp::macro::store<int16_t>(e + SE_LENGTH, SV_SIZE);
  pp::macro::store<int16_t>(e + SE_BELOW, below);
  const bool fixed = type->attribute == BIF_FIXED;
  e[SV_KIND] = fixed ? 0x82 : 0x42;
  pp::macro::store<int32_t>(e + SV_VALUE, fixed ? 1 : 0);
  // Whatever lay above the reference is dropped by moving the top; offset, length and pointer must
  // change together.
  s.stack_top = at + SV_SIZE;
  s.stack_top_length = SV_SIZE;
  s.stack_pointer = ZAMKUTR(s.stack_table, s.stack_top);
}

} // extern "C"
