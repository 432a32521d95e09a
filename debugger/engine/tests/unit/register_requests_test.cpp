// The register open, close, enablement, details and write requests through
// the session's dispatcher over the i386 description, a scripted register
// context and fakes of the model's tables.
#include "answered_requests.hpp"
#include "change_item_fakes.hpp"
#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "host/cul_os_services.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/register_context.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/registers/intel_register_description.hpp"
#include "model/registers/register_item.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model_fixture.hpp"
#include "number_monitor_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Values by register number; writes are recorded.
class Scripted_Context : public Register_Context {
public:
  // A register with no entry reads as zero, with tag 0 and return code 0, so a test need not seed
  // values before it opens a group.
  uint16_t read_register(const HSL_Register &reg, Unsigned_Bits &value, uint8_t &tag) override {
    auto found = values.find(reg.number());
    value = found != values.end() ? found->second : Unsigned_Bits(0u);
    tag = 0;
    return 0;
  }
  // The new value is stored as well as recorded, so the next read of the register returns it. The
  // writing test depends on that when it refreshes the ECX row. The record keeps just the low word
  // of the value.
  uint16_t write_register(const HSL_Register &reg, const Unsigned_Bits &value) override {
    writes.push_back({reg.number(), value.low_word()});
    values[reg.number()] = value;
    return 0;
  }
  std::map<uint32_t, Unsigned_Bits> values;
  std::vector<std::pair<uint32_t, uint32_t>> writes;
};

// The context is a public member, so a test can look straight into its recorded writes through
// debuggee_thread->context.
class Machine_Thread : public Item_Thread {
public:
  explicit Machine_Thread(HSL_Machine *machine) : Item_Thread("1", machine) {}
  Register_Context *register_context() override { return &context; }
  Scripted_Context context;
};

// A thread model with a real register view whose refreshes are counted.
class Register_Thread : public EPDC_Thread {
public:
  Register_Thread(Program_Thread *controller, uint32_t identifier, EPDC_Model *model)
      : EPDC_Thread(controller, identifier, model), registers_(model, this) {}
  // Counts the call instead of reading the debuggee. A successful register write is expected to
  // add one, a refused write none.
  void refresh() override { ++refreshes; }
  EPDC_Registers *registers() override { return &registers_; }
  EPDC_Stack *stack() override { return nullptr; }
  int refreshes = 0;

private:
  EPDC_Registers registers_;
};

// The debuggee process the session's default groups come from.
class Machine_Process : public Process {
public:
  explicit Machine_Process(HSL_Machine *machine)
      : Process(nullptr, machine, IString("1"), IString("0"), nullptr, IString()) {}
  CUL_Pointer_List<Thread> &threads() override { return threads_; }
  uint16_t run() override { return 0; }
  void halt() override {}

private:
  CUL_Pointer_List<Thread> threads_;
};

