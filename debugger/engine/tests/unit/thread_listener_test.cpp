// The thread model's listener: the program thread's notices reach the
// program's handlers and the thread's state, and stop when the thread goes.
#include "model/threads/epdc_thread_listener.hpp"

#include "change_item_fakes.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/exception_kind.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The tests raise notices on a fake program thread and read the result from the model's program
// and from the EPDC_Thread, so they cover the whole path from the thread's listener to its
// handlers. The EPDC_Thread is built on the model that the base SetUp makes, which is why it is
// made after that call and given up before the base TearDown.
class Listener_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    thread = std::make_unique<EPDC_Thread>(&controller, 3, model);
  }
  void TearDown() override {
    thread.reset();
    Model_Fixture::TearDown();
  }
  // Fetches the expected text by number through the session's services, so a check compares with
  // the same message source and not with wording copied into the test.
  std::string message(uint32_t number) {
    IString text;
    return session->os_services()->message_text(text, number).str();
  }

  // The order of declaration matters: controller keeps the address of debuggee, and thread is
  // built over controller, so destruction in reverse order takes the user down before what it
  // uses.
  Item_Thread debuggee{"1"};
  Item_Program_Thread controller{&debuggee};
  std::unique_ptr<EPDC_Thread> thread;
};

} // namespace

TEST_F(Listener_Test, EachNoticeReachesItsHandler) {
  ASSERT_NE(thread->listener(), nullptr);
  struct Case {
    const char *notice;
    std::function<void()> raise;
    uint16_t reason;
  };
  const Case cases[] = {
      {"stopped with", [&] { controller.stopped_with(&debuggee, 0); }, 16},
      {"stopped", [&] { controller.stopped(&debuggee); }, 15},
      {"signaled, a kind not known", [&] { controller.signaled(&debuggee, 1, 0); }, 5},
      {"stopped for report", [&] { controller.stopped_for_report(&debuggee); }, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.notice);
    // Back to 0 before each notice, so a notice that sets nothing cannot pass on the reason left
    // by the case before it.
    model->program()->set_stop_reason(0);
    c.raise();
    EXPECT_EQ(model->program()->stop_reason(), c.reason);
  }
  // No program event fired: the program says it stopped.
  EXPECT_EQ(model->program()->stop_text().str(), message(149));
}

namespace {

// A program thread whose exception kinds and place are given.
class Excepting_Program_Thread : public Item_Program_Thread {
public:
  using Item_Program_Thread::Item_Program_Thread;
  // A number past the end of kinds gives null, which stands for an exception without a known kind.
  const Exception_Kind *exception_kind(uint32_t number) const override {
    return number < kinds.size() ? kinds[number] : nullptr;
  }
  bool exception_place(Thread::Exception_Place &out) const override {
    out = place;
    return true;
  }
  // The kinds are borrowed, so they must outlive the notices; the position in this list is the
  // number passed to signaled.
  std::vector<const Exception_Kind *> kinds;
  Thread::Exception_Place place;
};

CUL_Byte_List actions(std::initializer_list<uint8_t> bytes) {
  CUL_Byte_List list;
  for (uint8_t byte : bytes)
    list.append(byte);
  return list;
}

} // namespace

TEST_F(Listener_Test, AnExceptionIsDescribedByItsKindItsPlaceAndWhatItTouched) {
  Item_Thread debuggee2{"2"};
  Excepting_Program_Thread source{&debuggee2};
  // A second thread, number 4, in the same model as the fixture's thread 3; only source raises
  // notices here, so the texts come from this one.
  EPDC_Thread excepting(&source, 4, model);
  const Exception_Kind first(IString("Access violation"), 0xC0000005, 0, 2, actions({2, 5}));
  const Exception_Kind last(IString("Access violation (last chance)"), 0xC0000005, 1, 5,
                            actions({2, 5}));
  // Number 0 selects the first kind and expects stop reason 5, number 1 the last-chance kind and
  // reason 6.
  source.kinds = {&first, &last};
  struct Case {
    uint32_t number;
    Thread::Exception_Place place;
    uint16_t reason;
    std::string text;
  };
  // Addresses as the call stack shows them, and the signal a Linux program
  // receives for an access violation as Linux names it.
  const Case cases[] = {
      {0,
       {0x0804918F, true, 1, 0},
       5,
       "Access violation at 0x0804918F: the instruction wrote to address 0x00000000. Signal "
       "SIGSEGV (Segmentation fault)."},
      {1,
       {0x0804918F, true, 0, 0x10},
       6,
       "Access violation (last chance) at 0x0804918F: the instruction read from address "
       "0x00000010. Signal SIGSEGV (Segmentation fault)."},
      {1,
       {0x00000000, true, 8, 0},
       6,
       "Access violation (last chance) at 0x00000000: there is no code to run at that address. "
       "Signal SIGSEGV (Segmentation fault)."},
      {0,
       {0x08049200, false, 0, 0},
       5,
       "Access violation at 0x08049200. Signal SIGSEGV (Segmentation fault)."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // The place has to be set before the notice, because the texts are checked right after it.
    // With {0x0804918F, true, 1, 0} the text says the instruction wrote to 0x00000000; with false
    // as second value the sentence about the access is left out.
    source.place = c.place;
    source.signaled(&debuggee2, c.number, 0);
    EXPECT_EQ(model->program()->stop_reason(), c.reason);
    EXPECT_EQ(model->program()->second_stop_text().str(), c.text);
    EXPECT_EQ(model->program()->exception_text().str(), c.text);
  }
}

TEST_F(Listener_Test, AProcessStopGivesTheThreadItsStateAndMakesItCurrent) {
  // Cleared before the notice, since the thread takes over its run permission when the stop
  // arrives; the 0 expected below is this flag.
  debuggee.set_thawed_flag(0);
  controller.process_stopped(&debuggee);
  EXPECT_EQ(thread->state(), debuggee.state());
  EXPECT_EQ(thread->run_permission(), 0u);
  EXPECT_EQ(model->program()->current_thread(), thread.get());
  EXPECT_EQ(model->program()->stopped_threads().size(), 1u);
}

TEST_F(Listener_Test, AGoneThreadHearsNothing) {
  // Only the EPDC_Thread goes; controller lives on and still sends notices. The thread must have
  // taken its listener off by then, or the calls below would reach a destroyed object.
  thread.reset();
  controller.process_stopped(&debuggee);
  controller.stopped(&debuggee);
  EXPECT_TRUE(model->program()->stopped_threads().empty());
  // The same stopped notice sets reason 15 while the thread exists, so 0 shows that it was not
  // heard.
  EXPECT_EQ(model->program()->stop_reason(), 0u);
}
