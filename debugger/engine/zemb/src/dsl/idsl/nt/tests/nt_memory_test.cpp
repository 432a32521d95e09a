// Win32 memory access of a debuggee over the scripted back end: whole reads,
// page-by-page reads after a refusal, writes and the readable part of a page.
#include "held_debuggee.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_range.hpp"
#include "nt/nt_address_space.hpp"
#include "nt/nt_process.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using win32::script::Call;

constexpr uint32_t base = 0x00500000;

// Four pages from BASE, each byte its offset from BASE (mod 251).
win32::script::Script script_with_pages(std::vector<bool> readable) {
  // 251 does not divide the page size, so equal offsets in neighbouring pages differ: page 1
  // starts with 4096 % 251 = 80 and not 0. Bytes taken from the wrong page therefore show.
  win32::script::Script script;
  script.program = "PROG.EXE";
  script.threads.push_back(win32::script::Thread{401});
  for (size_t p = 0; p < readable.size(); ++p) {
    win32::script::Page page;
    page.address = base + uint32_t(p * 4096);
    for (uint32_t i = 0; i < 4096; ++i)
      page.bytes[i] = uint8_t((p * 4096 + i) % 251);
    page.readable = readable[p];
    script.pages.push_back(page);
  }
  return script;
}

// ADDRESS must not lie below BASE, as the subtraction is unsigned. For BASE + 3840 the first byte
// is 3840 % 251 = 75.
std::vector<uint8_t> expected_bytes(uint32_t address, uint32_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint32_t i = 0; i < count; ++i)
    bytes[i] = uint8_t((address - base + i) % 251);
  return bytes;
}

class Memory_Test : public ::testing::Test {
protected:
  // Replaces the debuggee. make_unique() builds the new one before the assignment would destroy
  // the old one, so a test that starts several calls TearDown() in between.
  void start(std::vector<bool> readable) {
    debuggee_ = std::make_unique<Held_Debuggee>(script_with_pages(std::move(readable)));
    process_ = debuggee_->process();
    ASSERT_NE(process_, nullptr);
    space_ = dynamic_cast<NT_Address_Space *>(process_->address_space());
    ASSERT_NE(space_, nullptr);
  }
  void TearDown() override { debuggee_.reset(); }

  std::unique_ptr<Held_Debuggee> debuggee_;
  NT_Process *process_ = nullptr;
  NT_Address_Space *space_ = nullptr;
};

// Counts over the whole log, so callers take the difference around the step they test.
size_t reads() { return logged("ReadProcessMemory").size(); }

