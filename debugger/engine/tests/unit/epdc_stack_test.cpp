// The stack model over a debuggee thread whose frames the test scripts.
#include "model/threads/epdc_stack.hpp"

#include "change_item_fakes.hpp"
#include "host/cul_os_services.hpp"
#include "loader_fakes.hpp"
#include "model/changes/stack_change_list.hpp"
#include "model/locations/location_record.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/threads/stack_entry.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One scripted frame, innermost first in the list; the other frame values are derived from these
// two.
struct Frame_Script {
  uint32_t code;
  uint32_t base;
};

// Frames from a script; a code other than 6 ends the walk after the script.
class Scripted_Thread : public Item_Thread {
public:
  // The address space is built on a null pointer because the frames need an object to point to,
  // not a real process.
  Scripted_Thread() : Item_Thread("1"), space_(nullptr) {}
  uint16_t get_frame(Stack_Frame &frame, uint32_t index) override {
    // An index past the script gives the end code, so an empty script ends the walk at index 0.
    if (index >= frames.size())
      return end_code;
    const Frame_Script &f = frames[index];
    // For the script {0x2010, 0x200} the frame gets 0x1F8, 0x2010, 0x2011, 0x200 and a size of
    // 0x20. The column tests expect exactly these derived values.
    frame.set(&space_, Unsigned_Bits(f.base - 8), Unsigned_Bits(f.code), Unsigned_Bits(f.code + 1),
              Unsigned_Bits(f.base), 0x20, 0);
    return 0;
  }

  std::vector<Frame_Script> frames;
  // Code 6 is the normal end of the stack; FailedWalkKeepsItsFramesAndReportsOnce sets 7, 3 and 1
  // to make the walk fail.
  uint16_t end_code = 6;

private:
  // Frames receive a pointer to this member, so the walker has to outlive them.
  Fake_Address_Space space_;
};

// A thread that owns a real EPDC_Stack while its other duties are stubbed: refresh does nothing
// and there are no registers. Tests therefore refresh the stack directly.
class Stack_Thread : public EPDC_Thread {
public:
  Stack_Thread(Program_Thread *controller, EPDC_Model *model)
      : EPDC_Thread(controller, 3), stack_(model, this) {}
  void refresh() override {}
  EPDC_Registers *registers() override { return nullptr; }
  EPDC_Stack *stack() override { return &stack_; }

private:
  EPDC_Stack stack_;
};

// Lets a test switch the exact_stack setting, which decides how many outer entries a refresh can
// keep.
class Exact_Session : public Test_Session {
public:
  using Test_Session::Test_Session;
  uint32_t exact_stack() override { return exact; }
  uint32_t exact = 0;
};

class Stack_Test : public Model_Fixture {
protected:
  // The base SetUp is not called, because the session has to be an Exact_Session; the fakes,
  // session and model are made here instead.
  void SetUp() override {
    model_fakes() = Model_Fake_Factories();
    model_fakes().log = &log;
    session = std::make_unique<Exact_Session>(&root, &queue);
    // A typed view of the object that session owns, valid until the session is replaced or
    // destroyed.
    exact_session = static_cast<Exact_Session *>(session.get());
    model = session->create_model();
    // Packets in wire order, as the item checker reads them.
    auto list =
        std::make_unique<Stack_Change_List>(&wire, std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7});
    // The dispatcher takes ownership of the list on the next line, so the raw pointer is saved
    // first.
    changes = list.get();
    session->dispatcher()->set_change_list(std::move(list));
    controller = std::make_unique<Item_Program_Thread>(&walker);
    thread = std::make_unique<Stack_Thread>(controller.get(), model);
  }
  void TearDown() override {
    // The stack inside the thread holds the model pointer, so the thread goes before the base
    // tears down the rest.
    thread.reset();
    Model_Fixture::TearDown();
  }
  EPDC_Stack &stack() { return *thread->stack(); }
  // A module with one part holding [low, high) and functions in it.
  Fake_Part *add_part(uint32_t low, uint32_t high, const char *module_name) {
    auto module = std::make_unique<Fake_Module>(1, nullptr);
    module->name_ = module_name;
    Fake_Part *part = module->add_part(1, 0);
    // Without debug information the part is found by its address range, low to high, with no
    // module-relative address needed.
    part->no_debug = true;
    part->low = low;
    part->high = high;
    model->part_table()->add_module(std::move(module));
    return part;
  }
  // The pointers belong to the stack and serve to compare identity across a refresh; one that was
  // replaced must not be followed.
  std::vector<Stack_Entry *> entries() {
    std::vector<Stack_Entry *> out;
    for (uint32_t i = 0; i < stack().entry_count(); ++i)
      out.push_back(stack().entry(i));
    return out;
  }
  // Reduces each recorded change to its count of changed entries and its mode, in the order noted.
  std::vector<std::pair<uint32_t, uint32_t>> noted() {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const Stack_Change &change : changes->changes())
      out.push_back({change.changed, change.mode});
    return out;
  }
  std::string text(uint32_t index, uint32_t column) {
    IString t;
    return stack().column_text(index, column, t).str();
  }

  Item_Session wire;
  Exact_Session *exact_session = nullptr;
  Stack_Change_List *changes = nullptr;
  Scripted_Thread walker;
  std::unique_ptr<Item_Program_Thread> controller;
  std::unique_ptr<Stack_Thread> thread;
};

} // namespace

