/*
 * Maps TOV classes of the debugged program to type nodes and keeps a record of each class mapped.
 * mapObjectClass answers from a record when it can; otherwise it reads the class's layout through
 * the evaluator and tries debug information or the repository, then falls back on an ancestor that
 * the static type describes. The repository path maps typedefs first, then ancestors, then
 * instance members, since later steps look up names entered by earlier ones. The records and the
 * set of classes being mapped are shared by these steps, and the set keeps damaged ancestor lists
 * from recursing without end.
 */
#include "tov_type_mapper.hpp"

#include "tov_evaluator_object.hpp"
#include "tov_node_builder.hpp"
#include "tov_repository.hpp"
#include "tov_type_symbol.hpp"
#include "tov_types.hpp"
#include "tovdbg.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace tov {

// Follows arrays, definitions, pointers, references and user types until a class or structure is
// reached. A pointer to a definition of a class thus gives the class node, with type set to the
// class's own reference, not the pointer's. Anything else on the way gives null and a null type.
void *follow_to_class(const DbgTypeId &from, DbgTypeId &type) {
  std::set<std::pair<const void *, uint32_t>> seen;
  DbgTypeId at = from;
  for (;;) {
    // A reference met twice means the chain is a loop, which ends without a class.
    if (!seen.insert({at.table, at.index}).second)
      break;
    void *node = node_of(at);
    if (node == nullptr)
      break;
    switch (kind_of(node)) {
    case type_class_type:
    case type_structure:
      type = at;
      return node;
    case type_array:
      at = static_cast<Array_Type *>(node)->element_type;
      continue;
    case type_nested_type:
      at = static_cast<Nested_Type *>(node)->member_type;
      continue;
    case type_pointer:
      at = static_cast<Pointer_Type *>(node)->target_type;
      continue;
    case type_single_ref_type:
      at = static_cast<Single_Ref_Type *>(node)->target_type;
      continue;
    case type_user_type:
      at = static_cast<User_Type *>(node)->target_type;
      continue;
    default:
      break;
    }
    // Reached only from the default case, whose own break leaves just the switch.
    break;
  }
  type = DbgTypeId();
  return nullptr;
}

const char *class_node_name(const Class_Type &node) {
  return node.second_name != nullptr ? node.second_name : node.name;
}

// Splits at the last separator: A::B::C gives scope A::B and last C. A name without one has an
// empty scope.
void split_name(const std::string &name, std::string &scope, std::string &last) {
  size_t at = name.rfind("::");
  if (at == std::string::npos) {
    scope.clear();
    last = name;
    return;
  }
  scope = name.substr(0, at);
  last = name.substr(at + 2);
}

std::string text_parameter(TypeCode tc, uint32_t index) {
  TovTcParameter parameter = tcParameter(tc, environment(), index);
  // The parameter's type is checked first, because value is read as a pointer to a string pointer.
  // A wrong type or a null gives an empty string.
  if (parameter.type != TC__string || parameter.value == nullptr)
    return std::string();
  const char *text = *static_cast<const char *const *>(parameter.value);
  return text == nullptr ? std::string() : std::string(text);
}

TypeCode type_parameter(TypeCode tc, uint32_t index) {
  TovTcParameter parameter = tcParameter(tc, environment(), index);
  if (parameter.type != TC__TypeCode || parameter.value == nullptr)
    return nullptr;
  // The parameter holds the type code behind one more pointer; the code is handed on as stored,
  // without a copy.
  return *static_cast<const TypeCode *>(parameter.value);
}

// Builds a name from the inside out, each level adding its suffix: an array of sequences of kind 4
// gives Long, then Long_Sequence, then Long_Sequence_Array.
std::string type_code_name(TypeCode tc, const std::string &scope, const std::string &suffix) {
  static const char *const plain[] = {"Null",  "Void",  "Short",    "Long",     "Ushort",
                                      "Ulong", "Float", "Double",   "Boolean",  "Char",
                                      "Octet", "Any",   "Typecode", "Principal"};
  uint32_t kind = tcKind(tc, environment());
  std::string base;
  if (kind >= 1 && kind <= 14)
    base = plain[kind - 1];
  else if (kind >= 15 && kind <= 18)
    base = text_parameter(tc, 0);
  else if (kind == 19)
    base = "String";
  else if (kind == 20)
    base = type_code_name(type_parameter(tc, 0), scope, "_Sequence");
  else if (kind == 21)
    base = type_code_name(type_parameter(tc, 0), scope, "_Array");
  else if (kind == 101) {
    TypeCode pointee = type_parameter(tc, 0);
    // A pointer to the enclosing type takes its name from the scope; going on into the pointee
    // would give the pointee's own text instead.
    base = tcKind(pointee, environment()) == 102 ? scope + "_Pointer"
                                                 : type_code_name(pointee, scope, "_Pointer");
  } else if (kind == 102)
    base = text_parameter(tc, 0);
  else if (kind == 103)
    base = text_parameter(tc, 1);
  else
    base = "Unknown";
  return base + suffix;
}

} // namespace tov

