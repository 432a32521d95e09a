// The monitored windows: the filter over kind, message and window, and the
// selection dialog's window list over msgsource's windows (another process).
#include "monitor_startup.hpp"
#include "msg_shared.hpp"
#include "msg_table.hpp"
#include "msgsource_process.hpp"
#include "test_namespace.h"
#include "window_select.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A named-object namespace of this run, for the window table msgsource and
// this process share.
class Namespace : public ::testing::Environment {
public:
  // A global environment is set up before the first test suite runs, so the variable is in place
  // before a test starts msgsource.
  void SetUp() override { setenv("ORX_OBJECT_NAMESPACE", ownNamespace("msgmon-unit").c_str(), 1); }
};
::testing::Environment *const space = ::testing::AddGlobalTestEnvironment(new Namespace);

class WindowSelect : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    HINSTANCE library = LoadLibraryA("ORXDRQ1");
    ASSERT_NE(library, nullptr);
    setResourceLibrary(library);
  }
  void SetUp() override {
    // No file exists there, so the defaults come back and undo the setWord calls of an earlier
    // test.
    loadMonitorSettings("/nonexistent/MQWA.DAT");
    MsgQueFreeAllMsgObjects();
    int none = 0;
    MsgQueHwndSet(3, 0, &none);
  }
  void TearDown() override {
    MsgQueFreeAllMsgObjects();
    int none = 0;
    MsgQueHwndSet(3, 0, &none);
  }
  // Operation 1 adds the handle when the flag is 1 and removes it when the flag is 0; operation 0
  // queries it and operation 3 empties the set.
  static void select(uint32_t handle) {
    int on = 1;
    MsgQueHwndSet(1, handle, &on);
  }
};

// A posted record keeps its window at byte 4 and its message at 8, a sent one at 48 and 44. For
// example, record(false, 0x10002, 0x10) puts 0x10002 at 48 and 0x10 at 44, with 0x7777 at 4 and
// 0x0F at 8.
MsgQueRecord record(bool posted, uint32_t window, uint32_t message) {
  MsgQueRecord r{};
  msgque_set_word(r, MSGQUE_KIND, posted ? 1 : 0);
  msgque_set_word(r, posted ? 4 : 48, window);
  msgque_set_word(r, posted ? 8 : 44, message);
  // The other view holds something else, so a wrong view is seen.
  msgque_set_word(r, posted ? 48 : 4, 0x7777);
  msgque_set_word(r, posted ? 44 : 8, 0x0F);
  return r;
}

