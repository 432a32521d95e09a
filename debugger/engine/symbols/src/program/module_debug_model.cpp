/*
 * Answers questions about one image by passing them to models of its units, which are built on
 * demand. Slot i of the model list belongs to unit i of the image, and an empty slot means that no
 * model exists yet or none could be made. Several lookups try the unit that answered last before
 * they search. Process modules attached to the image are listed here, and each change is reported
 * to the program, whose index depends on it.
 */
#include "program/module_debug_model.hpp"

#include "eval/evaluation_context.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "idsl/section.hpp"
#include "images/executable_image.hpp"
#include "images/image_file.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_location.hpp"
#include "program/source_position.hpp"
#include "readers/debug_module.hpp"

// The unit list is kept as a pointer into the image, so the image must outlive this model. Only
// empty slots are made here; no unit model is built.
Module_Debug_Model::Module_Debug_Model(std::unique_ptr<Image_File> file, Executable_Image *image,
                                       Program_Model *model, Debuggee_Program *program,
                                       Evaluator_Manager *manager,
                                       Evaluation_Context_Source *contexts)
    : Module_Model_Base(std::move(file), image, model, program), units_(&image->modules()),
      manager_(manager), contexts_(contexts) {
  attached_.reserve(2);
  fill_unit_slots();
}

// The program is told only if attachments remain. Units go in reverse order, and the contexts of a
// unit are forgotten before its model is reset, because the machine() that names them is reached
// through that model.
Module_Debug_Model::~Module_Debug_Model() {
  if (program() != nullptr && !attached_.empty())
    program()->note_module_gone(this);
  for (auto slot = unit_models_.rbegin(); slot != unit_models_.rend(); ++slot) {
    if (contexts_ != nullptr && *slot != nullptr)
      contexts_->forget_unit(*(*slot)->machine());
    slot->reset();
  }
}

// Only ever grows the list. If the image goes from three units to five, slots 3 and 4 are added
// empty and the existing models stay in place.
void Module_Debug_Model::fill_unit_slots() {
  if (unit_models_.size() < units_->count())
    unit_models_.resize(units_->count());
}

// Does not look for duplicates: a module attached twice is listed twice, and detach() takes out
// one entry per call, the latest first.
void Module_Debug_Model::attach(Module *process_module) {
  attached_.push_back(process_module);
  if (program() != nullptr)
    program()->note_attached(this, process_module);
}

uint32_t Module_Debug_Model::detach(Module *process_module) {
  for (size_t i = attached_.size(); i-- > 0;) {
    if (attached_[i] == process_module) {
      attached_.erase(attached_.begin() + static_cast<std::ptrdiff_t>(i));
      if (program() != nullptr)
        program()->note_detached(this, process_module);
      return 1;
    }
  }
  return 0;
}

// The slot must exist, so callers run fill_unit_slots() first. A unit without a compile unit
// leaves its slot empty and gives null, and the next request tries again.
Unit_Debug_Model *Module_Debug_Model::make_unit_model(uint32_t index) {
  Debug_Module *unit = units_->at(index);
  Compile_Unit *compile_unit = unit_table().unit_for(unit);
  if (compile_unit != nullptr)
    unit_models_[index] = std::make_unique<Unit_Debug_Model>(this, manager_, unit, compile_unit);
  return unit_models_[index].get();
}

bool Module_Debug_Model::is_this_image(const Module_Address &address) {
  return image_file()->name() == address.module_name();
}

// Builds whatever is missing, yet entries can still be null where no compile unit was found, so
// callers must test each one.
const std::vector<std::unique_ptr<Unit_Debug_Model>> &Module_Debug_Model::all_units() {
  fill_unit_slots();
  for (uint32_t i = 0; i < unit_models_.size(); ++i)
    if (unit_models_[i] == nullptr)
      make_unit_model(i);
  return unit_models_;
}

