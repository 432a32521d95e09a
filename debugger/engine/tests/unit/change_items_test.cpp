/*
 * Checks the items that the change lists write into their packets, for threads, register rows,
 * modules, breakpoints and parts. Each test fills fake model objects, adds them to a list, turns
 * the list into packet bytes and compares sizes, offsets and single fields with values worked out
 * by hand. Several tests also check what adding the same object twice does, and what writing
 * clears on the object. The last test damages a packet on purpose to show that the item checker
 * notices.
 */
#include "change_item_fakes.hpp"
#include "hsl/hsl_machine.hpp"
#include "model/changes/breakpoint_change_list.hpp"
#include "model/changes/module_change_list.hpp"
#include "model/changes/part_change_list.hpp"
#include "model/changes/register_change_list.hpp"
#include "model/changes/thread_change_list.hpp"
#include "model/registers/register_item.hpp"
#include "model_fakes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Start and size of item K (in packet order) of a packet.
std::pair<uint32_t, uint32_t> item_at(const Bytes &p, uint32_t k) {
  // The packet header takes 20 bytes, with the item count in its last word. A single item follows
  // directly; with several, a table of one offset per item comes first. An item ends where the
  // next one starts, and the last one ends with the packet.
  uint32_t count = be32(&p[16]);
  if (count == 1)
    return {20, uint32_t(p.size()) - 20};
  uint32_t start = be32(&p[20 + 4 * k]);
  uint32_t end = k + 1 < count ? be32(&p[24 + 4 * k]) : uint32_t(p.size());
  return {start, end - start};
}

std::string hex(const uint8_t *p, size_t n) {
  std::string out;
  // Two digits and the terminator that snprintf writes.
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", p[i]);
    out += two;
  }
  return out;
}

// ---- threads

TEST(Thread_Items, ExactBytesOfALiveThread) {
  Item_Session session;
  EPDC_Thread_Change_List list(&session);
  Item_EPDC_Thread thread("1234", 7);
  thread.location() = {7, 3, 1, 2, 40, 17, 55};
  list.add(&thread);
  Bytes p = one_packet(list, "thread_exact");
  ASSERT_EQ(p.size(), 76u);
  EXPECT_EQ(hex(&p[20], 56), "00000000FFFFFFFF000004D20000000700000003"
                             "0003000100000002000000280003000200000001000000110003000300000002"
                             "00000037");
}

// The first half-word maps the state to its number on the wire, and the second is 1 for a frozen
// thread and 2 for an ended one. Ended wins over frozen: state 7 with the thawed flag off still
// gives 2.
TEST(Thread_Items, StatesAndFrozenWord) {
  struct Case {
    uint8_t state, thawed;
    uint16_t wire, second;
  } cases[] = {{2, 1, 0, 0}, {0, 1, 2, 0}, {1, 1, 3, 0}, {3, 1, 1, 0}, {5, 1, 4, 0},
               {4, 1, 0, 2}, {7, 1, 0, 2}, {5, 0, 4, 1}, {2, 0, 0, 1}, {7, 0, 0, 2}};
  for (const Case &c : cases) {
    Item_Session session;
    EPDC_Thread_Change_List list(&session);
    Item_EPDC_Thread thread("9", 1);
    thread.thread.set_state(c.state);
    thread.thread.set_thawed_flag(c.thawed);
    list.add(&thread);
    Bytes p = one_packet(list, "thread_state");
    ASSERT_EQ(p.size(), 76u);
    EXPECT_EQ(be16(&p[20]), c.wire) << int(c.state) << "/" << int(c.thawed);
    EXPECT_EQ(be16(&p[22]), c.second) << int(c.state) << "/" << int(c.thawed);
  }
}

TEST(Thread_Items, StartedAndEndedInOneRequestGivesOneEndedItem) {
  Item_Session session;
  EPDC_Thread_Change_List list(&session);
  Item_EPDC_Thread thread("55", 3);
  thread.thread.set_state(5);
  list.add(&thread);
  // A repeated note of the same live thread merges into the item already there.
  list.add(&thread);
  EXPECT_EQ(list.item_count(), 1u);
  thread.thread.set_state(Thread::exited);
  // The ended item takes the place of the live one, so the thread is not reported twice.
  list.add(&thread);
  list.add(&thread);
  EXPECT_EQ(list.item_count(), 1u);
  // The snapshot keeps the state it had when noted.
  thread.thread.set_state(5);
  Bytes p = one_packet(list, "thread_ended");
  EXPECT_EQ(be16(&p[20]), 0);
  EXPECT_EQ(be16(&p[22]), 2);
  EXPECT_EQ(be32(&p[28]), 55u);
  EXPECT_EQ(be32(&p[32]), 3u);
}

