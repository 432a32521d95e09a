// Request queue, reply sending and halting, in process with the fake layers.
#include "engine_fakes.hpp"
#include "epdc_client.hpp"
#include "model_fakes.hpp"

#include "codec/epdc_change_list.hpp"
#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "cul/cul_exception.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/program_loader.hpp"
#include "transport/engine_packets.hpp"
#include "transport/engine_transport.h"
#include "transport/request_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

// A storage list whose items are one marker word each.
class Marker_List : public EPDC_Change_List {
public:
  // List number 9 is the key that ties this type together: markers() asks the dispatcher for list
  // 9, and the packet built from it carries 9 in its word at offset 4.
  explicit Marker_List(EPDC_Stream_Factory *session) : EPDC_Change_List(session, 9) {}
  void add() { count_item(); }
  void write_item(EPDC_Stream &stream, uint32_t index) override {
    if (index < item_count())
      stream.put_u32(0xABCD0000 + index);
  }
  // Has to agree with write_item(): 4 bytes for the one word an existing item writes, 0 for an
  // index past the end, where nothing is written.
  uint32_t item_size(uint32_t index) override { return index < item_count() ? 4 : 0; }
};

// The cast is unchecked. It holds because SetUp() has installed a Marker_List as list 9 before a
// request can reach a command that calls this.
Marker_List *markers() {
  return static_cast<Marker_List *>(connected_session()->dispatcher()->change_list(9));
}

// Leaves two kinds of change pending at once, a capability change and one storage marker, so the
// order and the clearing of both can be seen in a single reply.
void note_changes() {
  Engine_Session *session = connected_session();
  session->dispatcher()->add_capability_change(session->capabilities());
  markers()->add();
}

// Notes changes and answers with the dispatcher's word; sets the state twice.
class Changing_Command : public EPDC_Command {
public:
  // All the work happens in the constructor, so it is done as soon as the maker runs. The changes
  // are noted before the state is set, because setting the state is what lets the reply go out.
  // The base gets 200 even when the maker stands under 201 or 202.
  Changing_Command(EPDC_Stream &, EPDC_Model *model) : EPDC_Command(model, 200) {
    note_changes();
    model->set_execution_state(1);
    // The state is already 1 here. A second reply caused by this call would show up as extra
    // packets in the tests that count exactly three.
    model->set_execution_state(1);
  }
  std::unique_ptr<EPDC_Stream> build_reply() override {
    auto reply = make_reply_stream();
    write_reply_header(*reply);
    return reply;
  }
};

// Inherits the constructor, so it notes the same changes as its base, but reports a fixed word
// about them. With 0 the reply announces nothing; with 1 it announces a bit for which no change
// packet follows.
template <uint32_t Word> class Fixed_Word_Command : public Changing_Command {
public:
  using Changing_Command::Changing_Command;
  uint32_t changed_info_bits() override { return Word; }
};

std::unique_ptr<EPDC_Command> make_changing(EPDC_Stream &r, EPDC_Model *m) {
  return std::make_unique<Changing_Command>(r, m);
}
std::unique_ptr<EPDC_Command> make_silent(EPDC_Stream &r, EPDC_Model *m) {
  return std::make_unique<Fixed_Word_Command<0>>(r, m);
}
std::unique_ptr<EPDC_Command> make_word1(EPDC_Stream &r, EPDC_Model *m) {
  return std::make_unique<Fixed_Word_Command<1>>(r, m);
}
// Fails inside the maker, so the dispatcher gets no command object to build a reply from and has
// to answer the request itself.
std::unique_ptr<EPDC_Command> make_throwing(EPDC_Stream &, EPDC_Model *) {
  CUL_THROW(CUL_OPERATION_FAILED);
}
// Throws a standard library exception instead of going through CUL_THROW, so that both ways of
// failing are seen to end in the same reply.
std::unique_ptr<EPDC_Command> make_out_of_memory(EPDC_Stream &, EPDC_Model *) {
  throw std::bad_alloc();
}

