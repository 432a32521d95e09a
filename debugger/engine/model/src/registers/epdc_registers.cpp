/*
 * Keeps the register rows of one thread: opening groups creates rows from the machine description,
 * closing them or removing all destroys rows, and a refresh notes the ones that changed. Changes
 * go to the dispatcher as row pointers, so destroying a row also has to deal with its pending
 * entry. Nothing is noted until collecting has been started, which also announces the rows already
 * held. The class also applies edited values and moves the program counter to an address typed by
 * the user.
 */
#include "model/registers/epdc_registers.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_return_codes.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/type_rep_entry.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/location.hpp"
#include "idsl/thread.hpp"
#include "model/changes/register_change_list.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/registers/register_item.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/part_listing.hpp"
#include "program/program_thread.hpp"

#include <cstdio>
#include <string>

namespace {

// Null when there is no thread or it has no controller.
Thread *debuggee_thread(EPDC_Thread *thread) {
  if (thread == nullptr || thread->controller() == nullptr)
    return nullptr;
  return thread->controller()->thread();
}

} // namespace

EPDC_Registers::EPDC_Registers() = default;

EPDC_Registers::EPDC_Registers(EPDC_Model *model, EPDC_Thread *thread)
    : model_(model), thread_(thread) {
  rows_.reserve(16);
  if (model_ != nullptr)
    if (CUL_OS_Services *os = model_->session()->os_services())
      os->message_text(empty_text_, 51);
}

EPDC_Registers::~EPDC_Registers() = default;

// Results 1 and 2 from the row are refusals, explained by messages 81 and 176; every other result
// counts as accepted. After an accepted edit the monitors and the row's thread are refreshed,
// because the new register value may alter what they show.
uint32_t EPDC_Registers::set_row_value(Register_Item *row, const IString &value, uint32_t,
                                       IString &message) {
  uint32_t answer = row->set_value(value);
  if (answer == 1 || answer == 2) {
    if (CUL_OS_Services *os = model_->session()->os_services())
      os->message_text(message, answer == 1 ? 81 : 176);
    return EPDC_RC_NOT_ACCEPTED;
  }
  if (EPDC_Monitor_Table *monitors = model_->monitor_table())
    monitors->refresh();
  if (EPDC_Thread *owner = row->thread())
    owner->refresh();
  return 0;
}

// Selector 0 opens every group; otherwise it is the group number plus one, so 1 selects group 0.
// Rows are numbered from the program's running counter, which is advanced only at the end by the
// number of rows added.
void EPDC_Registers::open_groups(uint32_t selector, uint32_t view_flag) {
  Thread *debuggee = debuggee_thread(thread_);
  HSL_Machine *machine = debuggee != nullptr ? debuggee->machine_description() : nullptr;
  const auto *groups = machine != nullptr ? machine->register_groups() : nullptr;
  if (groups == nullptr)
    return;
  EPDC_Program *program = model_->program();
  uint32_t first = program->next_register_row();
  uint32_t next = first;
  // next is captured by reference and grows after each insertion, so the next row built below
  // reads its own number. Starting at 40, a register with two fields takes 40 and its fields 41
  // and 42.
  auto add = [&](std::unique_ptr<Register_Item> row) {
    rows_.push_back(std::move(row));
    ++next;
    note_change(rows_.back().get());
  };
  for (const auto &group : *groups) {
    uint32_t number = group->number() + 1;
    if (selector != 0 && selector != number)
      continue;
    for (const HSL_Register *reg : group->registers()) {
      // Nested registers such as AX inside EAX get no row of their own here. Only the children of
      // a kind 2 register are shown, directly after their parent.
      if (reg->parent() != nullptr)
        continue;
      switch (reg->kind()) {
      case 0:
        add(std::make_unique<Integer_Register_Item>(reg, thread_, next, this, number));
        break;
      case 1:
      case 3:
        add(std::make_unique<Float_Register_Item>(reg, thread_, next, this, number));
        break;
      case 2:
        add(std::make_unique<Integer_Register_Item>(reg, thread_, next, this, number));
        for (const HSL_Register *field : reg->children())
          add(std::make_unique<Field_Register_Item>(field, thread_, next, this, number));
        break;
      default:
        break;
      }
    }
  }
  // Nothing was added, so neither the view nor the row counter may change.
  if (next == first)
    return;
  // One view is held however many groups are opened; holds_view_ pairs it with a single release.
  if (view_flag != 0 && !holds_view_) {
    holds_view_ = true;
    thread_->add_view();
  }
  // Uses up the numbers just given out, so the next opening on this program starts past them.
  program->advance_register_rows(next - first);
}