// The reverse order: once the thread is noted as live again, the ended snapshot must go, or the
// packet would report it as both.
TEST(Thread_Items, EndedThenActiveLeavesTheLiveItem) {
  Item_Session session;
  EPDC_Thread_Change_List list(&session);
  Item_EPDC_Thread thread("56", 4);
  thread.thread.set_state(Thread::exited);
  list.add(&thread);
  thread.thread.set_state(5);
  list.add(&thread);
  EXPECT_EQ(list.item_count(), 1u);
  Bytes p = one_packet(list, "thread_revived");
  EXPECT_EQ(be16(&p[20]), 4);
  EXPECT_EQ(be16(&p[22]), 0);
  list.clear();
  EXPECT_EQ(list.item_count(), 0u);
  // An index past the end gives size 0, so asking an empty list does no harm.
  EXPECT_EQ(list.item_size(0), 0u);
}

// ---- register rows

class Test_Row : public Register_Item {
public:
  Test_Row(const HSL_Register *reg, EPDC_Thread *thread, uint32_t row, uint32_t group,
           const char *value)
      : Register_Item(reg, thread, row, nullptr, group) {
    // Sets the row's value and state directly, so that the tests choose them without a machine to
    // read the register from.
    value_text_ = IString(value);
    state_word_ = row_new;
    take_attributes();
  }
};

HSL_Register_Descriptor descriptor(const char *name, uint32_t bits, uint8_t flags) {
  return HSL_Register_Descriptor{flags, 0, 0, 0, name, nullptr, nullptr, bits, 0, 0};
}

TEST(Register_Items, LiveRemovedAndOneBitRows) {
  Item_Session session;
  Item_EPDC_Thread thread("1", 7);
  auto eax_d = descriptor("EAX", 32, HSL_Register_Descriptor::writable);
  auto tf_d = descriptor("TF", 1, HSL_Register_Descriptor::writable);
  auto cs_d = descriptor("CS", 16, 0);
  HSL_Register eax(eax_d, nullptr, nullptr), tf(tf_d, nullptr, nullptr), cs(cs_d, nullptr, nullptr);
  Test_Row live(&eax, &thread, 12, 1, "0000002A");
  Test_Row one_bit(&tf, &thread, 13, 1, "1");
  Test_Row gone(&cs, &thread, 14, 2, "0023");
  gone.set_state_word(Register_Item::row_removed);
  // The top bit marks a register one bit wide, and the next bit one that lacks the writable flag.
  EXPECT_EQ(one_bit.attribute_word(), 0x80000000u);
  EXPECT_EQ(gone.attribute_word(), 0x40000000u);

  Register_Change_List list(&session);
  list.add(&live);
  list.add(&one_bit);
  list.add(&gone);
  // 28 fixed bytes, then 2 + 3 for the name EAX and 2 + 8 for the value. A removed row has no
  // texts, so it stops at 28.
  EXPECT_EQ(list.item_size(0), 43u);
  EXPECT_EQ(list.item_size(1), 28u + 4 + 3);
  EXPECT_EQ(list.item_size(2), 28u);
  Bytes p = one_packet(list, "registers");
  // Written from the last index down: removed, one-bit, live.
  auto [g, g_size] = item_at(p, 0);
  EXPECT_EQ(g_size, 28u);
  // Thread, group and row are enough to name the row that went; both text offsets are 0. State and
  // attributes follow.
  EXPECT_EQ(be32(&p[g]), 7u);
  EXPECT_EQ(be32(&p[g + 4]), 2u);
  EXPECT_EQ(be32(&p[g + 8]), 14u);
  EXPECT_EQ(be32(&p[g + 12]), 0u);
  EXPECT_EQ(be32(&p[g + 16]), 0u);
  EXPECT_EQ(be32(&p[g + 20]), 0x80000000u);
  EXPECT_EQ(be32(&p[g + 24]), 0x40000000u);
  auto [l, l_size] = item_at(p, 2);
  EXPECT_EQ(l_size, 43u);
  EXPECT_EQ(be32(&p[l + 12]), l + 28);
  EXPECT_EQ(be32(&p[l + 16]), l + 33);
  EXPECT_EQ(text_at(p, l + 28), "EAX");
  EXPECT_EQ(text_at(p, l + 33), "0000002A");
  EXPECT_EQ(be32(&p[l + 20]), 0x70000000u);
}

