// A session over the loader fakes whose requests are dispatched as the
// request work item dispatches them: prepared, started and stopped in a
// thread on request, with every reply kept for the packet checker.
#pragma once

#include "loader_fixture.hpp"

#include "codec/epdc_constants.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "model/program/epdc_program.hpp"
#include "transport/request_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline Module_Debug_Model *image(int &cell) {
  return reinterpret_cast<Module_Debug_Model *>(&cell);
}
inline Module *load(int &cell) { return reinterpret_cast<Module *>(&cell); }

inline std::vector<uint8_t> prepare_request() {
  EPDC_Request_Builder r(EPDC_PREPARE_PGM);
  r.u32(48).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  return r.text("C:\\WORK\\PROG.EXE").done();
}

// Run all from thread 0, the current one.
inline std::vector<uint8_t> run_request() {
  return EPDC_Request_Builder(EPDC_STEP)
      .u32(0)
      .u8(5)
      .u8(0)
      .u16(0)
      .u16(0)
      .u32(0)
      .u32(0)
      .u32(0)
      .done();
}

inline uint16_t half(const std::vector<uint8_t> &b, size_t at) {
  return uint16_t(b[at] << 8 | b[at + 1]);
}

class Prepared_Session_Fixture : public Loader_Fixture {
protected:
  void TearDown() override {
    EXPECT_EQ(run_epdc_checker(replies, test_name(), false, 1), 0);
    Loader_Fixture::TearDown();
  }
  std::string test_name() const {
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "_" + test->name();
  }
  EPDC_Command *dispatch(const std::vector<uint8_t> &request) {
    auto stream = session->make_stream(0, uint32_t(request.size()), request.data());
    session->model()->clear_execution_state();
    return session->dispatcher()->dispatch(*stream);
  }
  // The reply of COMMAND, built as the reply sender builds it.
  std::vector<uint8_t> reply_of(EPDC_Command *command) {
    auto stream = command->build_reply();
    std::vector<uint8_t> bytes(stream->data(), stream->data() + stream->length());
    EXPECT_EQ(epdc_word(bytes, 20), bytes.size());
    replies.push_back(bytes);
    return bytes;
  }
  // The prepare of the reported process, with a module and a thread.
  EPDC_Command *prepare() {
    model_fakes().part_counts = {1};
    starter.notify_started(0);
    EPDC_Command *command = dispatch(prepare_request());
    starter.process_added(reported, 1, 0);
    EXPECT_EQ(debuggee.listeners.size(), 1u);
    if (debuggee.listeners.empty())
      return command;
    listener = debuggee.listeners[0];
    listener->module_loaded(&debuggee, image(m1), load(m1));
    listener->thread_added(&one, 0);
    return command;
  }
  // The start request, which runs to the program's entry.
  EPDC_Command *start() {
    debuggee.symbols["image:C:\\WORK\\PROG.EXE"] = 0x401000;
    return dispatch(EPDC_Request_Builder(EPDC_STARTPGM).done());
  }
  // The debuggee stops in thread one.
  void stop_in_one(const IString &text = IString()) {
    EPDC_Program *program = session->model()->program();
    program->thread_stopped(program->thread_of_controller(&one));
    listener->process_message(text, 0);
  }
  // Prepared, and stopped in thread one with both replies taken.
  void stopped() {
    reply_of(prepare());
    EPDC_Command *command = start();
    stop_in_one();
    ASSERT_EQ(session->model()->execution_state(), 1);
    reply_of(command);
    session->dispatcher()->take_current_command().reset();
  }
  // The end as the real starter reports it: no exit notice first.
  void process_ends() {
    const uint32_t waiting = queue.waiting();
    starter.process_ended(reported, 0);
    posted = queue.waiting() - waiting;
  }

  std::vector<std::vector<uint8_t>> replies;
  Process *reported = &seven;
  Program_Process_Listener *listener = nullptr;
  int m1 = 0;
  Fake_Program_Thread one{&log, "one", &debuggee};
  uint32_t posted = 0;
};
