// The call stacks evaluators walk: per thread, the frames already turned into
// call-stack entries, built lazily (the top entry first, the rest on demand)
// and dropped when the thread or its process changes.
#pragma once

#include "program/stack_frame.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class Debuggee_Program;
class Evaluation_Context;
class Program_Process;
class Program_Thread;
class Scope_Node;

// One call-stack item: the context of the scope holding the frame's code (null
// when none does) and the frame's first address and frame base.
struct Call_Stack_Entry {
  std::unique_ptr<Evaluation_Context> context;
  uint32_t first_address = 0;
  uint32_t frame_base = 0;
  // The stack frame the entry shows (the entries of the inlined calls in a
  // frame show that frame too), 0 the innermost, and its registers.
  uint32_t frame_index = 0;
  Frame_Registers registers;
  // The values of variables read in the frame, kept as long as the entry.
  std::vector<std::vector<uint8_t>> values;
};

// What the cache asks of the debuggee and the program model.
class Call_Stack_Source {
public:
  virtual ~Call_Stack_Source() = default;
  // Fills frame INDEX of the thread; not 0 when there is none.
  virtual uint16_t frame(Program_Thread &thread, Stack_Frame &frame, uint32_t index) = 0;
  // A new context for the scope that holds the frame's code address, or null.
  virtual std::unique_ptr<Evaluation_Context> context_for(Program_Thread &thread,
                                                          const Stack_Frame &frame) = 0;
  // A new context for another scope of the same frame's code (around an
  // inlined call in it), made as INNER was; null by default.
  virtual std::unique_ptr<Evaluation_Context>
  context_around(Program_Thread &thread, Evaluation_Context &inner, Scope_Node *scope) {
    (void)thread;
    (void)inner;
    (void)scope;
    return nullptr;
  }
};

class Thread_Call_Stack {
public:
  enum State : uint8_t { complete = 0, top_only = 1, stale = 2 };

  Thread_Call_Stack(Program_Thread *thread, Call_Stack_Source *source);
  Thread_Call_Stack(const Thread_Call_Stack &) = delete;
  Thread_Call_Stack &operator=(const Thread_Call_Stack &) = delete;
  ~Thread_Call_Stack();

  // Builds the whole stack, then counts its entries.
  uint32_t frame_count();
  // Index 0 builds the innermost stack frame's entries only, any other past
  // them the whole stack; null past the end. The code of an inlined call is
  // an entry of its own, before that of the frame it is in.
  const Call_Stack_Entry *frame_at(uint32_t index);
  // Deletes every entry and its context; the stack is stale again.
  void clear();

  Program_Thread *thread() const { return thread_; }
  State state() const { return state_; }
  uint32_t built() const { return static_cast<uint32_t>(entries_.size()); }

private:
  void build(State mode);
  void add_frames(const Stack_Frame &frame, uint32_t index);

  Program_Thread *thread_;
  Call_Stack_Source *source_;
  std::vector<std::unique_ptr<Call_Stack_Entry>> entries_;
  State state_ = stale;
};

class Call_Stack_Cache {
public:
  explicit Call_Stack_Cache(Call_Stack_Source *source = nullptr) : source_(source) {}
  Call_Stack_Cache(const Call_Stack_Cache &) = delete;
  Call_Stack_Cache &operator=(const Call_Stack_Cache &) = delete;
  ~Call_Stack_Cache();

  // The one cache of the engine process.
  static Call_Stack_Cache &process_cache();

  Thread_Call_Stack *find(Program_Thread *thread);
  // A new stale stack is appended when the thread has none.
  Thread_Call_Stack *find_or_create(Program_Thread *thread);
  // Destroys the thread's stack; nothing when it has none.
  void remove(Program_Thread *thread);
  // Removes the stack of every thread of the process.
  void remove_threads_of(Program_Process *process);
  // Removes every stack.
  void clear() { stacks_.clear(); }
  // Where stacks made from now on take their frames and contexts.
  void set_source(Call_Stack_Source *source) { source_ = source; }
  Call_Stack_Source *source() const { return source_; }
  uint32_t count() const { return static_cast<uint32_t>(stacks_.size()); }

private:
  Call_Stack_Source *source_;
  std::vector<std::unique_ptr<Thread_Call_Stack>> stacks_;
};

// A new context of the scope for the program and the thread, as the engine's
// call-stack entries own them; null when none can be made.
std::unique_ptr<Evaluation_Context> make_frame_context(Scope_Node *scope, Debuggee_Program *program,
                                                       Program_Thread *thread);
