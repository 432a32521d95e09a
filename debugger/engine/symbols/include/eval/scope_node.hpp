// One scope of a module's debug information (the module, a unit, a function
// or a block): its code range, its symbols sorted by record kind and its
// place in the module's scope tree. A child's contents are read from the
// debug records on first use.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Debug_Module;
class Module_Address;
class Symbol_Entry;
class Symbol_Node;
class Unit_Scope;

class Scope_Node {
public:
  using Symbol_List = std::vector<Symbol_Entry *>;

  // A node without module, range or records; it is never filled.
  Scope_Node();
  // A module node over the holder's symbols, filled at once. The owner is the
  // program model's object of the module; the debug object is its unit scope.
  Scope_Node(void *owner, Debug_Module *holder, Unit_Scope *debug_object);
  // A child linked last below the parent, with the next key. Its contents are
  // read from the children of the record source (the reader's node of the
  // record that opened the scope) on first use.
  Scope_Node(Scope_Node &parent, Symbol_Node *record_source, uint32_t segment, uint32_t start,
             uint32_t length, bool container);
  Scope_Node(const Scope_Node &) = delete;
  Scope_Node &operator=(const Scope_Node &) = delete;
  // Deletes the owned symbols and the children, then unlinks from the parent.
  virtual ~Scope_Node();

  // Takes the symbol into the general list.
  virtual void add_symbol(std::unique_ptr<Symbol_Entry> symbol);
  // The general list: every symbol of kinds other than 25 to 28.
  virtual const Symbol_List &symbols();
  // The general symbols without compiler-made names and records of kinds 0 and 10.
  virtual void visible_symbols(Symbol_List &out);
  virtual const Symbol_List &kind25_symbols();
  virtual const Symbol_List &kind26_symbols();
  virtual const Symbol_List &kind27_symbols();
  virtual const Symbol_List &kind28_symbols();
  // Segment equal and start <= offset < start + length; a module or
  // container node holds what one of its children holds.
  virtual bool contains(uint32_t segment, uint32_t offset);
  // Takes the first occurrence out of the general list and hands it back;
  // null when it is not there.
  virtual std::unique_ptr<Symbol_Entry> remove_symbol(Symbol_Entry *symbol);
  // Exact: names equal as they stand; else compared in upper case.
  virtual void symbols_named(const IString &name, bool exact, Symbol_List &out);
  // The first kind-25, then kind-28 symbol of the name; null when none.
  virtual Symbol_Entry *find_routine(const IString &name, bool exact);
  virtual Symbol_Entry *find_kind27(const IString &name, bool exact);
  // As symbols_named over the symbols' second names.
  virtual void symbols_named_alt(const IString &name, bool exact, Symbol_List &out);
  virtual Scope_Node *first_child();
  // 0 for a 16-bit segment, 1 for a 32-bit one, 2 while unknown.
  virtual uint8_t mode() { return mode_; }
  virtual bool is_module() { return module_flag_; }
  virtual bool is_container() { return container_flag_; }
  // Pre-order successor in the whole tree; null at the end.
  virtual Scope_Node *next_in_tree();
  virtual Scope_Node *next_sibling();
  virtual Scope_Node *parent();
  virtual Scope_Node *previous_sibling();
  // Appends the general symbols from the last to the first when the segment
  // is the node's.
  virtual void symbols_if_segment(uint32_t segment, Symbol_List &out);
  virtual uint32_t word_23() { return word_23_; }
  // The engine symbol of the node's own record, made on first request.
  virtual Symbol_Entry *symbol_object();
  // The record of that symbol (its first word is its kind), or null.
  virtual const void *symbol();
  virtual void *owner() { return owner_; }
  virtual Debug_Module *name_filter_holder() { return holder_; }
  virtual Unit_Scope *debug_module() { return debug_object_; }
  virtual Symbol_Node *record_source() { return record_source_; }
  virtual bool equals(const Scope_Node &other) const { return this == &other; }
  virtual bool differs(const Scope_Node &other) const { return !equals(other); }

  uint32_t segment() const { return segment_; }
  uint32_t start() const { return start_; }
  uint32_t length() const { return length_; }
  uint32_t key() const { return link_.key; }
  uint32_t child_count() const { return link_.count; }
  Scope_Node *last_child() const;
  bool loaded() const { return (flags_ & 1) != 0; }

private:
  // The node's place in the tree; relatives are the nodes of their links.
  struct Tree_Link {
    Scope_Node *node = nullptr;
    uint32_t key = 1;
    uint32_t count = 0;
    Tree_Link *parent = nullptr;
    Tree_Link *first = nullptr;
    Tree_Link *last = nullptr;
    Tree_Link *previous = nullptr;
    Tree_Link *next = nullptr;
  };

  void load();
  void fill_from(Symbol_Node *first);
  void unlink();

  Tree_Link link_;
  uint8_t flags_ = 0;
  void *owner_ = nullptr;
  Debug_Module *holder_ = nullptr;
  Unit_Scope *debug_object_ = nullptr;
  bool module_flag_ = false;
  bool container_flag_ = false;
  uint32_t segment_ = 0;
  uint32_t start_ = 0;
  uint32_t length_ = 0;
  Symbol_Node *record_source_ = nullptr;
  uint8_t mode_ = 2;
  std::unique_ptr<Symbol_Entry> symbol_object_;
  Symbol_List general_;
  uint32_t word_23_ = 0;
  Symbol_List kind26_;
  Symbol_List kind27_;
  Symbol_List kind28_;
  Symbol_List kind25_;
  // Every symbol the lists name; the lists only point into it.
  std::vector<std::unique_ptr<Symbol_Entry>> owned_;
};

// The innermost scope of the unit's tree below TOP that holds the address; an
// address between scopes goes to the one starting closest before it in its
// segment, else closest after it. Null when the address is in another image
// or outside the unit's ranges.
Scope_Node *scope_at_address(const IString &image_name, Scope_Node *top, Debug_Module *unit,
                             const Module_Address &address);
