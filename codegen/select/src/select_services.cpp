// Instruction selection as the driver sees it.
#include "select/select.h"

#include "select/builtins.h"

#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "objout/object_writer.h"
#include "select/insn.h"
#include "select/jump_tables.h"
#include "select/linkage.h"
#include "select/prologue.h"
#include "select/source_lines.h"
#include "select/translate.h"
#include "symbols/symbol.h"

namespace {

// Adapter between the driver and the selection code: nearly every method forwards to a free
// function or a global, so the object's only state of its own is the linkage rows it hands out.
class Selection final : public SelectServices {
public:
  void *translate(IlNode *node) override {
    void *r = il_translate_table[node->opcode](node);
    // A null result leaves node->result untouched, so a handler that returns nothing does not wipe
    // a value stored there earlier.
    if (r != nullptr)
      node->result = r;
    return r;
  }
  void reset_procedure() override { sel_reset_procedure(); }
  void pass_prologue_epilogue() override {
    timer_phase_begin(&phase_timer, PHASE_PROLOGUE_EPILOGUE);
    cg_build_prologue_epilogue(sel_current_proc);
    timer_phase_end(&phase_timer, PHASE_PROLOGUE_EPILOGUE);
  }
  // The leading :: reaches the free function; without it the method would call itself.
  void mi_list_reset() override { ::mi_list_reset(); }
  void cg_reset_frame_caches() override { sel_reset_frame_caches(); }
  void mi_flush_parm_cleanup() override { sel_flush_parm_cleanup(); }
  void mi_list_free() override {
    ::mi_list_free();
    vreg_release_all();
  }
  bool tables_pending() override { return sel_jump_tables_pending(); }
  void emit_case_tables() override {}
  void emit_jump_tables() override { sel_emit_jump_tables(); }
  void cg_source_file(int32_t index, const char *name, uint16_t length) override {
    // Index -1 is kept from the object writer, but is still recorded when a listing is wanted.
    if (object_writer != nullptr && index != -1)
      object_writer->declareSourceFile(index, length, name);
    if (backend_options.listing_wanted || backend_options.second_listing_wanted)
      cg_record_source_file(index, name, length);
  }
  // The multiplication copies the byte into all four positions: 0x90 becomes 0x90909090.
  void cg_set_fill_pattern(uint8_t byte) override { fill_pattern = byte * 0x01010101u; }
  bool thunks_queued() override { return false; }
  void cg_emit_thunk_procs() override {}
  bool sym_register_size(const IlSymbol *routine, int32_t *size) override {
    return sel_returns_in_memory(routine, size);
  }
  // True means the result comes back in memory. The size is stored before that is decided, so it
  // is set even when the answer is false, and is 0 for a routine without a type.
  bool sym_scalar_size(const IlSymbol *routine, int32_t *size) override {
    const TypeDesc *t = routine != nullptr ? routine->type_desc : nullptr;
    if (size != nullptr)
      *size = t != nullptr ? static_cast<int32_t>(t->size) : 0;
    if (t == nullptr)
      return false;
    uint8_t l = linkage_of(routine);
    uint32_t n = t->size;
    switch (t->data_type) {
    case 3:
      return false;
    case 11:
      return l == 8 || (l == 7 && n <= 8);
    case 13:
      // Sizes other than 1, 2, 4 and 8 go to memory at once: 6 & 5 is 4, so 6 is caught here. Of
      // the rest, linkage 7 sends only 8 to memory, while linkages 16 and 17 send none.
      if (n > 8 || n == 0 || (n & (n - 1)) != 0)
        return true;
      if (l == 7)
        return n == 8;
      return l != 16 && l != 17;
    default:
      return sel_result_in_memory(t->data_type); // the decimal and string types
    }
  }
  uint32_t builtin_lookup(const char *name, uint16_t length) override {
    return ::builtin_lookup(name, static_cast<int16_t>(length));
  }
  const BuiltinDesc *builtin(uint32_t index) override { return &builtin_entry(index); }
  const LinkageDesc *linkage(uint32_t index) override {
    if (index >= LINKAGE_COUNT)
      index = 0;
    // The row is refilled in place on each call, so a returned pointer stays valid as long as this
    // object and repeated calls for one index share it.
    LinkageDesc &d = rows_[index];
    const LinkageInfo &l = linkage_table[index];
    d.name = l.name;
    for (int i = 0; i < 6; ++i)
      d.int_regs[i] = l.gp_param_regs[i];
    for (int i = 0; i < 8; ++i)
      d.fp_regs[i] = l.fp_param_regs[i];
    d.parm_flags = (l.flags & LK_REGISTER_PARAMS) ? 0x20 : 0;
    d.first_flags = static_cast<uint8_t>(l.flags);
    d.inline_flags = (l.flags & LK_INLINE_OK) ? 0x80 : 0;
    // The register-save part of the row: the preserved flags, their count
    // and the number of x87 registers a call keeps.
    for (int i = 0; i < 6; ++i)
      d.entry[i] = l.preserved[i];
    d.word3 = l.preserved_count;
    d.word4 = l.extra_word;
    // This bit is added after the plain assignment to inline_flags above, which would otherwise
    // erase it.
    if (l.flags & LK_FAR16)
      d.inline_flags |= 0x04;
    return &d;
  }
  uint8_t code_alignment() override { return backend_options.processor_model >= 5 ? 16 : 4; }

private:
  LinkageDesc rows_[LINKAGE_COUNT]{};
};

Selection g_selection;
SelectServices *g_current = nullptr;

} // namespace

SelectServices &select_services() { return g_current ? *g_current : g_selection; }
// Passing null brings back the built-in selection. The pointer is only borrowed, so the object
// must outlive its use here.
void set_select_services(SelectServices *services) { g_current = services; }
