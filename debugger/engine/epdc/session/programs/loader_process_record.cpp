#include "epdc/session/loader_process_record.hpp"

#include "idsl/debuggee_os.hpp"
#include "idsl/process.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/model_debuggee_listener.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/model_session.hpp"
#include "model/program/program_loader.hpp"
#include "program/debuggee_program.hpp"

Loader_Process_Record::Loader_Process_Record(Program_Loader *loader, Process *process, bool flag)
    : process_(process), flag_(flag), loader_(loader) {}

Loader_Process_Record::~Loader_Process_Record() {
  if (debuggee_ != nullptr)
    release(false);
  set_model(nullptr);
}

void Loader_Process_Record::set_model(EPDC_Model *model) {
  if (model == model_)
    return;
  if (model_ != nullptr)
    loader_->session()->drop_model(model_);
  model_ = model;
  if (model_ != nullptr)
    loader_->session()->hold_model(model_);
}

void Loader_Process_Record::process_exiting(Process *object) { loader_->process_exiting(object); }

void Loader_Process_Record::adopt() { loader_->adopt_record(this); }

Program_Process *Loader_Process_Record::attach() {
  Model_Session *session = loader_->session();
  Debuggee_Program *services = session->debuggee_services();
  EPDC_Model *model = session->model();
  if (services == nullptr || model == nullptr)
    return nullptr;
  Program_Process *debuggee = services->adopt_process(process_);
  if (debuggee == nullptr)
    return nullptr;
  debuggee_ = debuggee;
  model->part_table()->watch_debuggee(debuggee);
  model->set_debuggee(debuggee);
  return debuggee;
}

void Loader_Process_Record::unwatch() {
  EPDC_Model *model = model_ != nullptr ? model_ : loader_->session()->model();
  if (model == nullptr || debuggee_ == nullptr)
    return;
  EPDC_Part_Table *parts = model->existing_part_table();
  if (parts != nullptr && parts->listener() != nullptr &&
      parts->listener()->debuggee() == debuggee_)
    parts->release_debuggee();
  if (model->debuggee() == debuggee_)
    model->set_debuggee(nullptr);
}

void Loader_Process_Record::forget_debuggee() {
  unwatch();
  debuggee_ = nullptr;
}

int Loader_Process_Record::release(bool keep) {
  if (debuggee_ == nullptr || keep)
    return 0;
  Debuggee_Program *services = model_ != nullptr && model_->process() != nullptr
                                   ? model_->process()
                                   : loader_->session()->debuggee_services();
  if (services == nullptr)
    return 0;
  // Nothing may listen to the debuggee object once it is released.
  unwatch();
  Program_Process *debuggee = debuggee_;
  debuggee_ = nullptr;
  return services->release_process(debuggee);
}

void Loader_Process_Record::let_go() { process_->let_go(); }

void Loader_Process_Record::end(bool force) {
  Debuggee_OS *starter = loader_->starter();
  if ((flag_ || force) && starter != nullptr)
    starter->terminate(process_);
  else
    let_go();
}