// ---- modules

TEST(Module_Items, PartsRemovedModulesAndRepeats) {
  Item_Session session;
  Call_Log log;
  Fake_Module live(3, &log), unloaded(4, &log);
  live.name_ = "PROG";
  live.second_name_ = "c:\\bin\\prog.exe";
  live.add_part(4);
  // A hole in the part list. It must be skipped, so the module reports two parts, 4 and 5.
  live.parts().push_back(nullptr);
  live.add_part(5);
  live.set_flags(0x41);
  unloaded.name_ = "DLL1";
  unloaded.second_name_ = "dll1.dll";
  unloaded.set_flags(0x4C);
  unloaded.set_kind(EPDC_Module::unloaded);

  EPDC_Module_Change_List list(&session);
  list.add(&live);
  list.add(&unloaded);
  // A module is not merged like a thread: the second add gives a second item of the same size.
  list.add(&live);
  ASSERT_EQ(list.item_count(), 3u);
  // 15 fixed bytes, 2 for each of the two part numbers, and both names with their 2-byte counts.
  uint32_t live_size = 15 + 4 + 2 + 4 + 2 + 15;
  EXPECT_EQ(list.item_size(0), live_size);
  EXPECT_EQ(list.item_size(1), live_size);
  EXPECT_EQ(list.item_size(2), 15u + 2 + 4 + 2 + 8);
  Bytes p = one_packet(list, "modules");
  // Packet order: the removed snapshot, then the live module twice.
  auto [r, r_size] = item_at(p, 0);
  // The flags were 0x4C: a removed module loses 0x40 and gains 0x20.
  EXPECT_EQ(p[r], 0x2C);
  EXPECT_EQ(be32(&p[r + 1]), 4u);
  EXPECT_EQ(be16(&p[r + 13]), 0);
  EXPECT_EQ(text_at(p, be32(&p[r + 5])), "DLL1");
  EXPECT_EQ(text_at(p, be32(&p[r + 9])), "dll1.dll");
  auto [m, m_size] = item_at(p, 1);
  EXPECT_EQ(m_size, live_size);
  EXPECT_EQ(p[m], 0x41); // written before its flag was cleared
  EXPECT_EQ(be16(&p[m + 13]), 2);
  EXPECT_EQ(be16(&p[m + 15]), 4);
  EXPECT_EQ(be16(&p[m + 17]), 5);
  // The part numbers sit between the fixed 15 bytes and the texts, so the first name starts at 15
  // + 4.
  EXPECT_EQ(be32(&p[m + 5]), m + 19);
  auto [m2, m2_size] = item_at(p, 2);
  // Writing the first copy cleared 0x40 on the module, and the second copy already shows that. The
  // flag thus reaches the receiver once per packet.
  EXPECT_EQ(p[m2], 0x01);
  EXPECT_EQ(live.flags(), 0x01);
}

// ---- breakpoints

