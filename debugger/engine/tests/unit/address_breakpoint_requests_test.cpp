// Breakpoints set, hit and cleared through the set and clear requests over a
// real program and its code events on the scripted debuggee system: the
// test-only address breakpoint (location type 1) and the function-entry
// breakpoint of type 2 that the set request makes by default.
#include "codec/epdc_constants.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/changes/breakpoint_change_list.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model_fixture.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program_debuggee_fakes.hpp"
#include "test_address_breakpoint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The one address the tests in this fixture plant at: the scripted thread starts here, requests
// name it as text, and hits_after_stops looks the patch up by it, so the text "0x401010" in the
// tests must change with it.
constexpr uint32_t code_address = 0x401010;

// The fields of a set request that these tests vary.
struct AddressSet_Fields {
  // The defaults describe a type 1 breakpoint that counts each stop: from the first one, with no
  // upper bound (to is 0), every single time.
  uint16_t type = 1;
  uint16_t attributes = 0;
  std::string text_1;
  std::string text_2;
  uint32_t every = 1;
  uint32_t to = 0;
  uint32_t from = 1;
};

// A form-1 set request with the first text at its end.
std::vector<uint8_t> address_set_request(const AddressSet_Fields &f) {
  EPDC_Request_Builder r(EPDC_BKPT_SET);
  // Offset of the first text, which is the size of all that precedes it: 8 bytes ahead of the
  // first field, then the groups of fields in the order they are written below, 74 in total. A
  // field added to the request must be added to this sum as well.
  const uint32_t texts = 8 + 6 + 12 + 20 + 16 + 12;
  // The second text follows the first, whose characters come after a 2-byte length. With "main" as
  // the first text the second starts at 74 + 2 + 4 = 80.
  const uint32_t second = f.text_2.empty() ? 0 : texts + 2 + uint32_t(f.text_1.size());
  r.u16(1).u16(f.type).u16(f.attributes).u32(f.every).u32(f.to).u32(f.from);
  // An offset of 0 marks a text as absent, and the matching text is then not written at the end
  // either.
  r.u32(f.text_1.empty() ? 0 : texts).u32(second).u32(0).u32(0).u32(0);
  r.u32(0).u32(0).u32(0).u32(0);
  r.u16(0).u16(0).u32(0).u32(0);
  if (!f.text_1.empty())
    r.text(f.text_1);
  if (!f.text_2.empty())
    r.text(f.text_2);
  return r.done();
}

// The command under way while the debuggee runs: it keeps the breakpoints
// hit.
class Running_Command : public EPDC_Command {
public:
  // Returning itself from as_step_command is what presents this object as the step command in
  // progress, so that hits are reported to note_hit_breakpoint.
  explicit Running_Command(EPDC_Model *model) : EPDC_Command(model, EPDC_STEP) {}
  EPDC_Command *as_step_command() override { return this; }
  // One entry is added per hit, so a breakpoint hit twice appears twice. The pointers are borrowed
  // from the breakpoint table and go stale once the breakpoint is cleared.
  void note_hit_breakpoint(EPDC_Breakpoint *breakpoint) override { hits.push_back(breakpoint); }
  std::unique_ptr<EPDC_Stream> build_reply() override {
    auto reply = make_reply_stream();
    write_reply_header(*reply);
    return reply;
  }
  std::vector<EPDC_Breakpoint *> hits;
};

