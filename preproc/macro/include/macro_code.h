// Compiled macro code: the opcodes of the items and the layout of each item after its 7-byte head
// (macro_instruction.h). The code of a procedure is a chain of text tables (macro_text.h: next
// table +0, free bytes +2, used bytes +4, items from +6); an item never spans two tables.
//
// An operand is 5 bytes: a 32-bit word and a kind byte (macro_values.h: VD_FIXED, VD_CHARACTER,
// logical 0x20, VD_NAME, VD_TEMPORARY, VD_AUTOMATIC, VD_IMMEDIATE, VD_STATIC). A result is a bare
// 32-bit temporary offset unless the layout gives it a kind byte. A code location is a 16-bit table
// number followed by a 16-bit offset.
#pragma once

#include "macro_instruction.h"
#include "macro_text.h"

#include <cstdint>

extern "C" {

// Opcodes. OP_ASSIGN (0x83), OP_PROCREF (0x8A) and OP_LINE_MARKER (0xFD) are in macro_text.h.
enum : uint8_t {
  OP_JUMP_TRUE = 0x50,      // 80: jump when the condition is not 0
  OP_ITEM = 0x71,           // ITEM built-in
  OP_ITEMCOUNT = 0x72,      // ITEMCOUNT built-in
  OP_PARAMETER_INIT = 0x84, // 132: bind a parameter's argument
  OP_COPY = 0x85,           // 133: copy a value into a temporary (DO limits)
  OP_EQ = 0x90,             // 144 to 149: relations
  OP_LT = 0x91,
  OP_GT = 0x92,
  OP_NE = 0x93,
  OP_LE = 0x94, // with a fifth operand (26 bytes): >= when that step is negative
  OP_GE = 0x95,
  OP_TO_CHARACTER = 0x96, // 150
  OP_TO_FIXED = 0x97,     // 151
  OP_OR_SKIP = 0x98,      // 152: after the left operand of OR
  OP_AND_SKIP = 0x99,     // 153: after the left operand of AND
  OP_OR = 0x9A,           // 154
  OP_AND = 0x9B,          // 155
  OP_NOT = 0x9C,          // 156
  OP_CONCATENATE = 0xA0,  // 160
  OP_ADD = 0xA6,          // 166 to 170: arithmetic
  OP_SUBTRACT = 0xA7,
  OP_MULTIPLY = 0xA8,
  OP_DIVIDE = 0xA9,
  OP_REMAINDER = 0xAA,
  OP_NEGATE = 0xAC,          // 172
  OP_BLOCKANSWER = 0xAE,     // 174: start of a BLOCKANSWER group (a repeating ANSWER)
  OP_ANSWER_LINE = 0xAF,     // 175: end of a line without an expression
  OP_MACLIST = 0xB0,         // 176: MACLIST and MACARGS references
  OP_PARAMETER = 0xB1,       // 177: parameter reference
  OP_ANSWER = 0xD7,          // 215: start of an ANSWER statement
  OP_ANSWER_COLUMN = 0xD8,   // 216
  OP_ANSWER_SKIP = 0xD9,     // 217
  OP_ANSWER_MSGLEVEL = 0xDA, // 218
  OP_ANSWER_MARGINS = 0xDB,  // 219
  OP_ANSWER_OPTIONS = 0xDC,  // 220
  OP_ANSWER_MESSAGE = 0xDD,  // 221
  OP_ANSWER_TEXT = 0xDE,     // 222
  OP_ANSWER_END = 0xDF,      // 223
  OP_FETCH = 0xE6,           // 230: element or substring reference
  OP_NOTE = 0xEA,            // 234
  OP_PROCEDURE = 0xF0,       // 240: parameter list, the first items of a procedure's code
  OP_SCAN = 0xF2,            // 242: SCAN (activate without rescan)
  OP_GOTO = 0xF8,            // 248
  OP_RETURN = 0xF9,          // 249
  OP_RESCAN = 0xFA,          // 250: RESCAN, ACTIVATE
  OP_NOSCAN = 0xFB,          // 251: NOSCAN, DEACTIVATE
  OP_JUMP_FALSE = 0xFC,      // 252
  OP_END = 0xFF,             // 255: end of the procedure's code
};

// A kind byte's logical type (a condition's value).
enum : uint8_t { VD_LOGICAL = 0x20 };

// Items without operands (markers, ANSWER start and end, line end): the head alone.
enum : int32_t { BARE_SIZE = MI_HEAD };

// 80 and 252: condition operand, target location.
enum : int32_t { JC_CONDITION = 7, JC_TABLE = 12, JC_OFFSET = 14, JC_SIZE = 16 };

// 248: flags; resolved: target location, else the label's 32-bit dictionary entry offset.
enum : int32_t { GO_FLAGS = 7, GO_TABLE = 8, GO_OFFSET = 10, GO_LABEL = 8, GO_SIZE = 12 };
enum : uint8_t { GO_RESOLVED = 0x80 };

// Relations, arithmetic and concatenation: left operand, right operand, result; OP_LE may carry
// the loop step operand after the result.
enum : int32_t { BI_LEFT = 7, BI_RIGHT = 12, BI_RESULT = 17, BI_SIZE = 21, BI_STEP = 21 };
enum : int32_t { BI_STEP_SIZE = 26 };

// NOT and prefix minus: result, operand.
enum : int32_t { UN_RESULT = 7, UN_OPERAND = 11, UN_SIZE = 16 };

// OR and AND closing a skip: result, left operand, right operand.
enum : int32_t { LG_RESULT = 7, LG_LEFT = 11, LG_RIGHT = 16, LG_SIZE = 21 };

// 150 and 151: operand, result.
enum : int32_t { CV_OPERAND = 7, CV_RESULT = 12, CV_SIZE = 16 };

// 133: source operand, target temporary with a kind byte.
enum : int32_t { CP_SOURCE = 7, CP_TARGET = 12, CP_SIZE = 17 };

// 131 (AS_SOURCE, AS_TARGET, AS_FLAGS in macro_instruction.h) and 230: a fixed part of 17 bytes,
// then with AS_SUBSCRIPTS a 16-bit count and that many operands, then with AS_SUBSTRING a
// substring specification.
enum : int32_t { AS_SIZE = 17 };
enum : int32_t { FE_RESULT = 7, FE_KIND = 11, FE_ENTRY = 12, FE_FLAGS = 16, FE_SIZE = 17 };
enum : int32_t { SUBSCRIPT_COUNT_SIZE = 2 };

// Substring specification (13 bytes): the length-or-end operand, a form byte (SB_LENGTH: that
// operand is a length, else an end position), two reserved bytes, the start operand.
enum : int32_t { SB_SECOND = 0, SB_FORM = 5, SB_START = 8, SB_SIZE = 13 };
enum : uint8_t { SB_LENGTH = 0x80 };

// 132, 176 and 177: the parameter's dictionary entry offset (of the built-in for 176), its kind
// byte (132: VD_FIXED or VD_CHARACTER; 176, 177: AS_SUBSCRIPTS, AS_SUBSTRING), the result
// temporary, a flag byte (PA_COUNT: the argument of NUMBER, its count is wanted); then the
// subscripts and the substring as for 230.
enum : int32_t { PA_ENTRY = 7, PA_KIND = 11, PA_RESULT = 12, PA_FLAGS = 16, PA_SIZE = 17 };
enum : uint8_t { PA_COUNT = 0x80 };

// 240: flags, 16-bit count (at most 127), the parameters' 32-bit dictionary entry offsets.
enum : int32_t { PL_FLAGS = 7, PL_COUNT = 8, PL_OFFSETS = 10, PL_MAX = 127 };
enum : uint8_t { PL_TRACE = 0x80, PL_CONTINUED = 0x40 };

// 242, 250, 251: 8-bit count (1 to 128), the names' 32-bit dictionary entry offsets.
enum : int32_t { SC_COUNT = 7, SC_ENTRIES = 8, SC_MAX = 128 };

// 249: value operand, return-code operand.
enum : int32_t { RT_VALUE = 7, RT_CODE = 12, RT_SIZE = 17 };

// 253 (LINE_MARKER_SIZE in macro_text.h): the source position in the head, the statement
// number.
enum : int32_t { LM_STATEMENT = 7 };

// 255: five bytes neither set nor read.
enum : int32_t { END_SIZE = 12 };

// 234: message text operand, return-code operand.
enum : int32_t { NT_TEXT = 7, NT_CODE = 12, NT_SIZE = 17 };

// ANSWER family: 216, 217, 218, 221, 222 one operand; 219 two (the second's kind 0 when only
// one was given); 220 the option flags.
enum : int32_t {
  AN_VALUE = 7,
  AN_VALUE_SIZE = 12,
  AN_LEFT = 7,
  AN_RIGHT = 12,
  AN_MARGINS_SIZE = 17
};
enum : int32_t { AN_FLAGS = 7, AN_FLAGS_SIZE = 8 };
enum : uint8_t {
  AF_PAGE = 0x80,
  AF_SKIP = 0x40,
  AF_MARGINS = 0x20,
  AF_NOSCAN = 0x08,
  AF_SCAN = 0x04,
  AF_MSGLEVEL = 0x02,
};

// Built-in items: the opcode is the built-in's code (macro_builtins.h).
// Margins, MACCOL, MACRETCODE: the result.
enum : int32_t { BR_RESULT = 7, BR_SIZE = 11 };
// The other built-ins without arguments: flags (BS_SUBSTRING_FOLLOWS), result, then the
// substring specification when flagged.
enum : int32_t { BS_FLAGS = 7, BS_RESULT = 8, BS_SUBSTRING = 12, BS_SIZE = 12 };
enum : uint8_t { BS_SUBSTRING_FOLLOWS = 0x04 };
// LENGTH, FIXED, QUOTE, COMMENT, SYSENVQUERY: result, CHARACTER argument.
enum : int32_t { B1_RESULT = 7, B1_ARGUMENT = 11, B1_SIZE = 16 };
// CHAR: flags (CH_WIDTH_GIVEN), result, value, width.
enum : int32_t { CH_FLAGS = 7, CH_RESULT = 8, CH_VALUE = 12, CH_WIDTH = 17, CH_SIZE = 22 };
enum : uint8_t { CH_WIDTH_GIVEN = 0x80 };
// REPEAT: result, string, count.
enum : int32_t { RP_RESULT = 7, RP_STRING = 11, RP_COUNT = 16, RP_SIZE = 21 };
// INDEX, VERIFY: result, string, second string, start.
enum : int32_t { IX_RESULT = 7, IX_STRING = 11, IX_SECOND = 16, IX_START = 21, IX_SIZE = 26 };
// SUBSTR: result, flags (SU_LENGTH_GIVEN), string, start, length.
enum : int32_t { SU_RESULT = 7, SU_FLAGS = 11, SU_STRING = 12, SU_START = 17, SU_LENGTH = 22 };
enum : int32_t { SU_SIZE = 27 };
enum : uint8_t { SU_LENGTH_GIVEN = 0x80 };
// TRANSLATE, TRANS: argument count 1 to 3, result, the three CHARACTER arguments.
enum : int32_t { TR_COUNT = 7, TR_RESULT = 8, TR_ARGUMENTS = 12, TR_SIZE = 27 };
// DIM, LBOUND, HBOUND: result, dimension, the array's 32-bit dictionary entry offset.
enum : int32_t { DM_RESULT = 7, DM_DIMENSION = 11, DM_ENTRY = 16, DM_SIZE = 20 };
// MIN, MAX: result, 16-bit count n, n operands (13 + 5 n bytes).
enum : int32_t { MM_RESULT = 7, MM_COUNT = 11, MM_ARGUMENTS = 13 };
// MACKEY, PARMSET, MACPARMSET: result, the parameter's 32-bit data offset.
enum : int32_t { MK_RESULT = 7, MK_DATA = 11, MK_SIZE = 15 };
// ITEM, ITEMCOUNT: result, list operand, item number operand (ITEMCOUNT: FIXED immediate -1).
enum : int32_t { IT_RESULT = 7, IT_LIST = 11, IT_NUMBER = 16, IT_SIZE = 21 };

// The jump count at which a jump item is refused with 9001.
enum : int32_t { JUMP_LIMIT = 1048576 };

} // extern "C"
