// The nodes of a monitor window's value tree: the root is an evaluation result, children are
// members, base classes and elements worked out from the debug types.
#pragma once

#include "eval/eval_state.h"
#include "eval/evaluator_interface.h"

#include <cstdint>
#include <memory>
#include <string>

// One node of a value tree; the evaluator owns it, the engine only holds its handle.
struct DbgTreeNodeData {
  DbgTreeNodeData *parent = nullptr;
  DbgTreeNodeData *firstChild = nullptr;
  DbgTreeNodeData *lastChild = nullptr;
  DbgTreeNodeData *next = nullptr;
  DbgTreeNodeData *prev = nullptr;
  struct BaseRecord {
    DbgTypeId entry;            // the base-class element
    DbgTypeId type;             // the base class
    uint32_t pointerOffset = 0; // of its virtual-base pointer (virtual bases only)
    std::unique_ptr<BaseRecord> next;
  };
  struct MemberRecord {
    DbgTypeId entry;
    std::unique_ptr<MemberRecord> next;
  };
  std::unique_ptr<BaseRecord> baseList;
  std::unique_ptr<MemberRecord> memberList;
  bool listed = false; // the class lists were made
  uint32_t offset = 0; // of the node's object inside its parent's
  // Element number from 1; virtual bases: offset of the base pointer, or for one found through
  // the object's virtual table the distance before where the table pointer points.
  uint32_t index = 0;
  DbgTypeId typeId;
  uint8_t viaBasePointer = 0;
  uint8_t viaVirtualTable = 0; // a virtual base whose offset the object's virtual table holds
  uint8_t throughReference = 0;
  uint8_t objectModelClass = 0;
  uint8_t objectModelBase = 0;
  uint8_t isAddressValue = 0;
  uint8_t kind = 0; // 5 root, 0 array, 2 base class, 3 member, 4 array element
  DbgTypeId staticMember;
  DbgTypeId memberEntry;
  std::string dimsText; // arrays of several dimensions: the dimensions still to go
  // The root's result item, which refers to it; the two forget each other when either is freed.
  orx::cx::ValueStackItem *owner = nullptr;
};

namespace orx::cx {

using TreeNode = DbgTreeNodeData;

void appendChild(TreeNode *parent, TreeNode *child);
// A result item that is freed: its tree's root no longer refers to it.
void forgetTreeOwner(ValueStackItem &item);
void unlinkNode(TreeNode *node);
TreeNode *nextInTree(TreeNode *node);
// The element and member offsets of a tree whose types were compiled again.
void recomputeOffsets(TreeNode *root);
// The address of NODE's object; false when it cannot be worked out.
bool nodeAddress(const TreeNode *node, const ValueStackItem &item, DbgContext context,
                 uint32_t *address);
// The four bytes at ADDRESS (a pointer or reference stored there); false when unreadable.
bool readAddressWord(DbgContext context, uint32_t address, uint32_t *word);
// Whether TYPE resolves to a reference.
bool isReferenceType(DbgContext context, DbgTypeId type);
// Whether TYPE is a built-in pointer code (a base code with pointer-mode bits).
bool isPrimitivePointer(DbgTypeId type);
// The address of the static member NODE shows, in ITEM's context.
bool staticMemberAddress(const TreeNode &node, const ValueStackItem &item, uint32_t *address);
// The representation lists of the type classes (null for a class without one).
const uint16_t *representationList(uint32_t typeClass, uint32_t *count);
// Sets the default representation of a type class: 54, or 55 when the class does not allow it.
uint16_t setDefaultRepresentation(uint16_t typeClass, uint16_t representation);

} // namespace orx::cx