using tov::is_null;
using tov::make_ref;
using tov::primitive;

TovTypeMapper::TovTypeMapper(TovEvaluatorObject &owner, TovTypeScope *scope, Kind kind)
    : owner_(owner), scope_(scope), identity_(scope == nullptr ? nullptr : scope->identity()),
      kind_(kind) {
  tov::set_up_repository();
}

TovTypeMapper::~TovTypeMapper() {
  // The names go with the mapper, and the repository object with the first of them.
  tov::release_repository();
}

TovClassRecord *TovTypeMapper::record_of_class(uint32_t tov_class) {
  for (const auto &record : records_)
    if (record->tov_class == tov_class)
      return record.get();
  return nullptr;
}

std::string TovTypeMapper::read_name(uint32_t address) {
  char bytes[257] = {};
  uint32_t count = owner_.read(address, 256, bytes);
  // Cut at what was read and at 256 bytes: a name without its end stops there.
  bytes[std::min<uint32_t>(count, 256)] = 0;
  return std::string(bytes);
}

// Reads the class's list of pairs, each a class address and the offset of that class's data, one
// pair for each class that contributes data. Null means that there is no list or not even its
// first pair could be read.
std::unique_ptr<TovClassLayout> TovTypeMapper::build_layout(uint32_t tov_class) {
  TovDbgSequence offsets = tovDbgGetInstanceDataOffsets(tov_class);
  if (offsets.length == 0)
    return nullptr;
  // A longer list is taken as damaged.
  constexpr uint32_t most_entries = 1024;
  auto layout = std::make_unique<TovClassLayout>();
  for (uint32_t i = 0; i < offsets.length && i < most_entries; ++i) {
    uint32_t pair[2] = {};
    // Pairs are 8 bytes apart. A short read ends the list, and the entries read so far are kept.
    if (owner_.read(offsets.buffer + 8 * i, 8, pair) != 8)
      break;
    TovLayoutEntry entry;
    entry.tov_class = pair[0];
    entry.data_offset = pair[1];
    entry.name = read_name(tovDbgGetName(pair[0]));
    entry.protected_offset = tovDbgProtectedDataOffset(pair[0]);
    // Only the first entry for the class itself counts as its own; a duplicate is kept as an
    // ordinary entry.
    if (pair[0] == tov_class && !layout->has_own) {
      layout->has_own = true;
      layout->own_index = uint32_t(layout->entries.size());
    }
    layout->entries.push_back(std::move(entry));
  }
  if (layout->entries.empty())
    return nullptr;
  if (!layout->has_own)
    layout->own_index = uint32_t(layout->entries.size());
  layout->instance_size = tovDbgGetInstanceSize(tov_class);
  uint32_t major = 0, minor = 0;
  tovDbgGetVersionNumbers(tov_class, &major, &minor);
  layout->major = uint16_t(major);
  layout->minor = uint16_t(minor);
  return layout;
}

// Entries that already have a type are left alone; the others take it from records made since the
// layout was built.
void TovTypeMapper::fill_references(TovClassLayout &layout) {
  for (TovLayoutEntry &entry : layout.entries)
    if (entry.type.table == nullptr)
      if (TovClassRecord *record = record_of_class(entry.tov_class))
        entry.type = record->node_type;
}

// Takes over the layout and adds a record. A null tree, or one that leads to no class, leaves the
// record without types, and update_record can fill them later.
TovClassRecord *TovTypeMapper::create_record(uint32_t tov_class, const std::string &name,
                                             std::unique_ptr<TovClassLayout> layout,
                                             const DbgTypeId &tree) {
  auto record = std::make_unique<TovClassRecord>();
  record->tov_class = tov_class;
  record->name = name;
  record->layout = std::move(layout);
  DbgTypeId node_type;
  if (!is_null(tree) && tov::follow_to_class(tree, node_type) != nullptr) {
    TovNodeBuilder builder(table_);
    record->pointer_type = builder.pointer(tree);
    record->tree_type = tree;
    record->node_type = node_type;
  }
  records_.push_back(std::move(record));
  // Records are held through pointers, so the address returned stays good when the vector grows.
  return records_.back().get();
}

