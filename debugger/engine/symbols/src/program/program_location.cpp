/*
 * Turns a source line into code addresses and function entries, and from those finds the
 * evaluation context to use there. The owning scope supplies the line tables and symbol lookups.
 * Entry starts and the context are kept once found, and a fixed address settles the question of
 * entries without any lookup. The context depends on the ambiguity test, which in turn depends on
 * the entry starts.
 */
#include "program/program_location.hpp"

#include "eval/evaluation_context.hpp"
#include "idsl/module_address.hpp"
#include "program/unit_scope.hpp"
#include "readers/procedure_fields.hpp"

#include <algorithm>
#include <cstring>

namespace {

std::unique_ptr<Module_Address> copy_of(const Module_Address *address) {
  return address == nullptr ? nullptr : std::make_unique<Module_Address>(*address);
}

// The kind is the first four bytes of the record; copying them avoids any demand on the record's
// type or alignment.
uint32_t kind_of(const void *record) {
  uint32_t kind;
  std::memcpy(&kind, record, sizeof kind);
  return kind;
}

} // namespace

Program_Location::Program_Location(Unit_Scope *owner, const Source_File_Node *source, uint32_t line,
                                   const Module_Address *fixed)
    : owner_(owner), source_(source), line_(line), fixed_(copy_of(fixed)) {}

// The entry starts already found are not copied, since each location owns its own.
Program_Location::Program_Location(const Program_Location &other)
    : owner_(other.owner_), source_(other.source_), line_(other.line_),
      fixed_(copy_of(other.fixed_.get())), context_(other.context_) {}

Program_Location::~Program_Location() = default;

void Program_Location::set(uint32_t line, const Module_Address *address) {
  line_ = line;
  // Given its own address back, the location keeps the object, so pointers handed out by
  // entry_starts stay valid.
  if (address != fixed_.get())
    fixed_ = copy_of(address);
}

// Returns whether the caller keeps the address. One outside any known procedure is kept as it is;
// one inside a procedure but not at its start is moved to the deferred list, leaving the caller's
// pointer empty. One at the start is dropped or moved past the prologue: offset 0x1000 with a
// prologue of 6 becomes 0x1006.
bool Program_Location::adjust_address(std::unique_ptr<Module_Address> &address, bool own_line,
                                      bool &found_entry,
                                      std::vector<std::unique_ptr<Module_Address>> &deferred) {
  Evaluation_Context *context = owner_->owner_lookup(*address);
  Scope_Node *scope = context == nullptr ? nullptr : context->scope();
  const void *symbol = scope == nullptr ? nullptr : scope->symbol();
  Procedure_Fields fields;
  if (symbol == nullptr || !procedure_fields(symbol, fields))
    return true;
  if (fields.offset != address->offset().low_word() || fields.section != address->section()) {
    deferred.push_back(std::move(address));
    return false;
  }
  found_entry = true;
  uint32_t kind = kind_of(symbol);
  bool cobol = owner_->unit_code() == 6 && kind != symbol_procedure_2;
  // When the search slid to a later line, an entry there does not stand for the line asked for and
  // is dropped, except in units that meet the test above.
  if (!own_line && !cobol)
    return false;
  address = std::make_unique<Module_Address>(address->module_name(), address->section(),
                                             fields.offset + fields.prologue_length);
  return true;
}

void Program_Location::code_addresses(std::vector<std::unique_ptr<Module_Address>> &out,
                                      bool adjust) {
  if (source_ == nullptr)
    return;
  std::vector<uint32_t> lines;
  owner_->scope_values(lines, *source_);
  auto next = std::find_if(lines.begin(), lines.end(), [&](uint32_t l) { return l >= line_; });
  if (next == lines.end())
    return;
  Program_Location line_location(owner_, source_, *next, fixed_.get());
  std::vector<std::unique_ptr<Module_Address>> addresses;
  owner_->line_addresses(addresses, line_location);
  bool found_entry = false;
  bool keep = true;
  std::vector<std::unique_ptr<Module_Address>> deferred;
  for (std::unique_ptr<Module_Address> &address : addresses) {
    if (address == nullptr)
      continue;
    // Once an entry is found, keep holds what the last address decided.
    if (!found_entry)
      keep = true;
    // After an entry is found, a false keep is final: the remaining addresses are neither adjusted
    // nor kept.
    if (adjust && keep)
      keep = adjust_address(address, *next == line_, found_entry, deferred);
    if (keep)
      out.push_back(std::move(address));
  }
  // Without an entry, the line lies within procedures, so the deferred addresses are the answer,
  // unadjusted.
  if (!found_entry)
    for (std::unique_ptr<Module_Address> &address : deferred)
      out.push_back(std::move(address));
}

// The pointers stay owned by this location, so callers must not keep them beyond it.
void Program_Location::entry_starts(std::vector<const Module_Address *> &out) {
  if (fixed_ != nullptr) {
    out.push_back(fixed_.get());
    return;
  }
  if ((flags_ & starts_found) == 0) {
    std::vector<std::unique_ptr<Module_Address>> addresses;
    code_addresses(addresses, false);
    for (const std::unique_ptr<Module_Address> &address : addresses) {
      const Entry_Record *entry = owner_->symbol_at(*address);
      if (entry == nullptr)
        continue;
      Module_Address start(address->module_name(),
                           entry->section == nullptr ? 0 : entry->section->number, entry->offset);
      // Two addresses of one line within the same function lead to the same start, which is listed
      // once.
      if (std::none_of(starts_.begin(), starts_.end(),
                       [&](const std::unique_ptr<Module_Address> &s) { return *s == start; }))
        starts_.push_back(std::make_unique<Module_Address>(start));
    }
    flags_ |= starts_found;
  }
  for (const std::unique_ptr<Module_Address> &start : starts_)
    out.push_back(start.get());
}

uint32_t Program_Location::is_ambiguous() {
  if (fixed_ != nullptr)
    return 0;
  std::vector<std::unique_ptr<Module_Address>> own;
  owner_->line_addresses(own, *this);
  // At most one address cannot be ambiguous, which spares the symbol lookups below.
  if (own.size() <= 1)
    return 0;
  std::vector<const Module_Address *> starts;
  entry_starts(starts);
  return starts.size() > 1 ? 1 : 0;
}

Evaluation_Context *Program_Location::context() {
  if (context_ != nullptr)
    return context_;
  // An ambiguous line yields null and nothing is stored, so the question is asked anew next time.
  if (is_ambiguous() != 0)
    return nullptr;
  std::vector<std::unique_ptr<Module_Address>> addresses;
  code_addresses(addresses, true);
  if (addresses.empty())
    context_ = owner_->default_context();
  else if (addresses.front() != nullptr)
    context_ = owner_->owner_lookup(*addresses.front());
  return context_;
}
