#include "epdc/session/epdc_dispatcher.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "codec/storage_change_list.hpp"
#include "epdc/breakpoints/epdc_bkpt_set2_command.hpp"
#include "epdc/breakpoints/epdc_bkpt_set_command.hpp"
#include "epdc/breakpoints/epdc_bkpt_settings_command.hpp"
#include "epdc/breakpoints/epdc_bkpt_state_command.hpp"
#include "epdc/monitors/epdc_evalexpr_command.hpp"
#include "epdc/monitors/epdc_get_types_command.hpp"
#include "epdc/monitors/epdc_local_monitor_command.hpp"
#include "epdc/monitors/epdc_monderef_command.hpp"
#include "epdc/monitors/epdc_monitor_state_command.hpp"
#include "epdc/monitors/epdc_monsreptype_command.hpp"
#include "epdc/monitors/epdc_monsvalue_command.hpp"
#include "epdc/monitors/epdc_set_types_command.hpp"
#include "epdc/monitors/epdc_subtree_command.hpp"
#include "epdc/programs/epdc_exception_status_command.hpp"
#include "epdc/programs/epdc_prepare_child_command.hpp"
#include "epdc/programs/epdc_prepare_pgm_command.hpp"
#include "epdc/programs/epdc_startpgm_command.hpp"
#include "epdc/programs/epdc_status_info_command.hpp"
#include "epdc/programs/epdc_step_command.hpp"
#include "epdc/programs/epdc_terminate_command.hpp"
#include "epdc/programs/epdc_thread_freeze_command.hpp"
#include "epdc/registers/epdc_registers_command.hpp"
#include "epdc/registers/epdc_registers_details_command.hpp"
#include "epdc/registers/epdc_registers_setvalue_command.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/model_change_lists.hpp"
#include "epdc/stack/epdc_stack_buildview_command.hpp"
#include "epdc/stack/epdc_stack_command.hpp"
#include "epdc/stack/epdc_stack_details_command.hpp"
#include "epdc/stack/epdc_stack_setenablement_command.hpp"
#include "epdc/storage/epdc_storage_command.hpp"
#include "epdc/storage/epdc_storage_open_command.hpp"
#include "epdc/storage/epdc_storage_usage_command.hpp"
#include "epdc/views/epdc_context_convert_command.hpp"
#include "epdc/views/epdc_cxtentrys_command.hpp"
#include "epdc/views/epdc_get_cntxt_from_addr_command.hpp"
#include "epdc/views/epdc_getentrys_command.hpp"
#include "epdc/views/epdc_getline_no_command.hpp"
#include "epdc/views/epdc_part_open_command.hpp"
#include "epdc/views/epdc_pfget_command.hpp"
#include "epdc/views/epdc_search_command.hpp"
#include "epdc/views/epdc_search_info_command.hpp"
#include "epdc/views/epdc_setptab_command.hpp"
#include "epdc/views/epdc_validity_command.hpp"
#include "epdc/views/epdc_validity_fe_command.hpp"
#include "epdc_close_command.hpp"
#include "epdc_initialize_command.hpp"
#include "epdc_version_command.hpp"
#include "model/changes/breakpoint_change_list.hpp"
#include "model/changes/capability_change_list.hpp"
#include "model/changes/module_change_list.hpp"
#include "model/changes/monitor_change_list.hpp"
#include "model/changes/part_change_list.hpp"
#include "model/changes/register_change_list.hpp"
#include "model/changes/stack_change_list.hpp"
#include "model/changes/thread_change_list.hpp"
#include "model/monitors/epdc_monitor.hpp"

namespace {

// The column kinds of the session's stack columns; the local session's
// eight without a table.
std::vector<uint32_t> stack_column_kinds(Engine_Session *session) {
  std::vector<uint32_t> kinds;
  const Engine_Session::Stack_Column *columns = session->stack_columns();
  for (uint32_t i = 0; columns != nullptr && i < session->stack_column_count(); ++i)
    kinds.push_back(columns[i][1]);
  if (kinds.empty())
    kinds = {0, 1, 2, 3, 4, 5, 6, 7};
  return kinds;
}

} // namespace

