// buildTypeTree: the type tree that really describes the data at an address,
// and the layout queries over the trees it made.
#include "repository_paths.hpp"
#include "tov_evaluator_object.hpp"
#include "tov_type_mapper.hpp"
#include "tov_types.hpp"
#include "tovdbg.h"

#include <set>
#include <utility>

using tov::is_null;
using tov::kind_of;
using tov::node_of;
using tov::same_ref;

namespace {

using Seen = std::set<std::pair<const void *, uint32_t>>;

// Result flags.
enum : uint16_t {
  // The bits gather in the status during a walk, and outer levels read what inner ones set.
  // other_class and retype are set together, but the nearest pointer level clears retype, so a
  // pointer further out does not replace its type again.
  found = 1,
  debug_class = 2,
  mapped = 4,
  not_built = 8,
  other_class = 16,
  retype = 32,
};

// Walks and mappings nested deeper than this are taken as a loop.
constexpr int deepest_walk = 64;

uint32_t size_of(const DbgTypeId &type, bool declared, Seen &seen);

// With declared set, a node already adjusted answers its size from before: a class gives
// byte_size_copy, an array its element count, kept in reserved, times the declared element size.
// Without it, the size now in the node counts.
uint32_t size_of_node(void *node, bool declared, Seen &seen) {
  switch (kind_of(node)) {
  case type_array: {
    auto *array = static_cast<Array_Type *>(node);
    if (declared && (array->flags & tov::flag_built) != 0)
      return array->reserved * size_of(array->element_type, true, seen);
    return array->byte_size;
  }
  case type_class_type: {
    auto *node_class = static_cast<Class_Type *>(node);
    return declared && (node_class->flags & tov::flag_built) != 0 ? node_class->byte_size_copy
                                                                  : node_class->byte_size;
  }
  case type_nested_type:
    return size_of(static_cast<Nested_Type *>(node)->member_type, declared, seen);
  case type_user_type:
    return size_of(static_cast<User_Type *>(node)->target_type, declared, seen);
  case type_single_ref_type:
    return 4;
  case type_structure:
    return static_cast<Structure_Type *>(node)->byte_size;
  default:
    // 0 stands for an unknown size; the walk then leaves the array around it unchanged.
    return 0;
  }
}

uint32_t size_of(const DbgTypeId &type, bool declared, Seen &seen) {
  // A reference met twice counts as 0, which ends the recursion on a type that contains itself.
  if (!seen.insert({type.table, type.index}).second)
    return 0;
  void *node = node_of(type);
  return node == nullptr ? 0 : size_of_node(node, declared, seen);
}

uint32_t declared_size(const DbgTypeId &type) {
  // Each query needs its own set: a reference left from an earlier one would answer 0.
  Seen seen;
  return size_of(type, true, seen);
}

uint32_t current_size(const DbgTypeId &type) {
  Seen seen;
  return size_of(type, false, seen);
}

// Through CLASSDEF and USERDEF nodes only, to a CLASS or STRUCTURE.
void *named_class(const DbgTypeId &from, DbgTypeId &type) {
  Seen seen;
  DbgTypeId at = from;
  // The insert fails on a repeated reference, so a ring of names ends the loop.
  while (seen.insert({at.table, at.index}).second) {
    void *node = node_of(at);
    if (node == nullptr)
      break;
    uint32_t kind = kind_of(node);
    if (kind == type_class_type || kind == type_structure) {
      type = at;
      return node;
    }
    if (kind == type_nested_type)
      at = static_cast<Nested_Type *>(node)->member_type;
    else if (kind == type_user_type)
      at = static_cast<User_Type *>(node)->target_type;
    else
      break;
  }
  // No class was reached, so the caller gets a null reference and not the last one visited.
  type = DbgTypeId();
  return nullptr;
}

// The class node of a reference for the layout queries: a tree this
// evaluator built or adjusted.
void *built_class(const DbgTypeId &from, DbgTypeId &type) {
  void *node = tov::follow_to_class(from, type);
  if (node == nullptr)
    return nullptr;
  // The mark differs by kind: flag_built on a class, flag_tov_class on a structure. walk_class
  // picks its flag the same way.
  if (kind_of(node) == type_class_type &&
      (static_cast<Class_Type *>(node)->flags & tov::flag_built) != 0)
    return node;
  if (kind_of(node) == type_structure &&
      (static_cast<Structure_Type *>(node)->flags & tov::flag_tov_class) != 0)
    return node;
  type = DbgTypeId();
  return nullptr;
}

} // namespace

