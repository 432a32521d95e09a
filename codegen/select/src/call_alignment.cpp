// The depth is counted in bytes pushed since the entry. Callers built by gcc
// enter a procedure with esp + 4 on an 8-byte boundary, so an argument
// pushed a bytes below the top of its area is aligned when the depth at the
// parmalign is a + 4 modulo 8; a call without such an argument keeps the
// callee's entry the same as ours.
#include "call_alignment.h"

#include "il/il.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <cstring>
#include <unordered_map>

namespace {

constexpr int32_t kEntryParity = 4;

std::unordered_map<const MachInsn *, int32_t> g_callee_pops;

int32_t rounded4(int32_t v) { return (v + 3) & ~3; }

int32_t argument_bytes(const IlNode *n) {
  return rounded4(n->data_type == 9 ? n->size / 2 + 1 : n->size);
}

int32_t mod8(int32_t v) { return ((v % 8) + 8) % 8; }

bool is_esp_adjust(const MachInsn *m) {
  return (m->op == I_ADD || m->op == I_SUB) && m->kind2 == K_REG && m->hw2 == HW_ESP &&
         m->dest == 1;
}

bool named(const MachInsn *call, const char *name) {
  const IlSymbol *s = call->mem != nullptr ? call->mem->sym : nullptr;
  return s != nullptr && s->name != nullptr && s->name_length == std::strlen(name) &&
         std::memcmp(s->name, name, s->name_length) == 0;
}

// Walks the procedure with the running depth, from `start` after the
// prologue. With `lower`, turns the markers into adjustments; answers how
// many aligned calls found the depth at the other parity.
int walk(int32_t start, bool lower) {
  int32_t depth = start;
  int32_t pad = 0; // subtracted for calls whose cleanup is still to come
  bool known = true;
  int other = 0;
  MachInsn *last_push = nullptr;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    switch (m->op) {
    case I_PROC:
      depth = start;
      pad = 0;
      known = true;
      break;
    case I_PUSH:
    case I_POP:
    case I_CALL:
      depth += stack_depth_change(m, last_push, known);
      if (m->op == I_PUSH)
        last_push = m;
      break;
    case I_PARMALIGN: {
      int32_t want = m->imm2;
      int32_t k = 0;
      if (known && want >= 0) {
        k = mod8(want - depth);
        if (k != 0)
          ++other;
      }
      if (lower)
        m->imm = k;
      depth += k;
      pad += k;
      break;
    }
    case I_PARMCLEANUP:
      if (lower)
        m->imm += pad;
      depth -= m->imm + (lower ? 0 : pad);
      pad = 0;
      break;
    default:
      depth += stack_depth_change(m, last_push, known);
      break;
    }
  }
  return other;
}

} // namespace

int32_t stack_depth_change(const MachInsn *m, const MachInsn *last_push, bool &known) {
  switch (m->op) {
  case I_PUSH:
    return m->size == 2 ? 2 : 4;
  case I_POP:
    return m->size == 2 ? -2 : -4;
  case I_CALL:
    if (named(m, "__stackprobe1") && last_push != nullptr && last_push->kind1 == K_IMM)
      return last_push->imm - 4; // takes its argument and lowers esp by it
    if (named(m, "__stackprobe2"))
      return -4;
    if (auto it = g_callee_pops.find(m); it != g_callee_pops.end())
      return -it->second;
    return 0;
  case I_PARMALIGN:
    return m->imm;
  case I_PARMCLEANUP:
    return -m->imm;
  default:
    break;
  }
  if (!is_esp_adjust(m))
    return 0;
  if (m->kind1 != K_IMM) {
    known = false; // a dynamic allocation: the depth is lost
    return 0;
  }
  return m->op == I_SUB ? m->imm : -m->imm;
}

void call_alignment_reset() { g_callee_pops.clear(); }

namespace {

int count_aligned_calls() {
  int n = 0;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next)
    if (m->op == I_PARMALIGN && m->imm2 >= 0)
      ++n;
  return n;
}

} // namespace

int32_t call_double_padding(const IlNode *call, const IlSymbol *callee, bool link) {
  const LinkageInfo &l = linkage_info(callee);
  if (l.flags & LK_NO_DOUBLE_ALIGN)
    return -1;
  int32_t t = 0;
  for (int i = 0; i < call->operand_count; ++i)
    t += argument_bytes(call->operands[i]);
  int32_t e = t + (link ? 4 : 0);
  int32_t a = t;
  bool found = false;
  for (int i = call->operand_count - 1; i >= 0; --i) {
    const IlNode *arg = call->operands[i];
    int32_t u = argument_bytes(arg);
    if (arg->data_type == 11 && u >= 8) {
      found = true;
      if (!(l.flags & LK_OPERANDS_ASCENDING))
        a = e - a - u - (link ? 4 : 0);
      break;
    }
    a -= u;
  }
  if (found) {
    // A procedure with such a call keeps every call aligned (the others
    // pass on its entry parity).
    if (callee != sel_current_proc && sel_current_proc != nullptr &&
        sel_current_proc->proc() != nullptr)
      proc_set_flags(sel_current_proc->proc(), PROC_KEEP_ALIGNED);
    return mod8(a + kEntryParity);
  }
  return mod8(e + (linkage_of(callee) == 14 ? 8 : 4));
}

void call_note_callee_pops(const MachInsn *call, int32_t bytes) {
  if (bytes != 0)
    g_callee_pops[call] = bytes;
}

void align_argument_areas(IlSymbol *proc, int32_t &frame, int saved) {
  ProcExt *p = proc != nullptr ? proc->proc() : nullptr;
  bool keep = p != nullptr && (proc_flag_word(p) & PROC_KEEP_ALIGNED);
  if (keep)
    frame = rounded4(frame);
  if (keep && count_aligned_calls() != 0) {
    // The entry's allocation takes the parity most calls want.
    int32_t start = 4 + frame + 4 * saved;
    int other = walk(start, false);
    if (2 * other > count_aligned_calls())
      frame += 4;
  }
  if (keep)
    walk(4 + frame + 4 * saved, true);
  else
    for (MachInsn *m = proc_head; m != nullptr; m = m->next)
      if (m->op == I_PARMALIGN)
        m->imm = 0;
}