// A read is tried whole first, then piece by piece up to each page boundary, and stops at the
// first piece that fails. 8192 bytes from BASE + 3840 split into 256, 4096 and 3840. With page 1
// unreadable that is the whole try, 256 bytes and a failure: 3 calls and 256 bytes. With pages 2
// and 3 unreadable it is 4 calls and 256 + 4096 = 4352 bytes.
TEST_F(Memory_Test, ReadsWholeOrUpToTheFirstPageThatFails) {
  struct Case {
    const char *name;
    std::vector<bool> readable;
    bool refuse_whole;
    uint32_t address, length, count;
    size_t calls;
  };
  const Case cases[] = {
      {"16 readable bytes", {true, true, true, true}, false, base + 0x10, 16, 16, 1},
      {"next page unreadable", {true, false, true, true}, false, base + 4096 - 256, 8192, 256, 3},
      {"whole read refused, every page reads",
       {true, true, true, true},
       true,
       base + 4096 - 256,
       8192,
       8192,
       4},
      {"unreadable from the second boundary on",
       {true, true, false, false},
       false,
       base + 4096 - 256,
       8192,
       4352,
       4},
      {"first page unreadable", {false, true, true, true}, false, base + 100, 64, 0, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    start(c.readable);
    // Refuses one call, which is the whole read; the three pieces after it succeed.
    if (c.refuse_whole)
      win32::script::fail({Call::ReadProcessMemory, ERROR_PARTIAL_COPY, 1, std::nullopt});
    const size_t before = reads();
    // Filled beforehand so that the length check below also shows that old contents are replaced,
    // even when nothing is read.
    CUL_Buffer buffer(5, 0xEE);
    EXPECT_EQ(space_->read_raw(buffer, Unsigned_Bits(c.address), c.length), c.count);
    EXPECT_EQ(reads() - before, c.calls);
    ASSERT_EQ(buffer.length(), c.count);
    EXPECT_EQ(std::vector<uint8_t>(buffer.bytes(), buffer.bytes() + c.count),
              expected_bytes(c.address, c.count));
    TearDown();
  }
}

TEST_F(Memory_Test, WritesAreOneCallAndRefusalsAreNotRetried) {
  start({true, true, true, true});
  const uint8_t bytes[] = {0xDE, 0xAD, 0xBE};
  // One byte falls at the end of page 0 and two in page 1, and all three are written.
  EXPECT_EQ(space_->write_raw(CUL_Buffer(bytes, 3), Unsigned_Bits(base + 4095), 3), 3u);
  EXPECT_EQ(win32::script::memory(process_->process_id(), base + 4095, 3),
            (std::vector<uint8_t>{0xDE, 0xAD, 0xBE}));
  win32::script::fail({Call::WriteProcessMemory, ERROR_ACCESS_DENIED, 1, std::nullopt});
  const size_t before = logged("WriteProcessMemory").size();
  EXPECT_EQ(space_->write_raw(CUL_Buffer(bytes, 3), Unsigned_Bits(base), 3), 0u);
  EXPECT_EQ(logged("WriteProcessMemory").size(), before + 1);
  // The address space's write with its fill, through a location.
  Address_Location at(space_, Unsigned_Bits(base + 8));
  // Two bytes are given and four asked for: the rest is filled with 0x90 and counted in the
  // result.
  EXPECT_EQ(at.write(CUL_Buffer(bytes, 2), 4, 0x90), 4u);
  EXPECT_EQ(win32::script::memory(process_->process_id(), base + 8, 4),
            (std::vector<uint8_t>{0xDE, 0xAD, 0x90, 0x90}));
  CUL_Buffer back;
  EXPECT_EQ(at.read(back, 4), 4u);
  EXPECT_EQ(std::vector<uint8_t>(back.bytes(), back.bytes() + 4),
            (std::vector<uint8_t>{0xDE, 0xAD, 0x90, 0x90}));
}

TEST_F(Memory_Test, PageSizeReadableRangeAndWatchKinds) {
  start({true, false, true, true});
  Unsigned_Bits page(0u);
  EXPECT_EQ(space_->os_page_size(page).low_word(), 4096u);
  EXPECT_EQ(space_->page_size(page).low_word(), 4096u);
  // The range starts at the address asked for and ends with its page: 16 bytes from 16 before the
  // end, 4096 - 32 = 4064 from offset 0x20. An address in the unreadable page 1 gives null.
  std::unique_ptr<Location_Range> range =
      space_->readable_range(Address_Location(space_, Unsigned_Bits(base + 4096 - 16)));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->length().low_word(), 16u);
  EXPECT_EQ(range->start()->address().low_word(), base + 4096 - 16);
  range = space_->readable_range(Address_Location(space_, Unsigned_Bits(base + 0x20)));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->length().low_word(), 4096u - 0x20);
  EXPECT_EQ(space_->readable_range(Address_Location(space_, Unsigned_Bits(base + 4096))), nullptr);
  ASSERT_EQ(space_->watchpoint_kinds().count(), 2u);
  EXPECT_EQ(space_->watchpoint_kinds().at(0), 2);
  EXPECT_EQ(space_->watchpoint_kinds().at(1), 3);
  EXPECT_NE(space_->watchpoint_manager(), nullptr);
  EXPECT_EQ(space_->name(), IString(process_->process_id()));
  EXPECT_EQ(space_->make_segmented_location(Address_Range(Unsigned_Bits(1u), Unsigned_Bits(2u))),
            nullptr);
}

} // namespace
