// The message table: chains per slot, the table text reader and the
// built-in table of the resource library.
#include "message_id_object.hpp"
#include "monitor_startup.hpp"
#include "msg_shared.hpp"
#include "msg_table.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class MsgTable : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    HINSTANCE library = LoadLibraryA("ORXDRQ1");
    ASSERT_NE(library, nullptr);
    setResourceLibrary(library);
  }
  void SetUp() override { MsgQueFreeAllMsgObjects(); }
  void TearDown() override { MsgQueFreeAllMsgObjects(); }

  static std::vector<uint32_t> walk() {
    std::vector<uint32_t> numbers;
    for (MsgObject *o = MsgQueNextMsgObject(nullptr); o; o = MsgQueNextMsgObject(o))
      numbers.push_back(o->imsg);
    return numbers;
  }
  static bool parse(const std::string &text, int user = 0) {
    return MsgQueParseMsgTable(text.data(), text.size(), user) != 0;
  }
};

TEST_F(MsgTable, SlotChainsStayInNumberOrderWithTheirCounts) {
  EXPECT_TRUE(MsgQueAddMsg("B", 0x200, 1, 0, 0, 0));
  EXPECT_TRUE(MsgQueAddMsg("Z", 0x000, 1, 0, 0, 0));
  EXPECT_TRUE(MsgQueAddMsg("A", 0x100, 1, 0, 0, 1));
  const MsgHashSlot &slot = MsgQueHashSlots()[0];
  EXPECT_EQ(slot.msg_count, 3u);
  EXPECT_EQ(slot.cnt_umsg, 1u);
  EXPECT_EQ(slot.msg_low, 0u);
  EXPECT_EQ(slot.msg_high, 0x200u);
  EXPECT_EQ(walk(), (std::vector<uint32_t>{0x000, 0x100, 0x200}));
}

TEST_F(MsgTable, DuplicateNumberIsRefused) {
  EXPECT_TRUE(MsgQueAddMsg("X", 0x0A5, 1, 0, 0, 0));
  EXPECT_TRUE(MsgQueAddMsg("Y", 0x1A5, 1, 0, 0, 0));
  EXPECT_FALSE(MsgQueAddMsg("X2", 0x0A5, 0, 1, 1, 1));
  EXPECT_EQ(MsgQueHashSlots()[0xA5].msg_count, 2u);
  EXPECT_STREQ(MsgQueQueryMsgObjFromMsgID(0x0A5)->name, "X");
}

TEST_F(MsgTable, RemovingKeepsTheSlotRange) {
  MsgQueAddMsg("only", 0x07, 1, 0, 0, 0);
  EXPECT_TRUE(MsgQueFreeMsg(0x07));
  EXPECT_EQ(MsgQueHashSlots()[7].msg_low, 0u);
  EXPECT_EQ(MsgQueHashSlots()[7].msg_high, 0u);
  EXPECT_EQ(MsgQueHashSlots()[7].first, nullptr);

  MsgQueAddMsg("a", 0x08, 1, 0, 0, 0);
  MsgQueAddMsg("b", 0x108, 1, 0, 0, 1);
  MsgQueAddMsg("c", 0x208, 1, 0, 0, 1);
  EXPECT_TRUE(MsgQueFreeMsg(0x208));
  EXPECT_EQ(MsgQueHashSlots()[8].msg_high, 0x108u);
  EXPECT_EQ(MsgQueHashSlots()[8].cnt_umsg, 1u);
  EXPECT_FALSE(MsgQueFreeMsg(0x308));
  EXPECT_FALSE(MsgQueFreeMsg(0x09));
  EXPECT_TRUE(MsgQueFreeMsg(0x08));
  EXPECT_EQ(MsgQueHashSlots()[8].msg_low, 0x108u);
  EXPECT_EQ(MsgQueCountMsgObjects(), 1u);
}

TEST_F(MsgTable, WalkGoesBySlotThenNumber) {
  EXPECT_EQ(MsgQueNextMsgObject(nullptr), nullptr);
  MsgQueAddMsg("five", 0x0005, 1, 0, 0, 0);
  MsgQueAddMsg("three", 0x0300, 1, 0, 0, 0);
  EXPECT_EQ(walk(), (std::vector<uint32_t>{0x0300, 0x0005}));
  // A removed object still names its place in the walk.
  MsgObject copy = *MsgQueQueryMsgObjFromMsgID(0x0300);
  MsgQueFreeMsg(0x0300);
  EXPECT_EQ(MsgQueNextMsgObject(&copy)->imsg, 0x0005u);
}

struct ParseCase {
  const char *text;
  bool ok;
  int objects;
  int monitored;
};

