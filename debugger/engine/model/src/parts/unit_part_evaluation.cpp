// Expression contexts of parts over compilation units: places are the
// program locations of the parts' views, contexts come from the evaluator
// manager of the session's host.
#include "model/parts/unit_part_evaluation.hpp"

#include "cul/unsigned_bits.hpp"
#include "eval/evaluated_expression.hpp"
#include "eval/evaluation_context.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/scope_node.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/module_address.hpp"
#include "model/locations/epdc_location.hpp"
#include "model/monitors/part_evaluation.hpp"
#include "model/parts/unit_local_symbols.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/model_session.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/epdc_file.hpp"
#include "program/inlined_frames.hpp"
#include "program/program_location.hpp"
#include "program/program_thread.hpp"
#include "program/unit_debug_model.hpp"

namespace {

// Keeps a program location together with the part it was found in. The location is owned, the part
// is a plain pointer that must outlive the place.
class Location_Place : public Code_Place {
public:
  Location_Place(Unit_Part *part, std::unique_ptr<Program_Location> location)
      : part_(part), location_(std::move(location)) {}
  bool is_ambiguous() override { return location_->is_ambiguous() != 0; }
  // Tries the location's entry starts in turn and takes the first whose entry in the part is the
  // very same object as the one asked for. The location is then set again to its own line plus
  // that one address. With no match it returns false and the location stays as it was.
  bool pin_to_entry(EPDC_Entry *entry) override {
    std::vector<const Module_Address *> starts;
    location_->entry_starts(starts);
    for (const Module_Address *start : starts)
      if (static_cast<EPDC_Entry *>(part_->entry_at(*start)) == entry) {
        // A copy, so that set is not handed a pointer obtained from the very location it is
        // changing.
        Module_Address pinned(*start);
        location_->set(location_->line(), &pinned);
        return true;
      }
    return false;
  }
  uint32_t line() override { return location_->line(); }
  Program_Location &location() { return *location_; }

private:
  Unit_Part *part_;
  std::unique_ptr<Program_Location> location_;
};

// The place of a frame: its scope's context, whatever the line alone says.
class Frame_Place : public Location_Place {
public:
  using Location_Place::Location_Place;
  bool is_ambiguous() override { return false; }
  // Reports success without touching the location: frame_place has already given it the context of
  // the frame's scope, so there is no entry left to choose.
  bool pin_to_entry(EPDC_Entry *) override { return true; }
};

// Methods that use their part argument cast it to Unit_Part first; a part of another kind yields
// 0, false or null instead of an error.
class Unit_Part_Evaluation : public Part_Evaluation {
public:
  explicit Unit_Part_Evaluation(EPDC_Model *model) : model_(model), locals_(model) {}

