// One procedure selected, assigned and given its prologue and epilogue in
// process: its instructions as the listing shows them.
#pragma once

#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "machine/register_assign.h"
#include "objout/encode.h"
#include "objout/listing.h"
#include "select/insn.h"
#include "select/prologue.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline void procedure_lines(
    uint8_t linkage, uint32_t parm_bytes, uint8_t level, std::vector<std::string> &lines,
    const std::function<void()> &body = [] {}) {
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  SymDeclaration d;
  d.name = "p";
  d.name_length = 1;
  d.storage_class = 10;
  d.data_type = 14;
  IlSymbol *proc = sym_declare(d);
  ASSERT_NE(proc->proc(), nullptr);
  proc->level = level;
  proc->proc()->linkage = linkage;
  proc->proc()->parm_area_size = parm_bytes;
  IlNode entry{};
  entry.symbol = proc;
  IlNode ret{};
  il_translate_table[40](&entry);
  body();
  il_translate_table[31](&ret);
  il_translate_table[35](&entry);
  ra_assign_block();
  cg_build_prologue_epilogue(proc);
  for (MachInsn *m = list_head; m != nullptr; m = m->next)
    if (!insn_is_pseudo(m->op))
      lines.push_back(lst_instruction_text(m));
  mi_list_free();
}

// What PROC's entry and return select to, with registers, prologue and
// epilogue: each instruction encoded from offset 0 (symbols unresolved) with
// its listing text and offset. Pseudo-instructions are left out, data lines
// too unless KEEP_DB. The list is freed.
struct EncodedProcedure {
  std::vector<std::string> listed;
  std::vector<uint32_t> offsets;
  std::string bytes;
};

inline EncodedProcedure encode_procedure(IlSymbol *proc, bool keep_db = false) {
  IlNode entry{};
  entry.symbol = proc;
  IlNode ret{};
  il_translate_table[40](&entry);
  il_translate_table[31](&ret);
  il_translate_table[35](&entry);
  ra_assign_block();
  cg_build_prologue_epilogue(proc);
  EncodedProcedure out;
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    if (insn_is_pseudo(m->op) && !(keep_db && m->op == I_DB))
      continue;
    EncodedInsn e;
    encode_insn(
        m, static_cast<uint32_t>(out.bytes.size()),
        [](const IlSymbol *) -> int64_t { return -1; }, e);
    out.offsets.push_back(static_cast<uint32_t>(out.bytes.size()));
    out.listed.push_back(lst_instruction_text(m));
    out.bytes.append(reinterpret_cast<const char *>(e.bytes), e.length);
  }
  mi_list_free();
  return out;
}

// A symbol declared by name: a global item (class 4) of 4 bytes, or a
// routine (class 11).
inline IlSymbol *declare_symbol(const char *name, uint8_t storage_class, uint8_t data_type) {
  SymDeclaration d;
  d.name = name;
  d.name_length = static_cast<uint16_t>(std::char_traits<char>::length(name));
  d.storage_class = storage_class;
  d.data_type = data_type;
  d.size = storage_class == 4 ? 4 : 0;
  return sym_declare(d);
}

// An external routine of the linkage.
inline IlSymbol *declare_routine(const char *name, uint8_t linkage) {
  IlSymbol *routine = declare_symbol(name, 11, 14);
  routine->proc()->linkage = linkage;
  return routine;
}

// 4-byte integer constants, one use each, as the operands of a node.
inline void constant_operands(IlNode *nodes, IlNode **operands, int count,
                              const std::function<int32_t(int)> &value) {
  for (int i = 0; i < count; ++i) {
    nodes[i] = IlNode{};
    nodes[i].opcode = 27;
    nodes[i].value1 = value(i);
    nodes[i].size = 4;
    nodes[i].data_type = 5;
    nodes[i].use_count = 1;
    operands[i] = &nodes[i];
  }
}

// Translates a call of `callee` with 4-byte result.
inline void translate_call(IlSymbol *callee, IlNode **operands, int count) {
  IlNode call{};
  call.opcode = 39;
  call.symbol = callee;
  call.operands = operands;
  call.operand_count = static_cast<uint16_t>(count);
  call.size = 4;
  call.data_type = 5;
  il_translate_table[39](&call);
}

// Translates the store of `value` (4 bytes of `data_type`) into `target`.
inline void translate_store(IlSymbol *target, IlNode *value, uint8_t data_type) {
  IlNode *operand[1] = {value};
  IlNode store{};
  store.opcode = 12;
  store.symbol = target;
  store.operands = operand;
  store.operand_count = 1;
  store.size = 4;
  store.data_type = data_type;
  il_translate_table[12](&store);
}
