// One procedure selected, assigned and given its prologue and epilogue in
// process: its instructions as the listing shows them.
#pragma once

#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "machine/register_assign.h"
#include "objout/listing.h"
#include "select/insn.h"
#include "select/prologue.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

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
