#include "program/program_thread.hpp"

#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "idsl/address_space.hpp"
#include "idsl/exception_registry.hpp"
#include "idsl/instruction_info.hpp"
#include "idsl/location.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "idsl/process.hpp"
#include "idsl/section.hpp"
#include "idsl/thread.hpp"
#include "images/image_file.hpp"
#include "program/debuggee_program.hpp"
#include "program/inlined_frames.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_location.hpp"
#include "program/program_process.hpp"
#include "program/source_file_node.hpp"
#include "program/stack_frame.hpp"
#include "program/symbol_address.hpp"
#include "program/unit_debug_model.hpp"
#include "program/unit_scope.hpp"

#include <algorithm>
#include <utility>

namespace {

template <class T> void remove_first(std::vector<T *> &list, T *entry) {
  auto found = std::find(list.begin(), list.end(), entry);
  if (found != list.end())
    list.erase(found);
}

std::vector<const Location_Range *> views(const std::vector<std::unique_ptr<Location_Range>> &all) {
  std::vector<const Location_Range *> out;
  out.reserve(all.size());
  for (const std::unique_ptr<Location_Range> &range : all)
    out.push_back(range.get());
  return out;
}

} // namespace

Program_Thread::Program_Thread(Program_Process *process, Thread *thread)
    : thread_(thread), process_(process) {
  listeners_.reserve(4);
  notice_listeners_.reserve(4);
}

Program_Thread::~Program_Thread() {
  if (thread_ == nullptr)
    return;
  if (!notice_listeners_.empty())
    thread_->remove_context_listener(this);
  thread_->remove_stop_listener(this);
}

int Program_Thread::step_from_location(const Program_Location &location, uint8_t kind) {
  if (line_step_.active && line_step_.by_rows)
    return step_in_row(kind) ? 1 : 0;
  Range_List module_ranges;
  if (module_cache_ != nullptr)
    module_cache_->location_code_ranges(module_ranges, location);
  std::vector<std::unique_ptr<Location_Range>> machine_ranges;
  for (const std::unique_ptr<Module_Range> &range : module_ranges)
    process_->to_machine_ranges(machine_ranges, *range);
  if (machine_ranges.empty())
    return 0;
  thread_->run_in_ranges(views(machine_ranges), kind, 0);
  return 1;
}

void Program_Thread::step_here(uint8_t kind) {
  std::unique_ptr<Program_Location> location = current_location();
  if (location != nullptr) {
    switch (kind) {
    case 0:
      step_0_from(*location);
      break;
    case 1:
      step_1_from(*location);
      break;
    case 2:
      step_2_from(*location);
      break;
    default:
      step_3_from(*location);
      break;
    }
    return;
  }
  if (kind == 2) {
    thread_->machine_step_2();
    return;
  }
  if (kind == 3) {
    thread_->machine_step_3();
    return;
  }
  Address_Space *space = thread_->process()->address_space();
  std::vector<std::unique_ptr<Location_Range>> ranges;
  ranges.push_back(space->make_range(thread_->location(), Unsigned_Bits(1u)));
  thread_->run_in_ranges(views(ranges), kind, 0);
}

void Program_Thread::step_0() { step_here(0); }
int Program_Thread::step_0_from(const Program_Location &location) {
  return step_from_location(location, 0);
}
void Program_Thread::step_1() { step_here(1); }
int Program_Thread::step_1_from(const Program_Location &location) {
  return step_from_location(location, 1);
}
void Program_Thread::step_2() { step_here(2); }
int Program_Thread::step_2_from(const Program_Location &location) {
  return step_from_location(location, 2);
}
void Program_Thread::step_3() { step_here(3); }
int Program_Thread::step_3_from(const Program_Location &location) {
  return step_from_location(location, 3);
}

