// Storage monitors over paged test memory: the snapshot's blocks, the
// identifiers, refreshes at writes and stops, and the listeners.
#include "paged_address_space.hpp"

#include "held_debuggee.hpp"

#include "idsl/address_location.hpp"
#include "idsl/memory_block.hpp"
#include "idsl/storage_monitor.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Page n starts at n * P, which is how the addresses below are to be read.
constexpr uint32_t P = Paged_Address_Space::page;

// Status 1 marks a stretch that could be read and 0 one that could not.
struct Expected_Block {
  uint32_t start;
  uint32_t length;
  uint32_t status;
};

// Several listeners can share one journal, so the order of its entries is the order in which they
// were told.
class Recording_Listener : public Storage_Monitor_Listener {
public:
  Recording_Listener(std::vector<std::string> &journal, std::string name)
      : journal_(journal), name_(std::move(name)) {}
  void monitor_changed(Storage_Monitor *monitor) override {
    journal_.push_back(name_ + " changed " + std::to_string(monitor->identifier()));
    // Called after the entry is written, so a hook that changes the listener list still leaves its
    // own call on record. An empty std::function would throw when called, hence the test.
    if (on_changed)
      on_changed();
  }
  void monitor_deleted(Storage_Monitor *monitor) override {
    journal_.push_back(name_ + " deleted " + std::to_string(monitor->identifier()));
  }
  std::function<void()> on_changed;

private:
  std::vector<std::string> &journal_;
  std::string name_;
};

// The space keeps the monitor in its table and deletes it. The pointer is good until the monitor
// is removed or the space is destroyed.
Storage_Monitor *monitor_at(Paged_Address_Space &space, uint32_t start, uint32_t length) {
  return space.create_storage_monitor(Address_Location(&space, Unsigned_Bits(start)),
                                      Unsigned_Bits(length));
}

// The blocks as they should be, each checked against the memory.
void expect_blocks(Paged_Address_Space &space, const Storage_Monitor &monitor,
                   const std::vector<Expected_Block> &expected) {
  const Memory_Blocks &blocks = monitor.blocks();
  // A wrong count ends the helper here, before the loop would index past the shorter list.
  ASSERT_EQ(blocks.size(), expected.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Memory_Block &block = *blocks[i];
    EXPECT_EQ(block.range().start()->address().low_word(), expected[i].start) << i;
    EXPECT_EQ(block.range().length().low_word(), expected[i].length) << i;
    EXPECT_EQ(block.status(), expected[i].status) << i;
    ASSERT_EQ(block.bytes().length(), expected[i].length) << i;
    for (uint32_t j = 0; j < expected[i].length; ++j) {
      // An unreadable block still carries bytes for its full length, and each of them must be
      // zero.
      const uint8_t want = expected[i].status != 0 ? space.byte_at(expected[i].start + j) : 0;
      ASSERT_EQ(block.bytes().bytes()[j], want) << "block " << i << " byte " << j;
    }
  }
}

// The blocks must cover the range without gap or overlap, and a new one begins where readability
// changes. In the hole row the range starts at 2P - 4 and is P + 12 long: 4 bytes end page 1, P
// bytes are the missing page 2, and 8 remain in page 3. Neighbouring pages of the same kind share
// a block, as the wholly unreadable row shows with one block over several pages.
TEST(Storage_Monitor_Test, BlocksFollowTheReadablePages) {
  struct Case {
    const char *what;
    std::vector<uint32_t> readable_pages;
    uint32_t start;
    uint32_t length;
    std::vector<Expected_Block> blocks;
  };
  const std::vector<Case> cases = {
      {"wholly readable", {1}, P + 16, 64, {{P + 16, 64, 1}}},
      {"first page unreadable", {2}, P + P - 8, 24, {{2 * P - 8, 8, 0}, {2 * P, 16, 1}}},
      {"wholly unreadable", {}, P + 100, 3 * P, {{P + 100, 3 * P, 0}}},
      {"readable, hole, readable",
       {1, 3},
       P + P - 4,
       P + 12,
       {{2 * P - 4, 4, 1}, {2 * P, P, 0}, {3 * P, 8, 1}}},
      // The read stops two pages on: the gap starts where it stopped, not
      // one page after the start.
      {"two pages then a hole", {1, 2}, P + 8, 3 * P, {{P + 8, 2 * P - 8, 1}, {3 * P, P + 8, 0}}},
      {"readable tail", {4}, 4 * P - 10, P + 10, {{4 * P - 10, 10, 0}, {4 * P, P, 1}}},
      {"empty range", {1}, P, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Paged_Address_Space space;
    for (uint32_t page : c.readable_pages)
      space.make_readable(page);
    Storage_Monitor *monitor = monitor_at(space, c.start, c.length);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->length(), c.length);
    EXPECT_EQ(monitor->start().address().low_word(), c.start);
    expect_blocks(space, *monitor, c.blocks);
  }
}