class Register_Request_Test : public Model_Fixture, public Answered_Requests {
protected:
  // The order matters: the thread maker has to be installed before the program model hears of the
  // thread, or find_thread(1) would not give a Register_Thread and the cast would yield null. The
  // session comes first because the machine description needs its OS services.
  void SetUp() override {
    Model_Fixture::SetUp();
    session.reset();
    session = std::make_unique<Wire_Session>(&root, &queue);
    model = session->create_model();
    model_fakes().thread_maker = [](EPDC_Model *m, Program_Thread *c, uint32_t id) {
      return std::make_unique<Register_Thread>(c, id, m);
    };
    model_fakes().monitor_table_maker = [this](EPDC_Model *) {
      auto table = std::make_unique<Number_Monitor_Table>(&log);
      // Keeps a plain pointer for the tests while the unique_ptr goes to the caller, so monitors
      // stays null until this maker has run and must not be used after the session is reset.
      monitors = table.get();
      return table;
    };
    machine = std::make_unique<HSL_Machine>(intel_i386_description(session->os_services()));
    debuggee_thread = std::make_unique<Machine_Thread>(machine.get());
    controller = std::make_unique<Item_Program_Thread>(debuggee_thread.get());
    model->program()->thread_created(controller.get());
    thread = dynamic_cast<Register_Thread *>(model->program()->find_thread(1));
    ASSERT_NE(thread, nullptr);
  }
  // The session goes while the log, machine and controller its model refers to still exist. The
  // factories are then emptied because the monitor maker captures this fixture, which is gone by
  // the next test.
  void TearDown() override {
    check_replies("register_requests_");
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
  // The fourth word is the offset of the text from the start of the request: 8 bytes of code and
  // length plus four words of 4 bytes make 24. Adding a word in front of the text means changing
  // that number.
  static std::vector<uint8_t> set_value(uint32_t thread_id, uint32_t row, const std::string &text) {
    return EPDC_Request_Builder(EPDC_REGISTERS_SETVALUE)
        .u32(thread_id)
        .u32(0)
        .u32(row)
        .u32(24)
        .text(text)
        .done();
  }
  std::string message(uint32_t number) {
    IString text;
    return session->os_services()->message_text(text, number).str();
  }
  std::vector<std::string> row_names() {
    std::vector<std::string> out;
    for (const auto &r : thread->registers()->rows())
      out.emplace_back(r->hsl_register()->name());
    return out;
  }
  // Returns null when no open row has the name, which the tests use to show that a group is
  // closed. The pointer belongs to the register view and dies with its row.
  Register_Item *row(const char *name) {
    for (const auto &r : thread->registers()->rows())
      if (std::string(r->hsl_register()->name()) == name)
        return r.get();
    return nullptr;
  }
  // The group numbers (+ 1) of the rows, each once, in row order.
  std::vector<uint32_t> row_groups() {
    // Only the last number taken is compared, so this relies on the rows of a group standing
    // together: rows of groups 2, 2, 3 give {2, 3}, but 2, 3, 2 would give {2, 3, 2} and fail the
    // comparisons.
    std::vector<uint32_t> out;
    for (const auto &r : thread->registers()->rows())
      if (out.empty() || out.back() != r->group_number())
        out.push_back(r->group_number());
    return out;
  }
  // Requests and rows count groups from one, since 0 in a request selects all of them, so the
  // machine's own number is raised by one here.
  std::vector<uint32_t> all_groups() {
    std::vector<uint32_t> out;
    for (const auto &group : *machine->register_groups())
      out.push_back(group->number() + 1);
    return out;
  }

  // The debuggee thread holds a pointer to the machine and the controller one to the debuggee
  // thread. Members are destroyed in reverse order, so this order of declaration lets the users go
  // first.
  std::unique_ptr<HSL_Machine> machine;
  std::unique_ptr<Machine_Thread> debuggee_thread;
  std::unique_ptr<Item_Program_Thread> controller;
  Register_Thread *thread = nullptr;
  Number_Monitor_Table *monitors = nullptr;
};

TEST_F(Register_Request_Test, OpenSelectsEveryGroupOrOneAndCloseTakesThemAway) {
  // With a single group, opening one group and opening all of them could not be told apart.
  ASSERT_GE(machine->register_groups()->size(), 2u);
  for (uint32_t code : {EPDC_REGISTERS_OPEN, EPDC_REGISTERS_OPEN2}) {
    // The words are thread, group and view: thread 1, group 2, and a view word of 0, which opens
    // the rows without counting a view. Group 2 holds EIP but not EAX. The 24 bytes of the reply
    // are the bare header.
    std::vector<uint8_t> reply = send(request(code, {1, 2, 0}));
    EXPECT_EQ(epdc_word(reply, 4), 0u);
    EXPECT_EQ(reply.size(), 24u);
    EXPECT_EQ(row_groups(), std::vector<uint32_t>{2}) << code;
    EXPECT_NE(row("EIP"), nullptr);
    EXPECT_EQ(row("EAX"), nullptr);
    EXPECT_EQ(thread->open_views(), 0u) << "view word 0";
    // Both generations of the request are paired with their own close, and group 0 takes away
    // whatever is open, so the second round starts without rows.
    send(request(code == EPDC_REGISTERS_OPEN ? EPDC_REGISTERS_CLOSE : EPDC_REGISTERS_CLOSE2,
                 {1, 0}));
    EXPECT_TRUE(thread->registers()->rows().empty());
  }
  send(request(EPDC_REGISTERS_OPEN, {1, 0, 1}));
  EXPECT_EQ(row_groups(), all_groups());
  EXPECT_EQ(thread->open_views(), 1u);
  // Closing one group after opening all of them must leave the others in their former order, which
  // is why the expected list is the full one with 2 erased.
  send(request(EPDC_REGISTERS_CLOSE, {1, 2}));
  std::vector<uint32_t> rest = all_groups();
  std::erase(rest, 2u);
  EXPECT_EQ(row_groups(), rest);
  EXPECT_EQ(row("EIP"), nullptr);
}

TEST_F(Register_Request_Test, ShortToolkitFormsOpenAndCloseEveryGroup) {
  // One thread word makes 12 bytes, and the single byte after it makes 13. The length word at
  // offset 4 is big-endian, so its low byte at index 7 is patched to match. The byte's value of 1
  // must not be taken for a view word.
  std::vector<uint8_t> open = request(EPDC_REGISTERS_OPEN, {1});
  open.push_back(1);
  open[7] = 13;
  std::vector<uint8_t> reply = send(open);
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(row_groups(), all_groups());
  EXPECT_EQ(thread->open_views(), 0u);
  send(request(EPDC_REGISTERS_CLOSE, {1}));
  EXPECT_TRUE(thread->registers()->rows().empty());
}

TEST_F(Register_Request_Test, EnablementReleasesAndAddsAView) {
  send(request(EPDC_REGISTERS_OPEN, {1, 1, 1}));
  ASSERT_EQ(thread->open_views(), 1u);
  send(request(EPDC_REGISTERS_SETENABLEMENT, {1, 0}));
  EXPECT_EQ(thread->open_views(), 0u);
  EXPECT_TRUE(std::find(log.begin(), log.end(), "monitors remove thread 1") != log.end());
  // The word is a switch and not a count: 7 adds one view, just as 1 would.
  send(request(EPDC_REGISTERS_SETENABLEMENT, {1, 7}));
  EXPECT_EQ(thread->open_views(), 1u);
}

TEST_F(Register_Request_Test, UnknownThreadAnswers314With135) {
  for (uint32_t code : {EPDC_REGISTERS_OPEN, EPDC_REGISTERS_CLOSE, EPDC_REGISTERS_OPEN2,
                        EPDC_REGISTERS_SETENABLEMENT, EPDC_REGISTERS_CLOSE2}) {
    // Thread 9 does not exist, as SetUp creates thread 1 alone. The message text follows the
    // 24-byte header behind a two-byte length, hence the 26 in the size check.
    std::vector<uint8_t> reply = send(request(code, {9, 0, 1}));
    EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_THREAD) << code;
    EXPECT_EQ(epdc_word(reply, 12), 24u) << code;
    EXPECT_FALSE(message(135).empty());
    EXPECT_EQ(epdc_text_at(reply, 24), message(135)) << code;
    EXPECT_EQ(reply.size(), 26 + message(135).size()) << code;
  }
  EXPECT_TRUE(thread->registers()->rows().empty());
  std::vector<uint8_t> reply = send(set_value(9, 1, "1"));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NO_THREAD);
  EXPECT_EQ(epdc_text_at(reply, 24), message(135));
}