uint32_t Module_Debug_Model::owns_machine(const Unit_Scope &machine) {
  if (last_found_ != nullptr && machine == *last_found_->machine())
    return 1;
  return unit_of_machine(machine) != nullptr ? 1 : 0;
}

// Searches only models already built and creates none; a unit whose slot is empty is not found.
Unit_Debug_Model *Module_Debug_Model::unit_of_machine(const Unit_Scope &machine) {
  for (const std::unique_ptr<Unit_Debug_Model> &model : unit_models_)
    if (model != nullptr && machine == *model->machine())
      return last_found_ = model.get();
  return nullptr;
}

// Goes through all_units(), so the first call may build a model for every unit of the image. If
// several units list the file, the first in unit order wins.
Unit_Debug_Model *Module_Debug_Model::unit_with_file(const IString &name) {
  for (const std::unique_ptr<Unit_Debug_Model> &model : all_units()) {
    if (model == nullptr)
      continue;
    for (const Source_File_Node *node : model->source_files())
      if (node->name() == name)
        return last_found_ = model.get();
  }
  return nullptr;
}

Unit_Debug_Model *Module_Debug_Model::unit_at(const Module_Address &address) {
  if (!is_this_image(address))
    return nullptr;
  // Neighbouring addresses tend to fall in the same unit, so its ranges are tried before the
  // search over all units.
  if (last_found_ != nullptr)
    for (const std::unique_ptr<Unit_Range> &range : last_found_->compile_unit()->ranges())
      if (range->holds(address) != 0)
        return last_found_;
  fill_unit_slots();
  for (uint32_t i = 0; i < units_->count(); ++i) {
    if (units_->at(i)->find_range(address.section(), address.offset().low_word()) == nullptr)
      continue;
    // Once a unit holds the address the search ends, even if no model can be made for it; the
    // result is then null.
    if (unit_models_[i] == nullptr && make_unit_model(i) != nullptr)
      last_found_ = unit_models_[i].get();
    return unit_models_[i].get();
  }
  return nullptr;
}

Unit_Debug_Model *Module_Debug_Model::unit_for(Debug_Module *unit) {
  if (last_found_ != nullptr && last_found_->unit() == unit)
    return last_found_;
  fill_unit_slots();
  for (uint32_t i = 0; i < units_->count(); ++i) {
    if (units_->at(i) != unit)
      continue;
    if (unit_models_[i] == nullptr)
      make_unit_model(i);
    // Also stores a null when no model could be made, which is why users of last_found_ test it
    // first.
    return last_found_ = unit_models_[i].get();
  }
  return nullptr;
}

// Asks the last unit, then the other models already built, and only then lets unit_at() build one.
// The image test comes first because section and offset mean nothing in another image.
Symbol_Address *Module_Debug_Model::symbol_at(const Module_Address &address) {
  if (!is_this_image(address))
    return nullptr;
  if (last_found_ != nullptr)
    if (Symbol_Address *symbol = last_found_->symbol_at(address))
      return symbol;
  for (const std::unique_ptr<Unit_Debug_Model> &model : unit_models_) {
    if (model == nullptr || model.get() == last_found_)
      continue;
    if (Symbol_Address *symbol = model->symbol_at(address)) {
      last_found_ = model.get();
      return symbol;
    }
  }
  // The unit that holds the address may have no model yet.
  Unit_Debug_Model *model = unit_at(address);
  return model == nullptr ? nullptr : model->symbol_at(address);
}

uint32_t Module_Debug_Model::symbol_offset(const IString &unit_name, const IString &symbol_name) {
  return unit_table().symbol_offset(unit_name, symbol_name).low_word();
}

