/*
 * A control that fills itself with its background colour and paints one icon in its top left
 * corner, at a fixed edge of 32 that is also its minimum size.
 */
#include "control_paint.hpp"
#include "icontrol.hpp"

namespace {

constexpr long iconEdge = 32;

} // namespace

IIconControl::IIconControl(unsigned long id, IWindow *parent, IWindow *owner,
                           const IPointerHandle &icon, const IRectangle &rectangle,
                           unsigned long style)
    : IControl(id, parent, owner, rectangle, style), icon_(icon) {}

IIconControl &IIconControl::setIcon(const IPointerHandle &icon) {
  icon_ = icon;
  refresh();
  return *this;
}

ISize IIconControl::calcMinimumSize() const { return ISize(iconEdge, iconEdge); }

std::vector<std::string> IIconControl::dumpItems() const {
  if (icon_ == IPointerHandle())
    return {};
  // Only a value that fits in 16 bits is dumped with its number; a larger one gives just "icon".
  if (icon_.value() < 0x10000)
    return {"system icon " + std::to_string(icon_.value())};
  return {"icon"};
}

void IIconControl::paintWindow(HDC dc) {
  using namespace classlib::paint;
  fill(dc, at_origin(size_), backgroundColor().asRGBLong());
  draw_icon(dc, 0, 0, icon_, iconEdge);
}
