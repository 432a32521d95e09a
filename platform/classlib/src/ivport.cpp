/*
 * Shows part of a larger child window by moving that child behind its own fixed area. scrollTo
 * limits the position and layout applies it.
 */
#include "ivport.hpp"

#include <algorithm>

IViewPort::IViewPort(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle)
    : ICanvas(id, parent, owner, rectangle) {}

IWindow *IViewPort::view() const {
  const std::vector<IWindow *> children = IWindow::children();
  return children.empty() ? nullptr : children.front();
}

ISize IViewPort::viewWindowSize() const {
  const IWindow *child = view();
  if (child == nullptr)
    return ISize();
  const ISize least = child->minimumSize();
  const ISize own = extent();
  // The child is at least as large as the viewport, so a small one fills it.
  return ISize(std::max(least.width(), own.width()), std::max(least.height(), own.height()));
}

IViewPort &IViewPort::scrollTo(const IPoint &position) {
  const ISize whole = viewWindowSize();
  const ISize own = extent();
  // A child 500 wide in a viewport of 200 scrolls from 0 to 300.
  position_ = IPoint(std::clamp(position.x(), 0L, std::max(0L, whole.width() - own.width())),
                     std::clamp(position.y(), 0L, std::max(0L, whole.height() - own.height())));
  layout();
  return *this;
}

void IViewPort::layout() {
  IWindow *child = view();
  if (child == nullptr)
    return;
  const ISize whole = viewWindowSize();
  // Scrolling right moves the child left, hence the minus signs.
  const IPoint at(-position_.x(), -position_.y());
  child->moveSizeTo(IRectangle(at, IPoint(at.x() + whole.width(), at.y() + whole.height())));
}