// Each test sends requests through send, which also collects replies and change packets, and
// simulates execution through hits_after_stops. TearDown then passes everything collected to the
// packet checker, so replies a test ignores are still checked.
class Address_Breakpoint_Request_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    // The session comes first because the dispatcher that takes the change list and the model are
    // both obtained from it.
    session = std::make_unique<Wire_Session>(&root, &queue);
    session->dispatcher()->set_change_list(
        std::make_unique<EPDC_Breakpoint_Change_List>(session.get()));
    model = session->create_model();
    debuggee = program.adopt_process(&process);
    ASSERT_NE(debuggee, nullptr);
    thread = process.start_thread("T", code_address);
    process.notify_thread_added(thread, 1);
    model->set_process(&program);
    model->set_debuggee(debuggee);
    // The registration is not tied to this object, so TearDown has to undo it or it would carry
    // over into later tests.
    register_test_address_breakpoints();
  }
  void TearDown() override {
    unregister_test_address_breakpoints();
    EXPECT_EQ(run_epdc_checker(replies, test_name(), false, 1), 0);
    // The change packets are checked under a name of their own, with "_items" added, to keep the
    // two checker runs of one test apart.
    EXPECT_EQ(run_epdc_checker(packets, test_name() + "_items", true), 0);
    // The breakpoints take their events with them while the program is there.
    EPDC_Breakpoint_Table *table = model->breakpoint_table();
    // Each removal shortens the table's own list, so the loop takes the last entry until none is
    // left instead of walking the list.
    while (!table->breakpoints().empty())
      table->remove(table->breakpoints().back());
    // The model lets go of the process before the loop below deletes it.
    model->set_debuggee(nullptr);
    Model_Fixture::TearDown();
    for (uint32_t i = program.processes().count(); i-- > 0;)
      delete program.processes().at(i);
    // The list still holds the deleted pointers. An empty one replaces it so that the program,
    // destroyed later as a member, does not keep them.
    program.processes() = CUL_Pointer_List<Program_Process>();
  }
  std::string test_name() const {
    return std::string("address_breakpoints_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    EPDC_Command *command = session->dispatcher()->dispatch(*stream);
    EXPECT_NE(command, nullptr);
    // The failure is recorded with EXPECT and followed by a return, because the ASSERT macros
    // cannot be used in a function that returns a value.
    if (command == nullptr)
      return {};
    auto reply = command->build_reply();
    std::vector<uint8_t> bytes(reply->data(), reply->data() + reply->length());
    replies.push_back(bytes);
    // The change packets the reply announces.
    CUL_Pointer_List<EPDC_Stream> made(1);
    session->dispatcher()->build_change_packets(made, epdc_word(bytes, 8));
    // The streams are handed over as raw pointers: their bytes are copied into packets and each
    // stream is deleted here.
    for (uint32_t i = 0; i < made.count(); ++i) {
      packets.emplace_back(made.at(i)->data(), made.at(i)->data() + made.at(i)->length());
      delete made.at(i);
    }
    made = CUL_Pointer_List<EPDC_Stream>(1);
    // Without this, the next request's packets would also carry the changes of this one.
    session->dispatcher()->clear_changes();
    return bytes;
  }
  EPDC_Breakpoint_Table *table() { return model->breakpoint_table(); }
  // Stops of the thread at the address's patch; the hits the running command saw.
  size_t hits_after_stops(uint32_t address, int stops) {
    // A new command for each call makes the count start at zero, whereas hit_types keeps growing
    // over the calls of one test. The dispatcher takes ownership, so only the raw pointer is used
    // afterwards.
    auto running = std::make_unique<Running_Command>(model);
    Running_Command *command = running.get();
    session->dispatcher()->set_current_command(std::move(running));
    // An address with no patch gives zero hits, not a null dereference.
    Scripted_Patch *patch = process.space().patch_at(address);
    for (int i = 0; patch != nullptr && i < stops; ++i)
      patch->hit(thread);
    // The types are read now, while the breakpoints still exist, so a test may compare them after
    // clearing.
    for (EPDC_Breakpoint *hit : command->hits)
      hit_types.push_back(hit->type());
    return command->hits.size();
  }

  Scripted_Process process{"5"};
  Debuggee_Program program;
  Program_Process *debuggee = nullptr;
  Scripted_Thread *thread = nullptr;
  std::vector<std::vector<uint8_t>> replies;
  std::vector<std::vector<uint8_t>> packets;
  std::vector<uint16_t> hit_types;
};

TEST_F(Address_Breakpoint_Request_Test, SetHitAndClearAtAnAddress) {
  AddressSet_Fields f;
  f.text_1 = "0x401010";
  std::vector<uint8_t> reply = send(address_set_request(f));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply.size(), 28u);
  // The reply announces the new breakpoint's packet.
  EXPECT_NE(epdc_word(reply, 8) & 0x40000000u, 0u);
  ASSERT_EQ(table()->breakpoints().size(), 1u);
  EPDC_Breakpoint *made = table()->breakpoints()[0];
  EXPECT_EQ(made->identifier(), 1u);
  EXPECT_EQ(made->type(), 1u);
  ASSERT_NE(made->location(), nullptr);
  ASSERT_NE(made->location()->address(), nullptr);
  EXPECT_EQ(made->location()->address()->address().low_word(), code_address);
  // Comparing the whole log proves that the address was planted exactly once and nothing else was
  // touched.
  EXPECT_EQ(process.space().log, (std::vector<std::string>{"set " + std::to_string(code_address)}));
  EXPECT_EQ(program.events().count(), 1u);

  EXPECT_EQ(hits_after_stops(code_address, 2), 2u);
  EXPECT_EQ(hit_types, (std::vector<uint16_t>{1, 1}));

  reply = send(EPDC_Request_Builder(EPDC_BKPT_CLEAR).u32(1).done());
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_TRUE(table()->breakpoints().empty());
  EXPECT_EQ(program.events().count(), 0u);
  EXPECT_EQ(process.space().log.back(), "remove " + std::to_string(code_address));
  EXPECT_EQ(process.space().patch_at(code_address), nullptr);
}

