// A heap check the debuggee reports on its own: three breakpoint bytes with
// the block's address in EAX, ECX and EDX, the block marked, then the thread
// goes on after the bytes and the stop is reported with the block's texts.
#include "flat_selector.hpp"
#include "held_debuggee.hpp"

#include "idsl/process_listeners.hpp"
#include "nt/nt_heap_check_call.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks when a thread's stop counts as a heap report from the debuggee itself. A setup describes
// the bytes at the stop, the three registers and the block, script turns it into a debuggee, and
// the test hands the stop address to the thread directly. The answer, the thread's Eip and the
// recorded stops must then agree: either all show a report or none does.
constexpr DWORD tid = 401;
constexpr uint32_t marker_address = 0x00402100;
constexpr uint32_t block_address = 0x00404F00; // the block runs into the next page

// Stores the low byte first, as the debuggee's memory has it: 0x12344322 becomes 22 43 34 12. Four
// bytes must be left from the given position on.
void put_word(std::vector<uint8_t> &bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = uint8_t(value >> (8 * i));
}

struct Report_Setup {
  const char *what;
  int breakpoints;        // 0xCC bytes at the stop address
  // Because 0 stands for the block's address, a register that really holds 0 cannot be set up.
  uint32_t eax, ecx, edx; // 0: the block's address
  uint32_t marker;
  bool block_readable;
  bool reported;
};

win32::script::Script script(const Report_Setup &s) {
  win32::script::Script out;
  out.program = "PROG.EXE";
  win32::script::Thread thread{tid, {}, 0};
  thread.context.ContextFlags = CONTEXT_ALL;
  thread.context.SegCs = 0x1B;
  // The thread stands on the first breakpoint byte, not behind it.
  thread.context.Eip = marker_address;
  thread.context.Eax = s.eax == 0 ? block_address : s.eax;
  thread.context.Ecx = s.ecx == 0 ? block_address : s.ecx;
  thread.context.Edx = s.edx == 0 ? block_address : s.edx;
  out.threads.push_back(thread);
  out.selectors.push_back({0x1B, flat_selector()});
  win32::script::Page code;
  code.address = marker_address & ~0xFFFu;
  for (int i = 0; i < s.breakpoints; ++i)
    code.bytes[(marker_address & 0xFFF) + i] = 0xCC;
  out.pages.push_back(code);
  win32::script::Page first, second;
  first.address = block_address & ~0xFFFu;
  second.address = first.address + 0x1000;
  // Only the second page can be closed. The marker in the first page stays readable, so that setup
  // fails on the rest of the block.
  second.readable = s.block_readable;
  // Zero bytes leave both kind words at 0, which makes this a block of heap errors that has text.
  std::vector<uint8_t> block(heap_report::block_size, 0);
  put_word(block, 0, s.marker);
  put_word(block, heap_report::count_offset, 2);
  put_word(block, heap_report::records_offset, 900);
  put_word(block, heap_report::records_offset + heap_report::record_size, 901);
  // The block starts at offset 0xF00, so its first 0x100 bytes go into the first page and byte
  // 0x100 becomes byte 0 of the second. It must end within the second page.
  for (size_t i = 0; i < block.size(); ++i) {
    const size_t at = (block_address & 0xFFF) + i;
    (at < 0x1000 ? first.bytes[at] : second.bytes[at - 0x1000]) = block[i];
  }
  out.pages.push_back(first);
  out.pages.push_back(second);
  return out;
}

class Stop_Recorder : public Process_Listener {
public:
  void module_added(Module *) override {}
  void module_removed(Module *) override {}
  void process_event(Process *) override {}
  void process_stopped(const IString &message, uint8_t reason) override {
    // The reason is promoted to int and printed as a number, so a stop reads like "text/2".
    stops.push_back(message.str() + "/" + std::to_string(reason));
  }
  void thread_added(Thread *, uint8_t) override {}
  void thread_removed(Thread *, uint8_t) override {}
  std::vector<std::string> stops;
};

TEST(Heap_Report_Stop_Test, OnlyAMarkedBlockBehindThreeBreakpointsIsReported) {
  // The first row meets every condition, and each later row breaks one of them.
  const Report_Setup setups[] = {
      {"a report", 3, 0, 0, 0, heap_report::marker, true, true},
      {"two breakpoint bytes", 2, 0, 0, 0, heap_report::marker, true, false},
      {"EAX differs from ECX", 3, 0, block_address + 4, 0, heap_report::marker, true, false},
      {"EDX differs", 3, 0, 0, block_address + 4, heap_report::marker, true, false},
      {"no marker", 3, 0, 0, 0, 0x12344322, true, false},
      {"the block cannot be read whole", 3, 0, 0, 0, heap_report::marker, false, false},
  };
  for (const Report_Setup &s : setups) {
    SCOPED_TRACE(s.what);
    // A new debuggee for each row, because a report moves the thread and would spoil the next one.
    Held_Debuggee debuggee(script(s));
    NT_Thread *thread = debuggee.process()->thread_by_id(tid);
    ASSERT_NE(thread, nullptr);
    Stop_Recorder recorder;
    debuggee.process()->add_listener(&recorder);
    const uint32_t answer = thread->heap_check_report(Unsigned_Bits(marker_address));
    EXPECT_EQ(answer, s.reported ? 1u : 0u);
    const CONTEXT now = *win32::script::thread_context(debuggee.pid(), tid);
    if (s.reported) {
      // Eip moves from 0x00402100 to 0x00402103; otherwise the thread would run into the same
      // breakpoints again.
      EXPECT_EQ(now.Eip, marker_address + 3);
      // The stop after a heap report carries reason 2.
      EXPECT_EQ(recorder.stops, (std::vector<std::string>{"A B /2"}));
    } else {
      // A stop that is no report must stay untouched, with neither the thread moved nor a listener
      // told.
      EXPECT_EQ(now.Eip, marker_address);
      EXPECT_TRUE(recorder.stops.empty());
    }
    // The recorder is destroyed before the debuggee, so it must be taken off the list first.
    debuggee.process()->remove_listener(&recorder);
  }
}

} // namespace
