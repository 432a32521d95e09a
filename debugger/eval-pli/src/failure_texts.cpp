// The text of each failure number, with its inserts, for the engine to show
// when it refuses an expression: the refusal of the latest request.
#include "expression_entries.hpp"
#include "pli_eval.hpp"
#include "pli_types.h"

#include <string>

namespace plieval {

namespace {

// One row of the lookup table. The text is a plain C string in which only %1 and %2 are special;
// refusalText replaces those marks when it builds the message, so a row never holds a finished
// message if it has a mark.
struct FailureText {
  // The named constants and the bare numbers share one number space, and failureText takes the
  // first row that matches. A number used twice would therefore always show the text of its
  // earlier row.
  int number;
  const char *text; // %1 and %2: the inserts
};

// The order of the rows carries no meaning, and the array takes its size from them, so a new
// failure needs only a new row. A row with %1 or %2 also relies on the code that refuses to have
// stored that insert, as the parser does with SET_INSERT_TEXT(1, ...) before it sets 1008.
constexpr FailureText kTexts[] = {
    {kNoSymbolTables, "The program carries no PL/I symbol tables at this location."},
    {kHeldInRegister, "%1 is held in a register at this line: its storage is not what the "
                      "program reads."},
    {kZeroDivide, "The expression divides by zero (ZERODIVIDE)."},
    {kFixedOverflow, "A fixed-point result has more digits than its precision allows "
                     "(FIXEDOVERFLOW)."},
    {kSize, "A value has more digits than the precision that holds it (SIZE)."},
    {kConversion, "A character string does not hold a value of the type it is converted to "
                  "(CONVERSION)."},
    {kOverflow, "A floating-point result is too large to be held (OVERFLOW)."},
    {kUnderflow, "A floating-point result is too small to be held (UNDERFLOW)."},
    {kStringSize, "A string is longer than the string that holds it (STRINGSIZE)."},
    {kBuiltinNotEvaluated, "The built-in function %1 is not evaluated here."},
    {kPowerNotEvaluated, "The power operator ** is not evaluated here."},
    {1002, "The name %1 is not known here."},
    {1003, "The evaluator has no storage left."},
    {1007, "A name cannot begin with the character _."},
    {1008, "The character %1 is not valid in a PL/I expression."},
    {1009, "A comment is not closed."},
    {1010, "A string is not closed."},
    {1011, "The characters */ stand outside a comment."},
    {1012, "An exponent has no digit."},
    {1013, "A name is longer than 31 characters."},
    {1014, "A name or a literal follows the previous one without a separator."},
    {1015, "A hexadecimal literal has a character that is not a hexadecimal digit."},
    {1016, "An X literal has an odd number of hexadecimal digits."},
    {1017, "A GX literal has a number of digits that is not a multiple of 4."},
    {1018, "A B literal has a digit other than 0 or 1."},
    {1019, "A FIXED DECIMAL constant has more than 31 digits."},
    {1020, "A FIXED BINARY constant has more than 31 digits."},
    {1021, "A binary constant has a digit other than 0 or 1."},
    {1022, "A binary FLOAT constant has more than 64 digits."},
    {1023, "A decimal FLOAT constant has more than 18 digits."},
    {1024, "A double-byte character stands where its single-byte form may not."},
    {1025, "A literal holds double-byte characters, which it cannot hold."},
    {1026, "A token is longer than 4095 characters."},
    {1027, "A constant has more than 31 digits, or an XN literal more than 8."},
    {1028, "A G literal is not made of double-byte characters."},
    {1029, "A FIXED DECIMAL constant has more than 31 digits."},
    {1030, "A binary FLOAT constant has more than 64 digits."},
    {1031, "A binary FLOAT exponent has more than 5 digits."},
    {1032, "A decimal FLOAT exponent has more than 4 digits."},
    {1033, "A decimal FLOAT constant has more than 18 digits."},
    {1041, "The expression is too deeply nested to be evaluated."},
    {1042, "An array or a structure cannot be used here."},
    {1043, "A subscript cannot be an array or a structure."},
    {1044, "The reference has fewer subscripts than its dimensions."},
    {1045, "The reference has more subscripts than its dimensions."},
    {1046, "A subscript is below its lower bound."},
    {1047, "A subscript is above its upper bound."},
    {1049, "A prefix + or - needs an arithmetic or string operand."},
    {1050, "The operands of &, | and ^ must be computational."},
    {1051, "A subscript must be computational."},
    {1052, "The operands of || must be computational."},
    {1059, "The qualifier of a locator cannot be an array or a structure."},
    {1060, "The qualifier of -> must be a POINTER, that of .. a typed structure."},
    {1061, "A locator qualifies only a BASED variable."},
    {1062, "Operands of this kind cannot be compared."},
    {1063, "A program-control value cannot be assigned to a computational variable."},
    {1064, "A computational value cannot be assigned to a program-control variable."},
    {1065, "A value of this type cannot be assigned."},
    {1068, "The operands of + cannot be %1 and %2."},
    {1070, "The operands of - cannot be %1 and %2."},
    {1072, "The operands of * cannot be %1 and %2."},
    {1074, "The operands of / cannot be %1 and %2."},
    {1076, "The argument of %1 must be computational."},
    {1077, "%1 has no complex form."},
    {1078, "The first argument of %1 cannot be complex."},
    {1079, "The second argument of %1 cannot be complex."},
    {1080, "The argument of BINARYVALUE must be an OFFSET, a POINTER or an ORDINAL."},
    {1081, "The first argument must be computational."},
    {1082, "The second argument must be computational."},
    {1086, "%1 has too few arguments."},
    {1087, "%1 has too many arguments."},
    {1088, "A constant has no address."},
    {1091, "Argument %2 of %1 must be computational."},
    {1092, "A shift count cannot be negative."},
    {1094, "The argument must be a POINTER."},
    {1095, "The argument must be an OFFSET."},
    {1096, "The second argument must be an AREA."},
    {1097, "The second argument of OFFSETDIFF must be an OFFSET."},
    {1098, "The second argument of POINTERDIFF must be a POINTER."},
    {1099, "The first argument of a bound function must be an array."},
    {1100, "The dimension argument must be computational."},
    {1101, "The array has more than one dimension: give the dimension."},
    {1102, "The dimension number is below 1."},
    {1103, "The dimension number is above the number of dimensions."},
    {1104, "%1 is not evaluated here."},
    {1105, "An array or a structure cannot be assigned here."},
    {1106, "A constant cannot be changed."},
    {1107, "The value has no storage, so it has no address."},
    {1109, "A built-in argument cannot be written that way."},
    {1110, "COMPLEX values can only be compared for equality."},
    {1111, "ORDINAL or HANDLE values of different types are compared."},
    {1112, "The value's ORDINAL, HANDLE or TYPE is not the variable's."},
    {1113, "The value's type cannot be assigned to the variable's."},
    {1114, "A computational value is compared with a non-computational one."},
    {1115, "Values of different kinds are compared."},
    {1116, "Values of this kind can only be compared for equality."},
    {1117, "The variable cannot be changed."},
    {1118, "AREA values cannot be compared."},
    {1124, "The concatenation is longer than a string can be."},
    {1127, "A LIMITED entry variable takes only a LIMITED value."},
    {1130, "%1 takes no arithmetic argument."},
    {1131, "The reference needs subscripts, or takes none."},
    {1133, "TASK values cannot be compared."},
    {1142, "The qualifier of => must be a HANDLE."},
    {1145, "The separator argument of HEX must be CHARACTER(1)."},
    {1151, "BIND needs arguments."},
    {1152, "The type function has the wrong number of arguments."},
    {1153, "%1 is not a type function."},
    {1154, "NEW is not evaluated here."},
    {1155, "There is no type %1."},
    {1156, "The argument of BIND must be a POINTER."},
    {1157, "%2 is not a structure type, which %1 needs."},
    {1158, "%2 is not an ordinal type, which %1 needs."},
};

// The one refusal shared by everything in the process that calls the functions below; 0 means that
// no cause has been named. Only the number is kept here: the inserts are held elsewhere and are
// fetched when the text is built.
int refusal = 0;

} // namespace

// A linear search, which is enough because it runs only when a message is wanted. The result
// points at a string literal, so it stays valid for the whole run and must not be freed; its %1
// and %2 are still unreplaced.
const char *failureText(int number) {
  for (const FailureText &t : kTexts)
    if (t.number == number)
      return t.text;
  // Null tells a number without a row, such as one added elsewhere but not here, from a row with a
  // text. Callers must test for it before reading the characters.
  return nullptr;
}

// Translates a PL/I condition code into a failure number of the table. It records nothing itself:
// the number becomes the current refusal only when it is passed to setRefusal.
int conditionRefusal(uint8_t code) {
  switch (code) {
  case PLI_ZERODIVIDE:
    return kZeroDivide;
  case PLI_FIXEDOVERFLOW:
    return kFixedOverflow;
  case PLI_SIZE:
    return kSize;
  case PLI_CONVERSION:
    return kConversion;
  case PLI_OVERFLOW:
    return kOverflow;
  case PLI_UNDERFLOW:
    return kUnderflow;
  case PLI_STRINGSIZE:
    return kStringSize;
  default:
    // Every other condition gives 0, the same value that clearRefusal stores, so storing it
    // unchecked would erase a cause set earlier.
    return 0;
  }
}

// Resets the number only; inserts stored for an earlier refusal are not touched here.
void clearRefusal() { refusal = 0; }

// The last call wins. For a text with ** the parser sets kPowerNotEvaluated and fails, but if the
// lexer also dropped a character, parse then sets 1008 and that is the cause shown.
void setRefusal(int number) { refusal = number; }

int lastRefusal() { return refusal; }

// Builds the message from the current number and the inserts as they are now, so it must run
// before a later request changes either. Reading does not clear the refusal.
std::string refusalText() {
  const char *text = failureText(refusal);
  // Without this the loop would read through a null pointer. The empty string is what
  // DBGREFUSALTEXT turns into its null result.
  if (text == nullptr)
    return {};
  std::string out;
  for (const char *c = text; *c != '\0'; ++c) {
    // Looking at c[1] stays within the text even for a % at the very end, since it then reads the
    // terminating zero. A % before any other character is copied as it stands.
    if (c[0] == '%' && (c[1] == '1' || c[1] == '2')) {
      // The digit selects the insert, '2' - '0' = 2, so the marks may come in any order: in 1091,
      // "Argument %2 of %1", insert 2 is written first. The inserted text is not scanned again, so
      // a % inside it, as when 1008 names the character %, is shown literally.
      out += insertText(c[1] - '0');
      // Steps over the digit; the loop's own step then passes on from the mark, two characters in
      // all.
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

} // namespace plieval

extern "C" {

// The refusal of the latest build, validation, evaluation or update, or null
// when it was refused without a cause the evaluator names.
const char *DBGREFUSALTEXT() {
  // Static so that the returned pointer outlives the call. The next call rewrites the same string,
  // so a caller that keeps the message must copy it first.
  static std::string text;
  text = plieval::refusalText();
  return text.empty() ? nullptr : text.c_str();
}

} // extern "C"