TEST_F(Stack_Test, BuildNotesEveryEntryAndNumbersFromTheOutermost) {
  walker.frames = {{0x1010, 0x100}, {0x2010, 0x200}, {0x3010, 0x300}};
  stack().build();
  EXPECT_TRUE(stack().is_open());
  EXPECT_EQ(noted(), (std::vector<std::pair<uint32_t, uint32_t>>{{3, EPDC_Stack::opened}}));
  ASSERT_EQ(stack().entry_count(), 3u);
  // Index 0 is the innermost frame but numbering starts outermost, so with three frames index 0
  // shows 3 and index 2 shows 1.
  EXPECT_EQ(text(0, 0), "3");
  EXPECT_EQ(text(2, 0), "1");
  EXPECT_EQ(text(0, 1), "0x00001010");
  EXPECT_EQ(text(1, 2), "CREATED");
  // The innermost entry shows two blanks in this column, where the outer ones show their second
  // code address, 0x2010 + 1 for index 1.
  EXPECT_EQ(text(0, 3), "  ");
  EXPECT_EQ(text(1, 3), "0x00002011");
  // The frame's base of 0x200 less 8; the size 0x20 below is shown in decimal as 32.
  EXPECT_EQ(text(1, 5), "0x000001F8");
  EXPECT_EQ(text(1, 6), "0x00000200");
  EXPECT_EQ(text(1, 7), "32");
  EXPECT_EQ(text(1, 9), "0xFFFFFFFF");
  EXPECT_EQ(text(1, 8), "0");
  EXPECT_EQ(text(1, 10), "0");
  // One past the last index gives null.
  EXPECT_EQ(stack().entry_part(3), nullptr);
}

TEST_F(Stack_Test, ColumnsOfAnEntryInAPart) {
  Fake_Part *part = add_part(0x1000, 0x2000, "PROG.EXE");
  part->name_ = "prog.pli";
  Fake_Entry *main = part->add_entry(1, "MAIN");
  part->functions.push_back({{0x1000, 0x1100}, main});
  // The first two codes lie in MAIN's range 0x1000 to 0x1100; 0x5000 is outside the part and falls
  // back to the address and "CREATED".
  walker.frames = {{0x1010, 0x100}, {0x1020, 0x200}, {0x5000, 0x300}};
  stack().build();
  EXPECT_EQ(stack().entry_part(0), part);
  EXPECT_EQ(stack().entry_part(2), nullptr);
  EXPECT_EQ(text(0, 1), "MAIN");
  EXPECT_EQ(text(0, 2), "PROG.EXE");
  EXPECT_EQ(text(2, 1), "0x00005000");
  EXPECT_EQ(text(2, 2), "CREATED");
  IString name("kept");
  // Without a part the caller's text is left as it was; with one, the next line shows it
  // overwritten by the part's name.
  EXPECT_EQ(stack().entry(2)->name_of(name).str(), "kept");
  EXPECT_EQ(stack().entry(0)->name_of(name).str(), "prog.pli");
}