int Program_Thread::skip_entry_code() {
  std::unique_ptr<Location> here = thread_->location().clone();
  if (location_at(*here) == nullptr)
    return 0;
  Symbol_Address *symbol = symbol_at(*here);
  if (symbol == nullptr)
    return 0;
  const Module_Range &entry_code = symbol->code_range();
  if (entry_code.length().low_word() == 0)
    return 0;
  std::vector<std::unique_ptr<Location_Range>> ranges;
  process_->to_machine_ranges(ranges, entry_code);
  for (const std::unique_ptr<Location_Range> &range : ranges)
    if (range->contains_location(*here)) {
      thread_->run_in_ranges(views(ranges), 3, 1);
      return 1;
    }
  return 0;
}

std::unique_ptr<Program_Location> Program_Thread::current_location() {
  if (thread_ == nullptr)
    return nullptr;
  return location_at(thread_->location());
}

Module_Debug_Model *Program_Thread::module_for(const Location &address) {
  Section *segment = const_cast<Location &>(address).section();
  if (segment == nullptr)
    return nullptr;
  Module *module = segment->module();
  if (module_cache_ != nullptr && module_cache_->matches(module) != 0)
    return module_cache_;
  Debuggee_Program *program = process_ == nullptr ? nullptr : process_->program();
  if (program == nullptr)
    return nullptr;
  Module_Debug_Model *found = program->known_module_for(module);
  if (found != nullptr)
    module_cache_ = found;
  return found;
}

void Program_Thread::forget_module(Module_Debug_Model *module) {
  if (module_cache_ == module)
    module_cache_ = nullptr;
}

std::unique_ptr<Program_Location> Program_Thread::location_at(const Location &address) {
  std::vector<Module_Address> forms;
  process_->to_module_address(forms, address.address());
  if (forms.size() != 1)
    return nullptr;
  Module_Debug_Model *module = module_for(address);
  if (module == nullptr)
    return nullptr;
  Location_List locations;
  module->locations_at(locations, forms.front());
  if (locations.size() != 1)
    return nullptr;
  return std::move(locations.front());
}

Symbol_Address *Program_Thread::symbol_at(const Location &address) {
  Section *segment = const_cast<Location &>(address).section();
  if (segment == nullptr)
    return nullptr;
  const Unsigned_Bits offset = address.address() - segment->start().address();
  Module_Debug_Model *module = module_for(address);
  if (module == nullptr)
    return nullptr;
  return module->symbol_at(Module_Address(module->image_file()->name(), segment->number(), offset));
}

int Program_Thread::is_for(Thread *thread) {
  if (thread == nullptr || thread_ == nullptr)
    return thread == thread_ ? 1 : 0;
  return thread->name() == thread_->name() ? 1 : 0;
}

const Exception_Kind *Program_Thread::exception_kind(uint32_t number) const {
  Exception_Registry *registry = thread_ != nullptr ? thread_->exception_registry() : nullptr;
  if (registry == nullptr || number >= registry->kind_count())
    return nullptr;
  return registry->kind_at(number);
}

bool Program_Thread::exception_place(Thread::Exception_Place &place) const {
  return thread_ != nullptr && thread_->exception_place(place);
}

void Program_Thread::add_listener(Program_Thread_Listener *listener) {
  listeners_.push_back(listener);
}

void Program_Thread::add_notice_listener(Program_Thread_Notice_Listener *listener) {
  if (notice_listeners_.empty() && thread_ != nullptr)
    thread_->add_context_listener(this);
  notice_listeners_.push_back(listener);
}

void Program_Thread::remove_listener(Program_Thread_Listener *listener) {
  remove_first(listeners_, listener);
}

void Program_Thread::remove_notice_listener(Program_Thread_Notice_Listener *listener) {
  const size_t before = notice_listeners_.size();
  remove_first(notice_listeners_, listener);
  if (before != 0 && notice_listeners_.empty() && thread_ != nullptr)
    thread_->remove_context_listener(this);
}

void Program_Thread::stopped_with(Thread *, uint32_t word) {
  for (size_t i = 0; i < listeners_.size(); ++i)
    listeners_[i]->file_known(this, word);
}

