// Placeholder static data: initial values and constants are not laid out yet.
#include "symbols/static_data.h"

#include "symbols/symbol.h"

namespace {

class PlaceholderStatic final : public StaticServices {
public:
  void initial_value(const uint8_t *, int32_t) override {}
  void label_initial_value(const uint8_t *, int32_t) override {}
  void sym_define_static(const uint8_t *, int32_t) override {}
  void static_finish_unit() override { sym_propagate_alias_bits(); }
};

PlaceholderStatic g_placeholder;
StaticServices *g_current = nullptr;

} // namespace

StaticServices &static_services() { return g_current ? *g_current : g_placeholder; }
void set_static_services(StaticServices *services) { g_current = services; }