// State shared by the levels of one build_member call. A mode bit, once set, holds for the rest of
// the walk, and record stays null until an object has been mapped.
struct TovEvaluatorObject::Walk {
  TovTypeScope *scope = nullptr;
  Tov_Status *status = nullptr;
  uint16_t mode = 0;
  TovClassRecord *record = nullptr;
  Seen on_walk; // references on the current path
  int depth = 0;
};

namespace {
// Each build_member call starts a Walk at depth 0, so depth alone cannot stop calls nested in one
// another; this counts them per thread.
thread_local int nested_walks = 0;
}

// The thread is set even when status is null, and status is cleared before type is checked, so an
// early return leaves an empty result and not an old one.
void TovEvaluatorObject::buildTypeTree(const Tov_Thread_Record *thread, uint32_t address,
                                       TovTypeScope *scope, DbgTypeId *type, Tov_Status *status) {
  set_thread(thread);
  if (status == nullptr)
    return;
  *status = Tov_Status();
  if (type == nullptr)
    return;
  build_member(address, scope, *type, *status);
}

void TovEvaluatorObject::build_member(uint32_t address, TovTypeScope *scope, DbgTypeId &type,
                                      Tov_Status &status) {
  if (nested_walks > deepest_walk)
    return;
  ++nested_walks;
  Walk state;
  state.scope = scope;
  state.status = &status;
  // Without a repository list the mode starts at 0, and only a class with flag_tov_class can turn
  // mapping on later.
  state.mode = tov::repository_paths() ? TovTypeMapper::mode_repository : 0;
  walk(state, address, type);
  status.record = state.record;
  --nested_walks;
}

// type is both input and result. A caller that passes a field of a node lets the walk change the
// tree in place; one that passes a copy decides afterwards what to do with the change.
void TovEvaluatorObject::walk(Walk &state, uint32_t address, DbgTypeId &type) {
  if (!active() || type.table == nullptr || state.depth > deepest_walk)
    return;
  // A reference already on the walk is a loop: answered as a missing node.
  std::pair<const void *, uint32_t> key{type.table, type.index};
  if (!state.on_walk.insert(key).second)
    return;
  ++state.depth;
  // Runs on every return below. The key was taken before type can be replaced, so the reference
  // that was entered is the one removed.
  struct Leave {
    Walk &state;
    std::pair<const void *, uint32_t> key;
    ~Leave() {
      state.on_walk.erase(key);
      --state.depth;
    }
  } leave{state, key};

  void *node = node_of(type);
  if (node == nullptr)
    return;
  uint16_t &bits = state.status->bits;
  switch (kind_of(node)) {
  case type_array: {
    auto *array = static_cast<Array_Type *>(node);
    void *element = node_of(array->element_type);
    if (element == nullptr)
      return;
    uint32_t element_kind = kind_of(element);
    // Elements of other kinds, pointers among them, end the walk here.
    if (element_kind != type_array && element_kind != type_class_type &&
        element_kind != type_nested_type && element_kind != type_single_ref_type &&
        element_kind != type_structure && element_kind != type_user_type)
      return;
    uint32_t array_size = array->byte_size;
    // Reference and sizes are taken before the walk, which may replace the element type and resize
    // its node.
    DbgTypeId before = array->element_type;
    uint32_t element_declared = declared_size(before);
    // The address is the array's own, so the first element decides the type for all of them.
    walk(state, address, array->element_type);
    // Done once per array: a second pass would divide a size already changed. With 40 bytes of
    // 4-byte elements that become 12 bytes each, reserved is 40 / 4 = 10 and byte_size 120, while
    // the declared size still comes out as 10 * 4 = 40.
    if (element_declared != 0 && (array->flags & tov::flag_built) == 0 && (bits & mapped) != 0) {
      array->flags |= tov::flag_built;
      array->reserved = array_size / element_declared;
      array->byte_size = array->reserved * current_size(before);
    }
    return;
  }
  case type_nested_type: {
    DbgTypeId class_type;
    void *target = named_class(static_cast<Nested_Type *>(node)->member_type, class_type);
    // The class node comes from behind the names, but type is still the reference to this node, so
    // a replacement takes the place of the name as well.
    if (target != nullptr)
      walk_class(state, address, target, type);
    return;
  }
  case type_class_type:
  case type_structure:
    walk_class(state, address, node, type);
    return;
  case type_pointer: {
    auto *pointer = static_cast<Pointer_Type *>(node);
    void *pointee = node_of(pointer->target_type);
    if (pointee == nullptr)
      return;
    uint32_t pointee_kind = kind_of(pointee);
    if (pointee_kind != type_class_type && pointee_kind != type_nested_type &&
        pointee_kind != type_structure && pointee_kind != type_user_type)
      return;
    uint32_t value = 0;
    // A failed read counts as a null pointer: the declared class may still be reported, but no
    // object is mapped.
    if (read(address, 4, &value) != 4)
      value = 0;
    // The walk works on a copy, so the pointer node keeps its declared target; a different class
    // shows only in the pointer type handed back below.
    DbgTypeId copy = pointer->target_type;
    walk(state, value, copy);
    if ((bits & debug_class) == 0 && (bits & other_class) != 0 && (bits & retype) != 0) {
      bits &= uint16_t(~retype);
      if (state.record != nullptr && !is_null(state.record->pointer_type))
        type = state.record->pointer_type;
    }
    return;
  }
  case type_single_ref_type: {
    uint32_t value = 0;
    if (read(address, 4, &value) != 4)
      value = 0;
    // Unlike a pointer, a reference has its target updated in the node itself.
    walk(state, value, static_cast<Single_Ref_Type *>(node)->target_type);
    return;
  }
  case type_user_type: {
    auto *user = static_cast<User_Type *>(node);
    DbgTypeId copy = user->target_type;
    walk(state, address, copy);
    // For an object of another class the result bypasses this node and leaves it as declared. The
    // test uses other_class and not retype, since a pointer below has already cleared retype when
    // its new type has to be passed up.
    if ((bits & debug_class) == 0 && (bits & other_class) != 0)
      type = copy;
    else
      user->target_type = copy;
    return;
  }
  default:
    return;
  }
}