void Program_Thread::stopped(Thread *) {
  for (size_t i = 0; i < listeners_.size(); ++i)
    listeners_[i]->note_1(this);
}

void Program_Thread::signaled(Thread *, uint32_t first, uint32_t second) {
  for (size_t i = 0; i < listeners_.size(); ++i)
    listeners_[i]->signaled(this, first, second);
}

void Program_Thread::process_stopped(Thread *) {
  // Another thread's stop: this one ran too.
  if (!reported_stop_)
    held_at_start_ = false;
  reported_stop_ = false;
  // A new stop: what was entered and gone to belongs to the last one.
  hidden_known_ = false;
  selected_frame_ = 0;
  for (size_t i = 0; i < listeners_.size(); ++i)
    listeners_[i]->note_3(this);
}

void Program_Thread::stopped_for_report(Thread *) {
  held_at_start_ = start_reached_;
  start_reached_ = false;
  reported_stop_ = true;
  for (size_t i = 0; i < listeners_.size(); ++i)
    listeners_[i]->stopped(this, pending_events_);
  pending_events_.clear();
  temporary_stop_ = false;
}

void Program_Thread::context_changed(Thread *, const HSL_Register *reg) {
  for (size_t i = 0; i < notice_listeners_.size(); ++i)
    notice_listeners_[i]->notice(this, reg);
}

// The engine core's run control; the range steps are the step kinds.
void Program_Thread::step_mode(uint8_t mode) {
  begin_line_step(nullptr, mode);
  step_here(mode > 3 ? 3 : mode);
}

namespace {

// The thread's source location when it was asked for.
class Location_Position : public Program_Position {
public:
  explicit Location_Position(std::unique_ptr<Program_Location> location)
      : location_(std::move(location)) {}
  const Program_Location &location() const { return *location_; }

private:
  std::unique_ptr<Program_Location> location_;
};

} // namespace

void Program_Thread::step_from(const Program_Position &position, uint8_t mode) {
  const auto *at = dynamic_cast<const Location_Position *>(&position);
  if (at == nullptr) {
    step_mode(mode);
    return;
  }
  begin_line_step(&at->location(), mode);
  if (step_from_location(at->location(), mode) == 0)
    step_mode(mode);
}

void Program_Thread::begin_line_step(const Program_Location *location, uint8_t mode) {
  line_step_ = Line_Step();
  if (location == nullptr || thread_ == nullptr)
    return;
  line_step_.active = true;
  line_step_.mode = mode;
  line_step_.source = location->source();
  line_step_.line = location->line();
  // Counted before the thread runs: its frames cannot be read while it does.
  line_step_.depth = thread_->frame_count();
  // Where inlined calls begin that the thread has not entered, it steps from
  // the line of the outermost call, as a person sees it standing there.
  const std::vector<Inlined_Frame> shown = shown_frames(0, thread_->current_pc());
  line_step_.inlined_depth = uint32_t(shown.size() - 1);
  const Inlined_Frame &here = shown.front();
  if (here.calling != nullptr)
    if (Source_File_Node *file = call_file(here.scope, *here.calling)) {
      line_step_.source = file;
      line_step_.line = here.calling->call_line;
    }
  Unit_Scope::Row_Span span;
  line_step_.by_rows = row_span_at(thread_->current_pc(), span);
}

bool Program_Thread::row_span_at(const Unsigned_Bits &address, Unit_Scope::Row_Span &out) {
  if (thread_ == nullptr || thread_->process() == nullptr || process_ == nullptr)
    return false;
  std::unique_ptr<Address_Location> at =
      thread_->process()->address_space()->make_location(address);
  std::vector<Module_Address> forms;
  process_->to_module_address(forms, address);
  Module_Debug_Model *module = at != nullptr ? module_for(*at) : nullptr;
  Unit_Debug_Model *unit =
      forms.empty() || module == nullptr ? nullptr : module->unit_at(forms.front());
  return unit != nullptr && unit->machine()->row_span_at(forms.front(), out);
}