TEST_F(Stack_Test, RecursiveCallsGetLevelsFromTheOutermost) {
  Fake_Part *part = add_part(0x1000, 0x2000, "PROG.EXE");
  Fake_Entry *fact = part->add_entry(1, "FACT");
  Fake_Entry *main = part->add_entry(2, "MAIN");
  part->functions.push_back({{0x1000, 0x1100}, fact});
  part->functions.push_back({{0x1100, 0x1200}, main});
  // Three FACT frames sit above MAIN. A level counts the outer frames of the same function, so the
  // FACT entries get 2, 1 and 0 from the innermost, and MAIN gets 0.
  walker.frames = {{0x1010, 0x100}, {0x1020, 0x200}, {0x1030, 0x300}, {0x1110, 0x400}};
  stack().build();
  std::vector<uint32_t> levels;
  for (Stack_Entry *entry : entries())
    levels.push_back(entry->level());
  EXPECT_EQ(levels, (std::vector<uint32_t>{2, 1, 0, 0}));
  EXPECT_EQ(text(0, 4), "2");
}

// Two stops with the same two outer frames and a new innermost one.
TEST_F(Stack_Test, OuterFramesKeepTheirEntries) {
  struct Case {
    uint32_t exact;
    size_t kept;
    uint32_t changed;
  };
  // With the exact setting on, both old entries survive and 1 change is noted. With it off, only
  // the outermost survives and 2 are noted, that is, 3 entries less those kept.
  for (const Case &c : {Case{1, 2, 1}, Case{0, 1, 2}}) {
    SCOPED_TRACE(c.exact);
    // Each case needs a fresh fixture, so the one in use is torn down and rebuilt by hand.
    TearDown();
    SetUp();
    exact_session->exact = c.exact;
    Fake_Part *part = add_part(0x1000, 0x2000, "PROG.EXE");
    Fake_Entry *fact = part->add_entry(1, "FACT");
    part->functions.push_back({{0x1000, 0x1100}, fact});
    walker.frames = {{0x1020, 0x200}, {0x1030, 0x300}};
    stack().build();
    std::vector<Stack_Entry *> before = entries();
    walker.frames = {{0x1010, 0x100}, {0x1020, 0x200}, {0x1030, 0x300}};
    stack().refresh();
    std::vector<Stack_Entry *> after = entries();
    ASSERT_EQ(after.size(), 3u);
    // The new frame shifts the old entries up by one index. For kept = 1 the condition is false at
    // k = 0 and true at k = 1, so just the outermost must be the same object.
    for (size_t k = 0; k < 2; ++k)
      EXPECT_EQ(after[1 + k] == before[k], k + c.kept >= 2) << k;
    EXPECT_EQ(noted().back(), std::make_pair(c.changed, uint32_t(EPDC_Stack::refreshed)));
    // Levels are renumbered on kept entries too: the new FACT frame is the third one, so it gets
    // 2.
    EXPECT_EQ(after[0]->level(), 2u);
    EXPECT_EQ(after[2]->level(), 0u);
  }
}

TEST_F(Stack_Test, SameFramesCountOnlyAChangedInnermostEntry) {
  walker.frames = {{0x1010, 0x100}, {0x2010, 0x200}};
  stack().build();
  stack().refresh();
  // The single record is the one from build.
  EXPECT_EQ(noted().size(), 1u) << "identical stops note nothing";
  // The innermost code now lies in a part that was loaded meanwhile.
  add_part(0x1000, 0x1100, "DLL.DLL");
  Stack_Entry *outer = stack().entry(1);
  stack().refresh();
  ASSERT_EQ(noted().size(), 2u);
  EXPECT_EQ(noted().back(), std::make_pair(1u, uint32_t(EPDC_Stack::refreshed)));
  // The outer entry at 0x2010 is outside the new part, so the same object must remain; the one
  // change counted is the innermost.
  EXPECT_EQ(stack().entry(1), outer);
  EXPECT_EQ(text(0, 2), "DLL.DLL");
}