// Leaves the debuggee running: no state change, the reply waits for the stop.
class Waiting_Command : public EPDC_Command {
public:
  // Leaves the execution state alone, unlike Changing_Command. The remote_send() that carries code
  // 205 therefore stays blocked until something else sets the state, and a test must call it from
  // a second thread.
  Waiting_Command(EPDC_Stream &, EPDC_Model *model) : EPDC_Command(model, 205) {}
  std::unique_ptr<EPDC_Stream> build_reply() override {
    auto reply = make_reply_stream();
    write_reply_header(*reply);
    return reply;
  }
};
std::unique_ptr<EPDC_Command> make_waiting(EPDC_Stream &r, EPDC_Model *m) {
  return std::make_unique<Waiting_Command>(r, m);
}

class Engine_Queue : public ::testing::Test {
protected:
  // The connection comes first because connected_session() is used right after it. If the
  // assertion fails, SetUp() returns before registering anything and GoogleTest skips the test
  // body, but still calls TearDown().
  void SetUp() override {
    ASSERT_EQ(remote_connect("", "", 1, nullptr), 0);
    EPDC_Dispatcher *dispatcher = connected_session()->dispatcher();
    dispatcher->set_change_list(std::make_unique<Marker_List>(connected_session()));
    dispatcher->set_maker(200, make_changing);
    dispatcher->set_maker(201, make_silent);
    dispatcher->set_maker(202, make_word1);
    dispatcher->set_maker(203, make_throwing);
    dispatcher->set_maker(204, make_out_of_memory);
    dispatcher->set_maker(205, make_waiting);
  }
  void TearDown() override { remote_disconnect(); }

  // Uses EXPECT and not ASSERT, since GoogleTest's fatal assertions can't be used in a function
  // that returns a value. A failed send is recorded and the packets received so far are still
  // returned.
  std::vector<Bytes> send(uint32_t code) {
    Bytes request = epdc_client::code_request(code);
    EXPECT_EQ(
        remote_send(request.data(), static_cast<uint32_t>(request.size()), nullptr, 1, nullptr), 0);
    return drain();
  }

  // Receives until remote_receive() answers something other than 0, which is the normal end of the
  // loop. The bytes are copied into vectors, so a test can compare packets after later receives
  // have reused the pointer variable.
  static std::vector<Bytes> drain() {
    std::vector<Bytes> packets;
    void *packet = nullptr;
    uint32_t length = 0;
    uint32_t length2 = 0;
    while (remote_receive(&packet, &length, &length2, 1, nullptr, 0) == 0) {
      auto *bytes = static_cast<const uint8_t *>(packet);
      packets.emplace_back(bytes, bytes + length);
    }
    return packets;
  }
};

TEST_F(Engine_Queue, ReplyFirstThenStorageThenCapabilitiesAndListsCleared) {
  auto packets = send(200);
  ASSERT_EQ(packets.size(), 3u);
  Reader reply(packets[0]);
  EXPECT_EQ(reply.u32(0), 200u);
  // The word at offset 8 announces what follows: one bit for the storage packet and one for the
  // capabilities packet, matching the two packets checked next.
  EXPECT_EQ(reply.u32(8), EPDC_CHANGED_STORAGE | EPDC_CHANGED_CAPABILITIES);
  EXPECT_EQ(Reader(packets[1]).u32(4), 9u);
  // The first item starts at offset 20. It is marker 0, so its value is 0xABCD0000 + 0.
  EXPECT_EQ(Reader(packets[1]).u32(20), 0xABCD0000u);
  EXPECT_EQ(Reader(packets[2]).u32(4), 17u);
  // Both the noted changes and the command must be gone after the reply; otherwise the next reply
  // would announce the same changes again.
  EXPECT_EQ(connected_session()->dispatcher()->changed_bits(), 0u);
  EXPECT_EQ(connected_session()->dispatcher()->current_command(), nullptr);
}

