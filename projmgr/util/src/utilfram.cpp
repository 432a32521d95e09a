// IPHPositionAndSize and UtilSetPointerBusy.
#include "iphframe.hpp"
#include "iphtrace.hpp"

#include <iframe.hpp>
#include <iwindow.hpp>

#include <algorithm>

// Scales the frame by the two factors and centres it on the desktop. The frame must not be null; a
// frame already larger than the desktop keeps its size and goes to (0, 0).
IPHPositionAndSize::IPHPositionAndSize(IFrameWindow *frame, float widthFactor, float heightFactor) {
  IPHTrace trace("IPHPositionAndSize::IPHPositionAndSize(IFrameWindow*,float,float)", 2,
                 "IPH3Util");
  const ISize desktop = IWindow::desktopWindow()->size();
  ISize size = frame->size();
  // A frame not sized yet takes the size its client's contents need.
  if (const IWindow *client = frame->client()) {
    const ISize least = client->minimumSize();
    const ISize outer =
        frame->frameRectFor(IRectangle(IPoint(0, 0), IPoint(least.width(), least.height()))).size();
    size = ISize(std::max(size.width(), outer.width()), std::max(size.height(), outer.height()));
  }
  long x = 0, y = 0;
  if (size.height() > desktop.height() || size.width() > desktop.width()) {
    trace.write("Window does not fit on desktop");
  } else {
    long height = desktop.height(), width = desktop.width();
    // Each direction is judged alone, and one that would overflow takes the full desktop length.
    // On an 800 high desktop, a height of 300 with factor 2 becomes 600, while factor 3 would need
    // 900 and gives 800.
    if (size.height() * heightFactor > desktop.height())
      trace.write("Scaled height does not fit on desktop");
    else
      height = static_cast<long>(size.height() * heightFactor);
    if (size.width() * widthFactor > desktop.width())
      trace.write("Scaled width does not fit on desktop");
    else
      width = static_cast<long>(size.width() * widthFactor);
    size = ISize(width, height);
    // Half of what is left over goes on each side: width 600 on a desktop of 1000 gives x = 200.
    x = (desktop.width() - size.width()) / 2;
    y = (desktop.height() - size.height()) / 2;
  }
  frame->moveSizeTo(IRectangle(IPoint(x, y), IPoint(x + size.width(), y + size.height())));
}

// The wait pointer lasts as long as this object, so the frame must outlive it. A null frame makes
// both ends do nothing.
UtilSetPointerBusy::UtilSetPointerBusy(IFrameWindow *frame) : frame_(frame) {
  IPHTrace trace("UtilSetPointerBusy::UtilSetPointerBusy(IFrameWindow*)", 3, "IPH3util");
  if (frame_ != nullptr)
    frame_->setMousePointer(ISystemPointerHandle(ISystemPointerHandle::wait));
}

// The arrow is set, not the pointer that was there before, so the end of a nested object also ends
// the busy look of the outer one.
UtilSetPointerBusy::~UtilSetPointerBusy() {
  IPHTrace trace("UtilSetPointerBusy::~UtilSetPointerBusy()", 3, "IPH3util");
  if (frame_ != nullptr)
    frame_->setMousePointer(ISystemPointerHandle(ISystemPointerHandle::arrow));
}
