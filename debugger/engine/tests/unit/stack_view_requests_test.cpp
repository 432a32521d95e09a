// The stack enablement, stack view and stack column requests through the
// session's dispatcher over scripted frames and fake parts.
#include "answered_requests.hpp"
#include "change_item_fakes.hpp"
#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "host/cul_os_services.hpp"
#include "host/local_engine_session.hpp"
#include "loader_fakes.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/threads/stack_entry.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Frames by code address, innermost first.
class Frame_Thread : public Item_Thread {
public:
  // Hands out frames from a script, so a test sets the call chain by filling codes and can change
  // it between two walks.
  Frame_Thread() : Item_Thread("1"), space_(nullptr) {}
  uint16_t get_frame(Stack_Frame &frame, uint32_t index) override {
    // An index past the script answers 6, not 0, and leaves frame untouched, so the length of
    // codes bounds the walk; an empty script yields no frame at all.
    if (index >= codes.size())
      return 6;
    // Spaces the frames 0x100 apart: index 0 gets base 0x1000, index 1 gets 0x1100. Frames stay
    // distinct even if two codes are equal.
    const uint32_t base = 0x1000 + 0x100 * index;
    frame.set(&space_, Unsigned_Bits(base - 8), Unsigned_Bits(codes[index]),
              Unsigned_Bits(codes[index] + 1), Unsigned_Bits(base), 0x20, 0);
    return 0;
  }
  std::vector<uint32_t> codes;

private:
  // Each frame is handed a pointer to this one space, so the walker has to outlive the use of its
  // frames.
  Fake_Address_Space space_;
};

// Owns a real EPDC_Stack in place of a faked one, so that build() and the requests run the actual
// walk over the scripted frames.
class Walking_Thread : public EPDC_Thread {
public:
  Walking_Thread(Program_Thread *controller, uint32_t identifier, EPDC_Model *model)
      : EPDC_Thread(controller, identifier), stack_(model, this) {}
  // Does nothing, so a refresh can't change the entries behind a test's back.
  void refresh() override {}
  EPDC_Registers *registers() override { return nullptr; }
  EPDC_Stack *stack() override { return &stack_; }

private:
  EPDC_Stack stack_;
};

class Stack_View_Test : public Model_Fixture, public Answered_Requests {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    // Destroys the fixture's session first. The assignment below builds the new session before it
    // drops the old one, so without this line two sessions would share root and queue for a
    // moment.
    session.reset();
    session = std::make_unique<Wire_Session>(&root, &queue);
    model = session->create_model();
    // Has to be in place before thread_created below, so that the model's thread is a
    // Walking_Thread with a stack to walk.
    model_fakes().thread_maker = [](EPDC_Model *m, Program_Thread *c, uint32_t id) {
      return std::make_unique<Walking_Thread>(c, id, m);
    };
    controller = std::make_unique<Item_Program_Thread>(&walker);
    model->program()->thread_created(controller.get());
    thread = model->program()->find_thread(1);
    ASSERT_NE(thread, nullptr);
  }
  // The session goes while controller and walker, which are members, still exist. The factories
  // are reset last because model_fakes() outlives the test, and a leftover thread_maker would
  // reach later ones.
  void TearDown() override {
    check_replies("stack_view_requests_");
    session.reset();
    queue.flush();
    model_fakes() = Model_Fake_Factories();
  }
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    return answer(*session, request);
  }
  static std::vector<uint8_t> request(uint32_t code, std::vector<uint32_t> words) {
    return words_request(code, words);
  }
  // Each part gets a module of its own under a fresh number. The part table takes the module over,
  // so the returned pointer is borrowed and must not be deleted.
  Fake_Part *add_part(uint32_t low, uint32_t high) {
    auto module = std::make_unique<Fake_Module>(next_module++, nullptr);
    Fake_Part *part = module->add_part(0);
    part->no_debug = true;
    part->low = low;
    part->high = high;
    model->part_table()->add_module(std::move(module));
    return part;
  }
  // Lists the entries in index order, innermost first, so the result compares directly with
  // walker.codes.
  std::vector<uint32_t> codes() {
    std::vector<uint32_t> out;
    EPDC_Stack *stack = thread->stack();
    for (uint32_t i = 0; i < stack->entry_count(); ++i)
      out.push_back(stack->entry(i)->frame().code_address()->address().low_word());
    return out;
  }

  Frame_Thread walker;
  std::unique_ptr<Item_Program_Thread> controller;
  EPDC_Thread *thread = nullptr;
  uint32_t next_module = 1;
};

