// One stop's changes through the session's real dispatcher and change lists:
// the packets in send order pass the item checker, and the lists let go of
// everything afterwards.
#include "change_item_fakes.hpp"
#include "codec/epdc_constants.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/model_change_lists.hpp"
#include "epdc_checker.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/register_context.hpp"
#include "loader_fakes.hpp"
#include "model/changes/breakpoint_change_list.hpp"
#include "model/changes/module_change_list.hpp"
#include "model/changes/part_change_list.hpp"
#include "model/changes/stack_change_list.hpp"
#include "model/changes/thread_change_list.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/reply_sender.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model_fixture.hpp"
#include "program/stack_frame.hpp"
#include "transport/engine_transport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Frames from a list of code addresses; registers from a map.
class Stop_Thread : public Item_Thread, public Register_Context {
public:
  explicit Stop_Thread(HSL_Machine *machine) : Item_Thread("1", machine), space_(nullptr) {}
  // Index 0 is the innermost frame. Going past the last code returns 6, and that non-zero result
  // is how a caller learns the stack has ended. The base depends on the index alone: 0x1000 for
  // frame 0, 0x2000 for frame 1. A frame pushed outwards by a new one therefore keeps its code
  // address but reports a different base.
  uint16_t get_frame(Stack_Frame &frame, uint32_t index) override {
    if (index >= codes.size())
      return 6;
    Unsigned_Bits base(0x1000 * (index + 1));
    frame.set(&space_, base, Unsigned_Bits(codes[index]), Unsigned_Bits(codes[index]), base, 16, 0);
    return 0;
  }
  Register_Context *register_context() override { return this; }
  uint16_t read_register(const HSL_Register &reg, Unsigned_Bits &value, uint8_t &) override {
    // The map creates a missing entry, so a register nobody has set reads successfully as a
    // default value.
    value = values[reg.number()];
    return 0;
  }
  // Writes fail with a non-zero result, so a test changes a register through values instead.
  uint16_t write_register(const HSL_Register &, const Unsigned_Bits &) override { return 1; }

  std::vector<uint32_t> codes;
  std::map<uint32_t, Unsigned_Bits> values;

private:
  Fake_Address_Space space_;
};

// A request answered after a stop: a header-only reply with the
// dispatcher's changed bits.
class Stop_Command : public EPDC_Command {
public:
  // 207 is the command code that the sender test finds in the first word of the reply.
  explicit Stop_Command(EPDC_Model *model) : EPDC_Command(model, 207) {}
  std::unique_ptr<EPDC_Stream> build_reply() override {
    auto reply = make_reply_stream();
    // The header takes the changed bits as they stand now, so the reply has to be built before the
    // change lists are cleared.
    write_reply_header(*reply);
    return reply;
  }
};

const HSL_Register_Group_Descriptor two_groups[] = {{1, 0, "First", 1}, {1, 1, "Second", 2}};
const HSL_Register_Descriptor two_registers[] = {
    {7, 0xFFFF, 0, 0, "R1", nullptr, nullptr, 32, 0, 0},
    {7, 0xFFFF, 1, 1, "R2", nullptr, nullptr, 16, 0, 0}};

class Change_Reply_Test : public Model_Fixture {
protected:
  void SetUp() override {
    // The factories are shared between tests, so they go back to their defaults before this test's
    // log is attached.
    model_fakes() = Model_Fake_Factories();
    model_fakes().log = &log;
    session = std::make_unique<Wire_Session>(&root, &queue);
    model = session->create_model();
    dispatcher = session->dispatcher();
    // The real lists in the slots the test session gave recording ones.
    dispatcher->set_change_list(std::make_unique<EPDC_Breakpoint_Change_List>(session.get()));
    dispatcher->set_change_list(std::make_unique<EPDC_Thread_Change_List>(session.get()));
    dispatcher->set_change_list(std::make_unique<EPDC_Part_Change_List>(session.get()));
    dispatcher->set_change_list(std::make_unique<EPDC_Module_Change_List>(session.get()));
  }
  // The monitor points to the running thread and goes first. Both threads were built on the
  // session's model, so they are released before the base fixture is torn down and not later with
  // the other members.
  void TearDown() override {
    monitor.reset();
    running.reset();
    closing.reset();
    Model_Fixture::TearDown();
  }

