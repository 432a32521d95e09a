// Calls the debuggee services use beside the debug interface: the version,
// case-blind comparison, broadcasts and thread creation as the log sees it.
#include "win32/debug_script.h"
#include "windows.h"

#include <gtest/gtest.h>

namespace script = win32::script;

namespace {

// Each test calls the Win32 functions directly and then checks their results, the last error or
// the entries in script::log(). The script state outlives a single test, so it is reset on both
// sides of each one: a platform number, a planned failure or a running log left behind would
// change what the next test sees.
class DebugSystemCalls : public ::testing::Test {
protected:
  void SetUp() override { script::reset(); }
  void TearDown() override { script::reset(); }
};

TEST_F(DebugSystemCalls, VersionAnswersPlatformOneUnlessATestSetsAnother) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
  script::set_platform_id(VER_PLATFORM_WIN32_NT);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  script::reset();
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));

  // 100 is less than the 148 bytes of OSVERSIONINFOA (five DWORDs and 128 characters), so the size
  // check must refuse the call.
  info.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(GetVersionExA(nullptr));
}

// Only the sign of a comparison result is compared, not its size: 7 gives 1 - 0 = 1, -3 gives 0 -
// 1 = -1, and 0 stays 0.
int sign(int value) { return (value > 0) - (value < 0); }

TEST_F(DebugSystemCalls, CompareIgnoresTheCaseOfAsciiLettersOnly) {
  struct Case {
    const char *first;
    const char *second;
    int order;
  };
  // A null string sorts before any other and equals another null. The "[" row tells the folding
  // direction: "[" is 0x5B, below "a" (0x61) but above "A" (0x41), so folding to upper case would
  // give 1 instead of -1.
  const Case cases[] = {
      {"Process", "PROCESS", 0},
      {"ID Process", "id process", 0},
      {"abc", "abd", -1},
      {"ABD", "abc", 1},
      {"ab", "abc", -1},
      {"", "", 0},
      {"\xC4", "\xE4", -1}, // no case beyond ASCII: byte order
      {nullptr, "a", -1},
      {"a", nullptr, 1},
      {nullptr, nullptr, 0},
      {"[", "A", -1}, // letters compare as lower case: "[" sorts before "a"
  };
  for (const auto &c : cases)
    EXPECT_EQ(sign(lstrcmpiA(c.first, c.second)), c.order)
        << (c.first ? c.first : "null") << " / " << (c.second ? c.second : "null");
}

LRESULT CALLBACK plain_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

TEST_F(DebugSystemCalls, BroadcastReachesEveryTopLevelWindowAndIsLogged) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_procedure;
  wc.lpszClassName = "OrxBroadcastTestWindow";
  ASSERT_NE(RegisterClassA(&wc), 0);
  auto make = [](HWND parent, DWORD style) {
    HWND window = CreateWindowExA(0, "OrxBroadcastTestWindow", "", style, 0, 0, 10, 10, parent,
                                  nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    return window;
  };
  HWND first = make(nullptr, WS_OVERLAPPED);
  HWND second = make(nullptr, WS_POPUP);
  HWND child = make(first, WS_CHILD);
  HWND message_only = make(HWND_MESSAGE, 0);
  // Installed after the windows are made, so that the single entry expected below can only be the
  // broadcast.
  script::install(script::Script{}); // starts the log

  ASSERT_TRUE(PostMessageA(HWND_BROADCAST, WM_NULL, 0, 0));
  struct Case {
    HWND window;
    bool reached;
  };
  const Case cases[] = {{first, true}, {second, true}, {child, false}, {message_only, false}};
  for (const auto &c : cases) {
    MSG msg{};
    // WM_NULL is 0, and a filter of 0 to 0 lets every message through. The message number is
    // therefore checked separately, and any message waiting for the child or the message-only
    // window would fail its case.
    EXPECT_EQ(PeekMessageA(&msg, c.window, WM_NULL, WM_NULL, PM_REMOVE) != FALSE, c.reached);
    if (c.reached) {
      EXPECT_EQ(msg.hwnd, c.window);
      EXPECT_EQ(msg.message, static_cast<UINT>(WM_NULL));
    }
  }
  auto log = script::log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].call, "PostMessageA");
  EXPECT_EQ(log[0].argument("message"), "0");
  EXPECT_EQ(log[0].result, 1u);
  EXPECT_EQ(log[0].thread, GetCurrentThreadId());
  // The child goes first, because destroying its parent would destroy it too and leave a stale
  // handle in the loop. The class can be unregistered only once no window uses it.
  for (HWND window : {child, first, second, message_only})
    DestroyWindow(window);
  UnregisterClassA("OrxBroadcastTestWindow", nullptr);
}

DWORD WINAPI quiet(LPVOID) { return 5; }

TEST_F(DebugSystemCalls, ThreadCreationIsLoggedAndCanBeMadeToFail) {
  // Only the first CreateThread fails; the second goes through. No script is installed here, yet
  // both calls are expected in the log, so planning a failure starts the log as well.
  script::fail({script::Call::CreateThread, ERROR_NOT_ENOUGH_MEMORY, 1, std::nullopt});
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, quiet, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HANDLE thread = CreateThread(nullptr, 0, quiet, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 5u);
  CloseHandle(thread);

  auto log = script::log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].call, "CreateThread");
  EXPECT_EQ(log[0].result, 0u);
  EXPECT_EQ(log[0].error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(log[1].call, "CreateThread");
  // The handle is closed by now; only its value is compared.
  EXPECT_EQ(log[1].result, reinterpret_cast<uintptr_t>(thread));
  EXPECT_EQ(log[1].error, 0u);
}

TEST_F(DebugSystemCalls, NothingIsLoggedOutsideAScriptSession) {
  // After the reset in SetUp nothing has started a log, so both calls must work as usual and leave
  // no entry.
  HANDLE thread = CreateThread(nullptr, 0, quiet, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_TRUE(PostMessageA(HWND_BROADCAST, WM_NULL, 0, 0));
  EXPECT_TRUE(script::log().empty());
}

} // namespace