TEST_F(Stack_View_Test, EnablingWalksAgainAndDisablingKeepsTheEntries) {
  walker.codes = {0x401000, 0x402000};
  thread->stack()->build();
  ASSERT_EQ(codes(), (std::vector<uint32_t>{0x401000, 0x402000}));
  // Changes the script without a walk: the stack still holds two entries, and only a new walk can
  // show the third.
  walker.codes = {0x401010, 0x402000, 0x403000};
  std::vector<uint8_t> reply = send(request(EPDC_STACK_SETENABLEMENT, {1, 0}));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply.size(), 24u);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{0x401000, 0x402000}));
  // The second word carries the enablement in its top bit; 0 above disabled, and this value
  // enables and walks again.
  send(request(EPDC_STACK_SETENABLEMENT, {1, 0x80000000}));
  EXPECT_EQ(codes(), (std::vector<uint32_t>{0x401010, 0x402000, 0x403000}));
  reply = send(request(EPDC_STACK_SETENABLEMENT, {2, 0x80000000}));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_THREAD);
  EXPECT_EQ(reply.size(), 24u);
}

TEST_F(Stack_View_Test, BuildViewCountsEntriesFromTheOutermostFrame) {
  Fake_Part *inner = add_part(0x401000, 0x401100);
  Fake_Part *outer = add_part(0x402000, 0x402100);
  walker.codes = {0x401010, 0x402020};
  thread->stack()->build();
  // Wire numbers run against the entry index. With two entries, number 1 is index 1 (0x402020) and
  // number 2 is index 0 (0x401010).
  const struct {
    uint32_t number;
    Fake_Part *part;
    uint32_t address;
  } rows[] = {{1, outer, 0x402020}, {2, inner, 0x401010}};
  for (const auto &row : rows) {
    std::vector<uint8_t> reply = send(request(EPDC_STACK_BUILDVIEW, {1, row.number}));
    EXPECT_EQ(epdc_word(reply, 4), 0u);
    ASSERT_EQ(reply.size(), 36u);
    EXPECT_EQ(reply[24] << 8 | reply[25], int(row.part->identifier())) << row.number;
    EXPECT_EQ(reply[26] << 8 | reply[27], 2);
    EXPECT_EQ(epdc_word(reply, 28), 1u);
    EXPECT_EQ(epdc_word(reply, 32), row.part->disassembly_line(Unsigned_Bits(row.address)));
  }
}

TEST_F(Stack_View_Test, BuildViewOutsideTheEntriesAnswers325WithZeroBytes) {
  walker.codes = {0x401010, 0x402020};
  thread->stack()->build();
  // With two entries the valid numbers are 1 and 2, so these are the values just below and just
  // above, and the largest word.
  for (uint32_t number : {0u, 3u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> reply = send(request(EPDC_STACK_BUILDVIEW, {1, number}));
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_WALK_FAILED) << number;
    ASSERT_EQ(reply.size(), 36u);
    // The reply keeps its full 36 bytes on failure; the 12 after the first 24 must be zero, not
    // stale data.
    for (size_t at = 24; at < 36; ++at)
      EXPECT_EQ(reply[at], 0u) << number;
  }
  std::vector<uint8_t> reply = send(request(EPDC_STACK_BUILDVIEW, {5, 1}));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_THREAD);
  EXPECT_EQ(reply.size(), 36u);
}

