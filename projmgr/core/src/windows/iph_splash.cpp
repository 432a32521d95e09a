// The splash box of a slow project load and its two threads.
#include "iph_splash.hpp"

#include "iphprjio.hpp"

#include <iphmsg.hpp>

#include <imsgbox.hpp>
#include <ithread.hpp>

#include <windows.h>

#include <memory>

namespace {

constexpr IPH_ULONG kQuickLoad = 2000;
constexpr IPH_ULONG kLongestShow = 120000;

// Closes the box when loading ends, or after the longest showing time.
void splashWait(HANDLE event, unsigned long splashThread) {
  WaitForSingleObject(event, iphScaledWait(kLongestShow));
  IThread::postQuit(splashThread);
}

void splash(HANDLE event) {
  try {
    if (WaitForSingleObject(event, iphScaledWait(kQuickLoad)) == WAIT_OBJECT_0)
      return;
    const unsigned long self = IThread::currentId();
    IThread waiter([event, self] { splashWait(event, self); }, false);
    IMessageBox(nullptr)
        .setTitle(IPHMessageText(1).data())
        .show(IPHMessageText(91).data(), IMessageBox::information);
    // Releases the waiter when the user closed the box early.
    SetEvent(event);
    waiter.waitForThreadEnd();
  } catch (...) {
    // The box is a courtesy: loading goes on without it.
  }
}

} // namespace

void iphRunWithSplash(const std::function<void()> &work) {
  // The event stays open until the splash thread has ended, so neither
  // thread uses a closed handle.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, kIphSplashEvent);
  std::unique_ptr<IThread> thread;
  if (event != nullptr) {
    try {
      thread = std::make_unique<IThread>([event] { splash(event); }, true);
    } catch (...) {
      thread.reset();
    }
  }
  auto finish = [&] {
    if (event != nullptr)
      SetEvent(event);
    thread.reset(); // waits for the splash thread's end
    if (event != nullptr)
      CloseHandle(event);
  };
  try {
    work();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}