bool Program_Thread::step_in_row(uint8_t kind) {
  Unit_Scope::Row_Span span;
  if (!row_span_at(thread_->current_pc(), span) || span.code == nullptr)
    return false;
  std::vector<std::unique_ptr<Location_Range>> machine_ranges;
  process_->to_machine_ranges(machine_ranges, *span.code);
  if (machine_ranges.empty())
    return false;
  thread_->run_in_ranges(views(machine_ranges), kind, 0);
  return true;
}

// Where a debugger's step through optimised code stops: at the start of a row
// of another line that begins a statement, or in a function the step went
// into. In the middle of a row (a return into the caller's line, a jump into
// a loop's) the step takes that row's line as the one it stands in and runs
// on; at the start of a row of another line that begins no statement it runs
// on in the line it had.
uint32_t Program_Thread::continue_step_by_rows() {
  const Unsigned_Bits pc = thread_->current_pc();
  Unit_Scope::Row_Span span;
  std::vector<Module_Address> forms;
  process_->to_module_address(forms, pc);
  if (forms.empty() || !row_span_at(pc, span) || span.source == nullptr || span.code == nullptr) {
    line_step_ = Line_Step();
    return 0;
  }
  const uint32_t depth = thread_->frame_count();
  if (depth > line_step_.depth) {
    line_step_ = Line_Step();
    return 0;
  }
  bool refresh = true;
  const bool at_start = span.code->offset() == forms.front().offset();
  if (at_start && (span.source != line_step_.source || span.line != line_step_.line)) {
    if (span.statement) {
      line_step_ = Line_Step();
      return 0;
    }
    if (depth == line_step_.depth)
      refresh = false;
    else
      span.line = 0; // another frame: no line of it counts as the one stood in
  }
  if (refresh) {
    line_step_.source = span.source;
    line_step_.line = span.line;
    line_step_.depth = depth;
  }
  if (!step_in_row(line_step_.mode)) {
    line_step_ = Line_Step();
    return 0;
  }
  return 1;
}

bool Program_Thread::run_through(const Inlined_Frame &frame, uint8_t mode) {
  Unit_Scope *unit = frame.scope == nullptr ? nullptr : frame.scope->debug_module();
  if (frame.inlined == nullptr || unit == nullptr || unit->owner() == nullptr)
    return false;
  Module_Range range(unit->owner()->module_name(), frame.inlined->segment,
                     Unsigned_Bits(frame.inlined->offset), Unsigned_Bits(frame.inlined->length));
  std::vector<std::unique_ptr<Location_Range>> machine_ranges;
  process_->to_machine_ranges(machine_ranges, range);
  if (machine_ranges.empty())
    return false;
  thread_->run_in_ranges(views(machine_ranges), mode, 0);
  return true;
}

// In the frame the step started in: at the start of inlined calls, a step
// into stops there (and enters the outermost when the call is on the line
// it stepped from), a step over stops at the call's line when that is
// another line and else runs through the call; inside inlined calls it had
// not entered, a step into stops and a step over runs on through them.
int Program_Thread::step_at_inlined_calls() {
  if (thread_->frame_count() != line_step_.depth)
    return -1;
  const Unsigned_Bits pc = thread_->current_pc();
  std::vector<Module_Address> forms;
  process_->to_module_address(forms, pc);
  const std::vector<Inlined_Frame> frames = inlined_frames(scope_at(pc));
  if (forms.empty() || frames.size() < 2)
    return -1;
  const bool over = line_step_.mode == 3;
  const uint32_t beginning = inlined_calls_beginning_at(frames, forms.front().section(),
                                                        forms.front().offset().low_word());
  if (beginning != 0) {
    const Inlined_Frame &outermost = frames[beginning - 1];
    const bool same_line = call_file(outermost.scope, *outermost.inlined) == line_step_.source &&
                           outermost.inlined->call_line == line_step_.line;
    if (over && same_line && run_through(outermost, 3))
      return 1;
    if (!over && same_line) {
      hidden_inlined_ = beginning - 1;
      hidden_known_ = true;
    }
    return 0;
  }
  const uint32_t entered = uint32_t(frames.size() - 1);
  if (entered <= line_step_.inlined_depth)
    return -1;
  if (!over)
    return 0;
  return run_through(frames[entered - line_step_.inlined_depth - 1], 3) ? 1 : -1;
}