  // The stop: a new innermost frame, R1 changed, R2's group closed, the
  // second thread's stack closed, a breakpoint, a monitor with a tree and a
  // deleted one.
  void one_stop() {
    running = std::make_unique<EPDC_Thread>(&controller, 1, model);
    closing = std::make_unique<EPDC_Thread>(&controller, 2, model);
    // The state before the stop: two frames, with the stacks and a register group already open so
    // that later differences count as changes.
    debuggee.codes = {0x401010, 0x401200};
    running->open_stack();
    running->registers()->open_groups(0, 1);
    closing->open_stack();
    // Drops anything noted while opening, so the packets hold the stop alone.
    dispatcher->clear_changes();

    // The two old frames move to indexes 1 and 2 behind the new one, which gives the three entries
    // that check_released expects.
    debuggee.codes = {0x401300, 0x401010, 0x401200};
    // Register 0 had no entry set before, so it now goes from a default value to 0x2A.
    debuggee.values[0] = Unsigned_Bits(0x2Au);
    running->refresh();
    // The closed group gives the second register row, next to the one for the changed R1.
    running->registers()->close_groups(2);
    closing->close_stack();
    model->program()->note_thread_change(running.get());
    breakpoint.request_.text_1 = "main";
    breakpoint.address = "0x00401300";
    dispatcher->add_breakpoint_change(&breakpoint);
    auto root_node = std::make_unique<Item_Node>(1, "s", "");
    root_node->add(std::make_unique<Item_Node>(2, "a", "1"));
    root_node->add(std::make_unique<Item_Node>(3, "b", "2"));
    monitor = std::make_unique<EPDC_Monitor>(std::make_unique<Item_Tree>("s", std::move(root_node)),
                                             running.get(), 9, 1, EPDC_Location{}, IString(),
                                             IString(), IString());
    // Only a plain pointer is passed. The fixture keeps the monitor, so it outlives this method
    // and is still there when the packets are built.
    dispatcher->add_monitor_change(monitor.get());
    auto deleted = std::make_unique<EPDC_Monitor>(
        std::make_unique<Item_Tree>("t", std::make_unique<Item_Node>(1, "t", "0"), &trees_gone),
        running.get(), 10, 1, EPDC_Location{}, IString(), IString(), IString());
    deleted->set_state(EPDC_Monitor::deleted);
    // Ownership moves to the dispatcher here, and trees_gone shows when the monitor's tree has
    // been destroyed.
    dispatcher->add_deleted_monitor(std::move(deleted));
    // Taken after the last change, so that it can be compared with the bits in the reply header.
    dispatcher_bits = dispatcher->changed_bits();
  }
  // The change packets of the stop, in send order, as the checker sees them.
  void check_packets(const std::vector<std::vector<uint8_t>> &packets, const char *name) {
    // The word at byte 4 of a change packet is its kind. Lists for parts and modules are installed
    // too, but the stop touches neither, so no packet of those kinds may appear.
    std::vector<uint32_t> kinds;
    for (const auto &packet : packets)
      kinds.push_back(be32(&packet[4]));
    EXPECT_EQ(kinds,
              (std::vector<uint32_t>{EPDC_LIST_BREAKPOINTS, EPDC_LIST_THREADS, EPDC_LIST_STACKS,
                                     EPDC_LIST_REGISTERS, EPDC_LIST_MONITORS}));
    EXPECT_EQ(run_epdc_checker(packets, name, true), 0);
    // Two stacks, two rows and two monitors.
    for (const auto &packet : packets) {
      if (be32(&packet[4]) != EPDC_LIST_BREAKPOINTS && be32(&packet[4]) != EPDC_LIST_THREADS) {
        // The word at byte 12 is the number of items: the refreshed and the closed stack, the
        // changed and the closed register, the live and the deleted monitor.
        EXPECT_EQ(be32(&packet[12]), 2u) << be32(&packet[4]);
      }
    }
  }
  // Every list is empty; the deleted monitor and the closed stack's entries
  // went.
  void check_released() {
    for (uint32_t kind : epdc_change_send_order)
      EXPECT_EQ(dispatcher->change_list(kind)->item_count(), 0u) << kind;
    EXPECT_EQ(trees_gone, 1);
    EXPECT_EQ(closing->stack()->entry_count(), 0u);
    EXPECT_EQ(running->stack()->entry_count(), 3u);
  }
  static std::vector<std::vector<uint8_t>> drain() {
    std::vector<std::vector<uint8_t>> packets;
    void *packet = nullptr;
    uint32_t length = 0;
    uint32_t length2 = 0;
    // Receives until a call returns non-zero. The bytes are copied at once because the same
    // pointer variable is overwritten by the next packet.
    while (remote_receive(&packet, &length, &length2, 1, nullptr, 0) == 0) {
      auto *bytes = static_cast<const uint8_t *>(packet);
      packets.emplace_back(bytes, bytes + length);
    }
    return packets;
  }

