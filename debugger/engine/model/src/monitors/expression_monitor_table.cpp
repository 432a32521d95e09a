#include "model/monitors/expression_monitor_table.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_return_codes.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "eval/evaluated_expression.hpp"
#include "host/cul_os_services.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/monitors/epdc_monitor.hpp"
#include "model/monitors/part_evaluation.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "model/storage/epdc_storage.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/epdc_file.hpp"
#include "program/program_thread.hpp"

#include <algorithm>

namespace {

EPDC_Dispatcher *dispatcher_of(EPDC_Model *model) {
  return model->session() != nullptr ? model->session()->dispatcher() : nullptr;
}

Monitor_Change_List *monitor_list_of(EPDC_Model *model) {
  EPDC_Dispatcher *dispatcher = dispatcher_of(model);
  if (dispatcher == nullptr)
    return nullptr;
  return dynamic_cast<Monitor_Change_List *>(dispatcher->change_list(EPDC_LIST_MONITORS));
}

EPDC_Part *find_part_by_name(EPDC_Module *module, const IString &name) {
  for (EPDC_Part *part : module->parts())
    if (part->name() == name)
      return part;
  return nullptr;
}

// The name's last component in the host's canonical form: the front end
// keeps a file by its canonical path, the part by the name it was compiled as.
IString canonical_base(CUL_OS_Services *os, const IString &name) {
  IString base;
  os->file_name(base, name);
  return os->canonical_name(base);
}

// The 1-based number of the part's source file of that name; 0 when none.
uint32_t find_file_by_name(EPDC_Model *model, EPDC_Part *part, const IString &name) {
  auto *contents = dynamic_cast<EPDC_Part_Contents *>(part);
  if (contents == nullptr)
    return 0;
  std::vector<EPDC_File *> files = contents->source_files();
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i] != nullptr && files[i]->recorded_name() == name)
      return static_cast<uint32_t>(i + 1);
  CUL_OS_Services *os = model->session() != nullptr ? model->session()->os_services() : nullptr;
  if (os == nullptr || name.isEmpty())
    return 0;
  const IString wanted = canonical_base(os, name);
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i] != nullptr && canonical_base(os, files[i]->recorded_name()) == wanted)
      return static_cast<uint32_t>(i + 1);
  return 0;
}

EPDC_Module *find_module(EPDC_Part_Table *parts, const IString &name) {
  if (EPDC_Module *module = parts->find_module_by_name(name))
    return module;
  return parts->find_module_by_second_name(name);
}

IString message(EPDC_Model *model, uint32_t number) {
  IString text;
  if (model->session() != nullptr)
    if (CUL_OS_Services *os = model->session()->os_services())
      os->message_text(text, number);
  return text;
}

} // namespace

Thread *debuggee_thread_of(EPDC_Thread *thread) {
  if (thread == nullptr || thread->controller() == nullptr)
    return nullptr;
  return thread->controller()->thread();
}

Expression_Monitor_Table::Expression_Monitor_Table(EPDC_Model *model,
                                                   std::unique_ptr<Part_Evaluation> evaluation)
    : model_(model), evaluation_(std::move(evaluation)) {}

Expression_Monitor_Table::~Expression_Monitor_Table() {
  while (!monitors_.empty()) {
    std::unique_ptr<EPDC_Monitor> monitor = std::move(monitors_.back());
    monitors_.pop_back();
    discard(std::move(monitor));
  }
}

void Expression_Monitor_Table::discard(std::unique_ptr<EPDC_Monitor> monitor) {
  // The change list may still hold it from this collection.
  if (Monitor_Change_List *list = monitor_list_of(model_))
    list->forget(monitor.get());
}

void Expression_Monitor_Table::note_change(EPDC_Monitor *monitor) {
  if (!collecting_ || monitor == nullptr)
    return;
  if (EPDC_Dispatcher *dispatcher = dispatcher_of(model_))
    dispatcher->add_monitor_change(monitor);
}