// Notes the tree for one layout entry. A tree for an ancestor's entry changes that entry only; the
// record gets its own types just from its own entry, and only while it has none.
void TovTypeMapper::update_record(TovClassRecord &record, uint32_t entry, const DbgTypeId &tree) {
  TovClassLayout *layout = record.layout.get();
  DbgTypeId node_type;
  if (layout == nullptr || is_null(tree) || tov::follow_to_class(tree, node_type) == nullptr)
    return;
  if (entry < layout->entries.size())
    layout->entries[entry].type = node_type;
  if (layout->has_own && entry == layout->own_index && is_null(record.node_type)) {
    TovNodeBuilder builder(table_);
    record.pointer_type = builder.pointer(tree);
    record.tree_type = tree;
    record.node_type = node_type;
  }
}

// Returns 1 and the record in out when the class, or an ancestor matching the static type, was
// mapped, and otherwise 0 with a null out. The mode selects the sources to try, and type is the
// static type known from the debug information.
uint16_t TovTypeMapper::mapObjectClass(uint32_t address, uint32_t tov_class, uint16_t mode,
                                       const DbgTypeId &type, TovClassRecord **out) {
  if (out != nullptr)
    *out = nullptr;
  TovClassRecord *record = record_of_class(tov_class);
  DbgTypeId static_node;
  void *static_class = tov::follow_to_class(type, static_node);
  if (record != nullptr) {
    // A record is enough when it has its own tree or when the caller gives no static type that
    // could add anything. Failing both, it also serves if one of its entries already holds the
    // static type's class.
    bool answered = !is_null(record->tree_type) || type.table == nullptr || type.index == 0;
    if (!answered && record->layout != nullptr && static_class != nullptr)
      for (const TovLayoutEntry &entry : record->layout->entries)
        answered = answered || tov::same_ref(entry.type, static_node);
    if (answered) {
      if (record->layout != nullptr)
        fill_references(*record->layout);
      if (out != nullptr)
        *out = record;
      return 1;
    }
  }
  // A class met again while it is being mapped (a damaged ancestor list) stops here.
  if (!mapping_.insert(tov_class).second)
    return 0;
  // Takes the class out of the set on each return below, so a later call can try it again.
  struct Done {
    std::set<uint32_t> &set;
    uint32_t key;
    ~Done() { set.erase(key); }
  } done{mapping_, tov_class};

  TovDbgSequence offsets = tovDbgGetInstanceDataOffsets(tov_class);
  if (offsets.length == 0)
    return 0;
  std::string name = read_name(tovDbgGetName(tov_class));
  std::unique_ptr<TovClassLayout> made;
  TovClassLayout *layout = record != nullptr ? record->layout.get() : nullptr;
  // A record from an earlier, partial attempt may bring its layout; only without one is it read
  // anew.
  if (layout == nullptr) {
    made = build_layout(tov_class);
    if (made == nullptr)
      return 0;
    layout = made.get();
  }
  auto keep = [&](uint32_t entry, const DbgTypeId &tree) {
    if (record == nullptr) {
      // Moving made hands over ownership but leaves the layout where it is, so the pointer used
      // above remains good.
      record = create_record(tov_class, name, std::move(made), DbgTypeId());
      update_record(*record, entry, tree);
    } else {
      update_record(*record, entry, tree);
    }
    fill_references(*record->layout);
    if (out != nullptr)
      *out = record;
  };

  if (layout->has_own) {
    DbgTypeId tree = type;
    uint16_t mapped = 0;
    // One source is tried per call: when the class mapper takes the debug information, the
    // repository is not asked as well.
    if ((mode & mode_debug_class) != 0 && kind_ == class_mapper)
      mapped = mapFromDebugInfo(address, *layout, layout->own_index, tree);
    else if ((mode & mode_repository) != 0)
      mapped = mapFromRepository(*layout, layout->own_index, tree);
    if (mapped != 0) {
      keep(layout->own_index, tree);
      names_.clear_pending();
      return 1;
    }
  }
  // The debug information may describe an ancestor: map that one, and this
  // class's entry for it.
  auto *declared = static_cast<Class_Type *>(static_class);
  if (declared != nullptr && declared->kind == type_class_type &&
      (declared->flags & tov::flag_tov_class) != 0 && tov::class_node_name(*declared) != nullptr) {
    // The static type names an ancestor, so the entry is found by name. The own entry is skipped
    // because it was tried above.
    std::string wanted = tov::class_node_name(*declared);
    for (uint32_t i = 0; i < layout->entries.size(); ++i) {
      if (layout->has_own && i == layout->own_index)
        continue;
      if (layout->entries[i].name != wanted)
        continue;
      TovClassRecord *ancestor = nullptr;
      // The same static type is passed on; for the ancestor it describes the class itself, so the
      // recursion can succeed where this class could not.
      if (mapObjectClass(address, layout->entries[i].tov_class, mode, type, &ancestor) == 0)
        break;
      // The tree goes into entry i only. This class's own tree stays null, and the next call with
      // the same static type is answered from that entry.
      keep(i, type);
      return 1;
    }
  }
  return 0;
}

