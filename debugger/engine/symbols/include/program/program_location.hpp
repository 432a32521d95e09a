// A line of a unit's source, optionally pinned to one address: its code
// addresses, the functions that hold them and its evaluation context.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Evaluation_Context;
class Module_Address;
class Source_File_Node;
class Unit_Scope;

class Program_Location {
public:
  Program_Location(Unit_Scope *owner, const Source_File_Node *source, uint32_t line,
                   const Module_Address *fixed);
  // Copies the fixed address; the starts are found again.
  Program_Location(const Program_Location &other);
  Program_Location &operator=(const Program_Location &) = delete;
  ~Program_Location();

  void set(uint32_t line, const Module_Address *address);
  // The code of the line, or of the next line with code. With adjust, a
  // procedure's first line gives the address past its entry code, and once
  // one address is a procedure entry only entries are given.
  void code_addresses(std::vector<std::unique_ptr<Module_Address>> &out, bool adjust);
  // The distinct starts of the functions that hold the line's code; they
  // stay the location's.
  void entry_starts(std::vector<const Module_Address *> &out);
  // 1 when the line's code lies in more than one function.
  uint32_t is_ambiguous();
  // Kept once found; null for an ambiguous location.
  Evaluation_Context *context();
  // The context of the scope a frame of the code stands in, which the line
  // alone may not name (the line of an inlined call, or of code inlined
  // twice): taken as it is.
  void set_context(Evaluation_Context *context) { context_ = context; }

  Unit_Scope *owner() const { return owner_; }
  const Source_File_Node *source() const { return source_; }
  uint32_t line() const { return line_; }
  const Module_Address *fixed() const { return fixed_.get(); }

private:
  enum : uint32_t { starts_found = 1 };
  // The procedure-entry step of code_addresses for one address; true to keep it.
  bool adjust_address(std::unique_ptr<Module_Address> &address, bool own_line, bool &found_entry,
                      std::vector<std::unique_ptr<Module_Address>> &deferred);

  Unit_Scope *owner_;
  const Source_File_Node *source_;
  uint32_t line_;
  std::unique_ptr<Module_Address> fixed_;
  uint32_t flags_ = 0;
  std::vector<std::unique_ptr<Module_Address>> starts_;
  Evaluation_Context *context_ = nullptr;
};
