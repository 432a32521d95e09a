#include "model/parts/model_debuggee_listener.hpp"

#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "model/program/program_loader.hpp"

Model_Debuggee_Listener::Model_Debuggee_Listener(EPDC_Part_Table *parts, EPDC_Program *program,
                                                 Program_Process *debuggee)
    : parts_(parts), program_(program), debuggee_(debuggee) {
  debuggee_->add_listener(this);
}

Model_Debuggee_Listener::~Model_Debuggee_Listener() { debuggee_->remove_listener(this); }

void Model_Debuggee_Listener::module_loaded(Program_Process *process,
                                            Module_Debug_Model *program_module, Module *module) {
  parts_->module_loaded(process, program_module, module);
}

void Model_Debuggee_Listener::module_unloaded(Program_Process *, Module_Debug_Model *,
                                              Module *module) {
  parts_->module_unloaded(module);
}

void Model_Debuggee_Listener::process_note(Program_Process *process) {
  if (Program_Loader *loader = parts_->model()->session()->program_loader())
    loader->process_exiting(process->process());
}

void Model_Debuggee_Listener::process_message(const IString &text, uint8_t kind) {
  program_->stopped(text, kind);
}

void Model_Debuggee_Listener::thread_added(Program_Thread *thread, uint8_t) {
  program_->thread_created(thread);
  parts_->model()->breakpoint_table()->bind_for_thread(thread);
}

void Model_Debuggee_Listener::thread_removed(Program_Thread *thread, uint8_t reason) {
  program_->thread_ended(thread, reason);
}
