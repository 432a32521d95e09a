// HLL debug information of OMF objects: the type table written to "$$TYPES"
// and the symbol records written to "$$SYMBOLS".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IlSymbol;

struct DebugTypeRecord {
  uint32_t attr = 0;
  uint32_t ref = 0;
  uint32_t next = 0;
  uint32_t link = 0;
  uint32_t aux = 0;
  int16_t subcode = 0;
  uint32_t hll_index = 0;
  uint32_t count = 0;
  uint32_t high = 0;
  uint32_t low = 0;
  uint32_t protection = 0;
  uint32_t size = 0;
  uint8_t flags = 0;
  uint8_t kind = 0;
  uint8_t data_type = 0; // of a basic type (operator 58)
  std::string name;
  uint32_t second = 0;
  uint16_t ext_a = 0;
  uint16_t ext_b = 0;
  std::string ext_name;
  // The constant text of a basic type written as a 0x61 record.
  std::string constant;
};

enum : uint8_t {
  HLL_BASIC = 0x01,   // mapped to a primitive code, never written
  HLL_POINTER = 0x02, // set on pointers and copied by modifiers
  HLL_WRITTEN = 0x04, // the record goes to "$$TYPES"
};

struct DebugTypeTable {
  std::vector<DebugTypeRecord> records; // record 0 stays empty
  std::vector<uint32_t> type_map;
  uint32_t n = 0;
  uint32_t named_count = 0;
  uint32_t last_anonymous = 0;
  uint32_t current_aggregate = 0;
  uint32_t member_counter = 0;
  uint32_t pending_member = 0;
  uint32_t records_written = 0;
  uint16_t language = 0;

  uint32_t capacity() const { return static_cast<uint32_t>(records.size()); }
  DebugTypeRecord &at(uint32_t record);
};

// The values a type operator carries; each operator uses the fields its
// record takes (see hll_build_type).
struct HllTypeOperands {
  uint32_t type_number = 0; // 0 for the anonymous records
  uint32_t ref = 0;         // record numbers, already resolved from type numbers
  uint32_t size = 0;
  uint32_t high = 0;
  uint32_t low = 0;
  uint32_t attr = 0;
  uint32_t count = 0;
  uint32_t aux = 0;
  uint32_t protection = 0;
  int16_t subcode = 0;
  uint8_t data_type = 0; // operator 58: 30 basic sub-code, 10 scaled integer, else text
  uint32_t second = 0;
  uint16_t ext_a = 0;
  uint16_t ext_b = 0;
  std::string name;
  std::string ext_name;
  std::string constant;
};

DebugTypeTable &hll_type_table();
// Forgets the unit's types and scopes.
void hll_reset();

// Control record codes 11, 12 (the number of type numbers) and 13.
void dbg_control(uint32_t code, uint32_t value);
// The value of control code 13, kept for the W-code reader.
uint32_t hll_control_value();
uint32_t dbg_alloc_type_record(uint32_t type_number);
// The build handler of one type operator; answers the record number.
uint32_t hll_build_type(uint8_t op, const HllTypeOperands &values);
// Operator 60.
void dbg_end_aggregate();
uint32_t hll_type_index(uint32_t record);

// Index assignment and the "$$TYPES" byte stream (phase 0 or 1 of
// operator 54), without an object writer.
void hll_assign_indices();
std::vector<uint8_t> hll_type_stream();

// Operator 54: with phase 0 or 1 writes "$$TYPES", opens "$$SYMBOLS" and
// writes the compiler record; with phase 2 or more releases the scope lists.
void dbg_finish_types(uint32_t phase);

// The debug set-up of a unit whose options ask for symbols: declares
// "$$TYPES" and "$$SYMBOLS" (in an ELF object as sections without flags,
// beside its DWARF lines).
void dbg_init_unit();
// The compiler record's language for a source language: PL/I 4, COBOL 6.
uint8_t dbg_language_code(uint8_t source_language);
bool hll_debug_active();

// A declaration's debug block (operator 68).
struct HllDeclaration {
  uint32_t type_number = 0;
  uint8_t storage_class = 0;
  uint8_t flags = 0; // bit 3: member function
  uint32_t class_type_number = 0;
  uint16_t backlink_key = 0;
  std::string name;
};

// Prologue and epilogue of every procedure.
void dbg_begin_scope(IlSymbol *procedure);
// Closes the procedure's scope; answers the procedure's end label, which the
// caller places (null when nothing was opened).
IlSymbol *dbg_end_scope();
// Operator 68: `symbol` is the resolved symbol reference (null: none).
void dbg_declare(const HllDeclaration &declaration, IlSymbol *symbol);
// Operator 66; answers the begin label, which the caller places.
IlSymbol *dbg_begin_block(uint32_t key, uint32_t count);
// Operator 67; answers the end label, which the caller places.
IlSymbol *dbg_end_block();
// Operators 71 and 56, 69, 70, 110: the record's typedef or tag symbol.
void dbg_typedef_symbol(uint32_t record);
void dbg_tag_symbol(uint32_t record);
// End of the unit: finishes "$$SYMBOLS" and gives the writer the count of
// type records written.
void dbg_end_unit();

// The HLL type index stored into a declared symbol (0 when none).
uint32_t hll_symbol_type(const IlSymbol *symbol);
// The section numbers of the two debug sections (-1 before they exist).
int32_t hll_types_section();
int32_t hll_symbols_section();