TEST_F(Stack_Test, FailedWalkKeepsItsFramesAndReportsOnce) {
  struct Case {
    uint16_t code;
    uint32_t message;
  };
  // End code 7 has a message of its own, 161, while 3 and 1 share 225.
  for (const Case &c : {Case{7, 161}, Case{3, 225}, Case{1, 225}}) {
    SCOPED_TRACE(c.code);
    TearDown();
    SetUp();
    walker.frames = {{0x1010, 0x100}, {0x2010, 0x200}};
    walker.end_code = c.code;
    stack().build();
    // The frames walked, then the row that says the walk could not go on:
    // the message as its function, no part, place or frame, and no view.
    IString message, expected;
    // The expected text comes from the message service, so the test does not depend on its
    // wording.
    session->os_services()->message_text(expected, c.message);
    ASSERT_EQ(stack().entry_count(), 3u);
    EXPECT_TRUE(stack().entry(2)->is_walk_end());
    EXPECT_FALSE(stack().entry(1)->is_walk_end());
    // The extra row counts as the outermost entry, so it takes number 1 and the two real frames
    // become 3 and 2.
    EXPECT_EQ(text(2, 0), "1");
    EXPECT_EQ(text(2, 1), expected.str());
    for (uint32_t column : {2u, 3u, 5u, 6u, 7u})
      EXPECT_EQ(text(2, column), "") << column;
    EXPECT_EQ(stack().entry_part(2), nullptr);
    Location_Record record;
    // Locations are also numbered from the outermost, so 1 is the row that ends the walk.
    EXPECT_EQ(stack().entry_location(1, record), EPDC_Stack::no_view);
    EXPECT_EQ(stack().take_return_code(), EPDC_RC_WALK_FAILED);
    // Taking the code resets it, so a second call gives 0; the message below is emptied in the
    // same way.
    EXPECT_EQ(stack().take_return_code(), 0u);
    stack().take_message(message);
    EXPECT_EQ(message.str(), expected.str());
    EXPECT_NE(message.length(), 0u);
    stack().take_message(message);
    EXPECT_EQ(message.length(), 0u);
    // A refresh that fails replaces the entries and notes no count.
    walker.frames = {{0x1010, 0x100}};
    stack().refresh();
    EXPECT_EQ(stack().entry_count(), 2u) << "the frame and the row";
    // The count is 0 although two entries exist after the failed refresh.
    EXPECT_EQ(noted().back(), std::make_pair(0u, uint32_t(EPDC_Stack::refreshed)));
    EXPECT_EQ(stack().take_return_code(), EPDC_RC_WALK_FAILED);
  }
}

TEST_F(Stack_Test, EmptyWalkEmptiesTheStack) {
  walker.frames = {{0x1010, 0x100}};
  stack().build();
  walker.frames.clear();
  stack().refresh();
  EXPECT_EQ(stack().entry_count(), 0u);
  EXPECT_EQ(noted().back(), std::make_pair(0u, uint32_t(EPDC_Stack::refreshed)));
  // An immediate normal end is no failure, so no return code is left behind.
  EXPECT_EQ(stack().take_return_code(), 0u);
}

TEST_F(Stack_Test, CollectingOffFreesAndRecordsNothingThenRebuilds) {
  walker.frames = {{0x1010, 0x100}, {0x2010, 0x200}};
  stack().build();
  stack().stop_collecting();
  EXPECT_EQ(stack().entry_count(), 0u);
  stack().clear();
  // Still just the record from build: clearing while collecting is off notes nothing.
  EXPECT_EQ(noted().size(), 1u);
  // Closed meanwhile: nothing is built.
  stack().start_collecting();
  EXPECT_EQ(stack().entry_count(), 0u);
  stack().build();
  stack().stop_collecting();
  // This time the stack was open when collecting stopped, so starting again walks the thread and
  // brings back both entries.
  stack().start_collecting();
  EXPECT_EQ(stack().entry_count(), 2u);
  // Building again replaces the entries rather than adding to them.
  stack().build();
  EXPECT_EQ(stack().entry_count(), 2u);
  EXPECT_EQ(noted().back(), std::make_pair(2u, uint32_t(EPDC_Stack::opened)));
}

