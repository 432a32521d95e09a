// The value tree's nodes: the root made from a result, and the members, base classes and
// elements the engine asks for as a monitor window expands them.
#include "eval/tree_nodes.h"

#include "eval/debug_types.h"
#include "eval/entry_points.h"
#include "eval/eval_scope.h"
#include "eval/eval_services.h"
#include "readers/type_records.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace orx::cx {

namespace {

ValueStackItem *itemOf(TypeResultInfo info) { return reinterpret_cast<ValueStackItem *>(info); }

// A value's type ids are looked up in the context of the scope it carries; the current context
// serves when there is no item or no scope.
DbgContext contextOf(const ValueStackItem *item) {
  return item != nullptr && item->scope != nullptr ? item->scope->context
                                                   : evalState().currentContext;
}

// This is a single lookup: it does not follow class definitions or user types, as resolvedEntry
// does. Primitive ids and failed lookups both give null.
const void *entryOf(DbgContext context, DbgTypeId type) {
  const void *entry = nullptr;
  if (isPrimitive(type) || DbgExprGetTypeEntry(context, type, &entry) != 0)
    return nullptr;
  return entry;
}

// The list entry of IDENTITY when it is a list of FORM.
const List_Type *listOf(DbgContext context, DbgTypeId identity, uint32_t form) {
  // The form check is what makes the callers' casts of the first element valid: they ask for form
  // 3 to walk type elements and form 1 to walk named values.
  const void *list = entryOf(context, identity);
  if (list == nullptr || entryKind(list) != type_list ||
      static_cast<const List_Type *>(list)->form != form)
    return nullptr;
  return static_cast<const List_Type *>(list);
}

// The type behind class definitions and user types, a reference followed to its target (noted
// in REFERENCE when given).
const void *resolvedEntry(DbgContext context, DbgTypeId type, DbgTypeId *reached,
                          uint8_t *reference) {
  DbgTypeId at;
  const void *entry = resolveTypeIdOut(&at, context, type);
  // A reference is followed one step, and only when the caller gave a flag to note it in; with a
  // null flag the reference entry itself is returned.
  if (entry != nullptr && entryKind(entry) == type_single_ref_type && reference != nullptr) {
    *reference = 1;
    // AT is overwritten as well, so REACHED then names the target and not the reference.
    entry =
        resolveTypeIdOut(&at, context, static_cast<const Single_Ref_Type *>(entry)->target_type);
  }
  if (reached != nullptr)
    *reached = at;
  return entry;
}

TreeNode *newNode(TreeNode *parent, uint8_t kind) {
  // A failed allocation comes back as null, which the queries turn into their failure codes. With
  // a null parent the node stays unlinked, as the root does.
  auto *node = new (std::nothrow) TreeNode;
  if (node == nullptr)
    return nullptr;
  node->kind = kind;
  appendChild(parent, node);
  return node;
}

// The product of the numbers of TEXT's leading dimension groups ("A", a number, "_").
uint32_t leadingDimensions(const char *text) {
  uint64_t product = 1;
  // For "A3_A4_i" the loop reads 3, then 4, and stops at "i" with 12. Text without a leading group
  // gives 1, the neutral factor for a plain element.
  while (*text == 'A') {
    char *end = nullptr;
    const unsigned long n = std::strtoul(text + 1, &end, 10);
    if (end == text + 1 || *end != '_')
      break;
    product *= n;
    // A product beyond 32 bits becomes 0. DbgQueryArrayElementInfo then sees a zero stride and
    // fails instead of using a truncated offset.
    if (product > 0xffffffffu)
      return 0;
    text = end + 1;
  }
  return static_cast<uint32_t>(product);
}

bool isClassEntry(DbgContext context, DbgTypeId type) {
  const void *entry = resolveTypeEntry(context, type);
  return entry != nullptr && entryKind(entry) == type_class_type;
}

// The base-class elements of the class TYPE, each with its class's identity, in order.
struct BaseOf {
  const Base_Class_Type *entry;
  DbgTypeId type;
};
std::vector<BaseOf> basesOf(DbgContext context, DbgTypeId type) {
  std::vector<BaseOf> out;
  // Walking the records may set the evaluation error, so it is put back before returning; a class
  // without a readable list simply has no bases.
  const uint32_t saved = evalError();
  const void *entry = resolveTypeEntry(context, type);
  const List_Type *list =
      entry != nullptr && entryKind(entry) == type_class_type
          ? listOf(context, static_cast<const Class_Type *>(entry)->item_list, 3)
          : nullptr;
  for (auto *e = list != nullptr ? static_cast<const Type_List_Element *>(list->first) : nullptr;
       e != nullptr; e = e->next) {
    const void *element = entryOf(context, e->type);
    if (element == nullptr || entryKind(element) != type_base_class)
      continue;
    const auto *b = static_cast<const Base_Class_Type *>(element);
    DbgTypeId base;
    // The identity is resolved so that sameType compares the classes themselves, whichever
    // definition or user type the record went through.
    resolveTypeId(&base, b->base_type, context);
    out.push_back({b, base});
  }
  evalError() = saved;
  return out;
}

bool among(const std::vector<DbgTypeId> &types, DbgTypeId type) {
  for (const DbgTypeId &t : types)
    if (sameType(t, type))
      return true;
  return false;
}

// The bases of TYPE as an object's value shows them, depth first: a virtual base is shown
// once, where it is met first; those met are added to SEEN.
void visitBases(DbgContext context, DbgTypeId type, std::vector<DbgTypeId> &seen, int depth) {
  // The depth limit ends the descent even if type records refer back to themselves.
  if (depth > kTypeChainLinks)
    return;
  for (const BaseOf &b : basesOf(context, type)) {
    if ((b.entry->flags & base_virtual) != 0) {
      // A virtual base already met is skipped along with its own bases. Non-virtual bases are
      // never recorded, so each occurrence is descended into.
      if (among(seen, b.type))
        continue;
      seen.push_back(b.type);
    }
    visitBases(context, b.type, seen, depth + 1);
  }
}

// The virtual bases the object's value has shown before NODE's own bases: those met in the
// bases listed before the path from the object to NODE (a base node of a base node ...).
std::vector<DbgTypeId> virtualBasesBefore(DbgContext context, const TreeNode *node) {
  // Take D with bases B and C, both deriving virtually from V. For the node of C, the walk over
  // D's bases visits B first and notes V, then reaches C and stops, so V is left out under C. For
  // the node of B nothing comes before it, and V is shown there.
  std::vector<const TreeNode *> path;
  const TreeNode *object = node;
  // The climb stops at the first node that is not a base. A member or an array element is an
  // object of its own and starts with no virtual bases seen.
  for (; object != nullptr && object->kind == 2 && object->parent != nullptr;
       object = object->parent)
    path.insert(path.begin(), object);
  std::vector<DbgTypeId> seen;
  DbgTypeId at;
  const uint32_t saved = evalError();
  resolvedEntry(context, object->typeId, &at, nullptr);
  evalError() = saved;
  for (const TreeNode *step : path) {
    DbgTypeId wanted;
    resolveTypeId(&wanted, step->typeId, context);
    for (const BaseOf &b : basesOf(context, at)) {
      const bool isVirtual = (b.entry->flags & base_virtual) != 0;
      if (sameType(b.type, wanted)) {
        // If the step is itself a virtual base it counts as shown, so it is not listed again
        // further down.
        if (isVirtual && !among(seen, b.type))
          seen.push_back(b.type);
        break;
      }
      if (isVirtual) {
        if (among(seen, b.type))
          continue;
        seen.push_back(b.type);
      }
      visitBases(context, b.type, seen, 0);
    }
    // The next step is looked up among the bases of the class just reached, one level deeper.
    at = wanted;
  }
  evalError() = saved;
  return seen;
}

// One name buffer per entry that hands a name out.
enum NameBuffer { structName, classBuffer, memberName, baseName };
// A name handed out from here is overwritten by the next query of the same kind, so the caller has
// to use or copy it before then.
std::string &nameBuffer(NameBuffer which) {
  static std::string buffers[4];
  return buffers[which];
}

} // namespace