void TovEvaluatorObject::walk_class(Walk &state, uint32_t address, void *node, DbgTypeId &type) {
  uint16_t &bits = state.status->bits;
  bool is_class = kind_of(node) == type_class_type;
  uint32_t flags = is_class ? static_cast<Class_Type *>(node)->flags
                            : static_cast<Structure_Type *>(node)->flags;
  if (is_class && (flags & tov::flag_tov_class) != 0)
    state.mode |= TovTypeMapper::mode_debug_class;
  // With neither a repository list nor a debug class there is nothing to map from, and the bits
  // stay untouched.
  if ((state.mode & (TovTypeMapper::mode_repository | TovTypeMapper::mode_debug_class)) == 0)
    return;
  uint32_t built_flag = is_class ? tov::flag_built : tov::flag_tov_class;
  if ((flags & built_flag) != 0)
    bits |= found;
  if (is_class && (state.mode & TovTypeMapper::mode_debug_class) != 0)
    bits |= found | debug_class;
  // For a null or non-object address the bits set so far stand: they describe the declared type
  // alone.
  if (address == 0 || !tovDbgIsObj(address))
    return;
  if ((flags & built_flag) == 0)
    bits |= not_built;
  map_object(state, address, type);
}

void TovEvaluatorObject::map_object(Walk &state, uint32_t address, DbgTypeId &type) {
  uint16_t &bits = state.status->bits;
  TovTypeMapper *mapper = mapper_of(state.scope);
  // A mapper is made only for a debug class or for a class not yet marked as built; otherwise one
  // must already exist for the scope.
  if (mapper == nullptr && state.scope != nullptr &&
      ((bits & debug_class) != 0 || (bits & found) == 0))
    mapper = make_mapper(state.scope);
  // Without a mapper the class stays 0, and the test below stops there before it uses the null
  // mapper.
  uint32_t tov_class = mapper == nullptr ? 0 : tovDbgGetClass(address);
  TovClassRecord *record = nullptr;
  if (tov_class == 0 ||
      mapper->mapObjectClass(address, tov_class, state.mode, type, &record) == 0 ||
      record == nullptr) {
    // A failed mapping also takes back the bits walk_class set from the declared type.
    bits = 0;
    return;
  }
  state.status->value = tov_class;
  bits |= found | mapped;
  state.record = record;
  // In debug class mode the declared type is kept, and the object's class is told only through the
  // value and the record.
  if ((state.mode & TovTypeMapper::mode_debug_class) != 0)
    return;
  // Compares the class the declared type leads to with the object's own; if they differ, the outer
  // levels have to replace their types.
  DbgTypeId static_class;
  if (tov::follow_to_class(type, static_class) != nullptr &&
      !same_ref(static_class, record->node_type))
    bits |= other_class | retype;
  if (!is_null(record->tree_type))
    type = record->tree_type;
}

