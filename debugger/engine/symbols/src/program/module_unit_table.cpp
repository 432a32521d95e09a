/*
 * Wraps the modules and sections of one executable image in objects of the program model, made on
 * first request and then kept, so repeated lookups hand out the same pointers. Unit slots run
 * parallel to the image's module list, which makes a module's index there the key to its wrapper.
 * Ranges hold no file or section of their own: they go through their unit to the table for both.
 * Lookups by unit, section number or symbol name are linear scans.
 */
#include "program/module_unit_table.hpp"

#include "idsl/module_address.hpp"
#include "images/executable_image.hpp"
#include "images/image_file.hpp"
#include "readers/debug_module.hpp"

// The bounds are copied here, while the section is still read through the segment range, which
// must therefore outlive this object.
Unit_Range::Unit_Range(const Segment_Range *segment_range, Compile_Unit *compile_unit)
    : segment_range_(segment_range), compile_unit_(compile_unit), length_(segment_range->size),
      start_(segment_range->offset), end_(segment_range->offset + segment_range->size) {}

Module_Section *Unit_Range::section() const {
  if (segment_range_->section == nullptr)
    return nullptr;
  return compile_unit_->table()->section_by_number(segment_range_->section->number);
}

// The range is half open: start 0x100 and size 0x20 hold 0x11F but not 0x120. Section number and
// module name must match too, as offsets count from a section's start.
uint32_t Unit_Range::holds(const Module_Address &address) const {
  if (!(address.offset() >= start_) || address.offset() >= end_)
    return 0;
  if (segment_range_->section == nullptr || segment_range_->section->number != address.section())
    return 0;
  Image_File *file = compile_unit_->table()->file();
  return file != nullptr && file->name() == address.module_name() ? 1 : 0;
}

const std::vector<std::unique_ptr<Unit_Range>> &Compile_Unit::ranges() {
  if (!ranges_.empty())
    return ranges_;
  CUL_Pointer_List<Segment_Range> &ranges = unit_->segment_ranges();
  ranges_.reserve(ranges.count());
  for (uint32_t i = 0; i < ranges.count(); ++i)
    if (ranges.at(i) != nullptr)
      ranges_.push_back(std::make_unique<Unit_Range>(ranges.at(i), this));
  return ranges_;
}

// With exact 0, names are compared in upper case; otherwise the case must match, and the stored
// name counts as well as the plain one. Just the low eight bits of the mask select kinds.
uint32_t Compile_Unit::has_symbol(const IString &name, uint32_t exact, uint32_t mask) {
  CUL_Pointer_List<Entry_Record> publics(10);
  unit_->publics_of_kind(publics, static_cast<uint8_t>(mask));
  const IString upper = IString::upperCase(name);
  for (uint32_t i = 0; i < publics.count(); ++i) {
    const Entry_Record *record = publics.at(i);
    if (exact == 0 ? IString::upperCase(record->name) == upper
                   : record->name == name || record->stored_name == name)
      return 1;
  }
  return 0;
}

Module_Unit_Table::Module_Unit_Table(std::unique_ptr<Image_File> file, Executable_Image *image)
    : image_(image), file_(std::move(file)), units_(&image->modules()) {
  fill_unit_slots();
}

// Sections and units point back to this table, and ranges read the file through it, so the file
// goes last.
Module_Unit_Table::~Module_Unit_Table() {
  sections_.clear();
  compile_units_.clear();
  file_.reset();
}

// Slots are added but not taken away, so wrappers already handed out stay alive and keep their
// index.
void Module_Unit_Table::fill_unit_slots() {
  if (compile_units_.size() < units_->count())
    compile_units_.resize(units_->count());
}

Compile_Unit *Module_Unit_Table::unit_for(Debug_Module *unit) {
  if (compile_units_.size() != units_->count())
    fill_unit_slots();
  for (uint32_t i = 0; i < units_->count(); ++i) {
    if (units_->at(i) != unit)
      continue;
    if (compile_units_[i] == nullptr)
      compile_units_[i] = std::make_unique<Compile_Unit>(unit, this);
    return compile_units_[i].get();
  }
  return nullptr;
}

const std::vector<std::unique_ptr<Module_Section>> &Module_Unit_Table::sections() {
  if (!sections_.empty())
    return sections_;
  Section_List &list = image_->sections();
  sections_.reserve(list.count());
  for (uint32_t i = 0; i < list.count(); ++i)
    sections_.push_back(std::make_unique<Module_Section>(this, list.at(i)));
  return sections_;
}

Module_Section *Module_Unit_Table::section_by_number(uint32_t number) {
  for (const std::unique_ptr<Module_Section> &section : sections())
    if (section->section() != nullptr && section->section()->number == number)
      return section.get();
  return nullptr;
}

// The search goes on through later units of the same file name when one lacks the symbol. A result
// of 0 stands for not found as well as for a symbol at offset 0.
Unsigned_Bits Module_Unit_Table::symbol_offset(const IString &unit_name,
                                               const IString &symbol_name) {
  for (uint32_t i = 0; i < units_->count(); ++i) {
    Debug_Module *unit = units_->at(i);
    if (unit == nullptr || !(unit->file_name() == unit_name))
      continue;
    CUL_Pointer_List<Entry_Record> publics(1);
    image_->unit_publics(publics, unit);
    for (uint32_t k = 0; k < publics.count(); ++k)
      if (publics.at(k) != nullptr && publics.at(k)->name == symbol_name)
        return Unsigned_Bits(publics.at(k)->offset);
  }
  return Unsigned_Bits(0u);
}
