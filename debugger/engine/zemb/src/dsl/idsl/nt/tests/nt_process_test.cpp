// The Win32 process over the scripted back end: jump stubs, exception
// actions after an attach and for unknown kinds, running and the handles.
#include "held_debuggee.hpp"

#include "idsl/exception_kind.hpp"
#include "idsl/exception_registry.hpp"
#include "nt/nt_thread.hpp"
#include "test_exception_info.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Address of the one page the script maps. Sequence i is placed at stubs + 16 * i, so the third
// one is read at 0x00402020.
constexpr uint32_t stubs = 0x00402000;

// An empty list still gives a process with thread 501 and the page, which is all that the tests
// without stubs need.
win32::script::Script with_stubs(std::vector<std::vector<uint8_t>> code) {
  win32::script::Script s;
  s.program = "PROG.EXE";
  s.threads.push_back(win32::script::Thread{501, {}, 0});
  win32::script::Page page;
  page.address = stubs;
  // Each sequence has a slot of 16 bytes; a longer one would have its tail overwritten by the
  // next.
  for (size_t i = 0; i < code.size(); ++i)
    std::copy(code[i].begin(), code[i].end(), page.bytes.begin() + 16 * i);
  s.pages.push_back(page);
  return s;
}

TEST(NT_Process_Test, JumpStubs) {
  const std::vector<std::vector<uint8_t>> code = {
      {0x83, 0xC0, 0x04, 0xE9, 1, 2},       {0x05, 0x04, 0x00, 0x00, 0x00, 0xE9},
      {0xFF, 0x25, 0x00, 0x10, 0x40, 0x00}, {0x83, 0xC0, 0x04, 0x90, 1, 2},
      {0x55, 0x89, 0xE5, 0x00, 0x00, 0x00},
  };
  Held_Debuggee debuggee(with_stubs(code));
  struct Case {
    uint32_t address;
    uint32_t found;
    uint32_t target;
  };
  // The expected target is the address of the jump itself, 3 or 5 bytes into the first two stubs
  // and at the start of the third. Where nothing is found the output must keep its preset 0xDEAD.
  // From stubs + 4096 - 5 only five bytes of the scripted page remain, one less than a sequence
  // holds, and 0x00900000 is outside that page.
  const Case cases[] = {
      {stubs, 1, stubs + 3},   {stubs + 16, 1, stubs + 16 + 5}, {stubs + 32, 1, stubs + 32},
      {stubs + 48, 0, 0xDEAD}, {stubs + 64, 0, 0xDEAD},         {stubs + 4096 - 5, 0, 0xDEAD},
      {0x00900000, 0, 0xDEAD},
  };
  for (const Case &c : cases) {
    uint32_t target = 0xDEAD;
    EXPECT_EQ(debuggee.process()->thunk_target(c.address, target), c.found) << c.address;
    EXPECT_EQ(target, c.target) << c.address;
  }
}

TEST(NT_Process_Test, ExceptionActions) {
  Held_Debuggee debuggee(with_stubs({}));
  NT_Process *process = debuggee.process();
  NT_Debuggee_OS &os = debuggee.services().os();
  Exception_Registry *registry = os.exception_registry();
  Exception_Kind *violation = registry->kind_at(0);
  // Read before the attach event is set, because the first query after an attach uses the event
  // up.
  const uint8_t usual = process->exception_action(violation);
  os.set_attach_event(1234);
  // With an attach event pending the answer is 5 whatever the kind's own action is. The same query
  // clears the event, so the next one gives the usual action again.
  EXPECT_EQ(process->exception_action(violation), 5);
  EXPECT_EQ(os.attach_event(), 0u);
  EXPECT_EQ(process->exception_action(violation), usual);

  // Two codes the table does not know: four added kinds.
  registry->find_kind(Test_Exception_Info(0xC0000135, 0));
  registry->find_kind(Test_Exception_Info(0xC0000142, 1));
  ASSERT_EQ(os.added_kinds().count(), 4u);
  Exception_Kind *unknown_first = os.unknown_first_chance_kind();
  uint8_t action = 0;
  // Finds the lowest action that is both allowed for this kind and different from its present one,
  // so that setting it below is a visible change.
  while (registry->is_allowed(unknown_first, action) == 0 ||
         action == process->exception_action(unknown_first))
    ++action;
  // These answers are taken before the change, since setting one unknown kind also alters others.
  const uint8_t table_first = process->exception_action(registry->kind_at(0));
  std::vector<uint8_t> last_before;
  for (uint32_t i = 0; i < os.added_kinds().count(); ++i)
    last_before.push_back(process->exception_action(os.added_kinds().at(i)));
  EXPECT_EQ(process->set_exception_action(unknown_first, action), 1u);
  EXPECT_EQ(process->exception_action(unknown_first), action);
  for (uint32_t i = 0; i < os.added_kinds().count(); ++i) {
    Exception_Kind *added = os.added_kinds().at(i);
    // One setting reaches all added kinds of chance 0, while the remaining added kinds keep the
    // action they had before.
    EXPECT_EQ(process->exception_action(added), added->chance() == 0 ? action : last_before[i])
        << i;
  }
  EXPECT_EQ(process->exception_action(registry->kind_at(0)), table_first);
}

TEST(NT_Process_Test, RunNeedsAThawedThreadAndTheEndClosesTheHandles) {
  Held_Debuggee debuggee(with_stubs({}));
  NT_Process *process = debuggee.process();
  NT_Thread *thread = process->thread_by_id(501);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(thread->freeze(), 0);
  // The only scripted thread is frozen, so nothing could run and the call answers 1.
  EXPECT_EQ(process->run(), 1);
  EXPECT_EQ(process->thread_with_single_step(), nullptr);
  process->thaw_frozen_threads();
  EXPECT_EQ(thread->is_thawed(), 1);
  // The handle values are copied while the process is still registered, as they are needed after
  // its removal.
  const HANDLE handles[] = {process->go_event(), process->halt_event(), process->process_handle()};
  for (HANDLE handle : handles)
    ASSERT_NE(handle, nullptr);
  debuggee.services().os().remove_process(process, 1);
  // CloseHandle fails on a handle that is already closed, so a false answer shows that the removal
  // closed it.
  for (HANDLE handle : handles)
    EXPECT_FALSE(CloseHandle(handle));
}

} // namespace