TEST(Breakpoint_Items, DeletedBreakpointNotNotedBefore) {
  Item_Session session;
  Item_Breakpoint b(9, 2);
  b.request_.hit_every = 2;
  b.request_.hit_to = 7;
  b.request_.hit_from = 3;
  b.request_.thread_id = 5;
  b.request_.text_1 = "main";
  b.address = "0x00401000";
  b.location_record() = {5, 3, 1, 1, 10, 11, 12};
  // Bit 0x8000 marks the breakpoint as deleted. Its texts, address and place are filled in above
  // to show that the item leaves them out.
  b.set_state(0x8800);
  EPDC_Breakpoint_Change_List list(&session);
  list.add(&b);
  Bytes p = one_packet(list, "bp_deleted");
  // 20 bytes of header and the 120 fixed bytes of the item, with nothing after them.
  ASSERT_EQ(p.size(), 140u);
  const uint8_t *i = &p[20];
  EXPECT_EQ(be32(i), 9u);
  EXPECT_EQ(be16(i + 4), 0x8800);
  EXPECT_EQ(be16(i + 6), 2);
  EXPECT_EQ(be16(i + 12), 0x400); // the engine-made flag
  EXPECT_EQ(be32(i + 14), 2u);
  EXPECT_EQ(be32(i + 18), 7u);
  EXPECT_EQ(be32(i + 22), 3u);
  EXPECT_EQ(be32(i + 70), 5u);
  // These are the text and block offsets, among other words; all are 0 for a deleted breakpoint,
  // while the counters and the thread are kept.
  for (uint32_t off : {26u, 30u, 34u, 38u, 42u, 54u, 74u})
    EXPECT_EQ(be32(i + off), 0u) << off;
  for (uint32_t off = 58; off < 70; ++off)
    EXPECT_EQ(i[off], 0) << off;
  for (uint32_t off = 84; off < 120; ++off)
    EXPECT_EQ(i[off], 0) << off;
}

TEST(Breakpoint_Items, CreatedAndDeletedInOneRequestGivesNoItem) {
  Item_Session session;
  Item_Breakpoint b(9, 2);
  EPDC_Breakpoint_Change_List list(&session);
  list.add(&b);
  b.set_state(0x8800);
  // The receiver never heard of this breakpoint, so its removal cancels the first note and leaves
  // a packet of the bare header.
  list.add(&b);
  EXPECT_EQ(list.item_count(), 0u);
  EXPECT_EQ(list.packet_size(), 20u);
}

// Texts by type: which offsets are set, and the item length.
TEST(Breakpoint_Items, TextsByTypeAndCondition) {
  struct Case {
    uint16_t type;
    const char *condition;
    bool module, part, file, block, address;
    uint32_t size;
  } cases[] = {
      // function "f1", module "M", part "P", file "a.c", address "0x1000"
      {2, "", true, true, true, false, true, 120 + 4 + 3 + 3 + 5 + 8},
      {2, "x>1", true, true, true, true, true, 120 + 4 + 3 + 3 + 5 + 33 + 8},
      {5, "x>1", false, false, false, false, false, 120 + 4},
      {6, "x>1", false, false, false, false, true, 120 + 4 + 8},
  };
  // Every text is filled in for every type, so a zero offset shows that the type leaves that text
  // out. Type 5 drops even the condition and the address and keeps the function name alone. The
  // condition block takes 33 bytes: 16 for its words, 12 for its place and 5 for the text x>1.
  for (const Case &c : cases) {
    Item_Session session;
    Item_Breakpoint b(11, c.type);
    Item_Location location;
    location.word = 0x1234;
    b.location_ = &location;
    b.request_.reserved_1 = 0;
    b.request_.text_1 = "f1";
    b.request_.text_2 = "M";
    b.request_.text_3 = "P";
    b.request_.text_4 = "a.c";
    b.request_.inner_text = c.condition;
    b.request_.inner_word_1 = 0x77;
    b.request_.inner_word_2 = 0x88;
    // The structure has the view before the part, while the packet puts the part first. The bytes
    // checked below therefore begin with 0003 and then 0001.
    b.request_.inner_location = {1, 3, 2, 40};
    b.address = "0x1000";
    b.set_deferral(0x4000);
    b.location_record() = {0, 3, 1, 2, 40, 17, 55};
    EPDC_Breakpoint_Change_List list(&session);
    list.add(&b);
    Bytes p = one_packet(list, "bp_type_" + std::to_string(c.type));
    ASSERT_EQ(p.size(), 20 + c.size) << c.type << c.condition;
    const uint8_t *i = &p[20];
    // The deferral bits alone; with reserved_1 at 0 the engine-made flag is absent.
    EXPECT_EQ(be16(i + 12), 0x4000);
    EXPECT_EQ(text_at(p, be32(i + 26)), "f1");
    EXPECT_EQ(be32(i + 30) != 0, c.module) << c.type;
    EXPECT_EQ(be32(i + 34) != 0, c.part) << c.type;
    EXPECT_EQ(be32(i + 38) != 0, c.file) << c.type;
    EXPECT_EQ(be32(i + 42) != 0, c.block) << c.type;
    EXPECT_EQ(be32(i + 74) != 0, c.address) << c.type;
    EXPECT_EQ(be32(i + 46), c.type == 6 ? 0x1234u : 0u);
    EXPECT_EQ(hex(i + 58, 12), "000300010000000200000028");
    if (c.address) { // the address text is the last
      // Its 2-byte count and 6 characters must end exactly at the end of the packet.
      EXPECT_EQ(be32(i + 74) + 2 + 6, p.size());
    }
    if (c.block) {
      uint32_t block = be32(i + 42);
      EXPECT_EQ(be32(&p[block]), block + 16);
      EXPECT_EQ(be32(&p[block + 4]), block + 28);
      EXPECT_EQ(be32(&p[block + 8]), 0x77u);
      EXPECT_EQ(be32(&p[block + 12]), 0x88u);
      EXPECT_EQ(hex(&p[block + 16], 12), "000300010000000200000028");
      EXPECT_EQ(text_at(p, block + 28), "x>1");
    }
    // Writing changes the breakpoint: its changed mark goes as well, so a later request does not
    // report it again.
    EXPECT_EQ(b.state(), 0x0800) << "bit 14 cleared";
    EXPECT_FALSE(b.changed());
  }
}

