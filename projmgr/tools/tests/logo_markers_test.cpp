// The start-up logo markers, with the tests' logo program on PATH.
#include "orxwtrw.h"
#include "trace_capture.h"
#include "window_support.h"

#include <test_files.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {
// Every test gets a namespace of named objects and a PATH of its own.
class LogoMarkers : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = folder();
    isolateNamedObjects("logo");
    ::setenv("PATH", dir_.c_str(), 1);
    // The session's mark, when there is no logo program, goes here.
    for (const char *name : {"XDG_RUNTIME_DIR", "DISPLAY", "TMPDIR"}) {
      const char *value = std::getenv(name);
      saved_.emplace_back(name,
                          value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto &[name, value] : saved_)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, "ORXWTRB1_TEST_QUIT");
    SetEvent(quit);
    CloseHandle(quit);
  }
  void installLogoProgram() const {
    std::filesystem::copy_file(std::getenv("ORX_LOGO_FIXTURE"), dir_ + "/orxwtrb1.exe");
  }
  // Waits until the logo program has made its markers (at most half a minute).
  static bool markersMade() {
    for (int i = 0; i < 3000; ++i) {
      if (HANDLE event =
              OpenEventA(EVENT_ALL_ACCESS, FALSE, "/SEM32/__SEM32__ORXWTRB1__ONCE_SESS")) {
        CloseHandle(event);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
} // namespace

TEST_F(LogoMarkers, TheFirstStartUpStartsTheLogoProgramAndTheNextFindsItsMarker) {
  installLogoProgram();
  EXPECT_EQ(logoStartedBefore(), 0);
  ASSERT_TRUE(markersMade());
  EXPECT_EQ(logoStartedBefore(), 1);
  EXPECT_EQ(logoStartedBefore(), 1);
}

TEST_F(LogoMarkers, WithoutTheLogoProgramTheStartFailsWithInvalidParameter) {
  TraceCapture capture;
  EXPECT_EQ(logoStartedBefore(), 0);
  EXPECT_TRUE(contains(capture.lines(), "IphStartProgram failed rc == 87"));
  // Nothing marked: no dialog is up and no handle is stored.
  EXPECT_EQ(logoUp(), 0);
  EXPECT_EQ(logoUp(), 0);
  storeHandle(reinterpret_cast<HWND__ *>(42));
  EXPECT_EQ(getHandle(), nullptr);
}

TEST_F(LogoMarkers, WithoutTheLogoProgramTheLogoShowsOncePerSession) {
  const std::string first = dir_ + "/run-1", second = dir_ + "/run-2";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  struct Session {
    const char *runtime, *display;
    bool shownBefore;
  };
  // Each row starts the manager once; the session is the runtime folder, else the display.
  const Session rows[] = {{first.c_str(), ":7", false},  {first.c_str(), ":8", true},
                          {second.c_str(), ":7", false}, {nullptr, ":7", false},
                          {nullptr, ":7", true},         {nullptr, ":8", false}};
  ::setenv("TMPDIR", dir_.c_str(), 1);
  for (const Session &row : rows) {
    if (row.runtime != nullptr)
      ::setenv("XDG_RUNTIME_DIR", row.runtime, 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("DISPLAY", row.display, 1);
    EXPECT_EQ(logoStartedBefore(), row.shownBefore ? 1 : 0)
        << (row.runtime != nullptr ? row.runtime : "-") << " " << row.display;
  }
}

TEST_F(LogoMarkers, LogoUpIsATestAndSetUndoneByTheReset) {
  installLogoProgram();
  logoStartedBefore();
  ASSERT_TRUE(markersMade());
  EXPECT_EQ(logoUp(), 0);
  EXPECT_EQ(logoUp(), 1);
  EXPECT_EQ(logoUp(), 1);
  resetLogoUpSemaphore();
  EXPECT_EQ(logoUp(), 0);
  EXPECT_EQ(logoUp(), 1);
}

TEST_F(LogoMarkers, TheHandlesAreSharedWithOtherCalls) {
  installLogoProgram();
  logoStartedBefore();
  ASSERT_TRUE(markersMade());
  storeHandle(reinterpret_cast<HWND__ *>(0x1234));
  storeOwnerHandle(reinterpret_cast<HWND__ *>(0x99));
  EXPECT_EQ(getHandle(), reinterpret_cast<HWND__ *>(0x1234));
  EXPECT_EQ(getOwnerHandle(), reinterpret_cast<HWND__ *>(0x99));
}

TEST_F(LogoMarkers, OfProcessesCallingLogoUpAtOnceExactlyOneGetsZero) {
  installLogoProgram();
  logoStartedBefore();
  ASSERT_TRUE(markersMade());
  const std::string probe = std::getenv("ORX_TRW_PROBE");
  std::vector<FILE *> runs;
  for (int i = 0; i < 8; ++i)
    runs.push_back(::popen((probe + " logoUp").c_str(), "r"));
  int zeros = 0;
  for (FILE *run : runs) {
    const int status = ::pclose(run);
    ASSERT_TRUE(WIFEXITED(status));
    zeros += WEXITSTATUS(status) == 0 ? 1 : 0;
  }
  EXPECT_EQ(zeros, 1);
  EXPECT_EQ(logoUp(), 1);
}