TEST_F(Engine_Queue, SilentOrListlessWordsLeaveChangesForTheNextReply) {
  // The version reply has no changed_info word, so it announces nothing either.
  for (uint32_t code : {201u, 202u, 66u}) {
    // The packet count of 1 shows that the changes were not sent, and the nonzero bits below show
    // that they were not lost either.
    auto packets = send(code);
    ASSERT_EQ(packets.size(), 1u) << code;
    EXPECT_NE(connected_session()->dispatcher()->changed_bits(), 0u) << code;
  }
  auto packets = send(200);
  ASSERT_EQ(packets.size(), 3u);
  // The three are 201, 202 and the closing 200. Code 66 has no maker of this fixture behind it and
  // adds no marker, so the count is 1 + 1 + 1 = 3.
  Reader storage(packets[1]);
  // Three requests noted one marker each.
  EXPECT_EQ(storage.u32(12), 3u);
  EXPECT_EQ(storage.u32(16), 3u);
  EXPECT_EQ(Reader(packets[0]).u32(0), 200u);
  EXPECT_EQ(epdc_client::check_change_packet(packets[1]), "");
  EXPECT_EQ(connected_session()->dispatcher()->changed_bits(), 0u);
}

TEST_F(Engine_Queue, ThrowingConstructorGetsReturnCode1) {
  for (uint32_t code : {203u, 204u}) {
    auto packets = send(code);
    ASSERT_EQ(packets.size(), 1u) << code;
    Reader r(packets[0]);
    // The failure reply is a bare header: 24 bytes in all, with the same 24 in the word at offset
    // 20. It carries the code of the request, which the failed maker never got to pass on.
    EXPECT_EQ(packets[0].size(), 24u);
    EXPECT_EQ(r.u32(0), code);
    EXPECT_EQ(r.u32(4), EPDC_RC_FAILED);
    EXPECT_EQ(r.u32(8), 0u);
    EXPECT_EQ(r.u32(12), 0u);
    EXPECT_EQ(r.u32(20), 24u);
  }
  // The engine goes on.
  EXPECT_EQ(send(200).size(), 3u);
}