// Children are added at the end, so siblings stand in the order they were asked for. CHILD must
// not be linked elsewhere, because its old links are overwritten without repairing its former
// neighbours.
void appendChild(TreeNode *parent, TreeNode *child) {
  if (parent == nullptr || child == nullptr)
    return;
  child->parent = parent;
  child->prev = parent->lastChild;
  child->next = nullptr;
  if (parent->lastChild != nullptr)
    parent->lastChild->next = child;
  else
    parent->firstChild = child;
  parent->lastChild = child;
}

// Parent and neighbours are mended before the node's own links are cleared, since the mending
// reads them. The node's children stay attached to it.
void unlinkNode(TreeNode *node) {
  if (node == nullptr)
    return;
  if (TreeNode *p = node->parent) {
    if (p->firstChild == node)
      p->firstChild = node->next;
    if (p->lastChild == node)
      p->lastChild = node->prev;
  }
  if (node->prev != nullptr)
    node->prev->next = node->next;
  if (node->next != nullptr)
    node->next->prev = node->prev;
  node->parent = node->next = node->prev = nullptr;
}

// Preorder step: first child, else next sibling, else the next sibling of the nearest ancestor
// that has one. The climb ends at a null parent, not where the walk began, so a walk started at an
// inner node runs on into whatever follows it.
TreeNode *nextInTree(TreeNode *node) {
  if (node == nullptr)
    return nullptr;
  if (node->firstChild != nullptr)
    return node->firstChild;
  for (; node != nullptr; node = node->parent)
    if (node->next != nullptr)
      return node->next;
  return nullptr;
}

