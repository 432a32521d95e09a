// A call a stopped debuggee thread makes into one of the debuggee's
// routines: call code written at the run time's call stub, a one-shot stop
// behind it, only the calling thread running. The platform encodes the call
// and reads what the routine left.
#pragma once

#include "cul/cul_buffer.hpp"
#include "idsl/location.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Module;
class Process;
class Thread;

class Debuggee_Call {
public:
  // The candidates are the routine's possible addresses, tried in turn; the
  // call keeps copies of them.
  Debuggee_Call(Process *process, Thread *thread,
                const std::vector<std::unique_ptr<Location>> &candidates);
  Debuggee_Call(const Debuggee_Call &) = delete;
  Debuggee_Call &operator=(const Debuggee_Call &) = delete;
  virtual ~Debuggee_Call();

  // Puts back the stub's bytes and the thread's address, lets the frozen
  // threads run again and moves on to the next candidate.
  virtual void finish();
  // 1 when every candidate was called, or when there is no stub to call
  // them from.
  virtual uint32_t exhausted();
  virtual void format_report(const CUL_Buffer &block, IString &text);
  virtual const Location *saved_location() const { return saved_location_.get(); }
  // The module of the current candidate's section; none when unknown.
  virtual Module *current_module();
  // The routine's result block; 0 when it cannot be read.
  virtual uint32_t read_report(CUL_Buffer &block);
  // Writes the call code, plants the stop behind it and points the thread
  // at it; 1 when the call is set up, 0 when nothing was written.
  virtual uint32_t start();
  virtual uint32_t report_kind(const CUL_Buffer &block);
  // The call instruction from the stub to the candidate, kept as the call
  // code; none here.
  virtual const CUL_Buffer *call_instruction(const Location &stub, uint32_t index);
  // The run time's call stub ("_zolt_stub", the first one found); none when
  // the debuggee has none. Looked up once and owned by the call.
  virtual const Location *stub_location();

  Process *process() const { return process_; }
  Thread *thread() const { return thread_; }
  uint32_t next_index() const { return next_index_; }
  uint32_t candidate_count() const { return uint32_t(candidates_.size()); }
  const Location &candidate(uint32_t index) const { return *candidates_.at(index); }
  const CUL_Buffer *call_code() const { return call_code_.get(); }
  const CUL_Buffer *saved_bytes() const { return saved_bytes_.get(); }

protected:
  void set_call_code(std::unique_ptr<CUL_Buffer> code) { call_code_ = std::move(code); }

private:
  std::vector<std::unique_ptr<Location>> candidates_;
  std::unique_ptr<CUL_Buffer> call_code_;
  uint32_t next_index_ = 0;
  std::unique_ptr<Location> saved_location_;
  std::unique_ptr<CUL_Buffer> saved_bytes_;
  // 1 while the call code stands at the stub.
  uint32_t code_written_ = 0;
  Process *process_;
  Thread *thread_;
  std::unique_ptr<Location> stub_;
  uint32_t stub_searched_ = 0;
};