TEST(Storage_Monitor_Test, AnUnreadableStretchIsReadOncePerPage) {
  Paged_Address_Space space;
  space.make_readable(9);
  // Reads made before the monitor exists would spoil the exact comparison below.
  space.reads.clear();
  monitor_at(space, 4 * P + 8, 5 * P);
  // Pages 4 to 8 fail one read each; page 9 reads the rest.
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{4 * P + 8, 5 * P}};
  for (uint32_t page = 5; page <= 9; ++page)
    expected.emplace_back(page * P, 5 * P - (page * P - (4 * P + 8)));
  EXPECT_EQ(space.reads, expected);
}

TEST(Storage_Monitor_Test, IdentifiersCountOnAndAreNeverReused) {
  Paged_Address_Space space;
  space.make_readable(1);
  Storage_Monitor *first = monitor_at(space, P, 4);
  Storage_Monitor *second = monitor_at(space, P + 8, 4);
  EXPECT_EQ(first->identifier(), 1u);
  EXPECT_EQ(second->identifier(), 2u);
  std::vector<std::string> journal;
  Recording_Listener listener(journal, "a");
  first->add_listener(&listener);
  // Removing by hand tells the monitor's listeners before it is gone, as the identifier in the
  // journal entry shows.
  space.remove_storage_monitor(first);
  EXPECT_EQ(journal, (std::vector<std::string>{"a deleted 1"}));
  ASSERT_EQ(space.storage_monitor_table()->monitors().size(), 1u);
  EXPECT_EQ(space.storage_monitor_table()->monitors()[0].get(), second);
  EXPECT_EQ(second->identifier(), 2u);
  // Same start and length as the removed first monitor, yet the number goes on to 3, so an old
  // identifier can't be mistaken for a new monitor.
  EXPECT_EQ(monitor_at(space, P, 4)->identifier(), 3u);
}

TEST(Storage_Monitor_Test, EqualityIsIdentifierAndStart) {
  Paged_Address_Space space, other;
  space.make_readable(1);
  other.make_readable(1);
  Storage_Monitor *a = monitor_at(space, P, 4);
  Storage_Monitor *b = monitor_at(other, P, 8);
  Storage_Monitor *c = monitor_at(other, P + 4, 4);
  // Built by hand with the identifier and start of the first monitor, but with length 99 and no
  // blocks, to show that neither of those takes part in equality.
  const Storage_Monitor same(1, Address_Location(&space, Unsigned_Bits(P)), 99, Memory_Blocks());
  EXPECT_TRUE(*a == same);
  EXPECT_FALSE(*a != same);
  EXPECT_FALSE(*a == *b); // same identifier, another address space
  EXPECT_FALSE(*b == *c);
  // Removing an equal stranger removes nothing of another table.
  std::vector<std::string> journal;
  Recording_Listener listener(journal, "b");
  b->add_listener(&listener);
  // The stranger has identifier 1 and start P like this space's own monitor. Its start lies in the
  // other space, so no entry matches and its listener hears nothing.
  space.remove_storage_monitor(b);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(space.storage_monitor_table()->monitors().size(), 1u);
}

