// One remembered rectangle per window kind.
#include "settings/remembered_rects.hpp"

#include <array>

namespace {
std::array<IRectangle, static_cast<size_t>(WindowKind::count)> &rects() {
  static std::array<IRectangle, static_cast<size_t>(WindowKind::count)> table;
  return table;
}
} // namespace

void rememberWindowRect(WindowKind kind, const IRectangle &rect) {
  rects()[static_cast<size_t>(kind)] = rect;
}

IRectangle rememberedWindowRect(WindowKind kind) { return rects()[static_cast<size_t>(kind)]; }

void forgetWindowRects() { rects().fill(IRectangle()); }