TEST_F(MsgTable, ReadsTheTableText) {
  const ParseCase cases[] = {
      {"WM_X 0x1234 0 6 T\n\x1A", true, 1, 1},
      {"WM_X 0x1234 0 6 T\n", true, 1, 1},
      {"WM_X 0x1234 0 6 T", true, 1, 1},
      {"\n\n   WM_X 0x1234 0 6 T", true, 1, 1},
      {"WM_X 0x1234 0 6 t", true, 1, 0},
      {"WM_X 0x1234 0 6 F", true, 1, 0},
      {"WM_X 4660 00 06 T \x1A garbage", true, 1, 1},
      {"WM_X 0x1234 0 6", false, 0, 0},
      {"WM_X 0x1234 0 6 ", false, 0, 0},
      {"A 1 0 0 T B 2 0", false, 1, 1},
      {"", true, 0, 0},
  };
  for (const ParseCase &c : cases) {
    SCOPED_TRACE(c.text);
    MsgQueFreeAllMsgObjects();
    EXPECT_EQ(parse(c.text), c.ok);
    EXPECT_EQ(MsgQueCountMsgObjects(), static_cast<uint32_t>(c.objects));
    if (c.objects == 1 && std::string(c.text).find("0x1234") != std::string::npos) {
      MsgObject *o = MsgQueQueryMsgObjFromMsgID(4660);
      ASSERT_NE(o, nullptr);
      EXPECT_STREQ(o->name, "WM_X");
      EXPECT_EQ(o->mp1_index, 0u);
      EXPECT_EQ(o->mp2_index, 6u);
      EXPECT_EQ(o->mp2_formatter, MsgFmtQueryEntry(6));
      EXPECT_EQ(o->monitored, c.monitored);
      EXPECT_EQ(o->monitored_default, c.monitored);
    }
  }
}

TEST_F(MsgTable, BuiltInTableComesFromTheResourceLibrary) {
  ASSERT_TRUE(MsgQueInitializeMsgObjects());
  const uint32_t count = MsgQueCountMsgObjects();
  EXPECT_EQ(count, 62u);
  uint32_t sum = 0;
  for (unsigned i = 0; i < 256; ++i) {
    const MsgHashSlot &slot = MsgQueHashSlots()[i];
    uint32_t nodes = 0, previous = 0;
    for (MsgObjectNode *n = slot.first; n; n = n->next, ++nodes) {
      EXPECT_EQ(n->msg_obj.imsg & 0xFF, i);
      if (nodes) {
        EXPECT_GT(n->msg_obj.imsg, previous);
      }
      EXPECT_EQ(n->msg_obj.user_defined, 0);
      previous = n->msg_obj.imsg;
    }
    EXPECT_EQ(slot.msg_count, nodes);
    EXPECT_EQ(slot.cnt_umsg, 0u);
    if (nodes) {
      EXPECT_EQ(slot.msg_low, slot.first->msg_obj.imsg);
      EXPECT_EQ(slot.msg_high, previous);
    }
    sum += nodes;
  }
  EXPECT_EQ(sum, count);
  MsgObject *paint = MsgQueQueryMsgObjFromMsgID(0x000F);
  ASSERT_NE(paint, nullptr);
  EXPECT_STREQ(paint->name, "WM_PAINT");
  // 0x0100 and 0x0000 share slot 0.
  EXPECT_EQ(MsgQueHashSlots()[0].msg_low, 0u);
}

TEST_F(MsgTable, UserRecordOfABuiltInNumberIsDropped) {
  MsgQueInitializeMsgObjects();
  const uint32_t before = MsgQueCountMsgObjects();
  EXPECT_TRUE(parse("MY_PAINT 0x000F 1 1 F\nMY_OWN 0x4321 1 2 T\n", 1));
  EXPECT_EQ(MsgQueCountMsgObjects(), before + 1);
  EXPECT_STREQ(MsgQueQueryMsgObjFromMsgID(0x000F)->name, "WM_PAINT");
  EXPECT_EQ(MsgQueQueryMsgObjFromMsgID(0x000F)->user_defined, 0);
  EXPECT_EQ(MsgQueQueryMsgObjFromMsgID(0x4321)->user_defined, 1);
  EXPECT_EQ(MsgQueQueryMsgObjFromMsgID(0x4321)->newly_defined, 1);
}

TEST_F(MsgTable, MessageIdTextHoldsALongName) {
  const std::string name(243, 'N');
  MsgQueAddMsg(name.c_str(), 0xBEEF, 1, 0, 0, 1);
  MessageIdObject item(MsgQueQueryMsgObjFromMsgID(0xBEEF));
  EXPECT_EQ(std::string(item.text()), name + ", 0x0000BEEF");
  EXPECT_EQ(item.number(), 0xBEEFu);
  EXPECT_EQ(item.iconText(), item.text());
}

} // namespace
