#include "tkfake.hpp"

#include <orxdftk1.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

HWND messageWindow() {
  static HWND window = [] {
    WNDCLASSA type{};
    type.lpfnWndProc = DefWindowProcA;
    type.lpszClassName = "TkFakeTest";
    RegisterClassA(&type);
    return CreateWindowExA(0, "TkFakeTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
  }();
  return window;
}

class TkFake : public ::testing::Test {
protected:
  void SetUp() override {
    tkfake::reset();
    OrxClockDrive(TRUE);
    cms_msgnum(1026);
    dbs_msgnum(1025);
  }
  void TearDown() override { OrxClockDrive(FALSE); }

  void open() {
    int16_t handle = 5;
    cma_connect_info info{};
    ASSERT_EQ(cma_open(&handle, 3, &info, 1, messageWindow()), 0);
    EXPECT_EQ(handle, 0);
    MSG m = next();
    EXPECT_EQ(m.message, 1026u);
  }

  static MSG next() {
    MSG m{};
    while (GetMessageA(&m, messageWindow(), 0, 0) > 0)
      if (m.message == 1025 || m.message == 1026)
        return m;
    return m;
  }
};

TEST_F(TkFake, RecordsTheConnectionRecordFieldByFieldAndPostsFromItsWorker) {
  int16_t handle = 5;
  cma_connect_info info{};
  info.connection_type = 6;
  std::strcpy(info.service, "8000");
  std::strcpy(info.partner, "h\"x");
  info.remote = 1;
  info.connect_mode = 1;
  ASSERT_TRUE(tkfake::loadScript("call cma_open done=22"));
  ASSERT_EQ(cma_open(&handle, 3, &info, 1, messageWindow()), 0);
  const MSG m = next();
  EXPECT_EQ(m.message, 1026u);
  EXPECT_EQ(m.wParam, (22u << 16) | 3u);
  EXPECT_EQ(tk_rc_from_last_cma_or_dba(), 22);
  const auto calls = tkfake::calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[2], "cma_open(token=3, info={type=6, reserved=0, service=\"8000\", "
                      "partner=\"h\\\"x\", remote=1, extra=\"\", engine=\"\", mode=1}, mode=1, "
                      "window=" +
                          std::string(calls[2].substr(calls[2].find("window=") + 7)));
  EXPECT_EQ(calls[3], "post(message=1026, param1=0x00160003)");
  EXPECT_NE(tkfake::threadOf(3), tkfake::threadOf(2));
}

TEST_F(TkFake, AScriptedFailureQueuesNothing) {
  open();
  ASSERT_TRUE(tkfake::loadScript("call dba_determine_EPDC_level rc=7"));
  EXPECT_EQ(dba_determine_EPDC_level(0, 101), 7);
  EXPECT_EQ(dba_determine_EPDC_level(0, 101), 0); // the next call has no line: 0
  const MSG m = next();
  EXPECT_EQ(m.wParam, 101u);
  const auto calls = tkfake::calls();
  EXPECT_EQ(calls.back(), "post(message=1025, param1=0x00000065)");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "post(message=1025, param1=0x00000065)"), 1);
}

TEST_F(TkFake, DelayedCompletionWaitsForTheDrivenClock) {
  open();
  ASSERT_TRUE(tkfake::loadScript("call dba_determine_EPDC_level done=4 after=2500"));
  ASSERT_EQ(dba_determine_EPDC_level(0, 2), 0);
  std::thread driver([] {
    OrxClockAdvance(2000);
    MSG m;
    // Nothing may be posted before the due time.
    EXPECT_FALSE(PeekMessageA(&m, messageWindow(), 1025, 1025, PM_NOREMOVE));
    OrxClockAdvance(500);
  });
  const MSG m = next();
  driver.join();
  EXPECT_EQ(m.wParam, (4u << 16) | 2u);
}

