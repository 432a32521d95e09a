#include "iwindow.hpp"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<IWindow::ExceptionFn *> currentExceptionFunction{nullptr};

class DesktopWindow : public IWindow {
public:
  DesktopWindow() { size_ = ISize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); }
};

const char *frameClass() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSA frame{};
    frame.lpfnWndProc = DefWindowProcA;
    frame.lpszClassName = "OrxFrameWindow";
    RegisterClassA(&frame);
  });
  return "OrxFrameWindow";
}

} // namespace

IWindow::ExceptionFn::~ExceptionFn() = default;

IWindow::~IWindow() = default;

IWindow &IWindow::moveSizeTo(const IRectangle &rectangle) {
  origin_ = rectangle.minPoint();
  size_ = rectangle.size();
  return *this;
}

IWindow *IWindow::desktopWindow() {
  static DesktopWindow desktop;
  return &desktop;
}

IWindow::ExceptionFn *IWindow::setExceptionFunction(ExceptionFn *function) {
  return currentExceptionFunction.exchange(function);
}

IWindow::ExceptionFn *IWindow::exceptionFunction() { return currentExceptionFunction.load(); }

bool IWindow::dispatchException(IException &exception, IEvent &event) {
  ExceptionFn *function = currentExceptionFunction.load();
  return function != nullptr && function->handleException(exception, event);
}

IFrameWindow::IFrameWindow(const ISize &size)
    : IWindow(CreateWindowExA(0, frameClass(), "", WS_OVERLAPPEDWINDOW, 0, 0,
                              static_cast<int>(size.width()), static_cast<int>(size.height()),
                              nullptr, nullptr, nullptr, nullptr)),
      pointer_(ISystemPointerHandle::arrow) {
  size_ = size;
}

IFrameWindow::~IFrameWindow() {
  if (handle_ != nullptr)
    DestroyWindow(handle_);
}

IFrameWindow &IFrameWindow::setMousePointer(const IPointerHandle &pointer) {
  pointer_ = pointer;
  return *this;
}