TEST_F(WindowSelect, FilterDecidesByWindowAndMessage) {
  // The third argument is the message's own show flag: 0x10 is shown, 0x11 is hidden unless
  // showAll is set.
  MsgQueAddMsg("SHOWN", 0x0010, 1, 0, 0, 0);
  MsgQueAddMsg("HIDDEN", 0x0011, 0, 0, 0, 0);
  struct Case {
    bool posted;
    uint32_t window, message;
    uint32_t allWindows, showAll, unlistedSystem, unlistedUser;
    bool shown;
    bool hasObject;
  };
  const uint32_t picked = 0x10002, other = 0x10004;
  // The window comes first: with allWindows 0 an unpicked window is refused without an object,
  // even when the other three settings are 1. After that showAll admits the message, a registered
  // message follows its own flag, and one without an object goes by unlistedSystem up to 0x3FF and
  // by unlistedUser from 0x400, where WM_USER begins.
  const Case cases[] = {
      {true, other, 0x10, 1, 0, 0, 0, true, true},
      {false, other, 0x10, 1, 0, 0, 0, true, true},
      {true, 0, 0x10, 1, 0, 0, 0, true, true},
      {true, other, 0x11, 1, 0, 0, 0, false, true},
      {true, other, 0x11, 1, 1, 0, 0, true, true},
      {true, picked, 0x10, 0, 0, 0, 0, true, true},
      {false, picked, 0x10, 0, 0, 0, 0, true, true},
      {true, other, 0x10, 0, 0, 0, 0, false, false},
      {false, other, 0x10, 0, 1, 1, 1, false, false},
      {true, other, 0x3FF, 1, 0, 1, 0, true, false},
      {true, other, 0x3FF, 1, 0, 0, 1, false, false},
      {true, other, 0x400, 1, 0, 1, 0, false, false},
      {false, other, 0x400, 1, 0, 0, 1, true, false},
      {true, other, 0x400, 1, 1, 0, 0, true, false},
      {true, other, 0x3FF, 1, 1, 0, 0, true, false},
  };
  select(picked);
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.posted << " " << c.window << " " << c.message << " " << c.allWindows
                 << c.showAll << c.unlistedSystem << c.unlistedUser);
    liveSettings().setWord(536, c.allWindows);
    liveSettings().setWord(488, c.showAll);
    liveSettings().setWord(484, c.unlistedSystem);
    liveSettings().setWord(480, c.unlistedUser);
    // Starting from a non-null value means that the filter itself must store null when it finds no
    // object.
    MsgObject *object = reinterpret_cast<MsgObject *>(1);
    EXPECT_EQ(MsgQueFilterMsg(record(c.posted, c.window, c.message), &object) != 0, c.shown);
    EXPECT_EQ(object != nullptr, c.hasObject);
    if (object) {
      EXPECT_EQ(object->imsg, c.message);
    }
  }
}

TEST_F(WindowSelect, SetKeepsHandlesInOrderOnce) {
  for (uint32_t h : {0x30u, 0x10u, 0x20u, 0x10u})
    select(h);
  int flag = 0;
  for (uint32_t h : {0x10u, 0x20u, 0x30u}) {
    MsgQueHwndSet(0, h, &flag);
    EXPECT_EQ(flag, 1) << h;
  }
  int off = 0;
  // Removing the middle handle must leave its neighbour 0x30 in the set.
  MsgQueHwndSet(1, 0x20, &off);
  MsgQueHwndSet(0, 0x20, &flag);
  EXPECT_EQ(flag, 0);
  MsgQueHwndSet(0, 0x30, &flag);
  EXPECT_EQ(flag, 1);
  // With word 536 at 0 the set decides; with 1, as set further down, even a null handle passes.
  liveSettings().setWord(536, 0);
  EXPECT_TRUE(MsgQueMonitorHwnd(reinterpret_cast<HWND>(0x30)));
  EXPECT_FALSE(MsgQueMonitorHwnd(reinterpret_cast<HWND>(0x20)));
  MsgQueHwndSet(3, 0, &flag);
  EXPECT_FALSE(MsgQueMonitorHwnd(reinterpret_cast<HWND>(0x30)));
  liveSettings().setWord(536, 1);
  EXPECT_TRUE(MsgQueMonitorHwnd(nullptr));
}

std::vector<uint32_t> handles(const std::vector<WindowEntry> &list) {
  std::vector<uint32_t> out;
  for (const WindowEntry &e : list)
    out.push_back(e.handle);
  return out;
}

