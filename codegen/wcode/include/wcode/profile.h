// The W-code profile: record layouts, field offsets and minimum lengths,
// shared by the reader and the W-code tools. All numbers are little-endian.
#pragma once

#include <cstdint>
#include <string_view>

namespace wcp {

// Record header.
constexpr int REC_LENGTH = 0;   // signed 16-bit, header included
constexpr int REC_OPERATOR = 2; // 8-bit
constexpr int REC_FORM = 3;     // 8-bit
constexpr int REC_HEADER = 4;

constexpr uint32_t BLOCK_SIZE = 32768;

// Non-operator forms.
enum : uint8_t {
  WC_CONTROL = 12,
  WC_DECLARE = 15,
  WC_TYPE = 16,
  WC_ALIAS_LIST = 17,
  WC_INITIAL = 22,
  WC_CONSTANT = 23,
  WC_CONSTANT_SHORT = 24,
  WC_SOURCE = 27,
  WC_ENTRY = 29,
  WC_INITIAL_LABEL = 31,
  WC_DECLARE_MEMBER = 32,
  WC_EXTERNAL_NAME = 37,
};

enum class FieldKind : uint8_t {
  Number,   // a plain value
  Symbol,   // W-code symbol number (0: none)
  Type,     // W-code type number (0: none)
  Label,    // W-code label number
  Constant, // W-code constant-item number
  WsOffset, // offset into the ".ws" data; its length is the field named in `pair`
  WsLength, // length of a ".ws" text
  DataType, // data type code
  Count,    // count of 32-bit words in the record's tail
};

struct Field {
  const char *name;
  uint8_t offset;
  uint8_t width; // 1, 2 or 4
  FieldKind kind;
  int8_t pair; // WsOffset: index of its WsLength field (-1: fixed by the record's meaning)
  bool is_signed;
};

enum class Tail : uint8_t {
  None,  // nothing after the fixed fields
  Bytes, // value bytes to the end of the record
  Words, // 32-bit numbers, as many as the Count field says
};

struct FormDesc {
  uint8_t form;
  const char *name;
  uint8_t min_length;
  const Field *fields;
  uint8_t field_count;
  Tail tail;
  uint8_t tail_offset;
  bool is_operator; // a WC_OPERATOR form: the record becomes one node
};

// The layout of a form, or null when the form is not valid.
const FormDesc *form_desc(uint8_t form);
// The index of a field by name in a form, or -1.
int field_index(const FormDesc &desc, std::string_view name);
// The layout of a record: a debug operator in its own form names its fields
// by their meaning; any other record has its form's layout.
const FormDesc *record_desc(uint8_t op, uint8_t form);

// Unit options block (control sub-kind 2), offsets into the block.
namespace opts {
constexpr int BITS = 0;           // 32-bit option bits
constexpr int CLASS_BYTE = 4;     // 100: object-model classes
constexpr int PROCESSOR = 5;      // 1, 3..7
constexpr int LEVEL = 6;          // requested optimisation level
constexpr int FP_MODEL = 7;       // 1..5
constexpr int LANGUAGE = 8;       // language code for wc_set_language (0: none given)
constexpr int OUTPUT_FLAGS = 9;   // output options, below
constexpr int WORD_0 = 12;        // 16-bit unit_word_0
constexpr int INLINE_LIMIT = 14;  // 16-bit
constexpr int MESSAGE_LEVEL = 16; // 16-bit
constexpr int MIN_LENGTH = 18;
constexpr int CODE_PREFIX_LENGTH = 18;  // 16-bit
constexpr int CODE_PREFIX = 20;         // ws offset
constexpr int EXCEPTION_INFO = 24;      // 32-bit value
constexpr int PASS_THROUGH = 28;        // ws offset
constexpr int PASS_THROUGH_LENGTH = 32; // 32-bit
constexpr int FULL_LENGTH = 36;
constexpr int DATA_PREFIX_LENGTH = 36; // 16-bit
constexpr int DATA_PREFIX = 40;        // ws offset
constexpr int PREFIXED_LENGTH = 44;    // with the data-segment prefix
// Bits of OUTPUT_FLAGS.
constexpr uint8_t LINE_NUMBERS = 0x01;
constexpr uint8_t DEBUG_SYMBOLS = 0x02;
constexpr uint8_t EXCEPTION_TABLES = 0x04;
constexpr uint8_t PLIX_EXCEPTION_TABLES = 0x08;
constexpr uint8_t CLASS_EXTENSION = 0x10;
constexpr uint8_t COMMON_SYMBOLS = 0x20;
} // namespace opts

// Directive blocks (control sub-kinds 3 to 11) begin with a 16-bit item kind
// and a 16-bit second value.
namespace directive {
constexpr int KIND = 0;
constexpr int SECOND = 2;
// Sub-kind 7, kinds 5 (a default library) and 8 (title text): the text's
// length and the text.
constexpr int TEXT_LENGTH = 4; // 32-bit
constexpr int TEXT = 8;
// Sub-kind 9 kinds 2 (data) and 3 (code), sub-kind 10 kind 3 (data): a unit
// segment; the class name follows the name.
constexpr int SEG_INDEX = 4;         // 32-bit, 1..count
constexpr int SEG_ALIGNMENT = 8;     // 32-bit, data segments
constexpr int SEG_NAME_LENGTH = 12;  // 16-bit
constexpr int SEG_CLASS_LENGTH = 14; // 16-bit, data segments (0: "DATA")
constexpr int SEG_NAME = 16;
} // namespace directive

// Entry flags (the low byte of a procedure's declared attributes).
constexpr uint8_t ENTRY_PROTOTYPED = 0x08;
constexpr uint8_t ENTRY_UNPROTOTYPED_CALLS = 0x20;

// Pseudo-operations: operator 36 in form 9, word 4 the sub-kind.
constexpr uint8_t OP_PSEUDO = 36;
constexpr uint8_t OP_END = 43;
constexpr int PSEUDO_KIND = 4;
constexpr int PSEUDO_COUNT = 8;  // table sizes (sub-kinds 1, 2, 5, 7)
constexpr int PSEUDO_EXTRA = 12; // sub-kind 7: procedure count - 1; sub-kind 14: .ws size

// Mnemonics of the operators (IL opcodes); "op<N>" for those without one.
std::string_view opcode_name(uint8_t opcode);
// The opcode of a mnemonic or "op<N>", or -1.
int opcode_of(std::string_view name);

} // namespace wcp
