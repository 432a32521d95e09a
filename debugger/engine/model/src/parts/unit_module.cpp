/*
 * Presents one loaded image as a module made of parts, one candidate part for each unit the
 * image's debug data lists. The constructor copies the image's units into units_ and hands facts
 * about them to a part list, which calls back make_part with an index into units_. Units that the
 * image gains later are picked up by refresh_parts, which the lookups by unit model run first. The
 * module also finds special entries and the run-time hooks by matching names, and translates
 * addresses through code_.
 */
#include "model/parts/unit_module.hpp"

#include "host/cul_os_services.hpp"
#include "idsl/location.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "images/image_file.hpp"
#include "model/parts/module_code_service.hpp"
#include "model/parts/part_rules.hpp"
#include "model/parts/unit_part.hpp"
#include "program/module_debug_model.hpp"
#include "program/module_unit_table.hpp"
#include "program/unit_debug_model.hpp"
#include "readers/debug_module.hpp"

namespace {

// The accessors return references, so the empty name must outlive the call; a static object gives
// them one to refer to when there is no image file.
const IString &no_name() {
  static const IString empty;
  return empty;
}

} // namespace

Unit_Module::Unit_Module(uint32_t identifier, Module_Debug_Model *image, Module *load_word,
                         EPDC_Part_Table *table, std::unique_ptr<Module_Code_Service> code)
    : identifier_(identifier), image_(image), load_word_(load_word), table_(table),
      code_(std::move(code)) {
  // units_ has to be filled before the list is made, because unit_facts walks it and make_part
  // indexes it.
  CUL_Pointer_List<Debug_Module> &units = image_->units();
  for (uint32_t i = 0; i < units.count(); ++i)
    units_.push_back(units.at(i));
  list_ = std::make_unique<Module_Part_List>(
      table_, this, unit_facts(),
      [this](size_t unit, uint32_t identifier) { return make_part(unit, identifier); });
  flags_ = list_->flags();
  unit_parts_ = list_->parts();
}

Unit_Module::~Unit_Module() = default;

// The facts stand in the order of units_. That position is the unit index make_part receives, so
// no unit may be skipped here, even one without code ranges or debug data.
std::vector<Module_Part_List::Unit_Facts> Unit_Module::unit_facts() {
  std::vector<Module_Part_List::Unit_Facts> facts;
  for (Debug_Module *unit : units_) {
    Compile_Unit *compile_unit = image_->unit_table().unit_for(unit);
    facts.push_back(
        {compile_unit != nullptr && !compile_unit->ranges().empty(), unit->has_debug_data() != 0});
  }
  return facts;
}

std::unique_ptr<EPDC_Part> Unit_Module::make_part(size_t unit, uint32_t identifier) {
  return std::make_unique<Unit_Part>(units_[unit], this, identifier, table_);
}

void Unit_Module::refresh_parts() {
  CUL_Pointer_List<Debug_Module> &units = image_->units();
  // New units are expected at the end of the image's list, so comparing counts is enough. With 3
  // units known and 5 in the image, indexes 3 and 4 are taken and the earlier indexes keep their
  // meaning.
  if (units.count() <= units_.size())
    return;
  for (uint32_t i = static_cast<uint32_t>(units_.size()); i < units.count(); ++i)
    units_.push_back(units.at(i));
  // The count before the addition marks where the new parts begin, so that unit_parts_ receives
  // just those and no duplicates.
  const size_t before = list_->parts().size();
  list_->add_units(
      unit_facts(),
      [this](size_t unit, uint32_t identifier) { return make_part(unit, identifier); }, kind_);
  flags_ |= list_->flags();
  for (size_t i = before; i < list_->parts().size(); ++i)
    unit_parts_.push_back(list_->parts()[i]);
}

const IString &Unit_Module::name() {
  return image_->image_file() != nullptr ? image_->image_file()->name() : no_name();
}

const IString &Unit_Module::second_name() {
  return image_->image_file() != nullptr ? image_->image_file()->file_name() : no_name();
}

IString Unit_Module::upper_base_name() { return Unit_Part::upper_stem(*code_, name()); }

const Time_Stamp *Unit_Module::time_stamp() {
  return image_->image_file() != nullptr ? image_->image_file()->time_stamp() : nullptr;
}

void Unit_Module::reload(Module *load_word) {
  load_word_ = load_word;
  // Cached code belongs to the previous load, so each unit part drops it. The parts themselves
  // stay, and pointers to them remain valid.
  for (EPDC_Part *part : list_->parts())
    if (auto *unit_part = dynamic_cast<Unit_Part *>(part))
      unit_part->forget_code();
}

Address_Space *Unit_Module::address_space_source() {
  return load_word_ == nullptr ? nullptr : load_word_->address_space();
}

EPDC_Entry *Unit_Module::find_dmle_entry() {
  // The module name is compared first because asking a part for its entry can load that part;
  // other modules are left untouched.
  if (!(upper_base_name() == part_rules::dmle_module_name()))
    return nullptr;
  for (EPDC_Part *part : unit_parts_)
    if (auto *unit_part = dynamic_cast<Unit_Part *>(part))
      if (EPDC_Entry *entry = unit_part->dmle_entry())
        return entry;
  return nullptr;
}