void recomputeOffsets(TreeNode *root) {
  const DbgContext context = evalState().currentContext;
  for (TreeNode *n = root; n != nullptr; n = nextInTree(n)) {
    // Kind 0 has to be tested too: DbgQueryArrayInfo changes an element that is itself an array
    // from 4 to 0, and its index remains. The kind test also keeps out base nodes, whose index can
    // hold a place in a table or a pointer's offset.
    if ((n->kind == 0 || n->kind == 4) && n->index != 0) {
      const uint32_t size = typeSize(0, context, n->typeId);
      // The remaining dimensions scale the element size. For dimensions "A4_i" with 4-byte
      // elements one step is 16 bytes, so index 2 lies at offset 16, the same as
      // DbgQueryArrayElementInfo computes.
      const uint32_t dims = n->dimsText.empty() ? 1 : leadingDimensions(n->dimsText.c_str());
      n->offset = dims * size * (n->index - 1);
    } else if (isSet(n->memberEntry)) {
      // Nodes of static members have no memberEntry and so keep their offset untouched.
      const void *entry = entryOf(context, n->memberEntry);
      if (entry != nullptr && entryKind(entry) == type_data_member)
        n->offset = static_cast<const Data_Member_Type *>(entry)->offset.value;
    }
  }
}

uint16_t DbgBuildRootNodeInfo(TypeResultInfo info, TreeNodeInfo *root) {
  if (root != nullptr)
    *root = nullptr;
  ValueStackItem *item = itemOf(info);
  if (item == nullptr || root == nullptr)
    return 15;
  auto *node = newNode(nullptr, 5);
  if (node == nullptr)
    return 15;
  node->typeId = item->typeId;
  node->isAddressValue = static_cast<uint8_t>(item->isAddressValue);
  // When the dimensions are kept as text, the node's type id is that of the innermost element;
  // DbgQueryArrayElementInfo hands it on unchanged to each level.
  if (item->isArray != 0 && item->typeText)
    node->dimsText = item->typeText.get();
  // The item's earlier root must lose its owner pointer before the new root takes its place, or it
  // would keep pointing at an item that may go away first. The earlier tree is not freed here and
  // remains to be released by DbgFreeTreeNodeInfo.
  forgetTreeOwner(*item);
  item->treeRoot = node;
  node->owner = item;
  *root = node;
  return 14;
}

