// Multiway branches: jmp dword [index * 4 + table], the table queued and
// written as 4-byte label addresses once the procedure's code is placed.
#include "select/jump_tables.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "objout/object_writer.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/static_listing.h"
#include "symbols/symbol.h"

#include <vector>

namespace {

struct JumpTable {
  IlSymbol *table;
  std::vector<IlSymbol *> labels; // one per index
};

std::vector<JumpTable> g_queue;

bool integer_type(uint8_t data_type) { return data_type == 5 || data_type == 6; }

} // namespace

void *h_multiway(IlNode *s) {
  if (s->operand_count == 0 || s->symbol == nullptr || s->value1 < 0 ||
      s->attach_kind != ATTACH_CASE_LIST)
    msg_cannot_generate();
  IlNode *x = s->operands[0];
  // A conversion that keeps the index's size reads the index itself.
  if (x->result == nullptr && x->opcode == 65 && x->use_count == 1 && x->operand_count == 1 &&
      x->operands[0]->size == x->size && integer_type(x->data_type) &&
      integer_type(x->operands[0]->data_type)) {
    sel_consume(x);
    x = x->operands[0];
  }
  if (x->size > 4)
    msg_cannot_generate();
  PseudoReg *index = sel_register(x);
  sel_consume(x);
  if (x->size < 4) { // only the index's own bytes count
    PseudoReg *wide = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, wide, index);
    mi_append_vreg_const(I_AND, x->size == 1 ? 0xFF : 0xFFFF, nullptr, wide);
    index = wide;
  }
  uint32_t count = static_cast<uint32_t>(s->value1) + 1;
  // An aggregate of 4-byte entries: aligned to 4, not to its whole size.
  JumpTable t{sym_create(nullptr, 0, 13, static_cast<int32_t>(4 * count), 91), {}};
  t.labels.assign(count, s->symbol);
  for (auto *c = static_cast<const CaseRecord *>(s->attach); c != nullptr; c = c->link) {
    if (c->label == nullptr || c->words[0] < 0 || c->words[1] < c->words[0] ||
        static_cast<uint32_t>(c->words[1]) >= count)
      msg_cannot_generate();
    for (int32_t i = c->words[0]; i <= c->words[1]; ++i)
      t.labels[static_cast<size_t>(i)] = c->label;
  }
  mi_append_mem(I_JMP, K_SCALED_SYM, t.table, 0, nullptr, index, 4);
  lst_static_address_table(t.table, t.labels);
  g_queue.push_back(std::move(t));
  return nullptr;
}

bool sel_jump_tables_pending() { return !g_queue.empty(); }

void sel_emit_jump_tables() {
  if (object_writer != nullptr && backend_options.object_wanted) {
    const uint8_t zero[4] = {};
    for (const JumpTable &t : g_queue) {
      uint32_t at = static_cast<uint32_t>(t.table->offset);
      for (IlSymbol *label : t.labels) {
        if (!(label->flags & SYM_PLACED))
          msg_cannot_generate(); // a target with no place in the code
        object_writer->emitDataAt(t.table->segment, at, 4, 1, zero, 1, label);
        at += 4;
      }
    }
  }
  g_queue.clear();
}

void sel_forget_jump_tables() { g_queue.clear(); }