TEST_F(TkFake, HeldCompletionIsPostedWhenReleased) {
  open();
  ASSERT_TRUE(tkfake::loadScript("call cma_close hold"));
  ASSERT_EQ(cma_close(0, 4), 0);
  EXPECT_EQ(tkfake::heldCount(), 1u);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, messageWindow(), 1026, 1026, PM_NOREMOVE));
  EXPECT_TRUE(tkfake::releaseHeld());
  EXPECT_FALSE(tkfake::releaseHeld());
  m = next();
  EXPECT_EQ(m.wParam, 4u);
}

TEST_F(TkFake, QueriesAnswerFromTheScriptAndUnscriptedOnesAreMarked) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_msg 0 \"engine \\\"says\\\" hi\"\n"
                                 "answer dbs_get_status 0 1 0x40\n"
                                 "answer dbs_get_exceptions 0 1 \"A\" 2 \"B\"\n"
                                 "answer dbs_view_get_name 0 \"Source\" \"Disasm\"\n"
                                 "answer cms_fct_startup 0x8001"));
  const char *text = nullptr;
  EXPECT_EQ(dbs_get_msg(0, 3, 1, &text), 0);
  EXPECT_STREQ(text, "engine \"says\" hi");
  uint16_t flag = 0;
  uint32_t word = 0;
  EXPECT_EQ(dbs_get_status(0, 3, &flag, &word), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(word, 0x40u);
  uint32_t count = 0;
  tk_exception_record *records = nullptr;
  EXPECT_EQ(dbs_get_exceptions(0, &count, &records), 0);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(records[1].action, 2u);
  EXPECT_STREQ(records[1].name, "B");
  const char *view = nullptr;
  EXPECT_EQ(dbs_view_get_name(0, 2, &view), 0);
  EXPECT_STREQ(view, "Disasm");
  EXPECT_EQ(dbs_view_get_name(0, 3, &view), 205);
  EXPECT_EQ(cms_fct_startup(), 0x8001u);
  EXPECT_EQ(tkfake::unscriptedCount(), 0u);
  uint32_t version = 5;
  EXPECT_EQ(dbs_get_debug_engine_version(0, &version), 99);
  EXPECT_EQ(version, 5u);
  EXPECT_EQ(tkfake::unscriptedCount(), 1u);
  EXPECT_EQ(tkfake::calls().back(), "UNSCRIPTED dbs_get_debug_engine_version(handle=0)");
}

TEST_F(TkFake, ABadScriptLineAddsNothing) {
  std::string error;
  EXPECT_FALSE(tkfake::loadScript("call cma_close rc=9\ncall cma_close when=now", &error));
  EXPECT_NE(error.find("when"), std::string::npos);
  EXPECT_FALSE(tkfake::loadScript("answer dbs_get_msg 0 \"open", &error));
  EXPECT_EQ(cma_close(0, 4), 0) << "the first line must not have been kept";
  tkfake::reset();
}

} // namespace

namespace {

// Every function the toolkit's header declares must be in the fake, so the
// window program links and runs against either library.
TEST(TkFakeExports, EveryToolkitFunctionOfTheHeader) {
  const std::string header =
      std::string(std::getenv("ORX_SOURCE_DIR")) + "/debugger/tk/include/orxdftk1.h";
  FILE *file = std::fopen(header.c_str(), "r");
  ASSERT_NE(file, nullptr) << header;
  HMODULE fake = GetModuleHandleA(nullptr);
  char line[512];
  int declared = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    // "TYPE NAME(" at the start of a line declares a function.
    char type[32], name[128];
    if (std::sscanf(line, "%31s %127[A-Za-z0-9_](", type, name) != 2 ||
        std::strchr(line, '(') == nullptr || std::strcmp(type, "struct") == 0 ||
        std::strncmp(line, "//", 2) == 0 || line[0] == ' ')
      continue;
    ++declared;
    EXPECT_NE(GetProcAddress(fake, name), nullptr) << name << " is not in the fake toolkit";
  }
  std::fclose(file);
  EXPECT_GT(declared, 40);
}

} // namespace