bool Program_Thread::starts_line_range(const Program_Location &location,
                                       const Unsigned_Bits &address) {
  Range_List module_ranges;
  if (module_cache_ != nullptr)
    module_cache_->location_code_ranges(module_ranges, location);
  std::vector<std::unique_ptr<Location_Range>> machine_ranges;
  for (const std::unique_ptr<Module_Range> &range : module_ranges)
    process_->to_machine_ranges(machine_ranges, *range);
  for (const std::unique_ptr<Location_Range> &range : machine_ranges)
    if (range->start() != nullptr && range->start()->address() == address)
      return true;
  return false;
}

uint32_t Program_Thread::continue_step() {
  if (return_through_.active && thread_ != nullptr) {
    const Return_Through through = return_through_;
    return_through_ = Return_Through();
    if (thread_->frame_count() != through.depth)
      return 0;
    // The frame returned to is shown where it stands outside the inlined
    // calls its call was made from: on through the rest of their code.
    const std::vector<Inlined_Frame> frames = inlined_frames(scope_at(thread_->current_pc()));
    if (frames.size() < through.outside + 2)
      return 0;
    return run_through(frames[frames.size() - 2 - through.outside], 3) ? 1 : 0;
  }
  if (!line_step_.active || thread_ == nullptr)
    return 0;
  // Into a function: on past its entry code, once for each line run.
  if (line_step_.mode == 1 && !line_step_.entry_skipped && skip_entry_code() != 0) {
    line_step_.entry_skipped = true;
    return 1;
  }
  std::unique_ptr<Program_Location> here = current_location();
  if (here == nullptr) {
    line_step_ = Line_Step();
    return 0;
  }
  if (const int inlined = step_at_inlined_calls(); inlined >= 0) {
    if (inlined == 0)
      line_step_ = Line_Step();
    return uint32_t(inlined);
  }
  if (line_step_.by_rows)
    return continue_step_by_rows();
  // The start of another line ends the step, and so does the start of a
  // line in a function the step went into. Inside a line (a return into the
  // middle of the caller's line, a jump into the middle of a loop's line),
  // or back at the start of the line stepped from, the step goes on in the
  // ranges of the line it is in.
  if (starts_line_range(*here, thread_->current_pc())) {
    const bool other_line = here->source() != line_step_.source || here->line() != line_step_.line;
    if (other_line || thread_->frame_count() > line_step_.depth) {
      line_step_ = Line_Step();
      return 0;
    }
  }
  begin_line_step(here.get(), line_step_.mode);
  if (step_from_location(*here, line_step_.mode) == 0) {
    line_step_ = Line_Step();
    return 0;
  }
  return 1;
}

std::unique_ptr<Program_Position> Program_Thread::current_position() {
  std::unique_ptr<Program_Location> location = current_location();
  if (location == nullptr || location->source() == nullptr)
    return nullptr;
  return std::make_unique<Location_Position>(std::move(location));
}

std::unique_ptr<Source_Location> Program_Thread::source_location(const Unsigned_Bits &address) {
  if (thread_ == nullptr || thread_->process() == nullptr)
    return nullptr;
  std::unique_ptr<Address_Location> at =
      thread_->process()->address_space()->make_location(address);
  std::unique_ptr<Program_Location> location = at != nullptr ? location_at(*at) : nullptr;
  if (location == nullptr || location->source() == nullptr)
    return nullptr;
  auto found = std::make_unique<Source_Location>();
  found->file = location->source();
  found->file_name = location->source()->name();
  found->line = location->line();
  return found;
}