uint16_t TovEvaluatorObject::locateWithValues(TovTypeScope *scope, DbgTypeId class_type,
                                              uint32_t *offset) {
  if (offset == nullptr)
    return 0;
  *offset = 0;
  TovTypeMapper *mapper = active() ? mapper_of(scope) : nullptr;
  DbgTypeId node_type;
  if (mapper == nullptr || built_class(class_type, node_type) == nullptr)
    return 0;
  for (const auto &record : mapper->records()) {
    if (!same_ref(record->node_type, node_type))
      continue;
    TovClassLayout *layout = record->layout.get();
    if (layout == nullptr)
      return 0;
    // A class without own data, or with an index outside its entries, keeps offset 0 and still
    // answers 1.
    if (layout->has_own && layout->own_index < layout->entries.size())
      *offset = layout->entries[layout->own_index].data_offset;
    return 1;
  }
  // A built class with no record answers 1 with offset 0, whereas locate answers 0 in that case.
  return 1;
}

// The record is chosen by the object's run-time class, and class_type is then looked up in that
// layout. No mapper is made here, so the scope must have one from an earlier walk.
uint16_t TovEvaluatorObject::locateInObject(const Tov_Thread_Record *thread, uint32_t address,
                                            TovTypeScope *scope, DbgTypeId class_type,
                                            uint32_t *offset) {
  set_thread(thread);
  if (offset == nullptr)
    return 0;
  *offset = 0;
  if (!active() || address == 0 || !tovDbgIsObj(address))
    return 0;
  TovTypeMapper *mapper = mapper_of(scope);
  DbgTypeId node_type;
  if (mapper == nullptr || built_class(class_type, node_type) == nullptr)
    return 0;
  uint32_t tov_class = tovDbgGetClass(address);
  for (const auto &record : mapper->records()) {
    // A record without a layout is passed over; the first one of this class that has a layout
    // decides the answer.
    if (record->tov_class != tov_class || record->layout == nullptr)
      continue;
    for (const TovLayoutEntry &entry : record->layout->entries)
      if (same_ref(entry.type, node_type)) {
        *offset = entry.data_offset;
        return 1;
      }
    return 0;
  }
  return 0;
}

// Needs no object: the record is chosen by the class node, and the ancestor is looked up in its
// layout.
uint16_t TovEvaluatorObject::locate(TovTypeScope *scope, DbgTypeId class_type, DbgTypeId ancestor,
                                    uint32_t *offset) {
  if (offset == nullptr)
    return 0;
  *offset = 0;
  TovTypeMapper *mapper = active() ? mapper_of(scope) : nullptr;
  DbgTypeId node_type;
  DbgTypeId ancestor_type;
  if (mapper == nullptr || built_class(class_type, node_type) == nullptr ||
      built_class(ancestor, ancestor_type) == nullptr)
    return 0;
  for (const auto &record : mapper->records()) {
    if (!same_ref(record->node_type, node_type))
      continue;
    if (record->layout == nullptr)
      return 0;
    for (const TovLayoutEntry &entry : record->layout->entries)
      if (same_ref(entry.type, ancestor_type)) {
        *offset = entry.data_offset;
        return 1;
      }
    // The class is known but the ancestor is not in its layout: the answer is 1 with offset 0, so
    // a 1 alone does not show that the ancestor was found.
    return 1;
  }
  return 0;
}