// Takes the same selector as open_groups, with 0 closing all groups. The walk runs backwards so
// that erasing a row does not shift those still to be visited.
void EPDC_Registers::close_groups(uint32_t selector) {
  bool removed = false;
  for (size_t i = rows_.size(); i-- > 0;) {
    Register_Item &row = *rows_[i];
    if (row.thread() != thread_ || (selector != 0 && row.group_number() != selector))
      continue;
    // The mark must be set before the row is noted and destroyed: destroy_row sees it and leaves
    // the removal entry in the change list.
    row.set_state_word(Register_Item::row_removed);
    note_change(&row);
    destroy_row(i);
    removed = true;
  }
  // The view stays held while rows of another group are still open.
  if (removed && rows_.empty())
    release_view();
}

Register_Item *EPDC_Registers::find_row(uint32_t identifier) const {
  for (const auto &row : rows_)
    if (row->row_number() == identifier)
      return row.get();
  return nullptr;
}

void EPDC_Registers::refresh() {
  if (!collecting_)
    return;
  for (size_t i = rows_.size(); i-- > 0;) {
    Register_Item *row = rows_[i].get();
    if (row->thread() != thread_)
      continue;
    // Value and physical name are checked separately, since a stack register can map to another
    // physical register while its value stays the same. If both changed, the row is noted twice.
    if (row->refresh() != 0)
      note_change(row);
    if (row->refresh_physical_name() == 1)
      note_change(row);
  }
}

void EPDC_Registers::start_collecting() {
  // Must come first, or note_change would drop every row below. Rows opened while collecting was
  // off were not noted then, so all are announced as new now.
  collecting_ = true;
  for (const auto &row : rows_) {
    row->set_state_word(Register_Item::row_new);
    note_change(row.get());
  }
}

// Unlike close_groups, this sets no removed mark and notes nothing, so a row's pending change is
// forgotten with it.
void EPDC_Registers::remove_all() {
  bool removed = false;
  for (size_t i = rows_.size(); i-- > 0;) {
    if (rows_[i]->thread() != thread_)
      continue;
    destroy_row(i);
    removed = true;
  }
  if (removed)
    release_view();
}

// A change noted while not collecting, or without a model, is dropped and not kept for later.
void EPDC_Registers::note_change(Register_Item *row) {
  if (!collecting_ || model_ == nullptr)
    return;
  if (EPDC_Dispatcher *dispatcher = model_->session()->dispatcher())
    dispatcher->add_register_change(row);
}

// Also answers 0 when the value class has no entry.
uint8_t EPDC_Registers::default_representation(uint8_t value_class) const {
  Type_Rep_Entry *entry = representation(value_class);
  return entry != nullptr ? entry->default_rep() : 0;
}

