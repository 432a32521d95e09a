// Pseudo-register records: taken from chunks, released per procedure.
#include "machine/vreg.h"

#include "select/insn.h"

#include <memory>
#include <vector>

namespace {

constexpr size_t kChunk = 1024;
std::vector<std::unique_ptr<PseudoReg[]>> g_chunks;
size_t g_used = 0; // records handed out in all chunks
uint32_t g_number = 0;

} // namespace

PseudoReg *vreg_new(uint8_t cls) {
  if (g_used == g_chunks.size() * kChunk)
    g_chunks.push_back(std::make_unique<PseudoReg[]>(kChunk));
  PseudoReg *r = &g_chunks[g_used / kChunk][g_used % kChunk];
  ++g_used;
  *r = PseudoReg{};
  r->number = ++g_number;
  r->cls = cls;
  return r;
}

uint32_t vreg_last_number() { return g_number; }

PseudoReg *vreg_bind(PseudoReg *reg, uint8_t hw) {
  // Registers 1 to 4 have byte forms.
  if (reg != nullptr && (reg->pref_reg == 0 || reg->pref_reg == hw) &&
      (reg->bound_reg == 0 || reg->bound_reg == hw) &&
      (hw <= HW_EDX || !(reg->flags & VREG_BYTE_ONLY))) {
    reg->pref_reg = reg->bound_reg = hw;
    return reg;
  }
  PseudoReg *r = vreg_new(reg != nullptr ? reg->cls : 0);
  r->pref_reg = r->bound_reg = hw;
  if (reg != nullptr)
    mi_append_vreg_vreg(I_MOV, r, reg);
  return r;
}

void vreg_note_def(PseudoReg *reg, MachInsn *insn) {
  if (reg != nullptr)
    reg->def = insn;
}

void vreg_known_value(PseudoReg *reg, int32_t value) {
  reg->known_value = value;
  reg->has_known_value = true;
}

void vreg_release_all() {
  g_used = 0;
  g_number = 0;
}
