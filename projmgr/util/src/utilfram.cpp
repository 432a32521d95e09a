// IPHPositionAndSize and UtilSetPointerBusy.
#include "iphframe.hpp"
#include "iphtrace.hpp"

#include <iwindow.hpp>

IPHPositionAndSize::IPHPositionAndSize(IFrameWindow *frame, float widthFactor, float heightFactor) {
  IPHTrace trace("IPHPositionAndSize::IPHPositionAndSize(IFrameWindow*,float,float)", 2,
                 "IPH3Util");
  const ISize desktop = IWindow::desktopWindow()->size();
  ISize size = frame->size();
  long x = 0, y = 0;
  if (size.height() > desktop.height() || size.width() > desktop.width()) {
    trace.write("Window does not fit on desktop");
  } else {
    long height = desktop.height(), width = desktop.width();
    if (size.height() * heightFactor > desktop.height())
      trace.write("Scaled height does not fit on desktop");
    else
      height = static_cast<long>(size.height() * heightFactor);
    if (size.width() * widthFactor > desktop.width())
      trace.write("Scaled width does not fit on desktop");
    else
      width = static_cast<long>(size.width() * widthFactor);
    size = ISize(width, height);
    x = (desktop.width() - size.width()) / 2;
    y = (desktop.height() - size.height()) / 2;
  }
  frame->moveSizeTo(IRectangle(IPoint(x, y), IPoint(x + size.width(), y + size.height())));
}

UtilSetPointerBusy::UtilSetPointerBusy(IFrameWindow *frame) : frame_(frame) {
  IPHTrace trace("UtilSetPointerBusy::UtilSetPointerBusy(IFrameWindow*)", 3, "IPH3util");
  if (frame_ != nullptr)
    frame_->setMousePointer(ISystemPointerHandle(ISystemPointerHandle::wait));
}

UtilSetPointerBusy::~UtilSetPointerBusy() {
  IPHTrace trace("UtilSetPointerBusy::~UtilSetPointerBusy()", 3, "IPH3util");
  if (frame_ != nullptr)
    frame_->setMousePointer(ISystemPointerHandle(ISystemPointerHandle::arrow));
}