EPDC_Dispatcher::EPDC_Dispatcher(Engine_Session *session) : session_(session) {
  set_change_list(std::make_unique<EPDC_Breakpoint_Change_List>(session));
  set_change_list(std::make_unique<EPDC_Thread_Change_List>(session));
  set_change_list(std::make_unique<EPDC_Part_Change_List>(session));
  set_change_list(std::make_unique<Stack_Change_List>(session, stack_column_kinds(session)));
  set_change_list(std::make_unique<Register_Change_List>(session));
  set_change_list(std::make_unique<EPDC_Module_Change_List>(session));
  set_change_list(std::make_unique<Monitor_Change_List>(session, nullptr));
  set_change_list(std::make_unique<Storage_Change_List>(session));
  set_change_list(std::make_unique<Capability_Change_List>(session));
  set_maker(EPDC_INITIALIZE, make_initialize_command);
  set_maker(EPDC_VERSION, make_version_command);
  set_maker(EPDC_EVALEXPR, make_evalexpr_command);
  for (uint32_t code : {EPDC_MONDISABLE, EPDC_MONENABLE, EPDC_MONCLOSE})
    set_maker(code, make_monitor_state_command);
  set_maker(EPDC_MONSVALUE, make_monsvalue_command);
  set_maker(EPDC_MONOPENLV, make_local_monitor_command);
  set_maker(EPDC_MONCLOSELV, make_local_monitor_command);
  set_maker(EPDC_STACK_OPEN, make_stack_command);
  set_maker(EPDC_STACK_CLOSE, make_stack_command);
  set_maker(EPDC_STORAGE_OPEN2, make_storage_open_command);
  for (uint32_t code = EPDC_STORAGE_SETENABLEMENT; code <= EPDC_STORAGE_UPDATE; ++code)
    set_maker(code, make_storage_command);
  set_maker(EPDC_STORAGE_USAGE_CHECK, make_storage_usage_command);
  set_maker(EPDC_BKPT_SET, make_bkpt_set_command);
  set_maker(EPDC_BKPT_SET2, make_bkpt_set2_command);
  for (uint32_t code : {EPDC_BKPT_CLEAR, EPDC_BKPT_ENABLE, EPDC_BKPT_DISABLE})
    set_maker(code, make_bkpt_state_command);
  set_maker(EPDC_BKPT_SETTINGS, make_bkpt_settings_command);
  set_maker(EPDC_BKPT_SETTINGS2, make_bkpt_settings_command);
  set_maker(EPDC_PREPARE_PGM, make_prepare_pgm_command);
  set_maker(EPDC_STARTPGM, make_startpgm_command);
  set_maker(EPDC_SETPTAB, make_setptab_command);
  set_maker(EPDC_STEP, make_step_command);
  set_maker(EPDC_THREAD_FREEZE, make_thread_freeze_command);
  set_maker(EPDC_THREAD_THAW, make_thread_freeze_command);
  set_maker(EPDC_CLOSE, make_close_command);
  set_maker(EPDC_TERMINATE, make_terminate_command);
  set_maker(EPDC_GET_STATUS_INFO, make_status_info_command);
  set_maker(EPDC_PREPARE_CHILD, make_prepare_child_command);
  set_maker(EPDC_PART_OPEN, make_part_open_command);
  set_maker(EPDC_PFGET, make_pfget_command);
  set_maker(EPDC_SEARCH, make_search_command);
  set_maker(EPDC_GETLINE_NO, make_getline_no_command);
  set_maker(EPDC_GETENTRYS, make_getentrys_command);
  set_maker(EPDC_GET_CNTXT_FROM_ADDR, make_get_cntxt_from_addr_command);
  set_maker(EPDC_CONTEXT_CONVERT, make_context_convert_command);
  set_maker(EPDC_CXTENTRYS, make_cxtentrys_command);
  set_maker(EPDC_VALIDITY, make_validity_command);
  set_maker(EPDC_FE_SEARCH_INFO, make_search_info_command);
  set_maker(EPDC_VALIDITY_FE, make_validity_fe_command);
  set_maker(EPDC_EXCEPTION_STATUS, make_exception_status_command);
  for (uint32_t code : {EPDC_REGISTERS_OPEN, EPDC_REGISTERS_CLOSE, EPDC_REGISTERS_OPEN2,
                        EPDC_REGISTERS_SETENABLEMENT, EPDC_REGISTERS_CLOSE2})
    set_maker(code, make_registers_command);
  set_maker(EPDC_REGISTERS_DETAILS_GET, make_registers_details_command);
  set_maker(EPDC_REGISTERS_SETVALUE, make_registers_setvalue_command);
  set_maker(EPDC_STACK_SETENABLEMENT, make_stack_setenablement_command);
  set_maker(EPDC_STACK_BUILDVIEW, make_stack_buildview_command);
  set_maker(EPDC_STACK_DETAILS_GET, make_stack_details_command);
  set_maker(EPDC_GETSUBTREE, make_subtree_command);
  set_maker(EPDC_DELSUBTREE, make_subtree_command);
  set_maker(EPDC_MONSREPTYPE, make_monsreptype_command);
  set_maker(EPDC_MONDEREF, make_monderef_command);
  set_maker(EPDC_GET_TYPES, make_get_types_command);
  set_maker(EPDC_SET_TYPES, make_set_types_command);
}