TEST_F(Register_Request_Test, DetailsWithoutCurrentThreadListOnlyTheDefaultGroups) {
  // With no group to list, three words follow the header: a group count of 0, the offset of the
  // group entries and a default count of 0. The entries would start at 24 + 12 = 36, which is also
  // the end of the reply.
  std::vector<uint8_t> reply = send(request(EPDC_REGISTERS_DETAILS_GET, {}));
  EXPECT_EQ(epdc_word(reply, 8), 0u);
  EXPECT_EQ(epdc_word(reply, 24), 0u);
  EXPECT_EQ(epdc_word(reply, 28), 36u);
  EXPECT_EQ(epdc_word(reply, 32), 0u);
  EXPECT_EQ(reply.size(), 36u);
}

TEST_F(Register_Request_Test, DetailsListTheMachineGroupsLastFirstAfterTheDefaults) {
  // A stopped thread becomes the current one, and without it the reply lists no machine groups, as
  // the test before this shows.
  model->program()->thread_stopped(thread);
  Machine_Process process(machine.get());
  Fake_Program_Process debuggee(&process, &log);
  model->set_debuggee(&debuggee);
  const std::vector<const HSL_Register_Group *> &defaults = session->register_groups();
  const auto n = uint32_t(defaults.size());
  ASSERT_GE(n, 1u);
  const auto &groups = *machine->register_groups();
  const auto g = uint32_t(groups.size());
  std::vector<uint8_t> reply = send(request(EPDC_REGISTERS_DETAILS_GET, {}));
  EXPECT_EQ(epdc_word(reply, 24), g);
  EXPECT_EQ(epdc_word(reply, 28), 36 + 4 * n);
  EXPECT_EQ(epdc_word(reply, 32), n);
  for (uint32_t i = 0; i < n; ++i)
    EXPECT_EQ(epdc_word(reply, 36 + 4 * i), defaults[n - 1 - i]->number() + 1) << i;
  // Default numbers take 4 bytes, group entries 8, and the names follow them all. With one default
  // and two groups the entries lie at 40 and 48 and the first name at 56.
  size_t name_at = 36 + 4 * n + 8 * g;
  for (uint32_t k = 0; k < g; ++k) {
    const HSL_Register_Group &group = *groups[g - 1 - k];
    const size_t at = 36 + 4 * n + 8 * k;
    EXPECT_EQ(epdc_word(reply, at), group.number() + 1) << k;
    EXPECT_EQ(epdc_word(reply, at + 4), name_at) << k;
    EXPECT_EQ(epdc_text_at(reply, name_at), std::string(group.name())) << k;
    name_at += 2 + group.name().size();
  }
  EXPECT_EQ(reply.size(), name_at);
  // The same length is summed independently of the walk above: header, three words, defaults,
  // entries, then the names with their two-byte lengths.
  EXPECT_EQ(
      reply.size(), 24 + 12 + 4 * n + 8 * g + [&] {
        size_t names = 0;
        for (const auto &group : groups)
          names += 2 + group->name().size();
        return names;
      }());
  // The process and its fake are locals, while the model lives until TearDown, so the pointer has
  // to be taken back here.
  model->set_debuggee(nullptr);
}