// Finds or makes the record of an ancestor. A mapping that fails still leaves a record, without
// types, so the ancestor is not tried again for each class derived from it. Null means it is being
// mapped further up or has no usable layout.
TovClassRecord *TovTypeMapper::ancestor_record(uint32_t address, const TovLayoutEntry &entry,
                                               const DbgTypeId *debug_class) {
  if (TovClassRecord *record = record_of_class(entry.tov_class))
    return record;
  if (mapping_.count(entry.tov_class) != 0)
    return nullptr;
  std::unique_ptr<TovClassLayout> layout = build_layout(entry.tov_class);
  if (layout == nullptr || !layout->has_own)
    return nullptr;
  // Set and cleared by hand around the mapping; a return added in between would leave the class
  // marked as in progress.
  mapping_.insert(entry.tov_class);
  DbgTypeId tree;
  uint16_t mapped = 0;
  if (debug_class != nullptr) {
    tree = *debug_class;
    mapped = mapFromDebugInfo(address, *layout, layout->own_index, tree);
  } else {
    mapped = mapFromRepository(*layout, layout->own_index, tree);
  }
  mapping_.erase(entry.tov_class);
  if (mapped == 0)
    tree = DbgTypeId();
  // Read before the layout is moved into the record, after which the local pointer is null.
  uint32_t own = layout->own_index;
  TovClassRecord *record = create_record(entry.tov_class, entry.name, std::move(layout), tree);
  if (record->layout->has_own && own < record->layout->entries.size())
    record->layout->entries[own].type = record->node_type;
  return record;
}

namespace {

// The debug information's class of the name: the class itself or one of its
// base classes, depth first.
bool find_debug_class(const DbgTypeId &from, const std::string &name, DbgTypeId &found,
                      std::set<std::pair<const void *, uint32_t>> &seen) {
  DbgTypeId class_type;
  auto *node = static_cast<Class_Type *>(tov::follow_to_class(from, class_type));
  // The set is shared by the whole search, so a base reached by two paths is searched once and a
  // loop ends.
  if (node == nullptr || node->kind != type_class_type ||
      !seen.insert({class_type.table, class_type.index}).second)
    return false;
  const char *own = tov::class_node_name(*node);
  if (own != nullptr && name == own) {
    found = class_type;
    return true;
  }
  auto *list = tov::node_as<List_Type>(node->item_list, type_list);
  if (list == nullptr || list->form != 3)
    return false;
  uint32_t walked = 0;
  for (auto *element = static_cast<Type_List_Element *>(list->first);
       element != nullptr && walked < 65536; element = element->next, ++walked)
    if (auto *base = tov::node_as<Base_Class_Type>(element->type, type_base_class))
      if (find_debug_class(base->base_type, name, found, seen))
        return true;
  return false;
}

} // namespace

