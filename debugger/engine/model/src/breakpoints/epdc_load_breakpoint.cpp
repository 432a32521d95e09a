/*
 * Sets up a breakpoint that stops when a library is loaded. The constructor does the whole job: it
 * works out the library name, asks the debuggee's program for a load event and hands that to
 * settle(), which plants it. When no event can be made, settle() is not reached and only the
 * result code tells of the failure.
 */
#include "model/breakpoints/epdc_load_breakpoint.hpp"

#include "eval/evaluated_expression.hpp"
#include "host/cul_os_services.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"

EPDC_Load_Breakpoint::EPDC_Load_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request,
                                           uint32_t identifier, EPDC_Breakpoint_Table *table,
                                           EPDC_Model *model)
    : Event_Breakpoint(std::move(request), identifier, table, model, 5) {
  Engine_Breakpoint_Request &r = *this->request();
  r.text_2 = r.text_1;
  // A thread that is not there is ignored: the watch is for every thread.
  EPDC_Thread *found = r.thread_id != 0 ? model->program()->find_thread(r.thread_id) : nullptr;
  Program_Thread *event_thread = found != nullptr ? found->controller() : nullptr;
  CUL_OS_Services *os = model->session()->os_services();
  IString library;
  if (os != nullptr) {
    IString located;
    // A library that is not found on the path only sets the result. The load event is still tried
    // with the name from library_file_name().
    if (os->find_library(located, r.text_2).isEmpty())
      set_result(EPDC_RC_NOT_ON_PATH);
    os->library_file_name(library, r.text_2);
  }
  Program_Process *debuggee = model->debuggee();
  Debuggee_Program *owner = debuggee != nullptr ? debuggee->program() : nullptr;
  Trigger *made = nullptr;
  if (!library.isEmpty() && owner != nullptr)
    made = owner->add_load_event(library, debuggee, event_thread, r.reserved_2, r.hit_from,
                                 r.hit_to, r.hit_every);
  if (made == nullptr) {
    set_result(EPDC_RC_FAILED);
    r.text_1 = r.text_2;
    return;
  }
  // os cannot be null here, since library stays empty without it and an empty library makes no
  // event.
  os->file_name(r.text_2, library);
  r.text_1 = r.text_2;
  settle(made);
}

EPDC_Load_Breakpoint::~EPDC_Load_Breakpoint() = default;

std::unique_ptr<Evaluated_Expression> EPDC_Load_Breakpoint::resolve_address(uint32_t &, IString &) {
  return nullptr;
}
