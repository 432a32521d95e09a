// Placeholder inlining: no procedure is kept or expanded. Transform #2 runs.
#include "il/transform2.h"
#include "il/transforms.h"

namespace {

// Forwards the second transform to il_transform2, while inlining reports no kept procedures and
// expands no call, so calls stay in the IL.
class PlaceholderTransforms final : public TransformServices {
public:
  void pass_transform2(IlBlock *first) override { il_transform2(first); }
  KeptProc *pass_inlining() override { return nullptr; }
  bool inl_expand_call(IlNode *, KeptProc *) override { return false; }
  void inl_record_call(IlSymbol *, IlSymbol *) override {}
};

PlaceholderTransforms g_placeholder;
TransformServices *g_current = nullptr;

} // namespace

// Falls back to the placeholder whenever the stored pointer is null, including after
// set_transform_services(nullptr).
TransformServices &transform_services() { return g_current ? *g_current : g_placeholder; }
void set_transform_services(TransformServices *services) { g_current = services; }
