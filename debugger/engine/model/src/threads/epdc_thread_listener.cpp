#include "model/threads/epdc_thread_listener.hpp"

#include "cul/unsigned_bits.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/exception_kind.hpp"
#include "idsl/thread.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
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

namespace {

// Texts of an exception's description: where it arose, and what it read or
// wrote there.
constexpr uint32_t exception_at_message = 260, exception_read_message = 261,
                   exception_wrote_message = 262, exception_ran_message = 263,
                   received_signal_message = 268;

// An address as the call stack shows it.
IString hex(uint32_t value) { return IString("0x" + Unsigned_Bits(value).to_hex_string().str()); }

} // namespace

void EPDC_Thread_Listener::signaled(Program_Thread *source, uint32_t first, uint32_t) {
  // FIRST is the kind's number in the registry: its name and its chance.
  const Exception_Kind *kind = source != nullptr ? source->exception_kind(first) : nullptr;
  IString description;
  Thread::Exception_Place place;
  CUL_OS_Services *os = model_->session() != nullptr ? model_->session()->os_services() : nullptr;
  if (kind != nullptr && os != nullptr && source->exception_place(place)) {
    uint32_t message = exception_at_message;
    std::vector<IString> inserts{kind->name(), hex(place.instruction)};
    if (place.has_access) {
      message = place.access_kind == 1   ? exception_wrote_message
                : place.access_kind == 8 ? exception_ran_message
                                         : exception_read_message;
      inserts.push_back(hex(place.accessed));
    }
    os->message_text_with_inserts(description, message, inserts);
  } else if (kind != nullptr) {
    description = kind->name();
  }
  // Beside the system's words, the signal as Linux names it.
  if (kind != nullptr && os != nullptr && kind->host_signal_text().length() != 0) {
    IString received;
    os->message_text_with_inserts(received, received_signal_message, {kind->host_signal_text()});
    description = IString(description.str() + " " + received.str());
  }
  // The first chance, when the program may still handle it, is reason 5.
  model_->program()->event_exception(thread_, description, kind == nullptr || kind->chance() == 0);
}

void EPDC_Thread_Listener::note_3(Program_Thread *source) { thread_->update_state(source); }

void EPDC_Thread_Listener::stopped(Program_Thread *source, const std::vector<Trigger *> &pending) {
  // A stop that a breakpoint's event or the engine's own temporary
  // breakpoint explains needs no message of its own.
  const bool explained = !pending.empty() || (source != nullptr && source->at_temporary_stop());
  model_->program()->event_stop_kind1(thread_, explained ? 1 : 0);
}
