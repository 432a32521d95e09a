// Placeholder instruction selection: translates nothing and emits nothing.
#include "select/select.h"

namespace {

// Stands in for instruction selection while no other services are set. Translation yields null,
// both queries for pending work answer false, and the emitting calls do nothing. Descriptor
// lookups still return usable pointers, so callers can read fields from them.
class PlaceholderSelect final : public SelectServices {
public:
  void *translate(IlNode *) override { return nullptr; }
  void reset_procedure() override {}
  void pass_prologue_epilogue() override {}
  void mi_list_reset() override {}
  void cg_reset_frame_caches() override {}
  void mi_flush_parm_cleanup() override {}
  void mi_list_free() override {}
  bool tables_pending() override { return false; }
  void emit_case_tables() override {}
  void emit_jump_tables() override {}
  void cg_source_file(int32_t, const char *, uint16_t) override {}
  void cg_set_fill_pattern(uint8_t) override {}
  bool thunks_queued() override { return false; }
  void cg_emit_thunk_procs() override {}
  // The size is cleared even though the answer is false, so a caller that ignores the result reads
  // 0. A null size pointer is accepted.
  bool sym_register_size(const IlSymbol *, int32_t *size) override {
    if (size)
      *size = 0;
    return false;
  }
  bool sym_scalar_size(const IlSymbol *, int32_t *size) override {
    if (size)
      *size = 0;
    return false;
  }
  uint32_t builtin_lookup(const char *, uint16_t) override { return 0; }
  // Any number gets the same value-initialized descriptor, owned by this object, never null.
  const BuiltinDesc *builtin(uint32_t) override { return &none_; }
  const LinkageDesc *linkage(uint32_t index) override {
    static LinkageDesc rows[40];
    static const char *const names[40] = {
        "builtin",   "linkage1",  "linkage2",  "linkage3",  "linkage4",  "linkage5",  "linkage6",
        "linkage7",  "linkage8",  "linkage9",  "linkage10", "linkage11", "linkage12", "linkage13",
        "linkage14", "linkage15", "linkage16", "linkage17", "linkage18", "linkage19", "linkage20",
        "linkage21", "linkage22", "linkage23", "linkage24", "linkage25", "MvsXpLink", "linkage27",
        "linkage28", "linkage29", "linkage30", "linkage31", "linkage32", "linkage33", "linkage34",
        "linkage35", "linkage36", "linkage37", "linkage38", "linkage39"};
    // Numbers of 40 and up share row 0: 26 gives "MvsXpLink", while 45 gives "builtin".
    LinkageDesc &row = rows[index < 40 ? index : 0];
    // The rows are static, so the returned pointer stays valid after the call; name and flags are
    // simply set again on each lookup.
    row.name = names[index < 40 ? index : 0];
    row.inline_flags = 0x80;
    return &row;
  }
  uint8_t code_alignment() override { return 4; }

private:
  BuiltinDesc none_{};
};

PlaceholderSelect g_placeholder;
SelectServices *g_current = nullptr;

} // namespace

SelectServices &select_services() { return g_current ? *g_current : g_placeholder; }
void set_select_services(SelectServices *services) { g_current = services; }
