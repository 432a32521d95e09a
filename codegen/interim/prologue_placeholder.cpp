// Placeholder unit prologue: no object or listing head yet.
#include "wcode/prologue.h"

#include "objout/listing.h"

namespace {

class PlaceholderPrologue final : public PrologueServices {
public:
  void emit_unit_prologue_object() override {}
  // No header yet; the code part still moves to the temporary files.
  void emit_unit_prologue_listing() override { lst_move_code_to_temp(); }
  void emit_debug_prologue() override {}
};

PlaceholderPrologue g_placeholder;
PrologueServices *g_current = nullptr;

} // namespace

PrologueServices &prologue_services() { return g_current ? *g_current : g_placeholder; }
void set_prologue_services(PrologueServices *services) { g_current = services; }
