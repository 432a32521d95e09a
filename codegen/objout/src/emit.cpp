// The emit phase: sizes, short jumps, padding, bytes, relocations, listing.
#include "objout/emit.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "objout/emit_lines.h"
#include "objout/encode.h"
#include "objout/listing.h"
#include "objout/object_writer.h"
#include "objout/omf_writer.h"
#include "select/insn.h"
#include "select/select.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

std::unordered_map<const IlSymbol *, int64_t> g_labels;

int64_t label_offset(const IlSymbol *label) {
  auto it = g_labels.find(label);
  return it == g_labels.end() ? -1 : it->second;
}

uint32_t alignment_before(const MachInsn *m) {
  if (m->op == I_LAB)
    return static_cast<uint32_t>(m->imm);
  if (m->op == I_PROC)
    return select_services().code_alignment();
  return 0;
}

bool multi_byte_padding(const MachInsn *m) {
  return m->op == I_LAB && backend_options.processor_model >= 2;
}

struct Layout {
  std::vector<MachInsn *> insns;
  std::vector<uint32_t> offsets; // after padding
  std::vector<uint8_t> padding;
};

// Offsets of every instruction from `base`, with the current short marks.
uint32_t place(Layout &l, uint32_t base) {
  uint32_t at = base;
  g_labels.clear();
  for (size_t i = 0; i < l.insns.size(); ++i) {
    MachInsn *m = l.insns[i];
    uint8_t pad[64];
    int n = encode_padding(at, alignment_before(m), multi_byte_padding(m), pad);
    at += static_cast<uint32_t>(n);
    l.padding[i] = static_cast<uint8_t>(n);
    l.offsets[i] = at;
    if (m->op == I_LAB || m->op == I_PLAB)
      g_labels[static_cast<const IlSymbol *>(m->ref1)] = at;
    EncodedInsn e;
    encode_insn(m, at, nullptr, e);
    m->est_size = e.length;
    at += e.length;
  }
  return at;
}

bool fits_short(const Layout &l, size_t i) {
  const MachInsn *m = l.insns[i];
  int64_t to = label_offset(m->mem != nullptr ? m->mem->sym : nullptr);
  if (to < 0)
    return false;
  // Backward: the label less than 128 bytes before the end of the short
  // form; forward: less than 128 bytes after it.
  int64_t rel = to - (int64_t(l.offsets[i]) + 2);
  return rel > -128 && rel < 128;
}

bool is_label_jump(const MachInsn *m) {
  return (m->op == I_JMP || (m->op >= I_JA && m->op <= I_JS)) && m->kind2 == K_LABEL;
}

void lay_out(Layout &l, uint32_t base) {
  for (MachInsn *m : l.insns)
    if (is_label_jump(m))
      m->flags_b &= ~MB_SHORT;
  place(l, base);
  for (int round = 0; round < 32; ++round) {
    bool changed = false;
    for (size_t i = 0; i < l.insns.size(); ++i) {
      MachInsn *m = l.insns[i];
      if (!is_label_jump(m))
        continue;
      bool short_now = (m->flags_b & MB_SHORT) != 0;
      bool want = fits_short(l, i);
      if (short_now && !want) {
        m->flags_b &= ~MB_SHORT; // padding moved the target out of reach
        changed = true;
      } else if (!short_now && want && round < 16) {
        m->flags_b |= MB_SHORT;
        changed = true;
      }
    }
    place(l, base);
    if (!changed)
      return;
  }
}

// The field as the writer leaves it: a self-relative reference holds -4, an
// address reached through its section's symbol holds the target's offset; a
// selector stays as written.
void listed_field_as_written(uint8_t *field, const EncodedFixup &x) {
  if (x.width != 4)
    return;
  int32_t add = 0;
  if (OmfWriter *omf = object_writer->asOmfWriter())
    add = omf->fieldAddend(x.type, x.target);
  else if (x.type == 6 && x.target != nullptr)
    add = -4;
  else if (x.type == 1 && x.target != nullptr && x.target->writer_index == 0 &&
           (x.target->flags & SYM_PLACED))
    add = x.target->offset;
  uint32_t v = uint32_t(field[0]) | uint32_t(field[1]) << 8 | uint32_t(field[2]) << 16 |
               uint32_t(field[3]) << 24;
  v += static_cast<uint32_t>(add);
  for (int i = 0; i < 4; ++i)
    field[i] = uint8_t(v >> (8 * i));
}

Layout collect() {
  Layout l;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next)
    l.insns.push_back(m);
  l.offsets.resize(l.insns.size());
  l.padding.resize(l.insns.size());
  return l;
}

// Whether the instruction leaves bytes in the code section.
bool emits_bytes(const MachInsn *m) {
  if (m->op == I_PARMALIGN || m->op == I_PARMCLEANUP)
    return m->imm != 0;
  if (m->op == I_DB || m->op == I_DD || m->op == 273) // data words (dw is 273)
    return true;
  return !insn_is_pseudo(m->op);
}