Unsigned_Bits Program_Thread::current_address() {
  return thread_ == nullptr ? Unsigned_Bits(0u) : thread_->current_pc();
}

bool Program_Thread::caller_return_address(Unsigned_Bits &address) {
  if (thread_ == nullptr)
    return false;
  // Frame 1 is the caller's: its code address is where the current one returns.
  Stack_Frame frame;
  if (thread_->get_frame(frame, 1) != 0 || frame.code_address() == nullptr)
    return false;
  address = frame.code_address()->address();
  return true;
}

// The word is the number of frames shown to return from: out of the code of
// inlined calls in the innermost stack frame the thread runs on through that
// code; otherwise it returns from the stack frames up to the one it goes back to.
uint16_t Program_Thread::step_with_word(uint32_t word) {
  line_step_ = Line_Step();
  return_through_ = Return_Through();
  if (thread_ == nullptr)
    return 1;
  uint32_t index = 0, inner_index = 0;
  Unsigned_Bits code(0u);
  Inlined_Frame target, leaving;
  if (word == 0 || !shown_frame(word, index, code, target))
    return thread_->step_return(word);
  if (index == 0 && shown_frame(word - 1, inner_index, code, leaving) && run_through(leaving, 3))
    return 0;
  // The frame returned to stands outside inlined calls of its real frame:
  // at the return the thread is inside them, and runs on out of them.
  if (index != 0 && target.level != 0)
    return_through_ = {true, thread_->frame_count() - index,
                       uint32_t(shown_frames(index, code).size()) - 1 - target.level};
  // A function that ended in a jump to its callee is never returned to: the
  // step goes back to the frame that called it.
  Stack_Frame stack;
  while (index != 0 && thread_->get_frame(stack, index) == 0 && stack.registers().tail_call) {
    ++index;
    return_through_ = Return_Through();
  }
  const uint16_t answer = thread_->step_return(index == 0 ? word : index);
  if (answer != 0)
    return_through_ = Return_Through();
  return answer;
}

uint8_t Program_Thread::state() { return thread_ == nullptr ? 0 : thread_->state(); }

uint8_t Program_Thread::run_permission() { return thread_ == nullptr ? 0 : thread_->is_thawed(); }

uint16_t Program_Thread::run_in_line_ranges(const Program_Position *position, uint8_t mode) {
  if (thread_ == nullptr)
    return 1;
  const auto *at = dynamic_cast<const Location_Position *>(position);
  begin_line_step(at != nullptr ? &at->location() : nullptr, mode);
  if (at != nullptr && step_from_location(at->location(), mode) != 0)
    return 0;
  line_step_ = Line_Step();
  // The range of the instruction at the current address, run in the step
  // mode: mode 1 follows a call and runs on through code without debug data.
  const Unsigned_Bits pc = thread_->current_pc();
  std::unique_ptr<Instruction_Info> instruction = thread_->decode_instruction(pc, nullptr);
  const uint32_t length = instruction != nullptr ? instruction->length() : 1;
  std::vector<std::unique_ptr<Location_Range>> ranges;
  ranges.push_back(thread_->process()->address_space()->make_range(pc, Unsigned_Bits(length)));
  return thread_->run_in_ranges(views(ranges), mode, 0);
}

uint16_t Program_Thread::instruction_step(uint8_t mode) {
  line_step_ = Line_Step();
  if (thread_ == nullptr)
    return 1;
  return mode == 2 ? thread_->machine_step_2() : thread_->machine_step_3();
}

uint16_t Program_Thread::continue_run() {
  line_step_ = Line_Step();
  return thread_ == nullptr ? 1 : thread_->run();
}

uint16_t Program_Thread::run_type10() { return continue_run(); }

uint16_t Program_Thread::resume() { return continue_run(); }

uint16_t Program_Thread::set_next_instruction(const Unsigned_Bits &address) {
  return thread_ == nullptr ? 1 : thread_->set_pc_register(address);
}

bool Program_Thread::owns_hit() { return false; }