// Both directions of the link are cleared, so neither the item nor its root refers to the other
// once one of them is gone.
void forgetTreeOwner(ValueStackItem &item) {
  auto *root = static_cast<TreeNode *>(item.treeRoot);
  if (root != nullptr && root->owner == &item)
    root->owner = nullptr;
  item.treeRoot = nullptr;
}

// This releases one node, not its subtree. The children are cut loose as separate roots that stay
// valid, and each needs its own call.
void DbgFreeTreeNodeInfo(TreeNodeInfo node) {
  if (node == nullptr)
    return;
  // The item must forget the root before it is deleted, or its treeRoot would dangle.
  if (node->owner != nullptr && node->owner->treeRoot == node)
    node->owner->treeRoot = nullptr;
  unlinkNode(node);
  for (TreeNode *c = node->firstChild; c != nullptr;) {
    // The sibling is read first because the next statement clears the link the loop depends on.
    TreeNode *next = c->next;
    c->parent = c->next = c->prev = nullptr;
    c = next;
  }
  delete node;
}

uint16_t DbgQueryStructInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t *count) {
  if (node == nullptr || count == nullptr)
    return 19;
  // Only structure entries are accepted here; class entries go through DbgQueryClassInfo. On
  // failure the count is left as it was.
  const void *entry = resolveTypeEntry(contextOf(itemOf(info)), node->typeId);
  if (entry == nullptr || entryKind(entry) != type_structure)
    return 19;
  *count = static_cast<const Structure_Type *>(entry)->member_count;
  return 18;
}

uint16_t DbgQueryStructElementInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                   TreeNodeInfo *element, const char **name) {
  if (element != nullptr)
    *element = nullptr;
  if (node == nullptr || element == nullptr || index == 0)
    return 25;
  const DbgContext context = contextOf(itemOf(info));
  const void *entry = resolveTypeEntry(context, node->typeId);
  if (entry == nullptr || entryKind(entry) != type_structure)
    return 25;
  const auto *s = static_cast<const Structure_Type *>(entry);
  const List_Type *types = listOf(context, s->member_type_list, 3);
  const List_Type *names = listOf(context, s->member_name_list, 1);
  if (types == nullptr || names == nullptr)
    return 25;
  auto *t = static_cast<const Type_List_Element *>(types->first);
  auto *n = static_cast<const Value_List_Element *>(names->first);
  // Types and names are parallel lists, so both advance together: index 1 takes the first pair,
  // index 3 steps twice. If either list ends early the query fails.
  for (uint32_t i = 1; i < index && t != nullptr && n != nullptr; ++i) {
    t = t->next;
    n = n->next;
  }
  if (t == nullptr || n == nullptr)
    return 25;
  TreeNode *child = newNode(node, 3);
  if (child == nullptr)
    return 25;
  child->typeId = t->type;
  // The value attached to the member's name is its offset in the structure.
  child->offset = n->value.value;
  if (name != nullptr) {
    nameBuffer(structName) = n->name != nullptr ? n->name : "";
    *name = n->name != nullptr ? nameBuffer(structName).c_str() : nullptr;
  }
  *element = child;
  return 24;
}

