// An evaluate-expression request through remote_send, and through the
// session's dispatcher, reaches the test evaluator's DbgEvaluateExpr, whose
// service call reads the scripted debuggee's memory; the monitor packet of
// the reply carries what it made of the bytes and the value text it formats.
#include "change_item_fakes.hpp"
#include "codec/epdc_constants.hpp"
#include "codec/epdc_wire_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_client.hpp"
#include "epdc_request_builder.hpp"
#include "eval/engine_evaluated_expression.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval_values_units.hpp"
#include "evaltest_loader.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/monitors/expression_monitor_table.hpp"
#include "model/monitors/part_evaluation.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_program.hpp"
#include "model_fixture.hpp"
#include "program/program_process.hpp"
#include "program_debuggee_fakes.hpp"
#include "transport/engine_packets.hpp"
#include "transport/engine_transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes readable from BASE on; nothing else.
class Byte_Space : public Scripted_Space {
public:
  using Scripted_Space::Scripted_Space;
  uint32_t read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) override {
    uint32_t at = address.low_word();
    if (at < base || at - base >= bytes.size())
      return 0;
    uint32_t count = std::min<uint32_t>(length, uint32_t(bytes.size()) - (at - base));
    buffer.assign(bytes.data() + (at - base), count);
    return count;
  }
  uint32_t base = 0;
  std::vector<uint8_t> bytes;
};

class Byte_Process : public Scripted_Process {
public:
  Byte_Process() : Scripted_Process("7") {}
  Address_Space *address_space() override { return &space; }
  Byte_Space space{this};
};

// Every place is one line of a unit of language 2, whose evaluator is the
// test plug-in; the expressions come from the engine's manager.
class Plugin_Evaluation : public Part_Evaluation {
public:
  class Line : public Code_Place {
  public:
    explicit Line(uint32_t line) : line_(line) {}
    bool is_ambiguous() override { return false; }
    bool pin_to_entry(EPDC_Entry *) override { return false; }
    uint32_t line() override { return line_; }

  private:
    uint32_t line_;
  };

  Plugin_Evaluation(Evaluator_Manager *manager, Program_Process *debuggee)
      : manager_(manager), debuggee_(debuggee) {
    unit_.language = 2;
  }
  uint8_t language(EPDC_Part *) override { return 2; }
  bool file_without_place(EPDC_Part *, uint32_t) override { return false; }
  std::unique_ptr<Code_Place> source_place(EPDC_Part *, uint32_t, uint32_t line,
                                           EPDC_Entry *) override {
    return std::make_unique<Line>(line);
  }
  std::unique_ptr<Code_Place> view_place(EPDC_Part *, uint32_t, uint32_t line) override {
    return std::make_unique<Line>(line);
  }
  std::unique_ptr<Code_Place> listing_place(EPDC_Part *, uint32_t line) override {
    return std::make_unique<Line>(line);
  }
  std::unique_ptr<Evaluated_Expression> expression_at(EPDC_Part *, Code_Place &place,
                                                      const IString &text, EPDC_Thread *thread,
                                                      IString &error_text) override {
    Program_Location location(&unit_, nullptr, place.line(), &address_);
    return std::unique_ptr<Evaluated_Expression>(manager_->expression_at_location(
        &location, text, debuggee_, thread != nullptr ? thread->controller() : nullptr,
        error_text));
  }
  std::unique_ptr<Evaluated_Expression> expression_in_module(EPDC_Part *, const IString &,
                                                             EPDC_Thread *, IString &) override {
    return nullptr;
  }
  std::unique_ptr<Evaluated_Expression> pending_expression(const IString &,
                                                           EPDC_Thread *) override {
    return nullptr;
  }

private:
  Evaluator_Manager *manager_;
  Program_Process *debuggee_;
  Fake_Unit_Owner owner_;
  Fake_Unit unit_{&owner_};
  Module_Address address_{IString("prog.exe"), 1, Unsigned_Bits(uint32_t(0x40))};
};

// An evaluate request for TEXT at line 10 of file 2 of part 3, for thread 1.
std::vector<uint8_t> evalexpr(const std::string &text) {
  EPDC_Request_Builder r(EPDC_EVALEXPR);
  r.u8(0x80).u8(0).u16(0).u32(28).u32(0).u32(0).u32(0);
  r.u32(44).u32(56).u32(1).u32(0);
  r.u16(3).u16(1).u32(2).u32(10);
  r.text(text);
  return r.done();
}