Scope_Node *Program_Thread::scope_at(const Unsigned_Bits &address) {
  if (thread_ == nullptr || thread_->process() == nullptr || process_ == nullptr)
    return nullptr;
  std::unique_ptr<Address_Location> at =
      thread_->process()->address_space()->make_location(address);
  std::vector<Module_Address> forms;
  process_->to_module_address(forms, address);
  Module_Debug_Model *module = at != nullptr ? module_for(*at) : nullptr;
  if (forms.empty() || module == nullptr)
    return nullptr;
  Unit_Debug_Model *unit = module->unit_at(forms.front());
  Evaluation_Context *found =
      unit == nullptr ? nullptr : unit->machine()->owner_lookup(forms.front());
  return found == nullptr ? nullptr : found->scope();
}

uint32_t Program_Thread::hidden_inlined() {
  if (hidden_known_ || thread_ == nullptr)
    return hidden_inlined_;
  hidden_known_ = true;
  hidden_inlined_ = 0;
  const Unsigned_Bits pc = thread_->current_pc();
  std::vector<Module_Address> forms;
  if (process_ != nullptr)
    process_->to_module_address(forms, pc);
  if (forms.empty())
    return 0;
  hidden_inlined_ = inlined_calls_beginning_at(
      inlined_frames(scope_at(pc)), forms.front().section(), forms.front().offset().low_word());
  return hidden_inlined_;
}

std::vector<Inlined_Frame> Program_Thread::shown_frames(uint32_t index, const Unsigned_Bits &code) {
  std::vector<Inlined_Frame> frames = inlined_frames(scope_at(code));
  if (frames.empty())
    return {Inlined_Frame{}};
  if (index == 0)
    frames.erase(frames.begin(),
                 frames.begin() + std::min<size_t>(hidden_inlined(), frames.size() - 1));
  return frames;
}

bool Program_Thread::shown_frame(uint32_t shown, uint32_t &index, Unsigned_Bits &code,
                                 Inlined_Frame &frame) {
  if (thread_ == nullptr)
    return false;
  Stack_Frame stack;
  for (index = 0; thread_->get_frame(stack, index) == 0; ++index) {
    if (stack.code_address() == nullptr)
      return false;
    code = stack.code_address()->address();
    const std::vector<Inlined_Frame> frames = shown_frames(index, code);
    if (shown < frames.size()) {
      frame = frames[shown];
      return true;
    }
    shown -= uint32_t(frames.size());
  }
  return false;
}

void Program_Thread::show_inlined_down_to(const std::vector<const Block_Record *> &calls) {
  if (thread_ == nullptr || process_ == nullptr)
    return;
  const Unsigned_Bits pc = thread_->current_pc();
  std::vector<Module_Address> forms;
  process_->to_module_address(forms, pc);
  if (forms.empty())
    return;
  const std::vector<Inlined_Frame> frames = inlined_frames(scope_at(pc));
  const uint32_t beginning = inlined_calls_beginning_at(frames, forms.front().section(),
                                                        forms.front().offset().low_word());
  uint32_t hidden = 0;
  for (; hidden < beginning; ++hidden) {
    const Block_Record *call = frames[hidden].inlined;
    if (std::find(calls.begin(), calls.end(), nullptr) != calls.end() ||
        std::find(calls.begin(), calls.end(), call) != calls.end())
      break;
  }
  // Only a breakpoint of a call or a line changes what a stop shows.
  if (hidden == beginning && std::find(calls.begin(), calls.end(), nullptr) == calls.end())
    return;
  hidden_inlined_ = hidden;
  hidden_known_ = true;
}

bool Program_Thread::enter_inlined() {
  if (hidden_inlined() == 0)
    return false;
  --hidden_inlined_;
  // The frames shown change as when the thread's registers do: what was made
  // of them goes.
  for (size_t i = 0; i < notice_listeners_.size(); ++i)
    notice_listeners_[i]->notice(this, nullptr);
  return true;
}