  // Belongs to the session, so it is not released here.
  EPDC_Dispatcher *dispatcher = nullptr;
  Item_Breakpoint breakpoint{5, 2};
  std::unique_ptr<EPDC_Monitor> monitor;
  int trees_gone = 0;
  uint32_t dispatcher_bits = 0;
  // Each 2 is the length of the array before it and has to change along with that array. The
  // members from here to the threads build on one another by address, description, machine,
  // debuggee, controller, so their order matters: they are constructed downwards and destroyed
  // upwards.
  HSL_Machine_Description description{"two", two_groups, 2, two_registers, 2, 0, nullptr};
  HSL_Machine machine{&description};
  Stop_Thread debuggee{&machine};
  Item_Program_Thread controller{&debuggee};
  std::unique_ptr<EPDC_Thread> running;
  std::unique_ptr<EPDC_Thread> closing;
};

} // namespace

TEST_F(Change_Reply_Test, OneStopsPacketsComeInSendOrderAndLeaveTheListsEmpty) {
  one_stop();
  CUL_Pointer_List<EPDC_Stream> streams(8);
  dispatcher->build_change_packets(streams, dispatcher->changed_bits());
  std::vector<std::vector<uint8_t>> packets;
  for (uint32_t i = 0; i < streams.count(); ++i) {
    // The list holds plain pointers, so each stream is taken over here and freed once its bytes
    // are copied.
    std::unique_ptr<EPDC_Stream> packet(streams.at(i));
    packets.emplace_back(packet->data(), packet->data() + packet->length());
  }
  check_packets(packets, "one_stop");
  // Clearing comes after the packets are built, since it empties the lists they are built from.
  dispatcher->clear_changes();
  check_released();
}

// The same stop answered by a command: the reply sender queues the reply,
// then the change packets, and clears the lists.
TEST_F(Change_Reply_Test, TheReplySenderQueuesTheReplyThenTheChangePackets) {
  one_stop();
  dispatcher->set_current_command(std::make_unique<Stop_Command>(model));
  // The sender clears the lists itself, which is why no clear_changes follows in this test.
  Reply_Sender(session.get()).send();
  std::vector<std::vector<uint8_t>> packets = drain();
  // One reply and five change packets, one for each kind that changed.
  ASSERT_EQ(packets.size(), 6u);
  EXPECT_EQ(be32(&packets[0][0]), 207u) << "the reply first";
  EXPECT_EQ(be32(&packets[0][8]), dispatcher_bits);
  // The reply has a different layout, with the command code at 0 and the changed bits at 8, so it
  // is removed before the kinds are read.
  packets.erase(packets.begin());
  check_packets(packets, "one_stop_sent");
  EXPECT_EQ(dispatcher->current_command(), nullptr);
  check_released();
}