EPDC_Dispatcher::~EPDC_Dispatcher() = default;

int EPDC_Dispatcher::slot_of(uint32_t list_kind) {
  for (int i = 0; i < 9; ++i)
    if (epdc_change_send_order[i] == list_kind)
      return i;
  return -1;
}

void EPDC_Dispatcher::set_maker(uint32_t code, Command_Maker maker) { makers_[code] = maker; }

void EPDC_Dispatcher::set_change_list(std::unique_ptr<EPDC_Change_List> list) {
  int slot = slot_of(list->list_kind());
  if (slot >= 0)
    lists_[slot] = std::move(list);
}

EPDC_Change_List *EPDC_Dispatcher::change_list(uint32_t list_kind) const {
  int slot = slot_of(list_kind);
  return slot < 0 ? nullptr : lists_[slot].get();
}

void EPDC_Dispatcher::note_change(uint32_t list_kind, uint32_t count) {
  if (list_kind != EPDC_LIST_PARTS && list_kind != EPDC_LIST_MONITORS &&
      list_kind != EPDC_LIST_STACKS && list_kind != EPDC_LIST_REGISTERS)
    return;
  if (EPDC_Change_List *list = change_list(list_kind))
    list->note_change(count);
}

uint32_t EPDC_Dispatcher::changed_bits() {
  uint32_t bits = 0;
  for (const auto &list : lists_)
    if (list != nullptr && list->item_count() != 0)
      bits |= epdc_changed_bit(list->list_kind());
  return bits;
}

void EPDC_Dispatcher::build_change_packets(CUL_Pointer_List<EPDC_Stream> &packets, uint32_t bits) {
  for (const auto &list : lists_)
    if (list != nullptr && (bits & epdc_changed_bit(list->list_kind())) != 0 &&
        list->item_count() != 0)
      list->make_packets(packets);
}

void EPDC_Dispatcher::clear_lists() {
  for (const auto &list : lists_)
    if (list != nullptr && list->item_count() != 0)
      list->clear();
}

void EPDC_Dispatcher::clear_changes() { clear_lists(); }

std::unique_ptr<EPDC_Command> EPDC_Dispatcher::handle_other(EPDC_Stream &request,
                                                            EPDC_Model *model) {
  return std::make_unique<EPDC_Unsupported_Command>(request, model);
}