TEST_F(Stack_View_Test, RequestsCutShortStillAnswer) {
  walker.codes = {0x401010};
  thread->stack()->build();
  for (uint32_t code : {EPDC_STACK_SETENABLEMENT, EPDC_STACK_BUILDVIEW}) {
    // No words at all: the request still gets its own code back, and no thread is found.
    std::vector<uint8_t> reply = send(request(code, {}));
    EXPECT_EQ(epdc_word(reply, 0), code);
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_THREAD) << code;
  }
  // Thread 1 alone: entry 0 selects nothing.
  EXPECT_EQ(epdc_word(send(request(EPDC_STACK_BUILDVIEW, {1})), 4), EPDC_RC_WALK_FAILED);
}

// The local session's table: eight columns, the second and third shown.
class Stack_Details_Test : public ::testing::Test, public Answered_Requests {
protected:
  // Client type 0 means the session keeps its default. Titles are read while the session lives,
  // since its own os_services() supplies them. The queue is declared first and so destroyed last,
  // after the session and root that point to it.
  std::vector<uint8_t> details(uint8_t client_type) {
    Request_Queue queue;
    Engine_Host_Services host{&queue};
    Test_Root root{&host};
    Local_Engine_Session session(305, 6, &root, &queue, false);
    if (client_type != 0)
      session.set_client_type(client_type);
    session.create_model();
    std::vector<uint8_t> bytes = answer(session, words_request(EPDC_STACK_DETAILS_GET, {}));
    for (uint32_t number : {165u, 166u, 167u, 168u, 169u, 170u, 171u, 172u, 178u}) {
      IString text;
      titles[number] = session.os_services()->message_text(text, number).str();
    }
    queue.flush();
    return bytes;
  }
  void TearDown() override { check_replies("stack_details_"); }
  std::map<uint32_t, std::string> titles;
};

TEST_F(Stack_Details_Test, EightColumnsTwoShownWithTheCatalogTitles) {
  const uint32_t layout[8][2] = {{0, 1}, {1, 1}, {1, 1}, {2, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 2}};
  for (uint8_t client : {uint8_t(0), uint8_t(6)}) {
    std::vector<uint8_t> reply = details(client);
    EXPECT_EQ(epdc_word(reply, 8), 0u);
    ASSERT_EQ(epdc_word(reply, 24), 8u);
    EXPECT_EQ(epdc_word(reply, 28), 44u);
    EXPECT_EQ(epdc_word(reply, 32), 2u);
    EXPECT_EQ(epdc_word(reply, 36), 2u);
    EXPECT_EQ(epdc_word(reply, 40), 3u);
    // Title texts follow the eight 16-byte column records that start at 44, so the first lies at
    // 172.
    size_t title_at = 44 + 8 * 16;
    for (uint32_t c = 0; c < 8; ++c) {
      const size_t at = 44 + 16 * c;
      EXPECT_EQ(epdc_word(reply, at), c + 1);
      EXPECT_EQ(epdc_word(reply, at + 4), title_at);
      EXPECT_EQ(epdc_word(reply, at + 8), layout[c][0]) << c;
      EXPECT_EQ(epdc_word(reply, at + 12), layout[c][1]) << c;
      // Client type 6 changes one title only: the second column takes text 178 in place of 166.
      const uint32_t number = c == 1 && client == 6 ? 178 : 165 + c;
      EXPECT_FALSE(titles[number].empty()) << number;
      EXPECT_EQ(epdc_text_at(reply, title_at), titles[number]) << c;
      // A title is a two-byte length and its characters, with no padding: after five characters at
      // 172 the next starts at 179. The last one ends the reply.
      title_at += 2 + titles[number].size();
    }
    EXPECT_EQ(reply.size(), title_at);
  }
}

} // namespace
