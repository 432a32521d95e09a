#include "idsl/debuggee_call.hpp"

#include "idsl/patch_manager.hpp"
#include "idsl/process.hpp"
#include "idsl/section.hpp"
#include "idsl/thread.hpp"

Debuggee_Call::Debuggee_Call(Process *process, Thread *thread,
                             const std::vector<std::unique_ptr<Location>> &candidates)
    : process_(process), thread_(thread) {
  candidates_.reserve(candidates.size());
  for (const auto &candidate : candidates)
    candidates_.push_back(candidate->clone());
}

Debuggee_Call::~Debuggee_Call() = default;

uint32_t Debuggee_Call::exhausted() {
  if (next_index_ >= candidates_.size())
    return 1;
  return stub_location() == nullptr ? 1 : 0;
}

void Debuggee_Call::format_report(const CUL_Buffer &, IString &) {}

Module *Debuggee_Call::current_module() {
  if (next_index_ >= candidates_.size())
    return nullptr;
  Section *section = candidates_[next_index_]->section();
  return section == nullptr ? nullptr : section->module();
}

uint32_t Debuggee_Call::read_report(CUL_Buffer &) { return 0; }

uint32_t Debuggee_Call::report_kind(const CUL_Buffer &) { return 0; }

const CUL_Buffer *Debuggee_Call::call_instruction(const Location &, uint32_t) { return nullptr; }

const Location *Debuggee_Call::stub_location() {
  if (stub_searched_ == 0) {
    stub_searched_ = 1;
    std::vector<std::unique_ptr<Location>> found;
    process_->find_symbol_locations(IString("_zolt_stub"), found);
    if (!found.empty())
      stub_ = std::move(found.front());
  }
  return stub_.get();
}

uint32_t Debuggee_Call::start() {
  saved_location_ = thread_->location().clone();
  // Without the run time's stub there is nowhere to put the call code: the
  // routine's own bytes are not overwritten.
  const Location *stub = stub_location();
  if (stub == nullptr || next_index_ >= candidates_.size())
    return 0;
  const CUL_Buffer *code = call_instruction(*stub, next_index_);
  if (code == nullptr)
    return 0;
  const uint32_t length = code->length();
  saved_bytes_ = std::make_unique<CUL_Buffer>();
  Unsigned_Bits end = stub->address();
  end += Unsigned_Bits(length);
  if (stub->read(*saved_bytes_, length) < length)
    return 0;
  stub->write(*code, length, 0);
  code_written_ = 1;
  process_->patch_manager()->add_patch(Patch_Manager::halt, end);
  thread_->set_pc(stub->address());
  thread_->freeze_other_threads();
  return 1;
}

void Debuggee_Call::finish() {
  thread_->release_frozen_threads();
  const Location *stub = stub_location();
  if (stub != nullptr && saved_bytes_ != nullptr && code_written_ != 0)
    stub->write(*saved_bytes_, saved_bytes_->length(), 0);
  code_written_ = 0;
  saved_bytes_.reset();
  if (saved_location_ != nullptr)
    thread_->set_pc(saved_location_->address());
  saved_location_.reset();
  ++next_index_;
}