// The first unit with an entry symbol decides; the image's own entry point serves only when no
// unit has one. Null if both are missing.
std::unique_ptr<Module_Address> Module_Debug_Model::entry_address(uint32_t past_prologue) {
  Executable_Image *image = unit_table().image();
  for (uint32_t i = 0; i < units_->count(); ++i) {
    Debug_Module *unit = units_->at(i);
    Entry_Record *entry = unit == nullptr ? nullptr : image->entry_symbol(*unit);
    if (entry == nullptr)
      continue;
    uint32_t section = entry->section == nullptr ? 0 : entry->section->number;
    uint32_t offset = entry->offset;
    Code_Range extent;
    // The offset moves past the prologue only if the record returned has the same section and
    // offset as the entry. With an extent at 4096 of length 8, the result is 4104; otherwise the
    // entry's own offset stays.
    Entry_Record *holder = past_prologue != 0 ? unit->entry_past_prologue(*entry, extent) : nullptr;
    if (holder != nullptr && holder->section == entry->section && holder->offset == entry->offset)
      offset = extent.offset + extent.length;
    return std::make_unique<Module_Address>(image_file()->name(), section, offset);
  }
  if (image->entry_point() != nullptr)
    return std::make_unique<Module_Address>(*image->entry_point());
  return nullptr;
}

// Needs an attached module, since the image knows only the section's number while the Section
// object belongs to the process. The first attached module is used, and null is returned if it has
// no section of that number.
Section *Module_Debug_Model::data_section() {
  if (attached_.empty())
    return nullptr;
  const Image_Section *data = unit_table().image()->data_section();
  if (data == nullptr)
    return nullptr;
  CUL_Pointer_List<Section> &sections = attached_.front()->sections();
  for (uint32_t i = 0; i < sections.count(); ++i)
    if (sections.at(i) != nullptr && sections.at(i)->number() == data->number)
      return sections.at(i);
  return nullptr;
}

// Only the first unit that lists the file is asked, as in the two methods below. If none does, out
// is left as it was.
void Module_Debug_Model::addresses_of(Address_List &out, const Source_Position &position) {
  IString name;
  if (Unit_Debug_Model *model = unit_with_file(position.copy_file_name(name)))
    model->addresses_of(out, position);
}

void Module_Debug_Model::code_ranges_of(Range_List &out, const Source_Position &position) {
  IString name;
  if (Unit_Debug_Model *model = unit_with_file(position.copy_file_name(name)))
    model->code_ranges_of(out, position);
}

void Module_Debug_Model::locations_of(Location_List &out, const Source_Position &position) {
  IString name;
  if (Unit_Debug_Model *model = unit_with_file(position.copy_file_name(name)))
    model->locations_of(out, position);
}

// Collects matches from all units before converting them, so one name can add several addresses. A
// record without a section gets section number 0.
void Module_Debug_Model::addresses_named(Address_List &out, const IString &name) {
  CUL_Pointer_List<Entry_Record> found(4);
  for (uint32_t i = 0; i < units_->count(); ++i)
    if (units_->at(i) != nullptr)
      units_->at(i)->publics_named(found, name);
  for (uint32_t i = 0; i < found.count(); ++i) {
    const Entry_Record *record = found.at(i);
    out.push_back(std::make_unique<Module_Address>(
        image_file()->name(), record->section == nullptr ? 0 : record->section->number,
        record->offset));
  }
}

void Module_Debug_Model::location_code_ranges(Range_List &out, const Program_Location &location) {
  location.owner()->ranges_of_location(out, location);
}

void Module_Debug_Model::locations_at(Location_List &out, const Module_Address &address) {
  if (Unit_Debug_Model *model = unit_at(address))
    model->locations_at(out, address);
}

// An attached module matches by pointer, without a look at its image. Any other matches if its
// image has the same name; a module without an image does not.
uint32_t Module_Debug_Model::matches(Module *process_module) {
  for (Module *attached : attached_)
    if (attached == process_module)
      return 1;
  Image_File *image = process_module == nullptr ? nullptr : process_module->image();
  return image != nullptr && image->name() == image_file()->name() ? 1 : 0;
}
