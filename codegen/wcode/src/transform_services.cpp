// The back end's transform services: Transform #1's defaults, Inlining and
// Transform #2.
#include "il/transform2.h"
#include "il/transforms.h"
#include "wcode/build.h"
#include "wcode/inlining.h"

namespace {

class Transforms final : public TransformServices {
public:
  void pass_transform2(IlBlock *first) override { il_transform2(first); }
  KeptProc *pass_inlining() override { return ::pass_inlining(); }
  bool inl_expand_call(IlNode *statement, KeptProc *callee) override {
    // Build Procedure's offers: calls in the copied body are offered too.
    inl_state.callee = callee != nullptr ? callee->symbol : nullptr;
    return ::inl_expand_call(statement, true);
  }
  void inl_record_call(IlSymbol *caller, IlSymbol *callee) override {
    ::inl_record_call(caller, callee);
  }
};

Transforms g_transforms;
TransformServices *g_current = nullptr;

} // namespace

TransformServices &transform_services() {
  if (g_current != nullptr)
    return *g_current;
  return g_transforms;
}
void set_transform_services(TransformServices *services) { g_current = services; }