  uint8_t language(EPDC_Part *part) override {
    auto *unit = dynamic_cast<Unit_Part *>(part);
    return unit != nullptr ? unit->language() : 0;
  }
  // True only for a file the unit knows but has no source for. An unknown file number gives false,
  // the same answer as a file with source.
  bool file_without_place(EPDC_Part *part, uint32_t file) override {
    auto *unit = dynamic_cast<Unit_Part *>(part);
    EPDC_File *entry = unit != nullptr ? unit->file(file) : nullptr;
    return entry != nullptr && entry->source() == nullptr;
  }
  std::unique_ptr<Code_Place> source_place(EPDC_Part *part, uint32_t file, uint32_t line,
                                           EPDC_Entry *scope) override {
    auto *unit = dynamic_cast<Unit_Part *>(part);
    if (unit == nullptr || unit->file(file) == nullptr)
      return nullptr;
    // The record turns the file's line into the mixed line that view_place looks up, so the
    // caller's line must not be passed on directly.
    Location_Record record = unit->location_record(1, file, line);
    std::unique_ptr<Code_Place> place = view_place(part, file, record.mixed_line);
    // The result of pinning is dropped on purpose of the return value: a scope that matches no
    // entry still yields the place, unpinned and possibly ambiguous.
    if (place != nullptr && scope != nullptr)
      place->pin_to_entry(scope);
    return place;
  }
  // Gives a place only if the location is exactly where the thread's selected frame stands; any
  // mismatch of module, file or line returns null.
  std::unique_ptr<Code_Place> frame_place(EPDC_Part *part, EPDC_Thread *thread,
                                          const EPDC_Location &location) override {
    auto *unit = dynamic_cast<Unit_Part *>(part);
    Program_Thread *controller = thread != nullptr ? thread->controller() : nullptr;
    Unit_Debug_Model *model = unit != nullptr ? unit->debug_module() : nullptr;
    if (controller == nullptr || model == nullptr)
      return nullptr;
    uint32_t index = 0;
    Unsigned_Bits code(0u);
    Inlined_Frame frame;
    // A frame may belong to another module than the part, so its scope's module is compared with
    // this unit's before anything is looked up in it.
    if (!controller->shown_frame(controller->selected_frame(), index, code, frame) ||
        frame.scope == nullptr || frame.scope->debug_module() != model->machine())
      return nullptr;
    // The frame's source line: the call's for a frame standing at an inlined
    // call, else its code address's.
    const Source_File_Node *file = nullptr;
    uint32_t line = 0;
    if (frame.calling != nullptr) {
      file = call_file(frame.scope, *frame.calling);
      line = frame.calling->call_line;
    } else if (std::unique_ptr<Source_Location> at = controller->source_location(code)) {
      file = static_cast<const Source_File_Node *>(at->file);
      line = at->line;
    }
    if (file == nullptr || line != location.line || unit->file_number_of(file) != location.file)
      return nullptr;
    // The default context serves directly when its scope is the frame's own; otherwise the child
    // context for that scope is asked for. A null default context falls through to the check
    // below.
    Evaluation_Context *top = model->machine()->default_context();
    Evaluation_Context *context =
        top == nullptr || top->scope() == frame.scope ? top : top->child_context(frame.scope);
    if (context == nullptr)
      return nullptr;
    // Built without an address, so the line alone could fit several contexts; setting the context
    // explicitly is what lets Frame_Place answer that it is never ambiguous.
    auto place = std::make_unique<Program_Location>(model->machine(), file, line, nullptr);
    place->set_context(context);
    return std::make_unique<Frame_Place>(unit, std::move(place));
  }
  std::unique_ptr<Code_Place> view_place(EPDC_Part *part, uint32_t view, uint32_t line) override {
    auto *unit = dynamic_cast<Unit_Part *>(part);
    std::unique_ptr<Program_Location> location =
        unit != nullptr ? unit->address_of_line(view, line) : nullptr;
    if (location == nullptr)
      return nullptr;
    return std::make_unique<Location_Place>(unit, std::move(location));
  }
  std::unique_ptr<Code_Place> listing_place(EPDC_Part *part, uint32_t line) override {
    auto *unit = dynamic_cast<Unit_Part *>(part);
    if (unit == nullptr)
      return nullptr;
    // A listing line carries no file of its own, so 0 goes in and the record supplies both the
    // file and the mixed line for view_place.
    Location_Record record = unit->location_record(2, 0, line);
    return view_place(part, record.file, record.mixed_line);
  }
  std::unique_ptr<Evaluated_Expression> expression_at(EPDC_Part *, Code_Place &place,
                                                      const IString &text, EPDC_Thread *thread,
                                                      IString &error_text) override {
    Evaluator_Manager *manager = evaluators();
    // Frame_Place derives from Location_Place and passes this cast too. Any other kind of place
    // returns null with error_text untouched.
    auto *located = dynamic_cast<Location_Place *>(&place);
    if (manager == nullptr || located == nullptr)
      return nullptr;
    return std::unique_ptr<Evaluated_Expression>(manager->expression_at_location(
        &located->location(), text, model_->debuggee(), controller_of(thread), error_text));
  }
  // Used without a place: the unit's module stands in for the location, and the thread's
  // controller is handed over with it. The caller owns the result.
  std::unique_ptr<Evaluated_Expression> expression_in_module(EPDC_Part *part, const IString &text,
                                                             EPDC_Thread *thread,
                                                             IString &error_text) override {
    Evaluator_Manager *manager = evaluators();
    auto *unit = dynamic_cast<Unit_Part *>(part);
    Unit_Debug_Model *module = unit != nullptr ? unit->debug_module() : nullptr;
    if (manager == nullptr || module == nullptr)
      return nullptr;
    return std::unique_ptr<Evaluated_Expression>(manager->expression_in_frame(
        text, module->machine(), model_->debuggee(), controller_of(thread), error_text));
  }
  std::unique_ptr<Evaluated_Expression> pending_expression(const IString &text,
                                                           EPDC_Thread *) override {
    return make_pending_expression(text);
  }
  // Points to a member, so it is valid only as long as this object and must not be deleted.
  Local_Symbol_Source *local_symbols() override { return &locals_; }

private:
  static void *controller_of(EPDC_Thread *thread) {
    return thread != nullptr ? static_cast<void *>(thread->controller()) : nullptr;
  }
  // Walks from session to host on every call and caches nothing, so a host that appears later is
  // found. A gap anywhere in the chain gives null, which both expression methods turn into a null
  // result.
  Evaluator_Manager *evaluators() {
    CUL_OS_Services *os = model_->session() != nullptr ? model_->session()->os_services() : nullptr;
    Engine_Host_Services *host = os != nullptr ? os->host_services() : nullptr;
    return host != nullptr ? host->evaluator_manager(nullptr) : nullptr;
  }

  EPDC_Model *model_;
  Unit_Local_Symbols locals_;
};

// The text of a monitor whose module is not loaded: nothing to evaluate, no
// address, no values.
class Pending_Expression : public Evaluated_Expression {
public:
  explicit Pending_Expression(const IString &text) : text_(text) {}
  const IString &expression_text() override { return text_; }
  Value_Tree_Node *root() override { return nullptr; }
  void evaluate(Thread *) override {}
  uint32_t change_test(uint32_t) override { return 0; }
  void stop_tracking() override {}
  void resume_tracking() override {}
  uint32_t result_address_possible(Thread *) override { return 0; }
  // Leaves the output argument unwritten, so a caller must not read an address from it.
  uint32_t result_address(Thread *, Unsigned_Bits &) override { return 1; }

private:
  IString text_;
};

} // namespace

// The result keeps the plain model pointer, so the model must outlive it.
std::unique_ptr<Part_Evaluation> make_unit_part_evaluation(EPDC_Model *model) {
  return std::make_unique<Unit_Part_Evaluation>(model);
}

std::unique_ptr<Evaluated_Expression> make_pending_expression(const IString &text) {
  return std::make_unique<Pending_Expression>(text);
}
