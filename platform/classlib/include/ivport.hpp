// IViewPort: a canvas that shows one child, its first, at least at the
// child's minimum size; where the child is larger than the view port, the
// view port shows the part from the scroll position on.
#pragma once

#include "icanvas.hpp"

class IViewPort : public ICanvas {
public:
  IViewPort(unsigned long id, IWindow *parent, IWindow *owner,
            const IRectangle &rectangle = IRectangle());
  // The top left point of the child that shows at the view port's top left,
  // kept within what the child's size allows.
  IViewPort &scrollTo(const IPoint &position);
  IPoint scrollPosition() const { return position_; }
  // The child's size: its minimum, widened to the view port's own.
  ISize viewWindowSize() const;
  void layout() override;

private:
  IWindow *view() const;

  IPoint position_;
};