// ---- parts

class Contents_Part : public Fake_Part, public EPDC_Part_Contents {
public:
  Contents_Part(uint32_t identifier, EPDC_Module *module)
      : Fake_Part(identifier, module, nullptr) {}
  uint8_t language() override { return 3; }
  // A part has two unit names; any other index gives null.
  const IString *unit_name(uint32_t which) override {
    return which == 0 ? &first : which == 1 ? &second : nullptr;
  }
  std::vector<EPDC_File *> source_files() override {
    std::vector<EPDC_File *> out;
    for (auto &f : files_)
      out.push_back(f.get());
    return out;
  }
  // Returns the same files as source_files, so each one shows up in two blocks of the item.
  std::vector<EPDC_View *> mixed_views() override {
    std::vector<EPDC_View *> out;
    for (auto &f : files_)
      out.push_back(f.get());
    return out;
  }
  uint32_t listing_line_count() override { return 321; }
  IString first, second;
  std::vector<std::unique_ptr<Item_File>> files_;
};

TEST(Part_Items, PartNotLoaded) {
  Item_Session session;
  Fake_Module module(2, nullptr);
  Contents_Part part(6, &module);
  part.name_ = "PARTA";
  part.preset_flags(EPDC_Part::has_debug_info);
  EPDC_Part_Change_List list(&session);
  list.add(&part);
  // 108 fixed bytes and the name PARTA twice, at 7 bytes each. The 112 already includes the two
  // 2-byte counts.
  EXPECT_EQ(list.item_size(0), 112u + 2 * 5);
  Bytes p = one_packet(list, "part_unloaded");
  const uint8_t *i = &p[20];
  EXPECT_EQ(be16(i), 6);
  EXPECT_EQ(i[3], 3);
  EXPECT_EQ(be32(i + 8), 20u + 108);
  // The offset stays 0 for an empty name; no empty text is written.
  EXPECT_EQ(be32(i + 12), 0u); // no unit names while empty
  EXPECT_EQ(be32(i + 20), 2u);
  // The source block's head: no files and entries of the kind 05. One blank 22-byte entry still
  // follows it, which is why the next head is at 52 = 24 + 6 + 22.
  EXPECT_EQ(hex(i + 24, 6), "000005008000");
  for (uint32_t off = 30; off < 52; ++off)
    EXPECT_EQ(i[off], 0) << off;
  EXPECT_EQ(hex(i + 52, 6), "00000A008000");
  EXPECT_EQ(hex(i + 58, 12), std::string(24, '0'));
  EXPECT_EQ(be32(i + 70), 20u + 108 + 7);
  EXPECT_EQ(hex(i + 74, 6), std::string(12, '0'));
  EXPECT_EQ(hex(i + 80, 6), "00000A008000");
  EXPECT_EQ(text_at(p, 20 + 108 + 7), "PARTA");
}