uint16_t DbgQueryArrayInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t *count,
                           uint32_t *firstIndex) {
  if (node == nullptr || count == nullptr)
    return 21;
  node->kind = 0;
  if (firstIndex != nullptr)
    *firstIndex = 0;
  if (!node->dimsText.empty()) {
    if (node->dimsText[0] != 'A')
      return 21;
    // Only the first dimension is counted, as strtoul stops at the underscore: "A3_A4_i" gives 3,
    // and each of those elements is an array of 4.
    const unsigned long n = std::strtoul(node->dimsText.c_str() + 1, nullptr, 10);
    if (n == 0 || n > 0xffffffffu)
      return 21;
    *count = static_cast<uint32_t>(n);
    return 20;
  }
  const DbgContext context = contextOf(itemOf(info));
  // A reference to an array is expanded as the array itself, and the node remembers that it was
  // reached through one.
  const void *entry = resolvedEntry(context, node->typeId, nullptr, &node->throughReference);
  if (entry == nullptr || entryKind(entry) != type_array)
    return 21;
  const auto *a = static_cast<const Array_Type *>(entry);
  const uint32_t elementSize = typeSize(0, context, a->element_type);
  // A zero size means the count cannot be worked out, and it would divide by zero below. Otherwise
  // a 40-byte array of 4-byte elements has 10.
  if (elementSize == 0)
    return 21;
  *count = a->byte_size / elementSize;
  return 20;
}

uint16_t DbgQueryArrayElementInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                  TreeNodeInfo *element) {
  if (element != nullptr)
    *element = nullptr;
  if (node == nullptr || element == nullptr || index == 0)
    return 27;
  const DbgContext context = contextOf(itemOf(info));
  uint32_t stride = 0;
  DbgTypeId childType = node->typeId;
  std::string rest;
  if (!node->dimsText.empty()) {
    const size_t underscore = node->dimsText.find('_');
    if (node->dimsText[0] != 'A' || underscore == std::string::npos)
      return 27;
    // Dropping the first group leaves the shape of one element: "A3_A4_i" becomes "A4_i", so with
    // 4-byte elements the stride is 4 * 4 = 16.
    rest = node->dimsText.substr(underscore + 1);
    stride = leadingDimensions(rest.c_str()) * typeSize(0, context, node->typeId);
    // Once no dimension group is left, the text is cleared so that the child counts as a plain
    // element and not as another array.
    if (rest[0] != 'A')
      rest.clear();
  } else {
    // The flag is passed just to have a reference followed; its value is dropped, since
    // DbgQueryArrayInfo is what notes it on the node.
    uint8_t reference = 0;
    const void *entry = resolvedEntry(context, node->typeId, nullptr, &reference);
    if (entry == nullptr || entryKind(entry) != type_array)
      return 27;
    childType = static_cast<const Array_Type *>(entry)->element_type;
    stride = typeSize(0, context, childType);
  }
  if (stride == 0)
    return 27;
  TreeNode *child = newNode(node, 4);
  if (child == nullptr)
    return 27;
  child->typeId = childType;
  child->index = index;
  // Index 1 lies at offset 0. Keeping the index within the count from DbgQueryArrayInfo is up to
  // the caller.
  child->offset = stride * (index - 1);
  child->dimsText = std::move(rest);
  *element = child;
  return 26;
}

