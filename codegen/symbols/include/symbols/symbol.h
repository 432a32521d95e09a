// Symbols and the symbol table.
#pragma once

#include <cstdint>

struct IlSymbol;
struct CallInfo;

// Back-end flags (IlSymbol::flags).
enum : uint32_t {
  SYM_MEMBER = 0x00000001,
  SYM_PLACED = 0x00000002,
  SYM_FRAME_DONE = 0x00000040,
  SYM_COMMUNAL = 0x00000080,
  SYM_LABEL_NO_SEGMENT = 0x00000400,
  SYM_IMPORTED = 0x00008000,
  SYM_ALIAS_BY_SETS = 0x01000000,
  // The unit's main entry: its public declaration makes the object module a
  // main module.
  SYM_MAIN_ENTRY = 0x40000000,
};

// Extension kinds.
enum : uint8_t {
  EXT_NONE = 0,
  EXT_LABEL = 1,
  EXT_STATIC = 2,
  EXT_PARAM = 3,
  EXT_PROC = 4,
  EXT_PROC_REF = 5,
  EXT_AUTO = 6,
};

// First flag byte of a procedure record.
constexpr uint8_t PROC_HAS_EXPOSED_LOCALS = 0x10;
// Third flag byte.
constexpr uint8_t PROC_LEAF = 0x20;

struct LabelExt {
  uint32_t codegen[3];
  uint32_t label_flags;
  struct IlNode *statement; // the label statement that names it
  // In a procedure's own section: the label starts a piece of the section
  // (the section of the `lab` instruction's second symbol), or the piece
  // ends at it and the code goes on in the procedure's section.
  bool starts_piece;
  bool ends_piece;
};

struct ParamExt {
  IlSymbol *next_param;
  IlSymbol *home;
};

struct AutoExt {
  int32_t use_weight;
  IlSymbol *next_in_group;
  int32_t deferred_size;
  IlSymbol *next_auto;
};

struct CallInfo {
  uint8_t bytes[10]; // flag byte, six register bytes, two linkage bytes
};

struct KeptProc;

// Procedure record (kind 4) and procedure reference record (kind 5) share
// their leading fields.
struct ProcExt {
  IlSymbol *first_param; // for class 66 the built-in index instead
  uint32_t builtin_index;
  uint8_t flag_bytes[3];
  IlSymbol *result_holder;
  CallInfo *call_info;
  uint32_t parm_area_size;
  uint16_t parm_count;
  uint8_t linkage;
  IlSymbol *result_param; // the hidden result-address parameter
  uint16_t arg_bytes;     // argument bytes of the calls (linkage flag 0x02)
  IlSymbol *entry16;      // the 16-bit entry of a procedure of a 16-bit linkage
  // Procedure records only.
  IlSymbol *autos;
  int32_t frame_size;
  IlSymbol *locals;
  int32_t exception_word;
  CallInfo *call_info2;
  uint32_t second_flags; // storage flags of the record's second byte group
  uint32_t storage_flags;
  int32_t call_count;
  KeptProc *kept;
  bool leaf;     // its emitted code calls nothing (level 3)
  bool uses_fpu; // selection gave it an x87 instruction
  // Source language 8: the exception descriptor that the words after the
  // procedure's code name (W-code operator 99): the item, the offset in it,
  // its flags word and the base offset added for flagged descriptors.
  IlSymbol *exception_item;
  int32_t exception_offset;
  uint32_t exception_flags;
  int32_t exception_base;
};

// The procedure flag word: the three flag bytes, the first lowest.
inline uint32_t proc_flag_word(const ProcExt *p) {
  return p->flag_bytes[0] | (uint32_t(p->flag_bytes[1]) << 8) | (uint32_t(p->flag_bytes[2]) << 16);
}
inline void proc_set_flags(ProcExt *p, uint32_t bits) {
  uint32_t w = proc_flag_word(p) | bits;
  p->flag_bytes[0] = uint8_t(w);
  p->flag_bytes[1] = uint8_t(w >> 8);
  p->flag_bytes[2] = uint8_t(w >> 16);
}
inline void proc_clear_flags(ProcExt *p, uint32_t bits) {
  uint32_t w = proc_flag_word(p) & ~bits;
  p->flag_bytes[0] = uint8_t(w);
  p->flag_bytes[1] = uint8_t(w >> 8);
  p->flag_bytes[2] = uint8_t(w >> 16);
}

constexpr uint32_t PROC_CANDIDATE = 0x00000020;
constexpr uint32_t PROC_COMPILED = 0x00000200;
constexpr uint32_t PROC_NO_PROLOGUE = 0x00001000;

struct StaticExt; // Part of the static-data code

struct TypeDesc {
  uint32_t word;
  uint32_t size;
  uint32_t value1;
  uint32_t value2;
  uint32_t flags;
  uint8_t data_type;
};

struct IlSymbol {
  uint32_t number;
  uint16_t name_length;
  uint16_t source_name_length;
  const char *name;
  union {
    const char *source_name;
    IlSymbol *next_local;
  };
  TypeDesc *type_desc;
  uint32_t alias_index;
  IlSymbol *parent;
  IlSymbol *import_pointer;
  IlSymbol *base; // a based item's pointer variable
  IlSymbol *next_member;
  uint32_t pending_base;
  uint32_t writer_index;
  uint32_t attributes;
  uint32_t storage_attributes;
  uint32_t flags;
  void *ext;
  int32_t offset;
  int32_t size;
  uint32_t later_word;
  int16_t segment;
  int16_t wcode_segment;
  uint8_t storage_class;
  uint8_t data_type;
  uint8_t level;
  uint8_t alignment;
  uint8_t ext_kind;