TEST(Part_Items, LoadedPartWithThreeFilesThenGone) {
  Item_Session session;
  Fake_Module module(2, nullptr);
  Contents_Part part(6, &module);
  part.name_ = "PARTA";
  part.first = "unit.obj";
  part.preset_flags(EPDC_Part::has_debug_info | EPDC_Part::loaded | EPDC_Part::reported |
                    EPDC_Part::announced);
  part.files_.push_back(std::make_unique<Item_File>("a.pli", "A", 1, 100));
  part.files_.push_back(std::make_unique<Item_File>("bb.inc", "BB", 5, 10));
  part.files_.push_back(std::make_unique<Item_File>("c.inc", "", 1, 1));
  EPDC_Part_Change_List list(&session);
  list.add(&part);
  // Every file brings its two names, and the factor 2 is there because both the source and the
  // mixed block write them. An empty name still costs its 2-byte count here.
  uint32_t texts = 2 * ((2 + 5 + 2 + 1) + (2 + 6 + 2 + 2) + (2 + 5 + 2 + 0));
  // The 88 is room for the second and third file, 22 bytes each in two blocks; the first file uses
  // the entry that the fixed part already has.
  uint32_t live = 112 + 2 * 5 + (2 + 8) + 88 + texts;
  EXPECT_EQ(list.item_size(0), live);
  // Another object with the same identifier, now gone. It does not replace the live item; the
  // packet carries both, with the gone one first.
  Contents_Part later(6, &module);
  later.name_ = "PARTA";
  later.preset_flags(EPDC_Part::gone | EPDC_Part::has_debug_info);
  list.add(&later);
  Bytes p = one_packet(list, "part_loaded");
  auto [g, g_size] = item_at(p, 0);
  EXPECT_EQ(g_size, 112u + 10);
  EXPECT_EQ(p[g + 2], EPDC_Part::gone | EPDC_Part::has_debug_info);
  // A gone part reports language 0, although the object itself answers 3.
  EXPECT_EQ(p[g + 3], 0);
  EXPECT_EQ(p[g + 28], 0) << "a gone part's block flags";
  auto [l, l_size] = item_at(p, 1);
  EXPECT_EQ(l_size, live);
  EXPECT_EQ(be16(&p[l + 24]), 3);
  EXPECT_EQ(p[l + 28], 0x80);
  uint32_t e = l + 30 + 22; // the second file
  EXPECT_EQ(be32(&p[e]), 72u);
  EXPECT_EQ(be32(&p[e + 4]), 5u);
  EXPECT_EQ(be32(&p[e + 8]), 14u);
  EXPECT_EQ(text_at(p, be32(&p[e + 12])), "bb.inc");
  EXPECT_EQ(text_at(p, be32(&p[e + 16])), "BB");
  EXPECT_EQ(p[e + 20], 0x21);
  // Past the block head at l + 24, its three entries of 22 bytes, and the 6-byte head of the
  // listing block.
  uint32_t listing = l + 30 + 66 + 6;
  EXPECT_EQ(hex(&p[listing - 6], 6), "00010A008000");
  EXPECT_EQ(be32(&p[listing]), 90u);
  EXPECT_EQ(be32(&p[listing + 8]), 321u);
  EXPECT_EQ(text_at(p, be32(&p[listing + 12])), "PARTA");
  EXPECT_EQ(p[listing + 20], 0xC0);
  EXPECT_EQ(text_at(p, be32(&p[l + 12])), "unit.obj");
  EXPECT_EQ(be32(&p[l + 16]), 0u);
  // Writing the item clears both flags on the part object, so a later change can be noted afresh.
  EXPECT_EQ(part.flags() & (EPDC_Part::reported | EPDC_Part::announced), 0);
}

// ---- the checker itself

TEST(Item_Checker, ACorruptedTextCountFails) {
  Item_Session session;
  Item_Breakpoint b(11, 2);
  b.request_.text_1 = "function";
  b.address = "0x1000";
  EPDC_Breakpoint_Change_List list(&session);
  list.add(&b);
  auto packets = make_packet_bytes(list);
  // The untouched packet must pass first; otherwise the failure below would prove nothing.
  ASSERT_EQ(run_item_checker(packets, "checker_sound"), 0);
  uint32_t function_at = be32(&packets[0][20 + 26]);
  // Raises the low byte of the 2-byte count from 8 to 9, so the text now claims the first byte of
  // what follows it. The packet's length and its offsets stay as they were.
  packets[0][function_at + 1] += 1;
  EXPECT_EQ(run_item_checker(packets, "checker_corrupt"), 1);
}

} // namespace
