// One function entry of a unit model: its start, the address past its entry
// code and the range of that code, each made on first use.
#pragma once

#include "cul/unsigned_bits.hpp"
#include "readers/debug_records.hpp"

#include <memory>

class Module_Address;
class Module_Range;
class Unit_Debug_Model;

class Symbol_Address {
public:
  Symbol_Address(Unit_Debug_Model *owner, Entry_Record *entry);
  Symbol_Address(const Symbol_Address &) = delete;
  Symbol_Address &operator=(const Symbol_Address &) = delete;
  virtual ~Symbol_Address();

  virtual bool differs(const Symbol_Address &other) const { return this != &other; }

  const Module_Address &address();
  // Past the entry code when the reader knows it and it ends inside this
  // function; else the start.
  const Module_Address &code_address();
  // Length 0 when no entry code is known.
  const Module_Range &code_range();

  Unit_Debug_Model *owner() const { return owner_; }
  Entry_Record *entry() const { return entry_; }
  const Unsigned_Bits &length() const { return length_; }
  const Unsigned_Bits &offset() const { return offset_; }

private:
  void resolve_code();

  Unit_Debug_Model *owner_;
  Entry_Record *entry_;
  std::unique_ptr<Module_Address> start_;
  std::unique_ptr<Module_Address> code_start_;
  std::unique_ptr<Module_Range> code_range_;
  Unsigned_Bits length_;
  Unsigned_Bits offset_;
};