// The end counts as touched although the last monitored byte is 0x110F: a write at 0x1110
// refreshes, one at 0x1111 does not. At the front, 0x10F0 plus 0x10 reaches 0x1100 and refreshes,
// while 0x10E0 plus 0x10 stops at 0x10F0.
TEST(Storage_Monitor_Test, WritesRefreshTheMonitorsTheyTouch) {
  struct Case {
    uint32_t address;
    uint32_t count;
    bool refreshed;
  };
  // The monitor covers [0x1100, 0x1110], both ends included.
  const Case cases[] = {
      {0x10F0, 0x10, true},  // ends at the first byte
      {0x1110, 4, true},     // starts at the end
      {0x1108, 2, true},     // inside
      {0x1000, 0x200, true}, // around it
      {0x10E0, 0x10, false}, // ends before it
      {0x1111, 4, false},    // starts after it
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.address);
    Paged_Address_Space space;
    space.make_readable(1);
    monitor_at(space, 0x1100, 0x10);
    // Creating the monitor reads memory as well. With the list emptied, any entry after the write
    // comes from a refresh.
    space.reads.clear();
    ASSERT_EQ(space.write(CUL_Buffer(c.count, 0x5A), Unsigned_Bits(c.address), c.count, 0),
              c.count);
    EXPECT_EQ(!space.reads.empty(), c.refreshed);
  }
}

TEST(Storage_Monitor_Test, AChangedByteReplacesItsBlockAndTellsOnce) {
  Paged_Address_Space space;
  space.make_readable(1);
  Storage_Monitor *monitor = monitor_at(space, P + 0x20, 0x10);
  std::vector<std::string> journal;
  Recording_Listener listener(journal, "a");
  monitor->add_listener(&listener);
  // A refresh that finds the same bytes must stay silent.
  space.refresh_storage_monitors();
  EXPECT_TRUE(journal.empty());
  const uint8_t byte = 0xE7;
  // The write refreshes the monitor by itself, with no further call. P + 0x25 is byte 5 of a
  // monitor that starts at P + 0x20.
  ASSERT_EQ(space.write(CUL_Buffer(&byte, 1), Unsigned_Bits(P + 0x25), 1, 0), 1u);
  EXPECT_EQ(journal, (std::vector<std::string>{"a changed 1"}));
  EXPECT_EQ(monitor->blocks()[0]->bytes().bytes()[5], 0xE7);
  expect_blocks(space, *monitor, {{P + 0x20, 0x10, 1}});
}

TEST(Storage_Monitor_Test, EveryDifferingBlockIsReplacedInOneRefresh) {
  Paged_Address_Space space;
  space.make_readable(1);
  space.make_readable(3);
  // From 2P - 4 for P + 8 bytes: 4 bytes of page 1, the missing page 2, then 4 bytes of page 3.
  Storage_Monitor *monitor = monitor_at(space, 2 * P - 4, P + 8);
  ASSERT_EQ(monitor->blocks().size(), 3u);
  std::vector<std::string> journal;
  Recording_Listener listener(journal, "a");
  monitor->add_listener(&listener);
  // Changed behind the monitor's back, as a running debuggee does.
  space.memory[2 * P - 2] = 0x11;
  space.memory[3 * P + 1] = 0x22;
  space.refresh_storage_monitors();
  EXPECT_EQ(journal, (std::vector<std::string>{"a changed 1"}));
  expect_blocks(space, *monitor, {{2 * P - 4, 4, 1}, {2 * P, P, 0}, {3 * P, 4, 1}});
}

TEST(Storage_Monitor_Test, APageThatBecomesReadableChangesTheBlockCount) {
  Paged_Address_Space space;
  space.make_readable(1);
  Storage_Monitor *monitor = monitor_at(space, 2 * P - 4, 8);
  std::vector<std::string> journal;
  Recording_Listener listener(journal, "a");
  monitor->add_listener(&listener);
  expect_blocks(space, *monitor, {{2 * P - 4, 4, 1}, {2 * P, 4, 0}});
  // Page 2 can now be read, so the two blocks of 4 bytes become one of 8. The old and new blocks
  // no longer pair up one to one, and this still counts as a single change.
  space.make_readable(2);
  space.refresh_storage_monitors();
  EXPECT_EQ(journal, (std::vector<std::string>{"a changed 1"}));
  expect_blocks(space, *monitor, {{2 * P - 4, 8, 1}});
}

TEST(Storage_Monitor_Test, AListenerRemovingItselfDoesNotMakeTheNextMissTheCall) {
  Paged_Address_Space space;
  space.make_readable(1);
  Storage_Monitor *monitor = monitor_at(space, P, 4);
  std::vector<std::string> journal;
  Recording_Listener a(journal, "a"), b(journal, "b"), c(journal, "c");
  monitor->add_listener(&a);
  monitor->add_listener(&b);
  monitor->add_listener(&c);
  // When a leaves the list during its own call, b moves into its place. A loop that simply went on
  // to the next index would pass over b; the first round must still read a, b, c, and the second
  // b, c.
  a.on_changed = [&] { monitor->remove_listener(&a); };
  monitor->notify_changed();
  monitor->notify_changed();
  EXPECT_EQ(journal, (std::vector<std::string>{"a changed 1", "b changed 1", "c changed 1",
                                               "b changed 1", "c changed 1"}));
}

