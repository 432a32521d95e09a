// The built-in function names: codes, scopes and result types, the lookup of a name and the
// check of a reference's arguments.
#pragma once

#include <cstdint>
#include <string>

extern "C" {

struct BIF_ROW {
  char name[15]; // upper case, blank padded
  uint8_t code;
  uint8_t attribute; // BIF_NAME_TABLE: scope (2 anywhere, 3 procedures only); BIF_TYPE_TABLE: type
};

enum : uint8_t { BIF_SCOPE_ANY = 2, BIF_SCOPE_PROCEDURE = 3, BIF_FIXED = 1, BIF_CHARACTER = 2 };
enum : int32_t { BIF_ROWS = 50 }; // the last row is NOT_FOUND with code 0

extern const BIF_ROW BIF_NAME_TABLE[BIF_ROWS];
extern const BIF_ROW BIF_TYPE_TABLE[BIF_ROWS];

// Looks the statement compiler's current name up; *code is 0 when it is no built-in here.
void ZAMKCBIF(uint8_t *code);

// Checks the argument count of a reference to built-in CODE (flags bit 0x80: it carries a
// substring specification). On an error (*error 0x80) the reference entry on the semantic stack
// and its arguments become one value entry of the built-in's result type.
void ZAMKSBIF(uint8_t code, uint8_t flags, int32_t count, uint8_t *error);

} // extern "C"

namespace pp::macro {

// " WORD " for target system 1 to 10, one blank for none.
std::string systemWords(int16_t system);
// COUNTER: the run's counter advanced, five digits; past 99999 it starts again at 0 with 8666.
std::string nextCounter();
// COMPILETIME: DD.MON.YY HH:MM:SS from the compile date.
std::string compileTime();
// CHAR of VALUE: the digits alone (WIDTH < 0), or its last WIDTH digits with leading zeros.
std::string charText(int32_t value, int32_t width);

} // namespace pp::macro
