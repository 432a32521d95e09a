// What the W-code input and IL building use of instruction selection.
#pragma once

#include <cstdint>

struct IlNode;
struct IlSymbol;

// One entry of the built-in table.
struct BuiltinDesc {
  void *walk_rule;       // the tree-level simplifier
  uint32_t flags;        // 0x01 one underscore dropped out of line, 0x02 always in line ...
  uint32_t written_args; // bit k-1: operand k points to storage the built-in writes
  int32_t cost;          // added to the size estimate per call
  uint8_t free_fp_slots; // x87 registers the expansion leaves alone
  const char *name;      // not terminated: name_length bytes
  int16_t name_length;
  void *(*expand)(IlNode *call); // emits the expansion; null: no expansion yet
  uint32_t clobbers;             // bit r-1: hardware register r destroyed
};

struct LinkageDesc {
  uint8_t int_regs[8]; // ended by 0
  uint8_t fp_regs[8];  // ended by 0
  uint8_t reg_flags[8];
  const char *name;
  uint8_t parm_flags; // 0x20 parameters in registers
  uint8_t budget_flag;
  uint8_t first_flags;  // 0x01 reverse arguments, 0x02 no hidden result address
  uint8_t inline_flags; // 0x80 may be inlined, 0x04 16-bit linkage
  uint8_t entry[6];     // bytes 1..6 of the table entry
  uint32_t word3;
  uint32_t word4;
};

class SelectServices {
public:
  virtual ~SelectServices() = default;
  // il_translate_table[node->opcode](node)
  virtual void *translate(IlNode *node) = 0;
  // The per-procedure reset of Translate step 3.
  virtual void reset_procedure() = 0;
  virtual void pass_prologue_epilogue() = 0;
  virtual void mi_list_reset() = 0;
  virtual void cg_reset_frame_caches() = 0;
  virtual void mi_flush_parm_cleanup() = 0;
  virtual void mi_list_free() = 0;
  virtual bool tables_pending() = 0;
  virtual void emit_case_tables() = 0;
  virtual void emit_jump_tables() = 0;
  virtual void cg_source_file(int32_t index, const char *name, uint16_t length) = 0;
  virtual void cg_set_fill_pattern(uint8_t byte) = 0;
  virtual bool thunks_queued() = 0;
  virtual void cg_emit_thunk_procs() = 0;
  // True when the routine returns its result through a hidden address.
  virtual bool sym_register_size(const IlSymbol *routine, int32_t *size) = 0;
  // True when the routine's result is a scalar in memory (a call's value is
  // then the address of its result).
  virtual bool sym_scalar_size(const IlSymbol *routine, int32_t *size) = 0;
  virtual uint32_t builtin_lookup(const char *name, uint16_t length) = 0;
  virtual const BuiltinDesc *builtin(uint32_t index) = 0;
  virtual const LinkageDesc *linkage(uint32_t index) = 0;
  virtual uint8_t code_alignment() = 0;
};

// The current services: the registered ones, or a placeholder that emits
// nothing until instruction selection exists.
SelectServices &select_services();
void set_select_services(SelectServices *services);