TEST_F(Address_Breakpoint_Request_Test, HitCountsOfTheRequestReachTheEvent) {
  struct Case {
    uint32_t from, to, every;
    size_t hits_of_six;
  };
  // Values are in the order from, to, every. Of six stops, {3, 0, 1} counts stops 3 to 6, which is
  // 4; {2, 4, 1} counts 2, 3 and 4, which is 3; {1, 0, 2} counts every second stop, which is 3.
  const Case cases[] = {{1, 0, 1, 6}, {3, 0, 1, 4}, {2, 4, 1, 3}, {1, 0, 2, 3}};
  for (const Case &c : cases) {
    AddressSet_Fields f;
    // No 0x prefix here: the text is still read as hexadecimal, since the hits are looked for at
    // 0x401010.
    f.text_1 = "401010";
    f.from = c.from;
    f.to = c.to;
    f.every = c.every;
    std::vector<uint8_t> reply = send(address_set_request(f));
    ASSERT_EQ(epdc_word(reply, 4), 0u);
    EXPECT_EQ(hits_after_stops(code_address, 6), c.hits_of_six) << c.from << " " << c.to;
    // Identifier 0 clears all breakpoints, so the next case starts from an empty table and its own
    // hit count.
    send(EPDC_Request_Builder(EPDC_BKPT_CLEAR).u32(0).done());
    EXPECT_TRUE(table()->breakpoints().empty());
  }
}

TEST_F(Address_Breakpoint_Request_Test, ADisabledBreakpointIsNotHitUntilEnabled) {
  AddressSet_Fields f;
  f.text_1 = "0x401010";
  f.attributes = Breakpoint_Request::create_disabled;
  send(address_set_request(f));
  ASSERT_EQ(table()->breakpoints().size(), 1u);
  EXPECT_NE(table()->breakpoints()[0]->state() & EPDC_Breakpoint::disabled, 0u);
  // The breakpoint stays in the table while disabled, yet a stop at its address does not reach the
  // running command.
  EXPECT_EQ(hits_after_stops(code_address, 1), 0u);
  send(EPDC_Request_Builder(EPDC_BKPT_ENABLE).u32(1).done());
  EXPECT_EQ(table()->breakpoints()[0]->state() & EPDC_Breakpoint::disabled, 0u);
  EXPECT_EQ(hits_after_stops(code_address, 1), 1u);
}

TEST_F(Address_Breakpoint_Request_Test, AnAddressThatCannotBePlantedUsesNoIdentifier) {
  process.space().refused.insert(0x402000);
  // Three ways to fail: an address the scripted space refuses, a text that is no address, and an
  // empty text, which the request carries as offset 0.
  const std::vector<std::string> texts = {"0x402000", "not an address", ""};
  for (const std::string &text : texts) {
    AddressSet_Fields f;
    f.text_1 = text;
    std::vector<uint8_t> reply = send(address_set_request(f));
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NOT_EVALUATED) << text;
    EXPECT_NE(epdc_word(reply, 12), 0u);
  }
  EXPECT_TRUE(table()->breakpoints().empty());
  // A failed request must not use up a number, which is why the valid request below still gets
  // identifier 1.
  EXPECT_EQ(table()->last_identifier(), 0u);
  EXPECT_EQ(program.events().count(), 0u);
  AddressSet_Fields good;
  good.text_1 = "0x401010";
  EXPECT_EQ(epdc_word(send(address_set_request(good)), 4), 0u);
  ASSERT_EQ(table()->breakpoints().size(), 1u);
  EXPECT_EQ(table()->breakpoints()[0]->identifier(), 1u);
}

TEST_F(Address_Breakpoint_Request_Test, TypeTwoWaitsForItsModuleThroughTheSetRequest) {
  AddressSet_Fields f;
  f.type = 2;
  // This attribute goes with the second text: the first names the function, the second the module
  // it is looked for in.
  f.attributes = Breakpoint_Request::module_qualified;
  f.text_1 = "main";
  f.text_2 = "later.dll";
  std::vector<uint8_t> reply = send(address_set_request(f));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  ASSERT_EQ(table()->breakpoints().size(), 1u);
  EPDC_Breakpoint *waiting = table()->breakpoints()[0];
  EXPECT_EQ(waiting->type(), 2u);
  EXPECT_EQ(waiting->deferral(), 0x4000u);
  // The request succeeds although later.dll is not loaded: the breakpoint is kept without a
  // location, and the empty log shows that nothing was planted.
  EXPECT_EQ(waiting->location(), nullptr);
  EXPECT_TRUE(process.space().log.empty());
  // A type-1 breakpoint beside it takes the next identifier.
  AddressSet_Fields address;
  address.text_1 = "0x401010";
  send(address_set_request(address));
  ASSERT_EQ(table()->breakpoints().size(), 2u);
  // Unlike a refused request, a waiting breakpoint does hold its identifier, so this one gets 2.
  EXPECT_EQ(table()->breakpoints()[1]->identifier(), 2u);
  EXPECT_EQ(hits_after_stops(code_address, 1), 1u);
  EXPECT_EQ(hit_types, (std::vector<uint16_t>{1}));
  // Clearing with 0 also removes the breakpoint that never got a location.
  reply = send(EPDC_Request_Builder(EPDC_BKPT_CLEAR).u32(0).done());
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_TRUE(table()->breakpoints().empty());
  EXPECT_EQ(program.events().count(), 0u);
}

} // namespace
