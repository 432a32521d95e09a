// The engine symbol through which the tree of scope classes is reached: a
// type entry (kind 12) naming a type tree.
#pragma once

#include "eval/symbol_entry.hpp"
#include "readers/debug_records.hpp"

#include <memory>
#include <string>

class TovTypeSymbol final : public Symbol_Entry_Base {
public:
  TovTypeSymbol(Scope_Node *owner, const std::string &name, const DbgTypeId &type);

  IString name() const override;
  uint16_t first_number() const override { return 0; }
  uint16_t second_number() const override { return 0; }
  IString second_name() const override { return name(); }
  Scope_Node *owner() const override { return owner_; }
  uint32_t extra_word() const override { return 0; }
  const void *record() const override { return &record_; }

private:
  Scope_Node *owner_;
  std::string name_;
  Named_Type_Record record_;
};