bool Unit_Module::find_runtime_hooks(Runtime_Hooks &hooks) {
  const IString wanted = IString::upperCase(code_->setting(IString("dbg")));
  // An empty setting must not match a module whose own stem is empty, so it ends the search at
  // once.
  if (wanted.str().empty() || !(wanted == upper_base_name()))
    return false;
  for (EPDC_Part *part : unit_parts_) {
    auto *unit_part = dynamic_cast<Unit_Part *>(part);
    if (unit_part == nullptr)
      continue;
    if (!(Unit_Part::upper_stem(*code_, unit_part->base_name()) ==
          IString::upperCase(IString(part_rules::hook_part_name))))
      continue;
    std::vector<EPDC_Entry *> all = unit_part->entries();
    std::vector<IString> names;
    for (EPDC_Entry *entry : all)
      names.push_back(entry->name());
    const std::array<size_t, 4> found = part_rules::hook_functions(names);
    // The order of these outputs must match the order in which hook_functions reports its finds,
    // since both are indexed by the same i. The hooks are usable on a true result alone: after
    // false the function fields may still hold finds from a rejected part.
    EPDC_Entry **outputs[] = {&hooks.begin, &hooks.end, &hooks.suspend, &hooks.resume};
    bool complete = true;
    for (size_t i = 0; i < found.size(); ++i) {
      *outputs[i] = found[i] == part_rules::no_entry ? nullptr : all[found[i]];
      complete = complete && *outputs[i] != nullptr;
    }
    if (!complete) {
      // No address stays from an earlier answer.
      for (std::unique_ptr<Location> *output :
           {&hooks.attached, &hooks.started, &hooks.call_depth, &hooks.flow})
        output->reset();
      continue;
    }
    if (hook_variables(*unit_part, hooks))
      return true;
  }
  return false;
}

bool Unit_Module::hook_variables(Unit_Part &part, Runtime_Hooks &hooks) {
  std::unique_ptr<Location> *outputs[] = {&hooks.attached, &hooks.started, &hooks.call_depth,
                                          &hooks.flow};
  for (std::unique_ptr<Location> *output : outputs)
    output->reset();
  CUL_Pointer_List<Entry_Record> data;
  part.unit()->publics_of_kind(data, Image_Section::data);
  std::vector<IString> names;
  // A null record still adds an empty name, which keeps the indexes of names equal to those of
  // data. The positions found below are used to index data again.
  for (uint32_t i = 0; i < data.count(); ++i)
    names.push_back(data.at(i) == nullptr ? IString() : data.at(i)->name);
  const std::array<size_t, 4> found = part_rules::hook_variables(names);
  bool complete = true;
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i] == part_rules::no_entry) {
      complete = false;
      continue;
    }
    const Entry_Record *symbol = data.at(static_cast<uint32_t>(found[i]));
    if (symbol->section == nullptr)
      continue;
    *outputs[i] =
        code_->machine_location(Module_Address(name(), symbol->section->number, symbol->offset));
  }
  if (complete)
    return true;
  for (std::unique_ptr<Location> *output : outputs)
    output->reset();
  return false;
}

EPDC_Part *Unit_Module::find_part_by_id(uint32_t identifier) {
  return list_->find_by_id(identifier);
}

void Unit_Module::add_part_without_debug_info(std::unique_ptr<EPDC_Part> part) {
  list_->add_later(std::move(part), kind_);
}

EPDC_Part *Unit_Module::find_for_model(const Unit_Debug_Model *unit) {
  // The unit may have been added after the list was made, so the parts are brought up to date
  // before searching. The unit must not be null; both callers check that.
  refresh_parts();
  return list_->find_remembered([unit](EPDC_Part *part) {
    auto *unit_part = dynamic_cast<Unit_Part *>(part);
    return unit_part != nullptr && part->as_no_debug_part() == nullptr &&
           unit_part->unit() == unit->unit();
  });
}

EPDC_Part *Unit_Module::find_part_for_unit(const Module_Address &address) {
  // Section numbers and offsets have meaning within one module alone, so an address that names
  // another module is refused before the image is asked.
  if (!(address.module_name() == name()))
    return nullptr;
  Unit_Debug_Model *unit = image_->unit_at(address);
  return unit == nullptr ? nullptr : find_for_model(unit);
}

EPDC_Part *Unit_Module::find_part_by_object(const Unit_Debug_Model *unit) {
  return unit == nullptr ? nullptr : find_for_model(unit);
}

bool Unit_Module::program_entry(bool, Unsigned_Bits &address) {
  std::unique_ptr<Module_Address> entry = image_->entry_address(0);
  if (entry == nullptr)
    return false;
  std::vector<uint32_t> found;
  code_->machine_addresses(found, *entry);
  if (found.empty())
    return false;
  // The entry may map to several machine addresses; the first is taken. The output is left alone
  // when there is none.
  address = Unsigned_Bits(found.front());
  return true;
}
