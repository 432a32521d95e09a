#include "program/symbol_address.hpp"

#include "idsl/module_address.hpp"
#include "program/unit_debug_model.hpp"
#include "readers/debug_module.hpp"

Symbol_Address::Symbol_Address(Unit_Debug_Model *owner, Entry_Record *entry)
    : owner_(owner), entry_(entry), length_(entry->length), offset_(entry->offset) {}

Symbol_Address::~Symbol_Address() = default;

const Module_Address &Symbol_Address::address() {
  if (start_ == nullptr)
    start_ = std::make_unique<Module_Address>(
        owner_->module_name(), entry_->section == nullptr ? 0 : entry_->section->number, offset_);
  return *start_;
}

const Module_Address &Symbol_Address::code_address() {
  if (code_start_ == nullptr)
    resolve_code();
  return *code_start_;
}

const Module_Range &Symbol_Address::code_range() {
  if (code_range_ == nullptr)
    resolve_code();
  return *code_range_;
}

void Symbol_Address::resolve_code() {
  const Module_Address &start = address();
  Debug_Module *unit = owner_->unit();
  Code_Range extent;
  if (unit != nullptr && unit->entry_past_prologue(*entry_, extent) == entry_) {
    code_start_ = std::make_unique<Module_Address>(start.module_name(), start.section(),
                                                   extent.offset + extent.length);
    code_range_ = std::make_unique<Module_Range>(start, extent.length);
    return;
  }
  code_start_ = std::make_unique<Module_Address>(start);
  code_range_ = std::make_unique<Module_Range>(start, 0u);
}