bool holds_text(const std::vector<uint8_t> &packet, const std::string &text) {
  return std::search(packet.begin(), packet.end(), text.begin(), text.end()) != packet.end();
}

class Expression_Request_Test : public Model_Fixture {
protected:
  void SetUp() override {
    plugin = std::make_unique<Evaltest_On_Path>(
        loader, "xcx", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    control = plugin->control;
    ASSERT_NE(control, nullptr);
    Model_Fixture::SetUp();
    session = std::make_unique<Wire_Session>(&root, &queue);
    model = session->create_model();
    model_fakes().monitor_table_maker = [this](EPDC_Model *owner) {
      auto evaluation =
          std::make_unique<Plugin_Evaluation>(host.evaluator_manager(nullptr), &debuggee);
      return std::make_unique<Expression_Monitor_Table>(owner, std::move(evaluation));
    };
    model->monitor_table();
    auto monitors = std::make_unique<Monitor_Change_List>(session.get(), nullptr);
    monitor_list = monitors.get();
    session->dispatcher()->set_change_list(std::move(monitors));
    auto module = std::make_unique<Fake_Module>(1, &log);
    module->add_part(3);
    model->part_table()->add_module(std::move(module));
    model->program()->thread_created(&controller);
    model->program()->thread_stopped(model->program()->find_thread(1));
    scripted.space.base = 0x402000;
    scripted.space.bytes = {0xDE, 0xAD, 0xBE, 0xEF, 0x11};
  }
  void TearDown() override {
    Model_Fixture::TearDown();
    plugin.reset();
  }
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    EPDC_Command *command = session->dispatcher()->dispatch(*stream);
    EXPECT_NE(command, nullptr);
    if (command == nullptr)
      return {};
    auto reply = command->build_reply();
    // The evaluator is loaded; the item checker needs the usual path.
    plugin->restore_path();
    return std::vector<uint8_t>(reply->data(), reply->data() + reply->length());
  }

  Win32_OS_Services loader{nullptr, IString()};
  std::unique_ptr<Evaltest_On_Path> plugin;
  Evaltest_Control *control = nullptr;
  Byte_Process scripted;
  Program_Process debuggee{nullptr, &scripted};
  Fake_Program_Thread controller{nullptr, "main", &debuggee};
  Monitor_Change_List *monitor_list = nullptr;
};

} // namespace

TEST_F(Expression_Request_Test, TheEvaluatorReadsTheDebuggeeAndTheReplyCarriesItsTexts) {
  control->evaluate_reads_memory = true;
  control->read_address = 0x402000;
  control->read_length = 4;
  control->texts[18][0] = "3735928559";
  std::vector<uint8_t> reply = send(evalexpr("total"));
  ASSERT_GE(reply.size(), 24u);
  EXPECT_EQ(epdc_word(reply, 4), 0u) << "the request succeeds";
  // DbgEvaluateExpr ran, and its service call read the four bytes.
  ASSERT_FALSE(control->calls("DbgEvaluateExpr").empty());
  EXPECT_EQ(control->read_code, 0u);
  EXPECT_EQ(control->read_count, 4u);
  EXPECT_EQ(control->calls("DbgBuildExprIntRep").at(0)->texts, std::vector<std::string>{"total"});
  ASSERT_EQ(monitor_list->item_count(), 1u);
  std::vector<uint8_t> packet = one_packet(*monitor_list, "expression_request_evaltest");
  ASSERT_FALSE(packet.empty());
  // The root's name is what the evaluator made of the bytes, its value the
  // text it formats.
  EXPECT_TRUE(holds_text(packet, "DEADBEEF"));
  EXPECT_TRUE(holds_text(packet, "3735928559"));
}

TEST_F(Expression_Request_Test, AShortReadIsWhatTheEvaluatorSees) {
  control->evaluate_reads_memory = true;
  control->read_address = 0x402003;
  control->read_length = 4;
  std::vector<uint8_t> reply = send(evalexpr("total"));
  ASSERT_GE(reply.size(), 24u);
  // Two bytes are there: the read is short and copies only them.
  EXPECT_EQ(control->read_code, 6u);
  EXPECT_EQ(control->read_count, 2u);
  ASSERT_EQ(monitor_list->item_count(), 1u);
  std::vector<uint8_t> packet = one_packet(*monitor_list, "expression_request_short");
  EXPECT_TRUE(holds_text(packet, "EF11"));
}