uint16_t DbgQueryClassInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t *memberCount,
                           uint32_t *baseCount, const char **className, DbgTypeId *classType) {
  // The first successful call builds the node's base and member records; later calls just count
  // them. It has to come before DbgQueryClassMemberInfo and DbgQueryClassBaseClassInfo, which find
  // nothing in a node that was never listed.
  if (node == nullptr)
    return 23;
  const DbgContext context = contextOf(itemOf(info));
  if (classType != nullptr)
    *classType = node->typeId;
  // The engine shows the class by this name.
  if (className != nullptr) {
    std::string &name = nameBuffer(classBuffer);
    *className = typeKindName(&name, context, node->typeId) == 0 ? name.c_str() : nullptr;
  }
  const auto finish = [&] {
    uint32_t bases = 0, members = 0;
    for (auto *b = node->baseList.get(); b != nullptr; b = b->next.get())
      ++bases;
    for (auto *m = node->memberList.get(); m != nullptr; m = m->next.get())
      ++members;
    if (memberCount != nullptr)
      *memberCount = members;
    if (baseCount != nullptr)
      *baseCount = bases;
    return uint16_t{22};
  };
  // Listing again would append every record a second time. It also means that the display filters
  // in force at the first listing stay in effect for this node.
  if (node->listed)
    return finish();
  const void *entry = resolvedEntry(context, node->typeId, nullptr, &node->throughReference);
  if (entry == nullptr || entryKind(entry) != type_class_type)
    return 23;
  const auto *c = static_cast<const Class_Type *>(entry);
  if ((c->flags & 2) != 0)
    node->objectModelClass = 1;
  const List_Type *list = listOf(context, c->item_list, 3);
  if (list == nullptr)
    return 23;
  // Pointer members and the bases they lead to may come in either order in the item list, so the
  // pointers are collected here and matched after the loop.
  struct PointerTo {
    DbgTypeId target;
    uint32_t offset;
  };
  std::vector<PointerTo> basePointers;
  // A virtual base the object's value shows elsewhere already is left out here.
  std::vector<DbgTypeId> seen = virtualBasesBefore(context, node);
  // Each tail points at the empty link where the next record goes, which keeps the records in the
  // order of the class's items; the 1-based indexes of later queries rely on that.
  std::unique_ptr<TreeNode::BaseRecord> *baseTail = &node->baseList;
  std::unique_ptr<TreeNode::MemberRecord> *memberTail = &node->memberList;
  for (auto *e = static_cast<const Type_List_Element *>(list->first); e != nullptr; e = e->next) {
    const void *element = entryOf(context, e->type);
    if (element == nullptr)
      continue;
    if (entryKind(element) == type_base_class) {
      if (evalState().noBase != 0)
        continue;
      const auto *b = static_cast<const Base_Class_Type *>(element);
      DbgTypeId base;
      resolveTypeId(&base, b->base_type, context);
      if ((b->flags & base_virtual) != 0) {
        if (among(seen, base))
          continue;
        seen.push_back(base);
      }
      // Virtual bases shown inside this base count as shown from here on. If B derives virtually
      // from V and the class lists B and then virtual V, V appears under B and the direct entry is
      // left out.
      visitBases(context, base, seen, 0);
      auto record = std::make_unique<TreeNode::BaseRecord>();
      record->entry = e->type;
      record->type = b->base_type;
      *baseTail = std::move(record);
      baseTail = &(*baseTail)->next;
    } else if (entryKind(element) == type_data_member) {
      const auto *m = static_cast<const Data_Member_Type *>(element);
      if ((m->flags & 4) != 0) {
        // A virtual-base pointer: its target is the class it leads to.
        DbgTypeId target = m->member_type;
        // If the member's type does not resolve to a pointer, the member type itself serves as the
        // target.
        if (const void *p = resolveTypeEntry(context, m->member_type);
            p != nullptr && entryKind(p) == type_pointer)
          target = static_cast<const Pointer_Type *>(p)->target_type;
        resolveTypeId(&target, target, context);
        basePointers.push_back({target, m->offset.value});
        continue;
      }
      // Members with either flag get no record, so they are neither counted nor given an index.
      if ((m->flags & (2 | 32)) != 0)
        continue;
      if (evalState().noClass != 0 && isClassEntry(context, m->member_type))
        continue;
      auto record = std::make_unique<TreeNode::MemberRecord>();
      record->entry = e->type;
      *memberTail = std::move(record);
      memberTail = &(*memberTail)->next;
    }
  }
  for (auto *b = node->baseList.get(); b != nullptr; b = b->next.get()) {
    DbgTypeId base;
    // Both sides are compared by resolved identity. The offset found here is what
    // DbgQueryClassBaseClassInfo passes on for a base reached through a pointer.
    resolveTypeId(&base, b->type, context);
    for (const PointerTo &p : basePointers)
      if (sameType(p.target, base))
        b->pointerOffset = p.offset;
  }
  // Set only after a complete pass, so a query that failed earlier can be tried again.
  node->listed = true;
  return finish();
}