// Gives the layout's ancestor entries their types and layouts, but adds only the direct parents to
// members. With C from B and B from A, both A and B are mapped for C, and only B is listed, since
// A is already part of B.
void TovTypeMapper::map_ancestors(uint32_t address, TovClassLayout &layout,
                                  const DbgTypeId *debug_class, TovNodeBuilder &members) {
  if (!layout.has_own)
    return;
  uint32_t own_class = layout.entries[layout.own_index].tov_class;
  TovDbgSequence parents = tovDbgGetParents(own_class);
  std::vector<uint32_t> direct;
  // Parent addresses are 4 bytes each. The limit of 256 and the stop at a short read keep a
  // damaged list from running on.
  for (uint32_t i = 0; i < parents.length && i < 256; ++i) {
    uint32_t parent = 0;
    if (owner_.read(parents.buffer + 4 * i, 4, &parent) != 4)
      break;
    direct.push_back(parent);
  }
  for (uint32_t i = 0; i < layout.entries.size(); ++i) {
    if (i == layout.own_index)
      continue;
    TovLayoutEntry &entry = layout.entries[i];
    DbgTypeId in_debug;
    std::set<std::pair<const void *, uint32_t>> seen;
    // An ancestor found among the debug class's bases is mapped from there, the others from the
    // repository.
    bool described =
        debug_class != nullptr && find_debug_class(*debug_class, entry.name, in_debug, seen);
    TovClassRecord *record = ancestor_record(address, entry, described ? &in_debug : nullptr);
    if (record == nullptr)
      continue;
    entry.type = record->node_type;
    // Borrowed from the record, which goes on owning the layout.
    entry.layout = record->layout.get();
    bool is_parent = std::find(direct.begin(), direct.end(), entry.tov_class) != direct.end();
    if (!is_parent || is_null(record->tree_type))
      continue;
    if (kind_ == class_mapper) {
      // A class lists its parent as an unnamed base-class node, whereas a structure gets an
      // ordinary member named after the last part: parent A::B becomes member B.
      members.add_member({}, TovNodeBuilder(table_).base_class(record->tree_type), 0);
    } else {
      std::string scope, last;
      tov::split_name(entry.name, scope, last);
      members.add_member(last, record->tree_type, 0);
    }
  }
}

// Maps the interface's named types so that their qualified names are known, and hands back the
// type code of its instance data. False means that the interface was not found, and instance is
// then null.
bool TovTypeMapper::repository_typedefs(const std::string &full_name, TovNodeBuilder &members,
                                        TypeCode &instance) {
  instance = nullptr;
  void *interface_entry = tov::repository_available() ? tov::lookup_interface(full_name) : nullptr;
  if (interface_entry == nullptr)
    return false;
  for (void *typedef_entry : tov::typedef_entries(interface_entry)) {
    TypeCode tc = tov::typedef_type(typedef_entry);
    uint32_t kind = tcKind(tc, tov::environment());
    // Only kinds that mapTypeCode builds under a name matter here; for the rest there would be no
    // name to enter.
    if (kind == 12 || kind == 16 || kind == 17 || kind == 18 || kind == 20) {
      DbgTypeId ignored;
      // The class mapper lists the type among the class's members; the
      // structure mapper only names it.
      mapTypeCode(tc, full_name, 0, kind_ == class_mapper ? &members : nullptr, ignored);
    }
    // Released only after mapping, since the type code was obtained from this entry.
    tov::release_object(typedef_entry);
  }
  // Asked for while the interface entry is still held, just before its release.
  instance = tov::instance_data(interface_entry);
  tov::release_object(interface_entry);
  return true;
}

bool TovTypeMapper::repository_members(TovClassLayout &layout, uint32_t entry_index,
                                       TovNodeBuilder &members, std::string &full_name,
                                       std::string &scope, std::string &short_name) {
  if (!tov::repository_available() || entry_index >= layout.entries.size())
    return false;
  full_name = layout.entries[entry_index].name;
  tov::split_name(full_name, scope, short_name);
  TypeCode instance = nullptr;
  // The result is not needed: without an interface, instance stays null, and only the ancestors
  // add members.
  repository_typedefs(full_name, members, instance);
  // Ancestors come before the instance members, so parents stand first in the member list. Address
  // 0 will do, as no debug class is passed.
  map_ancestors(0, layout, nullptr, members);
  instance_members(instance, full_name, members);
  return true;
}

// Adds the members of the structure that describes the class's own data, with offsets counted from
// 0 at its start. Any other kind of type code, or null, adds nothing.
void TovTypeMapper::instance_members(TypeCode instance, const std::string &scope,
                                     TovNodeBuilder &members) {
  if (instance == nullptr || tcKind(instance, tov::environment()) != 16)
    return;
  uint32_t count = tcParmCount(instance, tov::environment());
  uint32_t offset = 0;
  for (uint32_t i = 0; count >= 1 && i < (count - 1) / 2; ++i) {
    std::string name = tov::text_parameter(instance, 2 * i + 1);
    TypeCode member = tov::type_parameter(instance, 2 * i + 2);
    uint32_t alignment = tcAlignment(member, tov::environment());
    if (alignment >= 2)
      offset = (offset + alignment - 1) / alignment * alignment;
    DbgTypeId type;
    uint32_t next = mapTypeCode(member, scope, offset, nullptr, type);
    if (kind_ == class_mapper)
      members.add_member(name, TovNodeBuilder(table_).class_member(name, type, offset), offset);
    else
      members.add_member(name, type, offset);
    // The end of this member, still unaligned; the next turn rounds it for its own member.
    offset = next;
  }
}