void Expression_Monitor_Table::note_deleted(std::unique_ptr<EPDC_Monitor> monitor) {
  EPDC_Dispatcher *dispatcher = dispatcher_of(model_);
  if (!collecting_ || dispatcher == nullptr) {
    discard(std::move(monitor));
    return;
  }
  dispatcher->add_deleted_monitor(std::move(monitor));
}

void Expression_Monitor_Table::update_refresh_flag() {
  model_->program()->set_monitor_refresh(monitors_.empty() && storage_.empty() ? 0 : 1);
}

EPDC_Thread *Expression_Monitor_Table::thread_or_current(uint32_t identifier) {
  EPDC_Program *program = model_->program();
  EPDC_Thread *thread = identifier != 0 ? program->find_thread(identifier) : nullptr;
  return thread != nullptr ? thread : program->current_thread();
}

void Expression_Monitor_Table::add_monitor(std::unique_ptr<EPDC_Monitor> monitor, bool waiting) {
  EPDC_Monitor *added_monitor = monitor.get();
  monitors_.push_back(std::move(monitor));
  ++next_identifier_;
  if (waiting)
    ++waiting_;
  added_monitor->set_state(waiting ? added_waiting : added);
  if (monitors_.size() == 1 && storage_.empty())
    model_->program()->set_monitor_refresh(1);
  note_change(added_monitor);
}

uint32_t Expression_Monitor_Table::add_expression_monitor(const Monitor_Request &request,
                                                          IString &error_text) {
  uint8_t flags = request.flags;
  EPDC_Location location = request.location;
  uint32_t entry = request.entry;
  if ((flags & 0x40) != 0) {
    EPDC_Module *module = find_module(model_->part_table(), request.module_name);
    if (module == nullptr) {
      EPDC_Thread *thread = thread_or_current(request.thread);
      auto monitor = std::make_unique<EPDC_Monitor>(
          evaluation_->pending_expression(request.expression, thread), thread, next_identifier_,
          request.kind, location, request.module_name, request.part_name, request.file_name);
      monitor->set_entry_word(entry);
      add_monitor(std::move(monitor), true);
      return 0;
    }
    if (EPDC_Part *part = find_part_by_name(module, request.part_name)) {
      if ((part->flags() & EPDC_Part::loaded) == 0)
        part->load();
      if (uint32_t file = find_file_by_name(model_, part, request.file_name)) {
        location.file = file;
        location.part = part->identifier();
        flags = static_cast<uint8_t>(flags & ~0x40);
      }
    }
  }
  return create_monitor(flags, request.kind, location, request.thread, request.expression, entry,
                        error_text);
}

uint32_t Expression_Monitor_Table::create_monitor(uint8_t flags, uint16_t kind,
                                                  EPDC_Location &location,
                                                  uint32_t thread_identifier, const IString &text,
                                                  uint32_t &entry, IString &error_text) {
  uint32_t return_code = EPDC_RC_REFUSED;
  EPDC_Program *program = model_->program();
  if (thread_identifier == 0 || program->find_thread(thread_identifier) == nullptr)
    thread_identifier =
        program->current_thread() != nullptr ? program->current_thread()->identifier() : 0;
  std::unique_ptr<Evaluated_Expression> context =
      resolve_location(return_code, location, thread_identifier, text, entry, error_text, nullptr);
  if (context == nullptr) {
    if (error_text.isEmpty())
      error_text = message(model_, 160);
    return return_code;
  }
  EPDC_Thread *thread = program->find_thread(thread_identifier);
  context->evaluate(debuggee_thread_of(thread));
  EPDC_Part *part = model_->part_table()->find_part_by_id(location.part);
  auto monitor =
      std::make_unique<EPDC_Monitor>(std::move(context), thread, part ? part->module() : nullptr,
                                     location, next_identifier_, kind, 0);
  monitor->set_entry_word(entry);
  EPDC_Monitor *made = monitor.get();
  add_monitor(std::move(monitor), false);
  if ((flags & 0x80) == 0)
    made->disable();
  return 0;
}

