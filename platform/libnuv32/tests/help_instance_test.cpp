// Help instances: set-up beside the module, association, panels shown in
// the help window, the keys panel asked of the window, and the call log.
#include "libnuv32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Names panel 7 as the keys panel, matching the "7 Keys of the program" line written by SetUp.
LRESULT CALLBACK keys_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == NUV_HM_QUERY_KEYS_HELP)
    return 7;
  return DefWindowProcA(window, message, wparam, lparam);
}

class HelpInstance : public ::testing::Test {
protected:
  void SetUp() override {
    // ORX_TEST_TMPDIR must be set, as a path cannot be made from a null pointer.
    folder_ = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "help";
    fs::create_directories(folder_);
    // The temporary stream closes at the end of this statement, so the file is complete before an
    // instance reads it. It covers a comment line, decimal numbers and a hexadecimal one.
    std::ofstream(folder_ / "Test.Hlp") << "# panels\n5 Opening files\n7 Keys of the program\n"
                                        << "0xFA1B Using help\n";
    nuvSetHelpFolder(folder_.c_str());
    // The log is shared by the whole process; clearing it lets a test count calls and use indexes
    // from 0.
    nuvResetCalls();
    WNDCLASSA c{};
    c.lpfnWndProc = keys_window;
    c.lpszClassName = "HelpOwner";
    // Runs for each test. Once the class exists a further registration fails, which does not
    // matter as the first has the same procedure.
    RegisterClassA(&c);
    window_ =
        CreateWindowExA(0, "HelpOwner", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    setup_.windowTitle = "Test Help";
    setup_.helpFileName = "Test.Hlp";
  }
  void TearDown() override {
    DestroyWindow(window_);
    nuvSetHelpFolder(nullptr);
  }
  std::string text(HWND window) {
    char buffer[256] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
  }
  fs::path folder_;
  HWND window_ = nullptr;
  NuvHelpSetup setup_{};
};

TEST_F(HelpInstance, PanelsOfTheHelpFileInTheHelpWindow) {
  HNUVHELP help = nullptr;
  ASSERT_EQ(nuvCreateHelpInstance(window_, &setup_, &help), 0);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(nuvAssociateHelpInstance(help, window_), 0);
  // Association alone shows nothing; the window comes with the first panel.
  EXPECT_EQ(nuvHelpWindow(help), nullptr);
  EXPECT_EQ(nuvSendHelpMessage(help, NUV_HM_DISPLAY_HELP, 5, 0), 0);
  HWND shown = nuvHelpWindow(help);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(text(shown), "Opening files");
  EXPECT_EQ(nuvSendHelpMessage(help, NUV_HM_DISPLAY_HELP, 0xFA1B, 0), 0);
  EXPECT_EQ(text(shown), "Using help");
  // The keys panel is the one the associated window names.
  EXPECT_EQ(nuvSendHelpMessage(help, NUV_HM_KEYS_HELP, 0, 0), 0);
  EXPECT_EQ(text(shown), "Keys of the program");
  EXPECT_NE(nuvSendHelpMessage(help, NUV_HM_DISPLAY_HELP, 99, 0), 0);
  EXPECT_EQ(nuvAssociateHelpInstance(nullptr, window_), 0);
  EXPECT_EQ(nuvDestroyHelpInstance(help), 0);
  EXPECT_FALSE(IsWindow(shown));
  // The handle is no longer in the list, so the second destroy fails, yet it is logged too.
  EXPECT_NE(nuvDestroyHelpInstance(help), 0);
  // One create, two associations, four messages and two destroys; nuvHelpWindow is not logged.
  ASSERT_EQ(nuvCallCount(), 9u);
  NuvCall call{};
  // Index 2 is the third call, after create and associate: the message for panel 5.
  ASSERT_TRUE(nuvGetCall(2, &call));
  EXPECT_EQ(call.operation, 6);
  EXPECT_EQ(call.message, static_cast<UINT>(NUV_HM_DISPLAY_HELP));
  EXPECT_EQ(call.first, 5u);
  EXPECT_EQ(call.window, shown);
}

TEST_F(HelpInstance, NoHelpFileNoInstanceAndNoneShowsNothing) {
  setup_.helpFileName = "Missing.Hlp";
  // Starts as a non-null value, so the check below proves that a failed create clears it.
  HNUVHELP help = reinterpret_cast<HNUVHELP>(1);
  EXPECT_NE(nuvCreateHelpInstance(window_, &setup_, &help), 0);
  EXPECT_EQ(help, nullptr);
  EXPECT_NE(nuvSendHelpMessage(nullptr, NUV_HM_DISPLAY_HELP, 5, 0), 0);
  EXPECT_EQ(nuvHelpWindow(nullptr), nullptr);
}

} // namespace