uint16_t DbgQueryClassMemberInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                 TreeNodeInfo *member, const char **name) {
  if (member != nullptr)
    *member = nullptr;
  if (node == nullptr || member == nullptr || index == 0)
    return 29;
  // The index counts the records kept by DbgQueryClassInfo, not the raw items: filtered members
  // and virtual-base pointers do not shift it.
  auto *record = node->memberList.get();
  for (uint32_t i = 1; i < index && record != nullptr; ++i)
    record = record->next.get();
  if (record == nullptr)
    return 29;
  const void *entry = entryOf(contextOf(itemOf(info)), record->entry);
  if (entry == nullptr || entryKind(entry) != type_data_member)
    return 29;
  const auto *m = static_cast<const Data_Member_Type *>(entry);
  TreeNode *child = newNode(node, 3);
  if (child == nullptr)
    return 29;
  child->typeId = m->member_type;
  const bool isStatic = (m->flags & member_static) != 0;
  if (isStatic) {
    // A static member has no place inside the object, so the child gets no offset, and
    // recomputeOffsets passes it by for lack of a memberEntry.
    child->staticMember = record->entry;
  } else {
    child->memberEntry = record->entry;
    child->offset = m->offset.value;
  }
  // A static member is marked so in its class's value, as a debugger shows it.
  if (name != nullptr) {
    const char *own = m->second_name != nullptr ? m->second_name : m->name;
    // The prefix has to match the mark that DbgQualifiedMemberName strips, including its trailing
    // space.
    nameBuffer(memberName) =
        std::string(isStatic && own != nullptr ? "static " : "") + (own != nullptr ? own : "");
    *name = own != nullptr ? nameBuffer(memberName).c_str() : nullptr;
  }
  *member = child;
  return 28;
}

uint16_t DbgQueryClassBaseClassInfo(TypeResultInfo info, TreeNodeInfo node, uint32_t index,
                                    TreeNodeInfo *base, const char **name, uint32_t *flags) {
  if (base != nullptr)
    *base = nullptr;
  if (node == nullptr || base == nullptr || index == 0)
    return 31;
  auto *record = node->baseList.get();
  for (uint32_t i = 1; i < index && record != nullptr; ++i)
    record = record->next.get();
  if (record == nullptr)
    return 31;
  const DbgContext context = contextOf(itemOf(info));
  const void *entry = entryOf(context, record->entry);
  if (entry == nullptr || entryKind(entry) != type_base_class)
    return 31;
  const auto *b = static_cast<const Base_Class_Type *>(entry);
  // The base's class entry is needed as well as the base record: it supplies the shown name and
  // the flag tested first below.
  const void *cls = resolveTypeEntry(context, b->base_type);
  if (cls == nullptr || entryKind(cls) != type_class_type)
    return 31;
  const auto *c = static_cast<const Class_Type *>(cls);
  TreeNode *child = newNode(node, 2);
  if (child == nullptr)
    return 31;
  child->typeId = record->type;
  // The cases are tried in this order and decide how the base is located. The object-model case
  // sets no place at all, the table and pointer cases put theirs in the index, and a plain base
  // gets a direct offset.
  if ((c->flags & 2) != 0) {
    child->objectModelBase = 1;
    child->objectModelClass = 1;
  } else if ((b->flags & base_through_table) != 0) {
    child->viaVirtualTable = 1;
    child->index = b->offset.value;
  } else if ((b->flags & 1) != 0) {
    child->viaBasePointer = 1;
    // This stays at the record's initial value when no pointer member led to the base.
    child->index = record->pointerOffset;
  } else {
    child->offset = b->offset.value;
  }
  if (name != nullptr) {
    const char *shown = c->display_name != nullptr ? c->display_name : c->name;
    nameBuffer(baseName) = shown != nullptr ? shown : "";
    *name = nameBuffer(baseName).c_str();
  }
  // The caller receives the lowest flag bit alone, so the ways of locating the base show in the
  // node and not here.
  if (flags != nullptr)
    *flags = b->flags & 1;
  *base = child;
  return 30;
}

} // namespace orx::cx
