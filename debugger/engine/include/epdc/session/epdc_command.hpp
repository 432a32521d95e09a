// Base of every request's command object.
#pragma once

#include "codec/epdc_return_codes.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class EPDC_Breakpoint;
class EPDC_Model;
class EPDC_Stream;
class Engine_Session;

class EPDC_Command {
public:
  EPDC_Command(EPDC_Model *model, uint32_t request_code);
  EPDC_Command(const EPDC_Command &) = delete;
  EPDC_Command &operator=(const EPDC_Command &) = delete;

  // The step command answers itself; every other command none.
  virtual EPDC_Command *as_step_command() { return nullptr; }
  // A step command keeps the breakpoints hit while it runs; others ignore them.
  virtual void note_hit_breakpoint(EPDC_Breakpoint *) {}
  // The reply's changed_info word: the dispatcher's word unless overridden.
  virtual uint32_t changed_info_bits();
  // A stream of exactly reply_length() bytes holding the whole reply.
  virtual std::unique_ptr<EPDC_Stream> build_reply() = 0;
  virtual ~EPDC_Command();

  void write_reply_header(EPDC_Stream &stream);
  uint32_t text_wire_length(const IString &text) const;

  EPDC_Model *model() const { return model_; }
  Engine_Session *session() const { return session_; }
  uint32_t request_code() const { return request_code_; }
  uint32_t reply_length() const { return reply_length_; }
  uint32_t return_code() const { return return_code_; }
  uint32_t message_offset() const { return message_offset_; }

protected:
  // A header-only reply of the counted length.
  std::unique_ptr<EPDC_Stream> make_reply_stream();
  void add_reply_length(uint32_t bytes) { reply_length_ += bytes; }
  void set_reply_length(uint32_t bytes) { reply_length_ = bytes; }
  void set_return_code(uint32_t code) { return_code_ = code; }
  void set_message_offset(uint32_t offset) { message_offset_ = offset; }
  // Marks the request answered (posts the reply when the state changes).
  void finish();

private:
  EPDC_Model *model_;
  Engine_Session *session_;
  uint32_t request_code_;
  uint32_t reply_length_ = 24;
  uint32_t return_code_ = EPDC_RC_OK;
  uint32_t message_offset_ = 0;
};

// The answer to every request code the engine does not carry out.
class EPDC_Unsupported_Command : public EPDC_Command {
public:
  EPDC_Unsupported_Command(EPDC_Stream &request, EPDC_Model *model);
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;

private:
  IString message_;
};

// The answer to a request whose command could not be made: EPDC_RC_FAILED, no
// body.
class EPDC_Failed_Command : public EPDC_Command {
public:
  EPDC_Failed_Command(EPDC_Model *model, uint32_t request_code);
  // Pending changes stay for the next reply.
  uint32_t changed_info_bits() override { return 0; }
  std::unique_ptr<EPDC_Stream> build_reply() override;
};