  LabelExt *label() const { return ext_kind == EXT_LABEL ? static_cast<LabelExt *>(ext) : nullptr; }
  ProcExt *proc() const {
    return ext_kind == EXT_PROC || ext_kind == EXT_PROC_REF ? static_cast<ProcExt *>(ext) : nullptr;
  }
  AutoExt *automatic() const {
    return ext_kind == EXT_AUTO ? static_cast<AutoExt *>(ext) : nullptr;
  }
  ParamExt *param() const { return ext_kind == EXT_PARAM ? static_cast<ParamExt *>(ext) : nullptr; }
  // Bytes the item takes: a packed decimal item's size counts its digits.
  int32_t storage_bytes() const { return data_type == 9 ? size / 2 + 1 : size; }
  // The procedure's entry flags: the low byte of `attributes`.
  uint8_t entry_flags() const { return static_cast<uint8_t>(attributes); }
};

// A W-code declaration (forms 15 and 32).
struct SymDeclaration {
  uint32_t number = 0;
  const char *name = nullptr;
  uint16_t name_length = 0;
  int32_t offset = 0;
  int32_t size = 0;
  uint8_t storage_class = 0;
  uint8_t data_type = 0;
  uint32_t attributes = 0;
  uint32_t storage_attributes = 0;
  uint8_t alignment = 0;
  uint32_t owner = 0;
  uint32_t alias_index = 0;
  bool member = false;
  int16_t wcode_segment = 0;
};

// Largest symbol, type, label and constant number the W-code may use.
constexpr uint32_t SYM_NUMBER_LIMIT = 4194303;

// Tables.
extern IlSymbol **symbol_table;
extern uint32_t symbol_table_capacity;
extern uint32_t symbol_highest;
extern TypeDesc **type_desc_table;
extern uint32_t type_desc_capacity;
extern IlSymbol **wcode_label_table;
extern uint32_t wcode_label_capacity;
extern bool unit_uses_decimal;
extern IlSymbol *cur_proc;
extern IlSymbol *entry_proc;

struct AliasEntry {
  uint32_t *numbers;
  uint16_t count;
  uint8_t sorted;
};
extern AliasEntry *alias_membership_table;
extern uint32_t alias_membership_capacity;
extern AliasEntry *alias_set_table;
extern uint32_t alias_set_capacity;

// Initialization: name store, size classes, alias tables.
void sym_init();

// Grows a zero-filled heap table so that `index` is valid.
void *table_grow(void *table, uint32_t elem_size, uint32_t *capacity, uint32_t index);

IlSymbol *sym_declare(const SymDeclaration &decl);
IlSymbol *sym_create(const char *name, uint16_t length, uint8_t data_type, int32_t size,
                     uint8_t storage_class);
IlSymbol *sym_lookup(const char *name, uint16_t length, IlSymbol *symbol, bool enter);
// The run-time entry of a decimal main unit of source language 6, declared
// external.
IlSymbol *sym_main_entry_external();
IlSymbol *sym_find_or_add_external(const char *name, uint16_t length, uint8_t storage_class,
                                   uint8_t linkage, int32_t result_size, uint8_t result_type);
IlSymbol *sym_new_value_holder(uint8_t data_type, int32_t size);
IlSymbol *sym_new_parameter(IlSymbol *procedure, uint8_t data_type, int32_t size);
IlSymbol *sym_define_label(uint32_t number, uint32_t label_flags);
IlSymbol *sym_new_label();
IlSymbol *sym_new_block_label();
void sym_init_call_info(IlSymbol *procedure);
// What a procedure's emitted code does with the registers: whether it calls
// anything, the general registers (codes 1..6, bit code - 1) it or its
// callees may change, and whether the x87 registers may change.
struct ProcRegisterUse {
  bool calls = false;
  uint8_t gp_changed = 0;
  bool x87 = false;
};
// After a procedure of the unit is emitted (level 3): records in its
// call-information record what callers compiled later may rely on. Bit 0x01
// of the record's flag byte says that the procedure never returns; a leaf
// is told by its register bytes (bit 0x02), never by that bit.
void sym_update_call_info(IlSymbol *procedure, const ProcRegisterUse &use);
void sym_queue_thunk(IlSymbol *thunk, int32_t value, IlSymbol *target);
const char *sym_name_cstr(const IlSymbol *symbol);
void sym_name_reserve(uint32_t n);
// Copies a name into the name store.
const char *sym_store_name(const char *name, uint32_t length);

void sym_alloc_tables(uint32_t kind, uint32_t count);
TypeDesc *type_desc_define(uint32_t number, uint32_t word, uint32_t size, uint8_t data_type,
                           uint32_t flags, uint32_t value1, uint32_t value2);
TypeDesc *type_desc_get(uint32_t number);
TypeDesc *type_desc_new(uint32_t size, uint8_t data_type);
void alias_membership_add(uint32_t index, uint32_t count, const uint32_t *numbers);
void alias_set_add(uint32_t set, uint32_t count, const uint32_t *numbers);
void sym_mark_alias_row(uint32_t alias_index, uint32_t bits);
void sym_propagate_alias_bits();
void sym_release_procedure_locals();

// The symbol of a W-code number, or null.
inline IlSymbol *sym_of_number(uint32_t number) {
  return number != 0 && number <= symbol_table_capacity && symbol_table ? symbol_table[number]
                                                                        : nullptr;
}
// The code segment of a W-code segment number, the data segment likewise.
int16_t sym_code_segment(int16_t wcode_segment);
int16_t sym_data_segment(int16_t wcode_segment, uint32_t attributes);
bool sym_listing_wanted();

// Forgets every table and counter (tests and the end of the run).
void sym_reset();
// Gives back the two alias tables and their rows.
void sym_free_alias_tables();
