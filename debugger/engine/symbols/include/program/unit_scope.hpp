// The machine part of a unit model: the unit's source-file tree over its
// reader, and the locations, code addresses and ranges of lines and addresses.
#pragma once

#include "eval/evaluation_support.hpp"
#include "idsl/module_address.hpp"
#include "program/program_location.hpp"
#include "program/source_file_node.hpp"
#include "readers/debug_records.hpp"

#include <istring.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Debug_Module;
class Debug_Reader;
class Evaluation_Context;
class Evaluation_Context_Source;
class Evaluator_Manager;
class Evaluator_Proxy;
class Source_Position;
class Type_Entry_Node;
class Type_Entry_Roots;

using Address_List = std::vector<std::unique_ptr<Module_Address>>;
using Range_List = std::vector<std::unique_ptr<Module_Range>>;
using Location_List = std::vector<std::unique_ptr<Program_Location>>;

// What a unit scope asks of the object that embeds it.
class Unit_Scope_Owner {
public:
  virtual ~Unit_Scope_Owner() = default;
  // The image's path: the module name of every address made.
  virtual const IString &module_name() = 0;
  virtual const Image_Section *find_section(uint32_t number) = 0;
  virtual void normalise_name(IString &name) = 0;
  // Null while no evaluator host makes contexts.
  virtual Evaluation_Context_Source *context_source() = 0;
};

class Unit_Scope {
public:
  Unit_Scope(Evaluator_Manager *code_source, Unit_Scope_Owner *owner, Debug_Module *unit);
  Unit_Scope(const Unit_Scope &) = delete;
  Unit_Scope &operator=(const Unit_Scope &) = delete;
  virtual ~Unit_Scope();

  // The children, each followed by its own flattened children; made once.
  virtual const std::vector<Child_Unit *> &flattened_children();
  virtual void add_item(std::unique_ptr<Unit_Item> item);
  virtual const std::vector<std::unique_ptr<Unit_Item>> &items() const { return items_; }
  // The evaluator of the reader's language code; null without a reader.
  virtual Evaluator_Proxy *code_object();
  // Made on first use; null without a context source.
  virtual Evaluation_Support *evaluation_support();
  // A node without parent, name or record, made once.
  virtual Source_File_Node *empty_node();
  // Every node of the tree in pre-order, root first.
  virtual const std::vector<Source_File_Node *> &scope_nodes();
  // The reader's language code; 0 without a reader.
  virtual uint8_t unit_code();
  virtual Source_File_Node *root_node();
  // The reader's source files; empty without a reader.
  virtual CUL_Pointer_List<Source_File> &reader_list();
  virtual uint32_t unit_word();
  // The first code address of the location's line; null for an ambiguous
  // location. A line that starts a function moves the location to the
  // first location at that address.
  virtual std::unique_ptr<Module_Address> line_address(Program_Location &location);
  // The code addresses of the location's line, only in the function at the
  // location's fixed address when it has one.
  virtual void line_addresses(Address_List &out, const Program_Location &location);
  // One location per node whose normalised name is the position's file name.
  virtual void collect_locations(Location_List &out, const Source_Position &position);
  virtual void ranges_of_scopes(Range_List &out, const Source_Position &position);
  virtual void ranges_of_location(Range_List &out, const Program_Location &location);
  virtual void locations_at(Location_List &out, const Module_Address &address);
  // The line-table row that holds the address, as a debugger steps by it in
  // optimised code: its source and line (none between sequences), its code
  // and whether it begins a statement; false where the unit's reader has
  // only the rows that begin statements.
  struct Row_Span {
    Source_File_Node *source = nullptr;
    uint32_t line = 0;
    std::unique_ptr<Module_Range> code;
    bool statement = false;
  };
  bool row_span_at(const Module_Address &address, Row_Span &out);
  // The evaluation context at the address; null without a context source.
  virtual Evaluation_Context *owner_lookup(const Module_Address &address);
  // The first item with the key, searched as the support's tree is walked.
  virtual Unit_Item *find_item(uint16_t key);
  virtual uint32_t reader_flag();
  virtual Debug_Module *reader() const { return unit_; }
  // The unit's reader, or null.
  virtual Debug_Reader *unit_record();
  // One child per unit named by an entry of the support's chain, made once.
  virtual const std::vector<std::unique_ptr<Child_Unit>> &children();
  // The distinct lines of the node's records, consecutive repeats dropped;
  // read once per node from the unit's reader.
  virtual void scope_values(std::vector<uint32_t> &out, const Source_File_Node &node);
  virtual uint32_t reader_has_entry(const Source_Node *key);
  // The function entry that holds the address.
  virtual Entry_Record *symbol_at(const Module_Address &address);
  // The roots of the unit's type entries, made once from its scope tree.
  virtual const std::vector<Type_Entry_Node *> &type_entry_nodes();
  virtual bool operator==(const Unit_Scope &other) const { return this == &other; }
  bool operator!=(const Unit_Scope &other) const { return !(*this == other); }

  // The first flattened child with the two keys, or null.
  Child_Unit *find_child_by_keys(uint32_t first, uint32_t second);
  // The node of the unit's source file NUMBER (1 its first), or null.
  Source_File_Node *file_node(uint32_t number);
  // The unit's top-scope context; null without a context source.
  Evaluation_Context *default_context();
  Unit_Scope_Owner *owner() const { return owner_; }
  Evaluator_Manager *code_source() const { return code_source_; }

private:
  enum : uint8_t { support_made = 1, tree_complete = 4, root_made = 8 };
  // Mode 1 the root only, mode 2 the whole tree.
  void load_scopes(int mode);
  void add_scope_children(Source_File_Node *node, CUL_Pointer_List<Source_Node> &records);
  Source_File_Node *node_for(const Source_Node *record);
  // Addresses or ranges of the location's line, kept to the fixed address's function.
  std::vector<Code_Range> line_code(const Program_Location &location, bool ranges);
  Unit_Item *find_item_in(Evaluation_Support *node, uint16_t key, size_t &searched);
  // Whether the reader's unit is the one of that name.
  bool knows_unit(Debug_Module &unit);

  Evaluator_Manager *code_source_;
  std::vector<std::unique_ptr<Source_File_Node>> node_store_;
  std::vector<Source_File_Node *> nodes_;
  Debug_Module *unit_;
  Unit_Scope_Owner *owner_;
  uint8_t flags_ = 0;
  Source_File_Node *root_ = nullptr;
  std::unique_ptr<Source_File_Node> empty_;
  std::unique_ptr<Evaluation_Support> support_;
  std::unique_ptr<std::vector<std::unique_ptr<Child_Unit>>> children_;
  // scope_values by node record, from LINES_READER_ of LINES_GENERATION_: a view or a
  // breakpoint asks them of each line of a file.
  std::map<const Source_Node *, std::vector<uint32_t>> scope_lines_;
  Debug_Reader *lines_reader_ = nullptr;
  uint32_t lines_generation_ = 0;
  std::unique_ptr<std::vector<Child_Unit *>> flattened_;
  std::vector<std::unique_ptr<Unit_Item>> items_;
  std::unique_ptr<Type_Entry_Roots> type_entries_;
};