TEST_F(Stack_Test, ClosingKeepsTheEntriesUntilTheListIsCleared) {
  walker.frames = {{0x1010, 0x100}, {0x2010, 0x200}, {0x3010, 0x300}};
  stack().build();
  stack().clear();
  EXPECT_FALSE(stack().is_open());
  EXPECT_EQ(noted().back(), std::make_pair(0u, uint32_t(EPDC_Stack::closed)));
  // Closing notes the change at once, but the entries stay until changes->clear() below releases
  // them.
  EXPECT_EQ(stack().entry_count(), 3u);
  changes->clear();
  EXPECT_EQ(stack().entry_count(), 0u);
}

TEST_F(Stack_Test, EntryLocationCountsFromTheOutermost) {
  Fake_Part *part = add_part(0x1000, 0x4000, "PROG.EXE");
  walker.frames = {{0x1010, 0x100}, {0x2010, 0x200}, {0x3010, 0x300}};
  stack().build();
  Location_Record record;
  // Valid positions run from 1 to the entry count, so 0 and 4 are both refused for three entries.
  EXPECT_EQ(stack().entry_location(0, record), 0u);
  EXPECT_EQ(stack().entry_location(4, record), 0u);
  EXPECT_EQ(stack().entry_location(1, record), 1u);
  EXPECT_EQ(record.owner, 3u);
  EXPECT_EQ(record.part, part->identifier());
}

// The stack's own texts and parts through the stack items, checked by the
// item decoders.
TEST_F(Stack_Test, ItemsOfARealStack) {
  Fake_Part *part = add_part(0x1000, 0x2000, "PROG.EXE");
  // Only 0x1010 lies in the part, so the last record of the packet must differ from the other two
  // in name, module and view.
  walker.frames = {{0x1010, 0x100}, {0x5010, 0x200}, {0x6010, 0x300}};
  stack().build();
  std::vector<uint8_t> p = one_packet(*changes, "real_stack_open");
  // Offset of the stack item inside the packet; the offsets stored in the item count from the
  // start of the packet.
  const uint32_t item = 20;
  EXPECT_EQ(be32(&p[item]), 3u);
  EXPECT_EQ(be32(&p[item + 4]), 3u);
  EXPECT_EQ(be32(&p[item + 8]), 1u);
  EXPECT_EQ(be32(&p[item + 12]), uint32_t(EPDC_Stack::opened));
  // Outermost first: entry numbers 1, 2, 3, with the innermost in the part.
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // The table of record offsets follows the 16-byte item head, four bytes per entry: for k = 2
    // it is read at 20 + 16 + 8 = 44.
    uint32_t record = be32(&p[item + 16 + 4 * k]);
    EXPECT_EQ(be16(&p[record]), k + 1);
    EXPECT_EQ(text_at(p, be32(&p[record + 2])), std::to_string(k + 1));
    EXPECT_EQ(text_at(p, be32(&p[record + 6])),
              k == 2 ? "0x00001010" : (k == 1 ? "0x00005010" : "0x00006010"));
    EXPECT_EQ(text_at(p, be32(&p[record + 10])), k == 2 ? "PROG.EXE" : "CREATED");
    EXPECT_EQ(text_at(p, be32(&p[record + 14])),
              k == 2 ? "  " : (k == 1 ? "0x00005011" : "0x00006011"));
    // The offset at 50 leads to the view data, whose first 16 bits hold the part identifier, or 0
    // for an entry in no part.
    uint32_t views = be32(&p[record + 50]);
    EXPECT_EQ(be16(&p[views]), k == 2 ? part->identifier() : 0u);
  }
  // Drops the opening item, so that the next packet carries just the close.
  changes->clear();
  stack().clear();
  p = one_packet(*changes, "real_stack_closed");
  EXPECT_EQ(be32(&p[item + 4]), 3u);
  EXPECT_EQ(be32(&p[item + 8]), 1u);
  EXPECT_EQ(be32(&p[item + 12]), uint32_t(EPDC_Stack::closed));
  EXPECT_EQ(stack().entry_count(), 3u);
  changes->clear();
  EXPECT_EQ(stack().entry_count(), 0u);
  // An empty stack is a 16-byte item.
  walker.frames.clear();
  stack().refresh();
  // Four 32-bit head fields and no record offsets: 16 + 4 * 0.
  EXPECT_EQ(changes->item_size(0), 16u);
}
