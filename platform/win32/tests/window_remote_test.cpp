// Sends to a message-only window of another process, and the receiver's
// duplication of the sender's mapping handle while the send lasts.
#include "process_child_support.h"
#include "win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using kernel_test::child_variable;
using kernel_test::finish_child;
using kernel_test::start_child;

namespace {

constexpr UINT kTakeMemory = 30000;
constexpr UINT kTakeOther = 30001;

// What the receiver saw: the text in the sender's memory, the duplicate's
// last error for a handle that is no mapping.
std::string seenText;
DWORD otherError = 0;

HANDLE duplicateFrom(LPARAM pid, WPARAM handle) {
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pid));
  if (!process)
    return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(handle), GetCurrentProcess(), &copy,
                       0xF001F, FALSE, DUPLICATE_CLOSE_SOURCE))
    copy = nullptr;
  const DWORD error = GetLastError();
  CloseHandle(process);
  SetLastError(error);
  return copy;
}

LRESULT CALLBACK receiver(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kTakeMemory) {
    HANDLE copy = duplicateFrom(lparam, wparam);
    if (!copy)
      return 1;
    auto *view = static_cast<char *>(MapViewOfFile(copy, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view)
      return 2;
    seenText = view;
    std::strcpy(view, "answered");
    UnmapViewOfFile(view);
    CloseHandle(copy);
    return 77;
  }
  if (message == kTakeOther) {
    HANDLE copy = duplicateFrom(lparam, wparam);
    otherError = copy ? 0 : GetLastError();
    return 5;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND makeReceiver() {
  WNDCLASSA object{};
  object.lpfnWndProc = receiver;
  object.lpszClassName = "RemoteReceiver";
  RegisterClassA(&object);
  return CreateWindowExA(0, "RemoteReceiver", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                         nullptr);
}

// Takes the sends of CHILD until it ends; answers its exit code.
DWORD serveUntilEnd(PROCESS_INFORMATION &child) {
  while (WaitForSingleObject(child.hProcess, 5) == WAIT_TIMEOUT) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  }
  return finish_child(child);
}

// Child role: sends its memory and an event to the window ORX_REMOTE_WINDOW.
TEST(ChildRole, SendToWindowOfParent) {
  const char *target = child_variable("ORX_REMOTE_WINDOW");
  if (!target)
    return;
  HWND window = reinterpret_cast<HWND>(std::stoull(target));
  HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(mapping, nullptr);
  auto *view = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::strcpy(view, "request");
  const auto pid = static_cast<LPARAM>(GetCurrentProcessId());
  EXPECT_EQ(SendMessageA(window, kTakeMemory, reinterpret_cast<WPARAM>(mapping), pid), 77);
  EXPECT_STREQ(view, "answered");
  // The receiver closed the source handle; the view stays.
  EXPECT_FALSE(CloseHandle(mapping));
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(SendMessageA(window, kTakeOther, reinterpret_cast<WPARAM>(event), pid), 5);
  EXPECT_TRUE(CloseHandle(event));
  UnmapViewOfFile(view);
}

TEST(RemoteSend, ReceiverDuplicatesTheSendersMemory) {
  HWND window = makeReceiver();
  ASSERT_NE(window, nullptr);
  auto child =
      start_child("ChildRole.SendToWindowOfParent",
                  {{"ORX_REMOTE_WINDOW", std::to_string(reinterpret_cast<uintptr_t>(window))}});
  EXPECT_EQ(serveUntilEnd(child), 0u);
  EXPECT_EQ(seenText, "request");
  EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DestroyWindow(window);
}

TEST(RemoteSend, WindowNobodyServesFails) {
  HWND window = makeReceiver();
  ASSERT_NE(window, nullptr);
  DestroyWindow(window);
  // Gone here, and no other process has it: the send ends at once.
  SetLastError(0);
  EXPECT_EQ(SendMessageA(window, kTakeMemory, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(RemoteSend, DuplicateFromAProcessNotSendingIsRefused) {
  HANDLE self = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  auto child = start_child("ChildRole.SendToWindowOfParent", {});
  HANDLE copy = nullptr;
  EXPECT_FALSE(DuplicateHandle(child.hProcess, reinterpret_cast<HANDLE>(8), GetCurrentProcess(),
                               &copy, 0xF001F, FALSE, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(finish_child(child), 0u);
  CloseHandle(self);
}

} // namespace
