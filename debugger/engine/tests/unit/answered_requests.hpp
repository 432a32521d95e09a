// Requests whose commands answer at once, sent through a session's
// dispatcher as the queue sends them, with every reply kept for the packet
// checker.
#pragma once

#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "model/program/epdc_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Answered_Requests {
protected:
  // The state byte is cleared first; the command must post its reply.
  std::vector<uint8_t> answer(Engine_Session &session, const std::vector<uint8_t> &request) {
    auto stream = session.make_stream(0, uint32_t(request.size()), request.data());
    session.model()->clear_execution_state();
    EPDC_Command *command = session.dispatcher()->dispatch(*stream);
    EXPECT_NE(command, nullptr);
    if (command == nullptr)
      return {};
    EXPECT_EQ(session.model()->execution_state(), 1);
    auto reply = command->build_reply();
    std::vector<uint8_t> bytes(reply->data(), reply->data() + reply->length());
    replies.push_back(bytes);
    return bytes;
  }
  // The replies so far through the checker, in a file named for the test.
  void check_replies(const std::string &prefix) {
    const std::string name =
        prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    EXPECT_EQ(run_epdc_checker(replies, name, false, 1), 0);
  }
  // A request of u32 fields.
  static std::vector<uint8_t> words_request(uint32_t code, const std::vector<uint32_t> &words) {
    EPDC_Request_Builder builder(code);
    for (uint32_t word : words)
      builder.u32(word);
    return builder.done();
  }

  std::vector<std::vector<uint8_t>> replies;
};