// A call that tells an unprototyped callee where its register arguments
// went: the descriptor word becomes the immediate of a test eax, imm32 in
// its a9 form at the return address. A word of -1 (no arguments) is left
// out: the callee would take it for twelve 10-byte values to store above its
// return address. Answers the test, or null.
MachInsn *place_descriptor(MachInsn *call) {
  int32_t word = call->imm2;
  if (call->op != I_CALL || word == 0 || word == -1)
    return nullptr;
  MachInsn *t = call->next;
  if (t != nullptr && t->op == I_TEST && t->kind1 == K_IMM && t->imm == word && t->kind2 == K_REG &&
      t->hw2 == HW_EAX)
    return t; // placed by an earlier pass
  t = mi_new(call, I_TEST);
  t->kind1 = K_IMM;
  t->imm = word;
  t->kind2 = K_REG;
  t->hw2 = HW_EAX;
  t->size = 4;
  return t;
}

} // namespace

void emit_guard_call_returns() {
  bool after_call = false;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    if (MachInsn *d = place_descriptor(m)) {
      m = d;
      after_call = false;
      continue;
    }
    if (m->op == I_TEST && after_call && m->kind1 == K_IMM && m->kind2 == K_REG &&
        hw_class(m->hw2) == 0 && hw_full(m->hw2) == HW_EAX)
      m->flags_a |= MA_TEST_MODRM;
    if (emits_bytes(m))
      after_call = insn_is_call(m->op);
  }
}

uint32_t emit_lay_out_procedure(uint32_t base) {
  Layout l = collect();
  lay_out(l, base);
  return l.insns.empty() ? base : l.offsets.back() + l.insns.back()->est_size;
}

void emit_procedure_object() {
  timer_phase_begin(&phase_timer, PHASE_EMIT);
  ObjectWriter *w = object_writer;
  if (w == nullptr)
    msg_cannot_generate();
  emit_guard_call_returns();
  Layout l = collect();
  uint32_t base = w->sectionOffset(1);
  lay_out(l, base);
  // The labels' final places, before any instruction refers to them: an
  // address of a label further on (mov eax, offset L) is relocated against
  // the code section with the label's offset, not patched when the unit
  // ends, when the label is long gone. A label made before its procedure
  // had a section (a nested procedure's) gets the code section here.
  for (size_t i = 0; i < l.insns.size(); ++i) {
    // Debug scope labels (plab) are placed like code labels, without alignment.
    if (l.insns[i]->op != I_LAB && l.insns[i]->op != I_PLAB)
      continue;
    auto *label = static_cast<IlSymbol *>(l.insns[i]->ref1);
    label->offset = static_cast<int32_t>(l.offsets[i]);
    label->segment = 1;
    label->flags |= SYM_PLACED;
  }
  uint32_t proc_start = base;
  IlSymbol *proc = nullptr;
  uint32_t at = base;
  for (size_t i = 0; i < l.insns.size(); ++i) {
    MachInsn *m = l.insns[i];
    if (lst_active())
      lst_source_lines(m);
    uint8_t pad[64];
    int n = encode_padding(at, alignment_before(m), multi_byte_padding(m), pad);
    if (n != 0)
      w->emitDataAt(1, at, static_cast<uint32_t>(n), 1, pad, 0, nullptr);
    at += static_cast<uint32_t>(n);
    emit_note_line(m, at);
    if (m->op == I_PROC) {
      if (lst_active())
        lst_code_columns(at - proc_start, n, pad, m);
      proc = static_cast<IlSymbol *>(m->ref1);
      proc_start = at;
      proc->offset = static_cast<int32_t>(at);
      proc->segment = 1;
      proc->flags |= SYM_PLACED;
      static_declare_reference(proc);
      if (lst_active())
        lst_instruction(m);
      continue;
    }
    if (m->op == I_LAB || m->op == I_PLAB) { // its place, for the tables that name it
      auto *label = static_cast<IlSymbol *>(m->ref1);
      label->offset = static_cast<int32_t>(at);
      label->flags |= SYM_PLACED;
    }
    EncodedInsn e;
    encode_insn(m, at, label_offset, e);
    if (e.length != 0)
      w->emitDataAt(1, at, e.length, 1, e.bytes, 0, nullptr);
    uint8_t listed[16];
    std::memcpy(listed, e.bytes, sizeof listed);
    for (int f = 0; f < e.fixup_count; ++f) {
      const EncodedFixup &x = e.fixups[f];
      static_declare_reference(x.target);
      w->emitDataAt(1, at + x.position, x.width, 1, e.bytes + x.position, x.type, x.target);
      listed_field_as_written(listed + x.position, x);
    }
    if (lst_active()) {
      if (m->op == I_LAB)
        lst_code_columns(at - proc_start, n, pad, m);
      else
        lst_code_columns(at - proc_start, e.length, listed, m);
      lst_instruction(m);
    }
    at += e.length;
    if (m->op == I_ENDP && proc != nullptr)
      proc->later_word = at - proc_start;
  }
  timer_phase_end(&phase_timer, PHASE_EMIT);
}

void emit_procedure_listing() {
  emit_guard_call_returns();
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    lst_source_lines(m);
    lst_instruction(m);
  }
}
