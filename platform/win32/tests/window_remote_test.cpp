// Sends to a message-only window of another process, and the receiver's
// duplication of the sender's mapping handle while the send lasts; posts to
// a window of a process that ends on the message.
#include "process_child_support.h"
#include "win32/window.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

using kernel_test::child_variable;
using kernel_test::finish_child;
using kernel_test::start_child;

namespace {

constexpr UINT kTakeMemory = 30000;
constexpr UINT kTakeOther = 30001;
constexpr UINT kEnd = 30002;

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

// Child role: shows a top-level window and ends the moment it takes kEnd,
// without a word to anyone. All its threads share one processor, and all
// but this one run only when it waits: the thread that serves the post
// gives way to this one as soon as the message is queued. A first window
// starts that thread; the poster looks for the second.
TEST(ChildRole, EndOnAPostedMessage) {
  if (!child_variable("ORX_REMOTE_END"))
    return;
  WNDCLASSA object{};
  object.lpfnWndProc = DefWindowProcA;
  for (const char *name : {"RemoteFirst", "RemoteEnding"}) {
    object.lpszClassName = name;
    RegisterClassA(&object);
  }
  ASSERT_NE(CreateWindowExA(0, "RemoteFirst", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
  for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
    const pid_t thread = static_cast<pid_t>(std::stoi(task.path().filename().string()));
    sched_setaffinity(thread, sizeof one, &one);
    const sched_param none{};
    if (thread != self)
      sched_setscheduler(thread, SCHED_IDLE, &none);
  }
  ASSERT_NE(CreateWindowExA(0, "RemoteEnding", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
  // Without a poster (it ended first) the child ends after 30 s.
  SetTimer(nullptr, 0, 30000, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == kEnd)
      ::_exit(0);
    if (message.message == WM_TIMER)
      ::_exit(1);
    DispatchMessageA(&message);
  }
  ::_exit(1);
}

struct Wanted {
  DWORD pid;
  HWND window;
};

BOOL CALLBACK findEnding(HWND window, LPARAM param) {
  auto &wanted = *reinterpret_cast<Wanted *>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (pid == wanted.pid && std::strcmp(name, "RemoteEnding") == 0)
    wanted.window = window;
  return wanted.window == nullptr;
}

// The RemoteEnding window of process PID, once it has one; null after 20 s.
HWND endingWindowOf(DWORD pid) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  Wanted wanted{pid, nullptr};
  while (!wanted.window && std::chrono::steady_clock::now() < limit) {
    EnumWindows(findEnding, reinterpret_cast<LPARAM>(&wanted));
    if (!wanted.window)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return wanted.window;
}

// A post the other process took succeeded, even when taking it ended that
// process at once: the poster hears of it before the window's thread can
// take the message.
TEST(RemotePost, APostThatEndsTheReceiverSucceeds) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto child = start_child("ChildRole.EndOnAPostedMessage", {{"ORX_REMOTE_END", "1"}});
    HWND window = endingWindowOf(child.dwProcessId);
    if (!window) {
      ADD_FAILURE() << "the child shows no window";
      finish_child(child, 0);
      return;
    }
    EXPECT_TRUE(PostMessageA(window, kEnd, 0, 0)) << "error " << GetLastError();
    EXPECT_EQ(finish_child(child), 0u);
  }
}

} // namespace
