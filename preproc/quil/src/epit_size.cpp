// The demanded size of each EPIT instruction and the instruction names.
#include "quil_epit.h"

#include <cstring>

namespace quil {

namespace {

// Works out the byte size an instruction must have from its opcode at offset 2 and, for three
// opcodes, from a count stored inside it; it also maps opcodes to names. Both tables are indexed
// by opcode, with slot 0 as a filler, so a new entry must stand at its opcode's position. Opcodes
// 36 to 38 have a name but no size.
constexpr int16_t kFixed[36] = {-1, 20, 24,  12, 16, 124, 32, 16, 16, 20, 4,  4,
                                4,  4,  128, 4,  4,  4,   4,  4,  4,  16, 80, 52,
                                36, 52, 28,  36, 36, 12,  4,  4,  4,  4,  12, 12};

constexpr const char *kNames[39] = {"",
                                    "EPIT_INSTR_MSGID",
                                    "EPIT_INSTR_MSGTXT",
                                    "EPIT_INSTR_INCLUDE",
                                    "EPIT_INSTR_QLH_KEYWORD",
                                    "EPIT_INSTR_ASGN",
                                    "EPIT_INSTR_CALL",
                                    "EPIT_INSTR_LABEL",
                                    "EPIT_INSTR_LABEL_ARRAY",
                                    "EPIT_INSTR_GOTO",
                                    "EPIT_INSTR_IF",
                                    "EPIT_INSTR_THEN",
                                    "EPIT_INSTR_ELSE",
                                    "EPIT_INSTR_ENDIF",
                                    "EPIT_INSTR_RELATIONAL",
                                    "EPIT_INSTR_DO",
                                    "EPIT_INSTR_UNTIL",
                                    "EPIT_INSTR_UNTIL_END",
                                    "EPIT_INSTR_WHILE",
                                    "EPIT_INSTR_WHILE_END",
                                    "EPIT_INSTR_DO_END",
                                    "EPIT_INSTR_DEBUG_MARKER",
                                    "EPIT_INSTR_DCL",
                                    "EPIT_INSTR_ALLOC_BYTES_STACK",
                                    "EPIT_INSTR_ALLOC_VAR_STACK",
                                    "EPIT_INSTR_ALLOC_BYTES_HEAP",
                                    "EPIT_INSTR_FREE_BYTES_HEAP",
                                    "EPIT_INSTR_ALLOC_VAR_HEAP",
                                    "EPIT_INSTR_FREE_VAR_HEAP",
                                    "EPIT_INSTR_COMMENT",
                                    "EPIT_INSTR_TERMINATE_PROGRAM",
                                    "EPIT_INSTR_SIGNAL_ABEND",
                                    "EPIT_INSTR_NULL",
                                    "EPIT_INSTR_RETURN",
                                    "EPIT_INSTR_PROC",
                                    "EPIT_INSTR_END_PROC",
                                    "EPIT_INSTR_STOP",
                                    "EPIT_INSTR_CONTROL",
                                    "EPIT_INSTR_HOST_LANG_SOURCE"};

int16_t countAt(const uint8_t *bytes, int offset) {
  // Copied as bytes because a field in a raw buffer need not be aligned for an int16_t; the count
  // is read in the machine's own byte order.
  int16_t n;
  std::memcpy(&n, bytes + offset, 2);
  return n;
}

} // namespace

int32_t epitDemandedSize(const uint8_t *bytes) {
  const uint8_t opcode = bytes[2];
  // Keeps the index inside the 36 entries of kFixed. The -1 means that no size is known and must
  // not be used as a length.
  if (opcode == 0 || opcode >= 36)
    return -1;
  int32_t size = kFixed[opcode];
  // These three replace the table value with a fixed part plus one element per count: a CALL with
  // a count of 3 needs 32 + 20 * 3 = 92 bytes.
  if (opcode == EPIT_INSTR_MSGID)
    size = 20 + 8 * countAt(bytes, 16);
  else if (opcode == EPIT_INSTR_CALL)
    size = 32 + 20 * countAt(bytes, 30);
  else if (opcode == EPIT_INSTR_LABEL_ARRAY)
    size = 16 + 8 * countAt(bytes, 12);
  // Rounds up to a multiple of four. The table sizes already are multiples, so this matters only
  // if one is added that is not, as 18 would give 20.
  return (size + 3) / 4 * 4;
}

const char *epitName(int opcode) { return opcode >= 1 && opcode <= 38 ? kNames[opcode] : ""; }

} // namespace quil
