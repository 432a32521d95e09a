#include "eval/call_stack_cache.hpp"

#include "eval/evaluation_context.hpp"
#include "program/inlined_frames.hpp"
#include "program/program_process.hpp"
#include "program/program_thread.hpp"
#include "program/stack_frame.hpp"

#include <algorithm>
#include <new>

namespace {

constexpr unsigned dwarf_ebp = 5;

} // namespace

Thread_Call_Stack::Thread_Call_Stack(Program_Thread *thread, Call_Stack_Source *source)
    : thread_(thread), source_(source) {}

Thread_Call_Stack::~Thread_Call_Stack() { clear(); }

void Thread_Call_Stack::clear() {
  entries_.clear();
  state_ = stale;
}

void Thread_Call_Stack::build(State mode) {
  uint32_t index = 0;
  if (mode == top_only) {
    if (state_ != stale)
      return;
  } else {
    if (state_ == complete)
      return;
    index = state_ == top_only ? 1 : 0;
  }
  if (source_ != nullptr && thread_ != nullptr) {
    for (;; ++index) {
      Stack_Frame frame;
      if (source_->frame(*thread_, frame, index) != 0)
        break;
      add_frames(frame, index);
      if (mode == top_only)
        break;
    }
  }
  state_ = mode;
}

// One entry for each frame shown of the stack frame: the code of each
// inlined call around its code address first, the function's own last; in
// the innermost stack frame without the inlined calls not entered yet.
void Thread_Call_Stack::add_frames(const Stack_Frame &frame, uint32_t index) {
  std::unique_ptr<Evaluation_Context> context = source_->context_for(*thread_, frame);
  const uint32_t first = frame.first() == nullptr ? 0 : frame.first()->address().low_word();
  const uint32_t base =
      frame.frame_base() == nullptr ? 0 : frame.frame_base()->address().low_word();
  const std::vector<Inlined_Frame> shown =
      context == nullptr || frame.code_address() == nullptr
          ? std::vector<Inlined_Frame>{Inlined_Frame{}}
          : thread_->shown_frames(index, frame.code_address()->address());
  // The innermost code's context is the first entry's, or only the model of the others'.
  Evaluation_Context *innermost = context.get();
  std::unique_ptr<Evaluation_Context> unused = std::move(context);
  for (const Inlined_Frame &level : shown) {
    auto entry = std::unique_ptr<Call_Stack_Entry>(new (std::nothrow) Call_Stack_Entry);
    if (entry == nullptr)
      return;
    if (level.level == 0)
      entry->context = std::move(unused);
    else if (innermost != nullptr)
      entry->context = source_->context_around(*thread_, *innermost, level.scope);
    entry->first_address = first;
    entry->frame_base = base;
    entry->frame_index = index;
    entry->registers = frame.registers();
    // The variables the debug data places relative to EBP are read through
    // the frame's own EBP: before its function's entry code has set it up
    // (a breakpoint at its first instruction), that is still the caller's,
    // not where the frame pointer will be.
    if (entry->registers.unwound && entry->registers.has(dwarf_ebp))
      entry->first_address = entry->registers.value[dwarf_ebp];
    if (!entry->registers.unwound) {
      // A frame of the chain of saved frame pointers: what the chain tells.
      entry->registers.set(5, first);
      entry->registers.set(Frame_Registers::esp, base);
      const Location *at = index == 0 ? frame.code_address() : frame.location_address();
      if (at != nullptr)
        entry->registers.set(Frame_Registers::eip, at->address().low_word());
    }
    entries_.push_back(std::move(entry));
  }
}

uint32_t Thread_Call_Stack::frame_count() {
  build(complete);
  return built();
}

const Call_Stack_Entry *Thread_Call_Stack::frame_at(uint32_t index) {
  build(index < entries_.size() || index == 0 ? top_only : complete);
  return index < entries_.size() ? entries_[index].get() : nullptr;
}

Call_Stack_Cache::~Call_Stack_Cache() = default;

Call_Stack_Cache &Call_Stack_Cache::process_cache() {
  static Call_Stack_Cache cache;
  return cache;
}

Thread_Call_Stack *Call_Stack_Cache::find(Program_Thread *thread) {
  for (const auto &stack : stacks_)
    if (stack->thread() == thread)
      return stack.get();
  return nullptr;
}

Thread_Call_Stack *Call_Stack_Cache::find_or_create(Program_Thread *thread) {
  if (Thread_Call_Stack *stack = find(thread))
    return stack;
  return stacks_.emplace_back(std::make_unique<Thread_Call_Stack>(thread, source_)).get();
}

void Call_Stack_Cache::remove(Program_Thread *thread) {
  auto found = std::find_if(stacks_.begin(), stacks_.end(),
                            [thread](const auto &stack) { return stack->thread() == thread; });
  if (found != stacks_.end())
    stacks_.erase(found);
}

void Call_Stack_Cache::remove_threads_of(Program_Process *process) {
  if (process == nullptr)
    return;
  for (Program_Thread *thread : process->threads())
    if (thread != nullptr)
      remove(thread);
}
