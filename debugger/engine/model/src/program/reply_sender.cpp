/*
 * Finishes the current command: takes it from the dispatcher, has it build its reply, queues that
 * reply and then the change packets its bits ask for. A command that throws or builds nothing is
 * still answered, with a failure header. Readiness is signalled last, once the packets are queued
 * and the command is destroyed.
 */
#include "model/program/reply_sender.hpp"

#include "codec/epdc_return_codes.hpp"
#include "codec/epdc_stream.hpp"
#include "cul/cul_exception.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "model/program/model_session.hpp"
#include "transport/engine_packets.hpp"

#include <cstdio>
#include <exception>

namespace {

constexpr uint32_t all_list_bits = 0x80000000 | 0x40000000 | 0x20000000 |
                                   0x10000000 | 0x00800000 | 0x00400000 |
                                   0x00100000 | 0x00040000 | 0x00008000;

// A reply that could not be written still answers: header only, EPDC_RC_FAILED.
std::unique_ptr<EPDC_Stream> failure_reply(Model_Session *session,
                                           uint32_t code) {
  auto reply = session->make_stream(1, 24, nullptr);
  // Six words of four bytes fill the 24 bytes announced in the last one.
  reply->seek(0);
  reply->put_u32(code);
  reply->put_u32(EPDC_RC_FAILED);
  reply->put_u32(0);
  reply->put_u32(0);
  reply->put_u32(0);
  reply->put_u32(24);
  return reply;
}

} // namespace

void Reply_Sender::send() {
  EPDC_Dispatcher *dispatcher = session_->dispatcher();
  std::unique_ptr<EPDC_Command> command = dispatcher->take_current_command();
  // With no current command there is neither a reply nor a ready signal.
  if (command == nullptr)
    return;
  uint32_t bits = 0;
  std::unique_ptr<EPDC_Stream> reply;
  try {
    reply = command->build_reply();
    // If this call throws, the reply already built is kept and bits stays 0, so it goes out
    // without change packets.
    bits = command->changed_info_bits();
  } catch (const CUL_Exception &e) {
    std::fprintf(stderr, "engine: reply %u failed: code %u\n",
                 command->request_code(), e.code());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "engine: reply %u failed: %s\n",
                 command->request_code(), e.what());
  }
  if (reply == nullptr) {
    reply = failure_reply(session_, command->request_code());
    bits = 0;
  }
  queue_reply_packet(std::move(reply));
  // A word naming no list leaves the changes for a later reply.
  if ((bits & all_list_bits) != 0) {
    CUL_Pointer_List<EPDC_Stream> packets(8);
    dispatcher->build_change_packets(packets, bits);
    for (uint32_t i = 0; i < packets.count(); ++i)
      queue_reply_packet(std::unique_ptr<EPDC_Stream>(packets.at(i)));
    // Cleared only after the packets have been built from the pending changes.
    dispatcher->clear_changes();
  }
  command.reset();
  // The command was the last holder of a model it outlived.
  session_->release_retired_models();
  session_->signal_reply_ready();
}