TEST(Storage_Monitor_Test, RemoveListenerTakesTheLastEqualEntry) {
  Paged_Address_Space space;
  space.make_readable(1);
  Storage_Monitor *monitor = monitor_at(space, P, 4);
  std::vector<std::string> journal;
  Recording_Listener a(journal, "a"), b(journal, "b");
  monitor->add_listener(&a);
  monitor->add_listener(&b);
  // The list is now a, b, a, with the same listener in it twice.
  monitor->add_listener(&a);
  // While b is told, the last a goes: b's turn is not repeated and the first
  // a was already told.
  b.on_changed = [&] {
    monitor->remove_listener(&a);
    b.on_changed = nullptr;
  };
  monitor->notify_changed();
  EXPECT_EQ(journal, (std::vector<std::string>{"a changed 1", "b changed 1"}));
  // The second round shows which entry was taken: a still comes before b, so the first one stayed.
  journal.clear();
  monitor->notify_changed();
  EXPECT_EQ(journal, (std::vector<std::string>{"a changed 1", "b changed 1"}));
}

// Destroying the space is unlike remove_storage_monitor: the monitors go without a deleted entry.
// The listener and journal live outside the inner block so they can be checked after the space is
// gone.
TEST(Storage_Monitor_Test, TheAddressSpaceDeletesItsMonitorsTellingNobody) {
  std::vector<std::string> journal;
  Recording_Listener listener(journal, "a");
  {
    Paged_Address_Space space;
    space.make_readable(1);
    monitor_at(space, P, 4)->add_listener(&listener);
    monitor_at(space, P + 4, 4)->add_listener(&listener);
  }
  EXPECT_TRUE(journal.empty());
}

TEST(Storage_Monitor_Test, AFailedWriteRefreshesNothing) {
  Paged_Address_Space space;
  space.make_readable(1);
  // Two of the four bytes lie in page 1 and two in page 2, which is not readable. The write below
  // covers the same bytes, fails as a whole and answers 0, so there is nothing to refresh for.
  monitor_at(space, P + P - 2, 4);
  space.reads.clear();
  EXPECT_EQ(space.write(CUL_Buffer(4, 1), Unsigned_Bits(P + P - 2), 4, 0), 0u);
  EXPECT_TRUE(space.reads.empty());
}

TEST(Storage_Monitor_Test, AProcessThatSettlesRefreshesItsMonitors) {
  win32::script::Script script;
  script.program = "PROG.EXE";
  CONTEXT context{};
  context.ContextFlags = CONTEXT_ALL;
  script.threads.push_back(win32::script::Thread{701, context, 0});
  win32::script::Page page;
  page.address = 0x00403000;
  script.pages.push_back(page);
  Held_Debuggee debuggee(script);
  ASSERT_NE(debuggee.process(), nullptr);
  Address_Space *space = debuggee.process()->address_space();
  Storage_Monitor *monitor = space->create_storage_monitor(
      Address_Location(space, Unsigned_Bits(0x00403010u)), Unsigned_Bits(8u));
  std::vector<std::string> journal;
  Recording_Listener listener(journal, "a");
  monitor->add_listener(&listener);
  // Settling with unchanged memory tells nobody, so the single entry expected later must come from
  // the change.
  debuggee.process()->settle();
  EXPECT_TRUE(journal.empty());
  // The debuggee changes its memory while it runs.
  const uint8_t byte = 0x42;
  // Written through the process handle and not through the address space, so no write refresh
  // takes place and the change waits for the next settle. 0x00403013 is byte 3 of the monitor that
  // starts at 0x00403010.
  ASSERT_TRUE(WriteProcessMemory(debuggee.process()->process_handle(), 0x00403013, &byte, 1,
                                 nullptr));
  debuggee.process()->settle();
  EXPECT_EQ(journal, (std::vector<std::string>{"a changed 1"}));
  EXPECT_EQ(monitor->blocks()[0]->bytes().bytes()[3], 0x42);
}

} // namespace