EPDC_Command *EPDC_Dispatcher::dispatch(EPDC_Stream &request) {
  EPDC_Model *model = session_->model();
  current_.reset();
  request_code_ = request.peek_code();
  auto row = makers_.find(request_code_);
  std::unique_ptr<EPDC_Command> command;
  try {
    command = row != makers_.end() ? row->second(request, model) : handle_other(request, model);
  } catch (...) {
    request_code_ = 0;
    throw;
  }
  current_ = std::move(command);
  request_code_ = 0;
  return current_.get();
}

void EPDC_Dispatcher::add_storage_change(Storage_Change_Source *monitor) {
  if (auto *list = static_cast<Storage_Change_List *>(change_list(EPDC_LIST_STORAGE)))
    list->add(monitor);
}

void EPDC_Dispatcher::add_register_change(Register_Item *row) {
  if (auto *list = dynamic_cast<Register_Change_List *>(change_list(EPDC_LIST_REGISTERS)))
    list->add(row);
}

void EPDC_Dispatcher::add_monitor_change(EPDC_Monitor *monitor) {
  if (auto *list = dynamic_cast<Monitor_Change_List *>(change_list(EPDC_LIST_MONITORS)))
    list->add(monitor);
}

void EPDC_Dispatcher::add_deleted_monitor(std::unique_ptr<EPDC_Monitor> monitor) {
  if (auto *list = dynamic_cast<Monitor_Change_List *>(change_list(EPDC_LIST_MONITORS)))
    list->add_deleted(std::move(monitor));
}

void EPDC_Dispatcher::add_stack_change(EPDC_Stack *stack, uint32_t changed, uint32_t mode) {
  if (auto *list = dynamic_cast<Stack_Change_List *>(change_list(EPDC_LIST_STACKS)))
    list->add(stack, changed, mode);
}

void EPDC_Dispatcher::add_capability_change(Engine_Capabilities *capabilities) {
  if (auto *list = static_cast<Capability_Change_List *>(change_list(EPDC_LIST_CAPABILITIES)))
    list->add(capabilities);
}

void EPDC_Dispatcher::add_part_change(EPDC_Part *part) {
  if (auto *list = dynamic_cast<Part_Change_List *>(change_list(EPDC_LIST_PARTS)))
    list->add(part);
}

void EPDC_Dispatcher::add_module_change(EPDC_Module *module) {
  if (auto *list = dynamic_cast<Module_Change_List *>(change_list(EPDC_LIST_MODULES)))
    list->add(module);
}

void EPDC_Dispatcher::add_thread_change(EPDC_Thread *thread) {
  if (auto *list = dynamic_cast<Thread_Change_List *>(change_list(EPDC_LIST_THREADS)))
    list->add(thread);
}

void EPDC_Dispatcher::add_breakpoint_change(EPDC_Breakpoint *breakpoint) {
  if (auto *list = dynamic_cast<Breakpoint_Change_List *>(change_list(EPDC_LIST_BREAKPOINTS)))
    list->add(breakpoint);
}

void EPDC_Dispatcher::forget_part(const EPDC_Part *part) {
  if (auto *list = dynamic_cast<Part_Change_List *>(change_list(EPDC_LIST_PARTS)))
    list->forget(part);
}

void EPDC_Dispatcher::forget_module(const EPDC_Module *module) {
  if (auto *list = dynamic_cast<Module_Change_List *>(change_list(EPDC_LIST_MODULES)))
    list->forget(module);
}

void EPDC_Dispatcher::forget_thread(const EPDC_Thread *thread) {
  if (auto *list = dynamic_cast<Thread_Change_List *>(change_list(EPDC_LIST_THREADS)))
    list->forget(thread);
}

void EPDC_Dispatcher::forget_breakpoint(const EPDC_Breakpoint *breakpoint) {
  if (auto *list = dynamic_cast<Breakpoint_Change_List *>(change_list(EPDC_LIST_BREAKPOINTS)))
    list->forget(breakpoint);
}