Type_Rep_Entry *EPDC_Registers::representation(uint8_t value_class) const {
  // Null is carried from step to step, so the one test of manager covers every missing service
  // before it.
  CUL_OS_Services *os = model_ != nullptr ? model_->session()->os_services() : nullptr;
  Engine_Host_Services *host = os != nullptr ? os->host_services() : nullptr;
  Evaluator_Manager *manager = host != nullptr ? host->evaluator_manager(nullptr) : nullptr;
  if (manager == nullptr)
    return nullptr;
  // The machine-level types of the engine itself.
  CUL_Pointer_List<Type_Rep_Entry> types;
  manager->types_for_language(types, 1);
  for (uint32_t i = 0; i < types.count(); ++i)
    if (Type_Rep_Entry *entry = types.at(i); entry != nullptr && entry->type_code() == value_class)
      return entry;
  return nullptr;
}

// Answers 0 once the program counter has been set and 1 for every refusal. The text is completed
// with a selector if needed, resolved to an address, and checked against the known parts. The
// debuggee is touched only after all checks have passed.
uint32_t EPDC_Registers::set_instruction_address(const IString &text, const HSL_Register &reg) {
  EPDC_Part_Table *parts = model_->part_table();
  EPDC_Part *current = parts->find_part_by_id(thread_->location().part);
  if (current == nullptr)
    return 1;
  IString typed = text;
  if (!complete_segmented(typed, current))
    return 1;
  std::unique_ptr<Location> address = model_->query_debuggee(typed, 0);
  if (address == nullptr)
    return 1;
  if (EPDC_Part *part = parts->find_part_by_address(address->address())) {
    // Inside a part, the address must have a disassembly line; 0 means there is none. Outside
    // every part it is up to the session whether the address is allowed.
    if (part->disassembly_line(address->address()) == 0)
      return 1;
  } else {
    auto *session = dynamic_cast<Engine_Session *>(model_->session());
    if (session == nullptr || session->allows_addresses_outside_parts() == 0)
      return 1;
  }
  Thread *debuggee = debuggee_thread(thread_);
  if (debuggee == nullptr || !reg.is_instruction_pointer())
    return 1;
  return debuggee->set_pc_register(address->address()) == 0 ? 0 : 1;
}

// True lets the caller go on, with the text completed or left as it was; false makes it refuse the
// text. If the current address reads "0008:1234", the typed "00001F40" becomes "0008:1F40".
bool EPDC_Registers::complete_segmented(IString &text, EPDC_Part *part) {
  auto *listing = dynamic_cast<Listing_Source *>(part);
  Program_Thread *controller = thread_->controller();
  if (listing == nullptr || controller == nullptr)
    return true;
  IString current;
  if (!listing->segmented_text(controller->current_address().low_word(), current))
    return true;
  std::string typed = text.str();
  unsigned value = 0;
  // Text with a colon, text that does not begin as a hex number and values that need more than 16
  // bits are left as typed. Reading at most eight digits keeps the value within 32 bits.
  if (typed.find(':') != std::string::npos || std::sscanf(typed.c_str(), "%8X", &value) != 1 ||
      value >= 0x10000)
    return true;
  std::string selector = current.str();
  size_t colon = selector.find(':');
  if (typed.size() <= 4 || colon == std::string::npos)
    return false;
  text = IString(selector.substr(0, colon + 1) + typed.substr(typed.size() - 4));
  return true;
}

// The change list may still hold a pointer to this row, so the entry is forgotten before the erase
// frees the row. A row marked as removed is the exception, as its entry is the removal itself.
void EPDC_Registers::destroy_row(size_t index) {
  if (model_ != nullptr)
    if (EPDC_Dispatcher *dispatcher = model_->session()->dispatcher())
      if (auto *list =
              dynamic_cast<Register_Change_List *>(dispatcher->change_list(EPDC_LIST_REGISTERS)))
        if (rows_[index]->state_word() != Register_Item::row_removed)
          list->forget(rows_[index].get());
  rows_.erase(rows_.begin() + long(index));
}

void EPDC_Registers::release_view() {
  // Makes repeated calls harmless: the thread gets one release for the one view added in
  // open_groups.
  if (!holds_view_)
    return;
  holds_view_ = false;
  thread_->release_view();
}