uint32_t Expression_Monitor_Table::bind_waiting_monitor(EPDC_Monitor *monitor,
                                                        IString &error_text) {
  uint32_t return_code = EPDC_RC_REFUSED;
  EPDC_Part_Table *parts = model_->part_table();
  EPDC_Module *module = find_module(parts, monitor->module_name());
  EPDC_Part *part = module != nullptr ? find_part_by_name(module, monitor->part_name()) : nullptr;
  EPDC_Location location = monitor->location();
  location.part = part != nullptr ? part->identifier() : 0;
  location.file = part != nullptr ? find_file_by_name(model_, part, monitor->file_name()) : 0;
  EPDC_Thread *thread = model_->program()->current_thread();
  uint32_t entry = monitor->entry_word();
  std::unique_ptr<Evaluated_Expression> context =
      resolve_location(return_code, location, thread != nullptr ? thread->identifier() : 0,
                       monitor->expression(), entry, error_text, nullptr);
  if (context == nullptr) {
    if (error_text.isEmpty())
      error_text = message(model_, 160);
    return return_code;
  }
  uint16_t state = monitor->state();
  monitor->retarget(std::move(context), thread, module, location, monitor->context_word());
  monitor->set_entry_word(entry);
  if ((state & EPDC_Monitor::enabled) == 0)
    monitor->disable();
  return 0;
}

void Expression_Monitor_Table::module_loaded(EPDC_Module *module) {
  if (waiting_ == 0 || module == nullptr)
    return;
  const IString first = module->name();
  const IString second = module->second_name();
  for (size_t i = 0; i < monitors_.size(); ++i) {
    EPDC_Monitor *monitor = monitors_[i].get();
    if ((monitor->state() & waiting) == 0 || monitor->module_name().isEmpty())
      continue;
    if (monitor->module_name() != first && monitor->module_name() != second)
      continue;
    monitor->set_state(static_cast<uint16_t>(monitor->state() & ~waiting));
    IString error_text;
    bind_waiting_monitor(monitor, error_text);
  }
}

void Expression_Monitor_Table::module_gone(EPDC_Module *module) {
  for (EPDC_Storage *storage : storage_)
    storage->forget_module(module);
  for (size_t i = monitors_.size(); i-- > 0;) {
    EPDC_Monitor *monitor = monitors_[i].get();
    if (monitor->module() != module)
      continue;
    // The module pointer goes with the module.
    monitor->retarget(evaluation_->pending_expression(monitor->expression(), monitor->thread()),
                      monitor->thread(), nullptr, monitor->location(), monitor->context_word());
    monitor->set_state(unbound);
    ++waiting_;
  }
}

void Expression_Monitor_Table::refresh() {
  if (!collecting_)
    return;
  for (size_t i = 0; i < monitors_.size(); ++i)
    if (monitors_[i]->update() != 0)
      note_change(monitors_[i].get());
  for (EPDC_Storage *storage : storage_)
    storage->refresh_address();
}

void Expression_Monitor_Table::start_collecting() {
  collecting_ = true;
  for (size_t i = 0; i < monitors_.size();) {
    EPDC_Monitor *monitor = monitors_[i].get();
    if (monitor->type() == 1 || monitor->type() == 2) {
      std::unique_ptr<EPDC_Monitor> gone = std::move(monitors_[i]);
      monitors_.erase(monitors_.begin() + static_cast<long>(i));
      discard(std::move(gone));
      continue;
    }
    // A monitor still waiting for its module keeps waiting.
    uint16_t keep = monitor->state() & waiting;
    monitor->set_state(reevaluating);
    monitor->update();
    monitor->set_state(static_cast<uint16_t>(added | keep));
    note_change(monitor);
    ++i;
  }
  for (EPDC_Thread *thread : std::vector<EPDC_Thread *>(threads_)) {
    std::vector<EPDC_Monitor *> locals;
    for (const auto &monitor : thread->local_monitors())
      locals.push_back(monitor.get());
    for (EPDC_Monitor *monitor : locals) {
      monitor->set_state(reevaluating);
      monitor->update();
      monitor->set_state(added);
      note_change(monitor);
    }
  }
  for (EPDC_Storage *storage : storage_)
    storage->refresh_address();
  update_refresh_flag();
}

