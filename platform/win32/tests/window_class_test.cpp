// Window classes, registered messages and windows' lifecycle.
#include "windows.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Exercises window classes, registered messages and the life of a window from creation to
// destruction. Most window tests share one class whose procedure logs creation and destruction
// messages in this list, keeps the creation parameter as user data and answers WM_CREATE with a
// value the test chooses. As the list and that value are shared and unguarded, tests reset them
// before relying on them, and threads are joined before results are read.
std::vector<UINT> lifecycle;
// The procedure's answer to WM_CREATE: 0 lets creation go on, -1 refuses the window.
LRESULT createResult = 0;

LRESULT CALLBACK lifecycle_procedure(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  switch (message) {
  case WM_NCCREATE:
  case WM_CREATE: {
    lifecycle.push_back(message);
    auto *create = reinterpret_cast<CREATESTRUCTA *>(lparam);
    // The creation parameter is commonly kept as the window's user data.
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // WM_CREATE is answered here, while WM_NCCREATE goes on to DefWindowProcA, whose TRUE is
    // needed for creation to continue.
    if (message == WM_CREATE)
      return createResult;
    break;
  }
  case WM_DESTROY:
  case WM_NCDESTROY:
    lifecycle.push_back(message);
    EXPECT_TRUE(IsWindow(window)); // still valid inside these messages
    break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// The static initialiser registers the class once per process, so any test can call this first and
// run alone or in any order.
void register_lifecycle_class() {
  static bool done = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = lifecycle_procedure;
    // Room for two pointer-sized values, at offsets 0 and 8.
    wc.cbWndExtra = 16;
    wc.lpszClassName = "OrxLifecycle";
    EXPECT_NE(RegisterClassExA(&wc), 0);
    return true;
  }();
  (void)done;
}

TEST(WindowClass, RegisterRules) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "OrxRegisterRules";
  ATOM atom = RegisterClassA(&wc);
  // Atoms for names lie from 0xC000 upwards; smaller values are integer atoms.
  EXPECT_GE(atom, 0xC000);
  wc.lpszClassName = "orxregisterrules"; // names compare without case
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  wc.lpfnWndProc = nullptr;
  wc.lpszClassName = "OrxNoProcedure";
  EXPECT_EQ(RegisterClassA(&wc), 0);
  WNDCLASSEXA bad{};
  // A structure size that does not match is refused.
  bad.cbSize = 3;
  EXPECT_EQ(RegisterClassExA(&bad), 0);

  // By atom as well as by name.
  HWND window = CreateWindowExA(0, MAKEINTATOM(atom), "", 0, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // A class cannot be removed while one of its windows exists. Once the window is destroyed the
  // same call succeeds, and a repeat then finds no class.
  EXPECT_FALSE(UnregisterClassA("OrxRegisterRules", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassA("OrxRegisterRules", nullptr));
  EXPECT_FALSE(UnregisterClassA("OrxRegisterRules", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));

  EXPECT_EQ(CreateWindowExA(0, "OrxNoSuchClass", "", 0, 0, 0, 0, 0,
                            HWND_MESSAGE, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST(WindowClass, RegisteredMessages) {
  UINT a = RegisterWindowMessageA("OrxTestMessageA");
  UINT b = RegisterWindowMessageA("OrxTestMessageB");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_NE(a, b);
  // The same name gives the same number regardless of case, and below also from another thread.
  EXPECT_EQ(RegisterWindowMessageA("ORXTESTMESSAGEA"), a);
  UINT fromThread = 0;
  std::thread([&] {
    fromThread = RegisterWindowMessageA("OrxTestMessageA");
  }).join();
  EXPECT_EQ(fromThread, a);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
  EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

TEST(Window, LifecycleAndUserData) {
  register_lifecycle_class();
  lifecycle.clear();
  createResult = 0;
  // Its address travels through lpCreateParams into the procedure, which stores it as the user
  // data read back below.
  int cookie = 5;
  HWND window = CreateWindowExA(0, "OrxLifecycle", "name", 0, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, nullptr, &cookie);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA),
            reinterpret_cast<LONG_PTR>(&cookie));
  EXPECT_EQ(GetParent(window), nullptr);
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(window, &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(::getpid()));

  // Posted but never fetched, so it is still queued when the window is destroyed. The PeekMessageA
  // below would find it if destruction did not drop it.
  ASSERT_TRUE(PostMessageA(window, WM_USER, 0, 0));
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(lifecycle, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY,
                                          WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(window));
  // Messages queued for it are gone; it takes no new ones.
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);
}

TEST(Window, CreateRefusedByProcedure) {
  register_lifecycle_class();
  lifecycle.clear();
  // Refusal comes after the window already exists, so it is torn down again and the log holds both
  // destruction messages although the caller gets no handle.
  createResult = -1;
  EXPECT_EQ(CreateWindowExA(0, "OrxLifecycle", "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                            nullptr, nullptr, nullptr),
            nullptr);
  // Restored before the next check, because the other tests create windows of the same class.
  createResult = 0;
  EXPECT_EQ(lifecycle, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY,
                                          WM_NCDESTROY}));
}

TEST(Window, CloseThroughDefaultProcedureDestroys) {
  register_lifecycle_class();
  HWND window = CreateWindowExA(0, "OrxLifecycle", "", 0, 0, 0, 0, 0, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // The procedure has no case for WM_CLOSE, so it reaches DefWindowProcA, which destroys the
  // window.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
}

TEST(Window, ExtraBytesAndIndexes) {
  register_lifecycle_class();
  HWND window = CreateWindowExA(0, "OrxLifecycle", "", 0, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindowLongPtrA(window, 0), 0);
  // Setting a value returns the one it replaces, and the extra bytes start out as zero.
  EXPECT_EQ(SetWindowLongPtrA(window, 8, 0x1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(window, 8), 0x1234);
  // Four bytes at offset 12 end exactly at 16. They are the upper half of the value written at 8,
  // and 0x1234 fits in the lower half on a little-endian machine, so the old value is 0.
  EXPECT_EQ(SetWindowLongA(window, 12, 77), 0);
  EXPECT_EQ(GetWindowLongA(window, 12), 77);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrA(window, 9), 0); // 9 + 8 > 16
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  // A negative index that names no known field fails in the same way as an offset past the end.
  EXPECT_EQ(GetWindowLongPtrA(window, -999), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  // Replacing the procedure answers the old one.
  EXPECT_EQ(SetWindowLongPtrA(window, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(DefWindowProcA)),
            reinterpret_cast<LONG_PTR>(lifecycle_procedure));
  // From here messages go straight to DefWindowProcA, so destroying the window must add nothing to
  // the log.
  lifecycle.clear();
  DestroyWindow(window);
  EXPECT_TRUE(lifecycle.empty());
}

TEST(Window, OnlyTheOwnerDestroys) {
  register_lifecycle_class();
  HWND window = CreateWindowExA(0, "OrxLifecycle", "", 0, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, nullptr, nullptr);
  // Starts as TRUE so that the refusal has to come from the call.
  BOOL destroyed = TRUE;
  DWORD error = 0;
  std::thread([&] {
    destroyed = DestroyWindow(window);
    // The last error belongs to each thread, so it must be read on the thread that made the
    // failing call.
    error = GetLastError();
  }).join();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DestroyWindow(window));
}

TEST(Window, WindowsOfAnEndedThreadAreGone) {
  register_lifecycle_class();
  HWND window = nullptr;
  // The thread ends without destroying its window. Only the handle value outlives it, and that
  // must no longer name a window.
  std::thread([&] {
    window = CreateWindowExA(0, "OrxLifecycle", "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                             nullptr, nullptr, nullptr);
  }).join();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindow(window));
}

} // namespace
