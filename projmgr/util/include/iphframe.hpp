// Placing frame windows on the desktop, and the busy pointer.
#pragma once

class IFrameWindow;

// Scales the frame by the factors, keeps it on the desktop and centres it.
class IPHPositionAndSize {
public:
  IPHPositionAndSize(IFrameWindow *frame, float widthFactor, float heightFactor);
};

// The wait pointer over a frame window while the object lives.
class UtilSetPointerBusy {
public:
  explicit UtilSetPointerBusy(IFrameWindow *frame);
  UtilSetPointerBusy(const UtilSetPointerBusy &) = delete;
  UtilSetPointerBusy &operator=(const UtilSetPointerBusy &) = delete;
  ~UtilSetPointerBusy();

private:
  IFrameWindow *frame_;
};