TEST_F(WindowSelect, WindowListOfAnotherProcess) {
  Source source;
  ASSERT_NE(source.pid(), 0u);
  const uint32_t main = source.window("main"), child = source.window("child"),
                 other = source.window("other");
  // These are the handle prefix, the separator and the blank. In order 0 an entry reads class,
  // separator, blank, prefix and eight hex digits.
  const WindowEntryTexts texts{"0x", ",", " "};
  char hex[16];

  std::vector<WindowEntry> list;
  MsgListBoxSort(list, 0, 0, source.pid(), texts);
  // Enumeration order reversed, each top-level window followed by its child.
  EXPECT_EQ(handles(list), (std::vector<uint32_t>{other, main, child}));
  std::snprintf(hex, sizeof hex, "%08X", main);
  EXPECT_EQ(list[1].text, std::string("MsgSourceMain, 0x") + hex);

  // The third argument picks the order and can change the text as well: with 2 the handle leads
  // and the class follows.
  MsgListBoxSort(list, 0, 1, source.pid(), texts);
  EXPECT_EQ(handles(list), (std::vector<uint32_t>{child, main, other}));
  MsgListBoxSort(list, 0, 2, source.pid(), texts);
  EXPECT_EQ(handles(list), (std::vector<uint32_t>{main, child, other}));
  EXPECT_EQ(list[0].text, std::string("0x") + hex + ", MsgSourceMain");

  // The selection survives a re-sort (mode 3) but not Default (mode 2).
  for (WindowEntry &e : list)
    e.selected = e.handle == child || e.handle == other;
  // Mode 3 carries the flags over from the list passed in. They are checked by handle because the
  // positions change with the order.
  MsgListBoxSort(list, 3, 1, source.pid(), texts);
  for (const WindowEntry &e : list)
    EXPECT_EQ(e.selected, e.handle == child || e.handle == other) << e.text;
  MsgListBoxSort(list, 3, 0, source.pid(), texts);
  for (const WindowEntry &e : list)
    EXPECT_EQ(e.selected, e.handle == child || e.handle == other) << e.text;
  MsgListBoxSort(list, 2, 0, source.pid(), texts);
  EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](auto &e) { return e.selected; }));
  // Modes 0 and 1 show the monitored set.
  select(main);
  // Mode 2 has just cleared the flags, so main's selection here can come only from the monitored
  // set.
  MsgListBoxSort(list, 1, 2, source.pid(), texts);
  for (const WindowEntry &e : list)
    EXPECT_EQ(e.selected, e.handle == main) << e.text;
  // Windows of other processes (this one) are not listed.
  MsgListBoxSort(list, 0, 0, static_cast<uint32_t>(getpid()), texts);
  EXPECT_TRUE(list.empty());
}

TEST_F(WindowSelect, HandleAndClassTexts) {
  // The pointers start out null; the calls allocate the blocks and reuse them through these
  // variables, and the caller releases them with MsgFree at the end.
  char *text = nullptr, *last = nullptr;
  uint32_t *lastHandle = nullptr;
  int changed = 0;
  windowHandleText(reinterpret_cast<HWND>(0x1A2B), &text, &lastHandle, &changed);
  EXPECT_EQ(changed, 1);
  EXPECT_STREQ(text, "0x00001A2B");
  // The overwritten text shows whether the next call writes again: for an unchanged handle it must
  // not. The shorter word fits, since the buffer already held ten characters.
  std::strcpy(text, "kept");
  windowHandleText(reinterpret_cast<HWND>(0x1A2B), &text, &lastHandle, &changed);
  EXPECT_EQ(changed, 0);
  EXPECT_STREQ(text, "kept");
  windowHandleText(nullptr, &text, &lastHandle, &changed);
  EXPECT_EQ(changed, 1);
  EXPECT_STREQ(text, "(none)");
  windowHandleText(GetDesktopWindow(), &text, &lastHandle, &changed);
  EXPECT_STREQ(text, "(desktop)");

  Source source;
  char *name = nullptr;
  classNameText(reinterpret_cast<HWND>(static_cast<uintptr_t>(source.window("other"))), &name,
                &last, &changed);
  EXPECT_EQ(changed, 1);
  EXPECT_STREQ(name, "MsgSourceOther");
  // A null window has an empty class name. That differs from the remembered MsgSourceOther, so a
  // change is reported once, and the repeated call reports none.
  classNameText(nullptr, &name, &last, &changed);
  EXPECT_EQ(changed, 1);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(last, "");
  classNameText(nullptr, &name, &last, &changed);
  EXPECT_EQ(changed, 0);
  for (void *block : {static_cast<void *>(text), static_cast<void *>(last),
                      static_cast<void *>(lastHandle), static_cast<void *>(name)})
    MsgFree(block);
}

} // namespace
