#include "model/threads/epdc_thread_listener.hpp"

#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"

EPDC_Thread_Listener::EPDC_Thread_Listener(EPDC_Thread *thread, EPDC_Model *model,
                                           Program_Thread *source)
    : thread_(thread), model_(model), source_(source) {
  if (source_ != nullptr)
    source_->add_listener(this);
}

EPDC_Thread_Listener::~EPDC_Thread_Listener() {
  if (source_ != nullptr)
    source_->remove_listener(this);
}

void EPDC_Thread_Listener::file_known(Program_Thread *source, uint32_t) {
  // The program thread has given the name to the program first.
  IString name;
  Program_Process *process = source != nullptr ? source->process() : nullptr;
  if (process != nullptr && process->program() != nullptr)
    process->program()->file(name);
  model_->program()->event_stop_kind16(thread_, name);
}

void EPDC_Thread_Listener::note_1(Program_Thread *) {
  model_->program()->event_stop_kind15(thread_);
}

void EPDC_Thread_Listener::signaled(Program_Thread *, uint32_t first, uint32_t) {
  model_->program()->event_exception(thread_, IString(), first);
}

void EPDC_Thread_Listener::note_3(Program_Thread *source) { thread_->update_state(source); }

void EPDC_Thread_Listener::stopped(Program_Thread *source, const std::vector<Trigger *> &pending) {
  // A stop that a breakpoint's event or the engine's own temporary
  // breakpoint explains needs no message of its own.
  const bool explained = !pending.empty() || (source != nullptr && source->at_temporary_stop());
  model_->program()->event_stop_kind1(thread_, explained ? 1 : 0);
}