namespace {

// The engine in process behind its entry points, its model over the scripted
// debuggee: one part, one stopped thread, the plug-in's expressions.
class Remote_Expression_Test : public ::testing::Test {
protected:
  void SetUp() override {
    plugin = std::make_unique<Evaltest_On_Path>(
        loader, "xcx", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    control = plugin->control;
    ASSERT_NE(control, nullptr);
    model_fakes() = Model_Fake_Factories();
    model_fakes().monitor_table_maker = [this](EPDC_Model *owner) {
      auto evaluation =
          std::make_unique<Plugin_Evaluation>(host.evaluator_manager(nullptr), &debuggee);
      return std::make_unique<Expression_Monitor_Table>(owner, std::move(evaluation));
    };
    ASSERT_EQ(remote_connect("", "", 1, nullptr), 0);
    connected = true;
    Engine_Session *session = connected_session();
    EPDC_Model *model = session->model() != nullptr ? session->model() : session->create_model();
    model->monitor_table();
    auto module = std::make_unique<Fake_Module>(1, nullptr);
    module->add_part(3);
    model->part_table()->add_module(std::move(module));
    model->program()->thread_created(&controller);
    model->program()->thread_stopped(model->program()->find_thread(1));
    scripted.space.base = 0x402000;
    scripted.space.bytes = {0xCA, 0xFE, 0xF0, 0x0D};
  }
  void TearDown() override {
    if (connected)
      remote_disconnect();
    model_fakes() = Model_Fake_Factories();
    plugin.reset();
  }
  // The reply and the change packets of one request.
  std::vector<epdc_client::Bytes> send(const std::vector<uint8_t> &request) {
    EXPECT_EQ(remote_send(const_cast<uint8_t *>(request.data()), uint32_t(request.size()), nullptr,
                          1, nullptr),
              0);
    std::vector<epdc_client::Bytes> packets;
    void *packet = nullptr;
    uint32_t length = 0;
    uint32_t length2 = 0;
    while (remote_receive(&packet, &length, &length2, 1, nullptr, 0) == 0) {
      auto *bytes = static_cast<const uint8_t *>(packet);
      packets.emplace_back(bytes, bytes + length);
    }
    plugin->restore_path();
    return packets;
  }

  Win32_OS_Services loader{nullptr, IString()};
  std::unique_ptr<Evaltest_On_Path> plugin;
  Evaltest_Control *control = nullptr;
  Request_Queue queue;
  Engine_Host_Services host{&queue};
  Byte_Process scripted;
  Program_Process debuggee{nullptr, &scripted};
  Fake_Program_Thread controller{nullptr, "main", &debuggee};
  bool connected = false;
};

} // namespace

TEST_F(Remote_Expression_Test, TheReplyThroughRemoteSendCarriesTheValueTheEvaluatorFormats) {
  control->evaluate_reads_memory = true;
  control->read_address = 0x402000;
  control->read_length = 4;
  control->texts[18][0] = "3405705229";
  std::vector<epdc_client::Bytes> packets = send(evalexpr("total"));
  ASSERT_GE(packets.size(), 2u);
  epdc_client::Reader reply(packets[0]);
  EXPECT_EQ(reply.u32(0), uint32_t(EPDC_EVALEXPR));
  EXPECT_EQ(reply.u32(4), 0u) << "the request succeeds";
  EXPECT_NE(reply.u32(8) & EPDC_CHANGED_MONITORS, 0u);
  EXPECT_EQ(epdc_client::check_reply(packets[0]), "");
  EXPECT_EQ(control->read_code, 0u);
  EXPECT_EQ(control->read_count, 4u);
  // The monitor packet: its item names the bytes read and the formatted value.
  const epdc_client::Bytes *monitors = nullptr;
  for (size_t i = 1; i < packets.size(); ++i) {
    EXPECT_EQ(epdc_client::check_change_packet(packets[i]), "") << i;
    if (epdc_client::Reader(packets[i]).u32(4) == EPDC_LIST_MONITORS)
      monitors = &packets[i];
  }
  ASSERT_NE(monitors, nullptr);
  EXPECT_TRUE(holds_text(*monitors, "CAFEF00D"));
  EXPECT_TRUE(holds_text(*monitors, "3405705229"));
}
