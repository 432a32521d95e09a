/*
 * Finds the part, function and name belonging to one stack frame, on demand, and remembers the
 * answers. Function lookup and comparison go through the part lookup, so any of them may trigger
 * it.
 */
#include "model/threads/stack_entry.hpp"

#include "idsl/location.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/threads/epdc_stack.hpp"
#include "readers/debug_records.hpp"

EPDC_Part *Stack_Entry::part() {
  if (located_)
    return part_;
  // Set before the search, so a failed search is remembered too and not repeated.
  located_ = true;
  const Location *code = frame_.code_address();
  if (code == nullptr || stack_ == nullptr || stack_->model() == nullptr)
    return nullptr;
  part_ = stack_->model()->part_table()->find_part_by_address(code->address());
  if (part_ == nullptr)
    return nullptr;
  part_->load();
  function_ = part_->entry_at_address(code->address());
  return part_;
}

EPDC_Entry *Stack_Entry::function() {
  part();
  return function_;
}

// Tries the failure text, the inlined call, the function entry and finally the image's code
// symbols. Null means that no name was found, and the caller can show an address.
const IString *Stack_Entry::function_name() {
  if (is_walk_end())
    return &walk_end_;
  if (shown_.inlined != nullptr) {
    // With its parameter types where the debug data shows them so (a C++ function's).
    const Block_Record *call = shown_.inlined;
    if (inlined_name_.isEmpty())
      inlined_name_ = IString(call->display_name != nullptr ? call->display_name
                              : call->name != nullptr       ? call->name
                                                            : "?");
    return &inlined_name_;
  }
  if (EPDC_Entry *entry = function())
    return &entry->shown_name();
  if (!symbol_looked_up_) {
    // Looked up once, even if nothing is found.
    symbol_looked_up_ = true;
    const Location *code = frame_.code_address();
    Section *section = code == nullptr ? nullptr : const_cast<Location *>(code)->section();
    Module *module = section == nullptr ? nullptr : section->module();
    Image_File *file = module == nullptr ? nullptr : module->image();
    Module_Image *image = file == nullptr ? nullptr : file->module_image();
    // The symbol table is searched by address less the link distance: 0x401050 with a distance of
    // 0x400000 looks up 0x1050.
    const Code_Symbol *symbol = image == nullptr
                                    ? nullptr
                                    : image->program_tables().code_symbols().symbol_at(
                                          code->address().low_word() - module->link_distance());
    if (symbol != nullptr)
      symbol_name_ = IString(shown_symbol_name(symbol->name).c_str());
  }
  return symbol_name_.isEmpty() ? nullptr : &symbol_name_;
}

IString &Stack_Entry::name_of(IString &text) {
  if (EPDC_Part *found = part())
    text = found->name();
  return text;
}

bool Stack_Entry::operator==(Stack_Entry &other) {
  // Frames are compared first, so differing frames cost no part lookup.
  return frame_ == other.frame_ && part() == other.part() && function() == other.function() &&
         shown_.inlined == other.shown_.inlined && shown_.calling == other.shown_.calling;
}