TEST_F(Register_Request_Test, WritingARegisterRefreshesMonitorsAndViews) {
  send(request(EPDC_REGISTERS_OPEN, {1, 0, 1}));
  Register_Item *ecx = row("ECX");
  ASSERT_NE(ecx, nullptr);
  log.clear();
  // The typed text goes through the monitor table's evaluator and is read as hexadecimal, so
  // "1234" reaches the context as 0x1234, which is 4660 and not 1234.
  std::vector<uint8_t> reply = send(set_value(1, ecx->row_number(), "1234"));
  EXPECT_EQ(epdc_word(reply, 4), 0u);
  EXPECT_EQ(reply.size(), 24u);
  ASSERT_EQ(monitors->evaluated, std::vector<std::string>{"1234"});
  ASSERT_EQ(debuggee_thread->context.writes.size(), 1u);
  EXPECT_EQ(debuggee_thread->context.writes[0].second, 0x1234u);
  // The row shows the written value once read again.
  ecx->refresh();
  EXPECT_EQ(ecx->value_text().str(), "00001234");
  EXPECT_TRUE(std::find(log.begin(), log.end(), "monitors refresh") != log.end());
  EXPECT_EQ(thread->refreshes, 1);
}

TEST_F(Register_Request_Test, WriteFailuresAnswerTheirCodesAndMessages) {
  send(request(EPDC_REGISTERS_OPEN, {1, 0, 1}));
  Register_Item *ecx = row("ECX");
  ASSERT_NE(ecx, nullptr);
  // No row with the identifier: 130 and no message.
  std::vector<uint8_t> reply = send(set_value(1, 0xFFFF, "1"));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_REFUSED);
  EXPECT_EQ(reply.size(), 24u);
  // The expression cannot be evaluated.
  reply = send(set_value(1, ecx->row_number(), "no such name"));
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_FAILED);
  EXPECT_EQ(epdc_word(reply, 12), 24u);
  EXPECT_FALSE(message(162).empty());
  EXPECT_EQ(epdc_text_at(reply, 24), message(162));
  // The row refuses the value.
  reply = send(set_value(1, ecx->row_number(), "123456789"));
  // Nine hexadecimal digits exceed the eight that a 32-bit register holds. The evaluator lets the
  // text through, and the refusal comes from the row, with a different code and message.
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NOT_ACCEPTED);
  EXPECT_FALSE(message(81).empty());
  EXPECT_EQ(epdc_text_at(reply, 24), message(81));
  EXPECT_TRUE(debuggee_thread->context.writes.empty());
  EXPECT_EQ(thread->refreshes, 0);
}