TEST_F(Engine_Queue, HaltRunsOnceOnTheQueueThreadAndTheStopSendsTheReply) {
  // Both fakes are locals whose addresses go into the model, so the model has to let go of them on
  // the last line of the test, before they are destroyed.
  Fake_Process process;
  Fake_Program_Process debuggee(&process);
  Engine_Session *session = connected_session();
  EPDC_Model *model = session->model();
  model->set_debuggee(&debuggee);
  Request_Queue *queue = session->request_queue();
  // The stop of the debuggee sets the state, which sends the waiting reply.
  process.on_halt = [model] { model->set_execution_state(1); };

  Bytes request = epdc_client::code_request(205);
  // Needs its own thread because the call blocks until the reply is sent. The request is captured
  // by reference and outlives the task: sent is declared after it, and a future from std::async
  // waits in its destructor.
  auto sent = std::async(std::launch::async, [&] {
    return remote_send(request.data(), static_cast<uint32_t>(request.size()), nullptr, 1, nullptr);
  });
  // Wait until the command is current, then ask for no halt, a halt while busy,
  // and a halt.
  for (int i = 0; i < 1000 && session->dispatcher()->current_command() == nullptr; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The polling above ends after at most 1000 rounds of 2 ms, about two seconds. HaltProgram()
  // answers 0 here although no halt results, so the answer says nothing about whether the debuggee
  // was halted; the halt counter does.
  EXPECT_EQ(HaltProgram(1), 0);
  session->program_loader()->set_busy(1);
  EXPECT_EQ(HaltProgram(0), 0);
  // Acts as a fence. The signal is posted behind whatever the two HaltProgram() calls queued, so
  // once it has run those items are finished and a counter of 0 is a settled result, not an early
  // look.
  std::promise<void> idle;
  struct Signal : Queue_Work_Item {
    std::promise<void> *done;
    void execute() override { done->set_value(); }
  };
  // Allocated with new and not deleted here: the queue deletes the items posted to it after
  // running them.
  auto *signal = new Signal;
  signal->done = &idle;
  queue->post(signal);
  idle.get_future().wait();
  EXPECT_EQ(process.halts.load(), 0);
  session->program_loader()->set_busy(0);
  EXPECT_EQ(HaltProgram(0), 0);
  // The wait is bounded and fatal, so a reply that doesn't come ends the test at this point with a
  // failure instead of reading a result that isn't ready.
  ASSERT_EQ(sent.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(sent.get(), 0);
  EXPECT_EQ(process.halts.load(), 1);
  // HaltProgram() was called on the test's thread, yet the halt must run on the queue's thread.
  EXPECT_EQ(process.halt_thread.load(), queue->thread_id());
  auto packets = drain();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(Reader(packets[0]).u32(0), 205u);
  model->set_debuggee(nullptr);
}

TEST_F(Engine_Queue, NoHaltWithoutAModel) {
  Fake_Process process;
  Fake_Program_Process debuggee(&process);
  Engine_Session *session = connected_session();
  session->model()->set_debuggee(&debuggee);
  // The pointer is saved before the session's is cleared, since session->model() couldn't give it
  // back afterwards.
  EPDC_Model *model = session->model();
  session->set_model(nullptr);
  session->halt(0);
  EXPECT_EQ(process.halts.load(), 0);
  session->set_model(model);
  // Same debuggee and same call as before, now with a model. The count of 1 shows that the absent
  // model was what held back the first halt.
  session->halt(0);
  EXPECT_EQ(process.halts.load(), 1);
  model->set_debuggee(nullptr);
}

TEST_F(Engine_Queue, OneReplySenderPerChangeOfState) {
  Engine_Session *session = connected_session();
  Request_Queue *queue = session->request_queue();
  EPDC_Model *model = session->model();
  std::promise<void> started;
  std::promise<void> release;
  // Keeps the queue thread busy until released, so items posted meanwhile stay in the queue and
  // waiting() can count them.
  struct Blocker : Queue_Work_Item {
    std::promise<void> *started;
    std::shared_future<void> release;
    void execute() override {
      started->set_value();
      release.wait();
    }
  };
  auto *blocker = new Blocker;
  blocker->started = &started;
  blocker->release = release.get_future().share();
  queue->post(blocker);
  // Without this wait the blocker itself might still be in the queue, and the check for 0 waiting
  // items would depend on timing.
  started.get_future().wait();
  model->clear_execution_state();
  EXPECT_EQ(queue->waiting(), 0u);
  model->set_execution_state(1);
  // The first call changes the state and queues one sender. The second finds it already set and
  // queues none, so one item waits and not two.
  model->set_execution_state(1);
  EXPECT_EQ(queue->waiting(), 1u);
  model->set_accepting_replies(false);
  // This does change the state, from 1 to 0, but with replies not accepted no sender is queued and
  // the count stays at 1.
  model->set_execution_state(0);
  EXPECT_EQ(queue->waiting(), 1u);
  model->set_accepting_replies(true);
  release.set_value();
  // The senders find no command: nothing is queued.
  EXPECT_EQ(send(200).size(), 3u);
}

TEST_F(Engine_Queue, InitializeReplyListsRepresentationsLanguagesAndExceptions) {
  Engine_Session *session = connected_session();
  fake_layers().manager_languages = {1, 9};
  fake_layers().manager_representations = {3};
  // The languages and representations must be set before this call, which takes them over from the
  // manager into the capability record that the reply is written from.
  session->capabilities()->refresh();
  Fake_Exception_Kind pass(2, "pass", {1, 2});
  Fake_Exception_Kind stop(5, "stop it", {2, 5});
  Fake_Debuggee_OS system;
  system.kinds = {&pass, &stop};
  fake_layers().system = &system;
  epdc_client::Initialize init;
  init.help_base = "H";
  Bytes request = epdc_client::initialize_request(init);
  ASSERT_EQ(remote_send(request.data(), static_cast<uint32_t>(request.size()), nullptr, 1, nullptr),
            0);
  auto packets = drain();
  fake_layers().system = nullptr;
  // The loader listens to the starter it was given; this one goes first.
  session->program_loader()->set_starter(nullptr);
  ASSERT_EQ(packets.size(), 2u);
  const Bytes &reply = packets[0];
  Reader r(reply);
  EXPECT_EQ(epdc_client::check_reply(reply), "");
  // These counts match the lists set up above: one representation, two languages and two exception
  // kinds.
  EXPECT_EQ(r.u16(54), 1u);
  EXPECT_EQ(r.u32(56), 2u);
  EXPECT_EQ(r.u32(60), 2u);
  EXPECT_EQ(r.u32(68), 0u);
  // Representation names follow the three entry names.
  uint32_t at = 134;
  // A text is a 16-bit length followed by its characters, so 2 plus the length leads to the next
  // one.
  for (int i = 0; i < 3; ++i)
    at += 2 + r.u16(at);
  EXPECT_EQ(r.u32(76), at);
  EXPECT_EQ(r.text(at), "representation 3");
  // "representation 3" has 16 characters; with its length field it takes 18 bytes.
  at += 2 + 16;
  EXPECT_EQ(r.u32(80), at);
  // A table entry is 8 bytes, a code and the offset of a text. The codes are the client's numbers:
  // engine language 1 is sent as 0x80 and 9 as 4.
  EXPECT_EQ(r.u32(at), 0x80u);  // engine language 1
  EXPECT_EQ(r.u32(at + 8), 4u); // engine language 9
  EXPECT_EQ(r.text(r.u32(at + 4)), "language 1");
  EXPECT_EQ(r.text(r.u32(at + 12)), "language 9");
  EXPECT_EQ(r.u32(at + 4), at + 16);
  // Two entries of 8 bytes, then two names of 10 characters with their lengths: 16 + 2 * 12 = 40
  // bytes.
  at += 16 + 2 * (2 + 10);
  EXPECT_EQ(r.u32(84), at);
  EXPECT_EQ(r.u32(at), 0u);
  EXPECT_EQ(r.u32(at + 8), 1u);
  EXPECT_EQ(r.text(r.u32(at + 4)), "pass");
  EXPECT_EQ(r.text(r.u32(at + 12)), "stop it");
  // Two entries again, then "pass" and "stop it" with their lengths: 16 + 6 + 9 = 31 bytes.
  at += 16 + (2 + 4) + (2 + 7);
  EXPECT_EQ(r.u32(92), 0u);
  EXPECT_EQ(r.u32(96), at);
  // No locale: no national-language letter.
  EXPECT_EQ(r.text(at), "Hdhg1.hlp");
  EXPECT_EQ(r.u32(100), at + 11);
  EXPECT_EQ(r.text(at + 11), "Hdig1.inf");
  // Each file name has 9 characters, 11 bytes with its length. Two of them must end exactly at the
  // end of the reply, so nothing unaccounted for follows.
  EXPECT_EQ(at + 22, reply.size());
  EXPECT_FALSE(r.overrun);
}

// Counts runs and destructions separately, which tells an item that was run and deleted from one
// that was deleted unrun. The counters are atomic because the queue thread changes them, and they
// must outlive the queue.
struct Counting_Item : Queue_Work_Item {
  Counting_Item(std::atomic<int> &ran, std::atomic<int> &gone) : ran_(ran), gone_(gone) {}
  ~Counting_Item() override { ++gone_; }
  void execute() override { ++ran_; }
  std::atomic<int> &ran_;
  std::atomic<int> &gone_;
};

TEST(Request_Queue_Items, ItemsAfterTheStopItemAndFlushedItemsNeverRun) {
  std::atomic<int> ran{0};
  std::atomic<int> gone{0};
  {
    Request_Queue queue;
    ASSERT_TRUE(queue.start());
    queue.post(new Counting_Item(ran, gone));
    // Lives on the stack, unlike the other items, so the queue must not delete it, and it must
    // exist until join() has returned.
    Queue_Stop_Item stop;
    queue.post(&stop);
    queue.post(new Counting_Item(ran, gone));
    queue.join();
    EXPECT_EQ(ran.load(), 1);
  }
  // Checked outside the block, when the queue is destroyed: one item was deleted after running,
  // the other, posted behind the stop item, without running.
  EXPECT_EQ(gone.load(), 2);
  EXPECT_EQ(ran.load(), 1);

  ran = 0;
  gone = 0;
  Request_Queue queue;
  ASSERT_TRUE(queue.start());
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> blocked;
  struct Blocker : Queue_Work_Item {
    std::shared_future<void> wait_for;
    std::promise<void> *started;
    void execute() override {
      started->set_value();
      wait_for.wait();
    }
  };
  auto *blocker = new Blocker;
  blocker->wait_for = released;
  blocker->started = &blocked;
  queue.post(blocker);
  blocked.get_future().wait();
  for (int i = 0; i < 3; ++i)
    queue.post(new Counting_Item(ran, gone));
  // The blocker is already running, so the three counting items are what waits. They are gone as
  // soon as flush() returns, while the queue thread is still blocked.
  queue.flush();
  EXPECT_EQ(gone.load(), 3);
  // Has to come before join(), because the queue thread can't reach the stop item while the
  // blocker waits.
  release.set_value();
  Queue_Stop_Item stop;
  queue.post(&stop);
  queue.join();
  EXPECT_EQ(ran.load(), 0);
}

// What an item run in place posts runs after it on the same thread, without
// the queue thread; once another thread has posted, the items posted later
// wait behind its item on the queue thread: the order is the posting order.
TEST(Request_Queue_Items, WhatAnItemRunInPlacePostsRunsAfterItInPostingOrder) {
  std::mutex lock;
  std::vector<std::pair<std::string, std::thread::id>> runs;
  std::promise<void> last_ran;
  struct Named_Item : Queue_Work_Item {
    std::string name;
    std::function<void()> body;
    std::mutex *lock = nullptr;
    std::vector<std::pair<std::string, std::thread::id>> *runs = nullptr;
    // The entry is written before the body runs, so the list shows the order of starting. The
    // inner block frees the lock first, so that an item on the other thread can record itself
    // while this body is still going.
    void execute() override {
      {
        std::lock_guard guard(*lock);
        runs->emplace_back(name, std::this_thread::get_id());
      }
      if (body)
        body();
    }
  };
  auto item = [&](const std::string &name, std::function<void()> body = {}) {
    auto *made = new Named_Item;
    made->name = name;
    made->body = std::move(body);
    made->lock = &lock;
    made->runs = &runs;
    return made;
  };
  Request_Queue queue;
  ASSERT_TRUE(queue.start());
  // The join() inside the body fixes the posting order: the other thread's item is in the queue
  // before "posted after" is posted.
  auto *first = item("first", [&] {
    queue.post(item("posted before"));
    std::thread([&] { queue.post(item("from elsewhere")); }).join();
    queue.post(item("posted after", [&] { last_ran.set_value(); }));
  });
  ASSERT_TRUE(queue.run_now(first));
  size_t ran_in_place = 0;
  {
    std::lock_guard guard(lock);
    ran_in_place = runs.size();
  }
  // A minimum and not an exact number, because the queue thread may already have run one or both
  // of the remaining items by now.
  EXPECT_GE(ran_in_place, 2u) << "what the item posted first ran before run_now returned";
  last_ran.get_future().wait();
  Queue_Stop_Item stop;
  queue.post(&stop);
  queue.join();
  const std::thread::id here = std::this_thread::get_id();
  // Read without the lock, since join() has ended the queue thread and nothing appends any more.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], std::make_pair(std::string("first"), here));
  EXPECT_EQ(runs[1], std::make_pair(std::string("posted before"), here));
  EXPECT_EQ(runs[2].first, "from elsewhere");
  EXPECT_NE(runs[2].second, here);
  // Although posted from this thread, the item ran on the queue thread, because running it in
  // place would have overtaken the item from the other thread.
  EXPECT_EQ(runs[3], std::make_pair(std::string("posted after"), runs[2].second));
  EXPECT_EQ(queue.waiting(), 0u);
}

} // namespace