EPDC_Monitor *Expression_Monitor_Table::find_monitor(uint32_t identifier) {
  for (const auto &monitor : monitors_)
    if (monitor->identifier() == identifier)
      return monitor.get();
  for (EPDC_Thread *thread : threads_)
    for (const auto &monitor : thread->local_monitors())
      if (monitor->identifier() == identifier)
        return monitor.get();
  return nullptr;
}

std::unique_ptr<EPDC_Monitor> Expression_Monitor_Table::take_monitor(uint32_t identifier) {
  auto found = std::find_if(monitors_.begin(), monitors_.end(), [&](const auto &monitor) {
    return monitor->identifier() == identifier;
  });
  if (found == monitors_.end())
    return nullptr;
  std::unique_ptr<EPDC_Monitor> monitor = std::move(*found);
  monitors_.erase(found);
  if (monitors_.empty() && storage_.empty())
    model_->program()->set_monitor_refresh(0);
  return monitor;
}

uint32_t Expression_Monitor_Table::remove_monitor(uint32_t identifier) {
  std::unique_ptr<EPDC_Monitor> monitor = take_monitor(identifier);
  for (size_t i = 0; monitor == nullptr && i < threads_.size(); ++i)
    monitor = threads_[i]->take_local_monitor(identifier);
  if (monitor == nullptr)
    return EPDC_RC_REFUSED;
  monitor->set_state(EPDC_Monitor::deleted);
  note_deleted(std::move(monitor));
  return 0;
}

void Expression_Monitor_Table::thread_ended(EPDC_Thread *thread) {
  for (size_t i = monitors_.size(); i-- > 0;) {
    if (monitors_[i]->thread() != thread)
      continue;
    std::unique_ptr<EPDC_Monitor> monitor = std::move(monitors_[i]);
    monitors_.erase(monitors_.begin() + static_cast<long>(i));
    monitor->set_state(EPDC_Monitor::deleted);
    note_deleted(std::move(monitor));
  }
  if (monitors_.empty() && storage_.empty())
    model_->program()->set_monitor_refresh(0);
}

void Expression_Monitor_Table::remove_thread(EPDC_Thread *thread) {
  for (size_t i = threads_.size(); i-- > 0;)
    if (threads_[i] == thread) {
      threads_.erase(threads_.begin() + static_cast<long>(i));
      return;
    }
}

uint32_t Expression_Monitor_Table::set_value(Value_Tree_Node *node, const IString &value,
                                             IString &message_text) {
  uint32_t answer = node->update_value(value, message_text);
  if (answer != 0)
    return answer;
  refresh();
  for (EPDC_Thread *thread : std::vector<EPDC_Thread *>(threads_))
    thread->refresh();
  return 0;
}

void Expression_Monitor_Table::add_storage(EPDC_Storage *storage) {
  if (std::find(storage_.begin(), storage_.end(), storage) != storage_.end())
    return;
  storage_.push_back(storage);
  if (storage_.size() == 1 && monitors_.empty())
    model_->program()->set_monitor_refresh(1);
}

void Expression_Monitor_Table::remove_storage(EPDC_Storage *storage) {
  for (size_t i = storage_.size(); i-- > 0;)
    if (storage_[i] == storage) {
      storage_.erase(storage_.begin() + static_cast<long>(i));
      break;
    }
  if (monitors_.empty() && storage_.empty())
    model_->program()->set_monitor_refresh(0);
}

Local_Symbol_Source *Expression_Monitor_Table::local_symbols() {
  return evaluation_ != nullptr ? evaluation_->local_symbols() : nullptr;
}