TEST_F(Register_Request_Test, RowsTakingTheirTextAsTypedSkipTheEvaluator) {
  send(request(EPDC_REGISTERS_OPEN, {1, 0, 1}));
  // A read-only row is wanted because its refusal carries message 176, not the 81 of a value that
  // does not fit. That shows the text reached the row itself, and the empty evaluated list shows
  // it went there directly.
  Register_Item *text_row = nullptr;
  for (const auto &r : thread->registers()->rows())
    if (r->takes_value_text() && (r->attribute_word() & Register_Item::read_only) != 0) {
      text_row = r.get();
      break;
    }
  ASSERT_NE(text_row, nullptr);
  std::vector<uint8_t> reply = send(set_value(1, text_row->row_number(), "1"));
  EXPECT_TRUE(monitors->evaluated.empty());
  EXPECT_EQ(epdc_word(reply, 4), EPDC_RC_NOT_ACCEPTED);
  EXPECT_EQ(epdc_text_at(reply, 24), message(176));
}

TEST_F(Register_Request_Test, RequestsCutShortStillAnswer) {
  for (uint32_t code : {EPDC_REGISTERS_OPEN, EPDC_REGISTERS_CLOSE, EPDC_REGISTERS_SETENABLEMENT,
                        EPDC_REGISTERS_SETVALUE, EPDC_REGISTERS_DETAILS_GET}) {
    std::vector<uint8_t> reply = send(request(code, {}));
    EXPECT_EQ(epdc_word(reply, 0), code);
  }
  // A text offset past the end reads no text.
  send(request(EPDC_REGISTERS_OPEN, {1, 0, 1}));
  Register_Item *ecx = row("ECX");
  ASSERT_NE(ecx, nullptr);
  // The offset lies far beyond the 24 bytes sent, and so close to the 32-bit limit that adding 16
  // wraps it to 0. A bounds check that adds before comparing would accept it.
  std::vector<uint8_t> reply =
      send(request(EPDC_REGISTERS_SETVALUE, {1, 0, ecx->row_number(), 0xFFFFFFF0}));
  EXPECT_NE(epdc_word(reply, 4), 0u);
  EXPECT_TRUE(debuggee_thread->context.writes.empty());
}

} // namespace
