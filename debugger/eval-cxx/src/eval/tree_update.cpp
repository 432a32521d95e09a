// A new value typed into a monitor window: the text is evaluated in the node's context,
// converted to the node's type and written into the debuggee's memory or register.
#include "eval/debug_types.h"
#include "eval/entry_points.h"
#include "eval/eval_scope.h"
#include "eval/eval_services.h"
#include "eval/load_steps.h"
#include "eval/requests.h"
#include "eval/tree_nodes.h"
#include "eval/value_conversion.h"
#include "readers/type_records.hpp"

#include <cstring>
#include <memory>
#include <vector>

namespace orx::cx {

namespace {

// Store codes.
enum : uint16_t {
  // Only three of these codes stay distinct for the caller: DbgUpdateTreeValue maps stored to 46,
  // storeUnsupported to 49 and storeWriteFailed to 48, and every other code becomes 47. Choosing a
  // code in a helper therefore chooses the answer.
  stored = 0,
  storeUnsupported = 1,
  storeNoSize = 3,
  storeReadFailed = 7,
  storeWriteFailed = 8,
  storeNoEntry = 9,
  storeNullPointer = 10,
  storeDoesNotFit = 11,
  storeFailed = 99,
};

// Where the store goes: memory (1) or the register (2) of the monitored item.
struct StoreTarget {
  DbgContext context = nullptr;
  uint32_t valueClass = 1;
  // Set only when valueClass is 2; a memory store leaves it null and goes by address.
  const void *reg = nullptr;
};

constexpr uint32_t kNearCharPointer = codeChar | nearPointerBit;

// The null check on the bytes matters: textOf reads through them without testing again.
bool isCharacterString(const ValueStackItem &value) {
  return isPrimitive(value.typeId) &&
         (value.typeId.index == codeChar || value.typeId.index == codeUChar) &&
         value.value != nullptr;
}

// The text the value holds, up to its terminator or the end of its bytes.
std::string textOf(const ValueStackItem &value) {
  // The length is capped at valueBytes, so bytes without a terminator are not overrun: four bytes
  // 'abcd' give a text of four characters.
  const char *bytes = reinterpret_cast<const char *>(value.value.get());
  return std::string(bytes, strnlen(bytes, value.valueBytes));
}

uint16_t writeAll(const StoreTarget &t, uint32_t address, const unsigned char *bytes, uint32_t size,
                  bool raw) {
  std::vector<unsigned char> copy(bytes, bytes + size);
  uint32_t count = 0;
  // Texts are written raw, converted numbers through the other call.
  const uint16_t code = raw ? DbgExprWriteMemoryRaw(t.context, address, size, copy.data(), &count)
                            : DbgExprWriteMemory(t.context, address, size, copy.data(), &count);
  if (code != 0)
    return storeWriteFailed;
  // A call that succeeds but moves fewer bytes than asked is not a store; it ends as 47, where a
  // failing call ends as 48.
  return count == size ? stored : storeFailed;
}

uint16_t storeString(const StoreTarget &t, uint32_t address, const std::string *text,
                     uint32_t room) {
  if (text == nullptr || address == 0)
    return storeFailed;
  // The terminator is counted: "abc" takes 4 bytes, so it fits an array of 4 and is refused for an
  // array of 3.
  const auto size = static_cast<uint32_t>(text->size() + 1);
  // The array's neighbours are not overwritten: a text that does not fit is refused.
  if (size > room)
    return storeDoesNotFit;
  return writeAll(t, address, reinterpret_cast<const unsigned char *>(text->c_str()), size, true);
}

// Replaces the characters the pointer points to and leaves the pointer itself unchanged. The
// address given is that of the pointer, so its four bytes are read first to find where the text
// goes.
uint16_t storeStringThroughPointer(const StoreTarget &t, uint32_t address,
                                   const std::string *text) {
  if (text == nullptr || address == 0)
    return storeFailed;
  unsigned char bytes[4];
  uint32_t count = 0;
  if (DbgExprReadMemory(t.context, address, 4, bytes, &count) != 0)
    return storeReadFailed;
  if (count != 4)
    return storeFailed;
  uint32_t target = 0;
  std::memcpy(&target, bytes, 4);
  if (target == 0)
    return storeNullPointer;
  return writeAll(t, target, reinterpret_cast<const unsigned char *>(text->c_str()),
                  static_cast<uint32_t>(text->size() + 1), true);
}

uint16_t storePointer(const StoreTarget &t, uint32_t address, const ValueStackItem &value,
                      DbgTypeId code) {
  if (!isPrimitivePointer(code))
    return storeUnsupported;
  // Only a string literal is written through the pointer. Any other value goes on to be converted
  // and replaces the pointer's own four bytes.
  if (isCharacterString(value) && value.isStringLiteral != 0) {
    const std::string text = textOf(value);
    return storeStringThroughPointer(t, address, &text);
  }
  if (isPrimitive(value.typeId) && value.typeId.index == codeWideString)
    return storeFailed;
  std::unique_ptr<unsigned char[]> bytes;
  uint32_t size = 0;
  if (convertToTypeId(code, value, &bytes, &size) != 0 || !bytes)
    return storeDoesNotFit;
  if ((code.index & farPointerBit) != 0)
    return storeUnsupported;
  uint32_t count = 0;
  // Starts as zeros, so a conversion that yields fewer than four bytes leaves the remaining ones
  // zero.
  unsigned char word[4] = {};
  std::memcpy(word, bytes.get(), size < 4 ? size : 4);
  if (DbgExprWriteMemory(t.context, address, 4, word, &count) != 0)
    return storeWriteFailed;
  return count == 4 ? stored : storeUnsupported;
}

uint16_t storePrimitive(const StoreTarget &t, uint32_t address, const ValueStackItem &value,
                        DbgTypeId target) {
  if (isPrimitivePointer(target))
    return storePointer(t, address, value, target);
  std::unique_ptr<unsigned char[]> bytes;
  uint32_t size = 0;
  if (convertToTypeId(target, value, &bytes, &size) != 0 || !bytes)
    return storeDoesNotFit;
  // A converted value goes either to memory at the address or to the register; for a register the
  // address plays no part.
  if (t.valueClass == 1)
    return writeAll(t, address, bytes.get(), size, false);
  if (t.valueClass == 2)
    return registerWrite(t.reg, bytes.get(), size, t.context) == 0 ? stored : storeWriteFailed;
  return storeFailed;
}

// Changes a bit field by read, modify and write of its whole container, so that the fields sharing
// it keep their bits. Nothing is written until the container has been read and the value has
// passed its range check.
uint16_t storeBitField(const StoreTarget &t, uint32_t address, const ValueStackItem &value,
                       const Bit_Field_Type &field, DbgTypeId container) {
  const uint32_t size = typeSize(0, t.context, container);
  if (size == 0)
    return storeNoSize;
  // The container is assembled in a 64-bit word and in buffers of eight bytes, so a larger one
  // cannot be handled.
  if (size > 8)
    return storeUnsupported;
  unsigned char old[8] = {};
  uint32_t count = 0;
  if (DbgExprReadMemory(t.context, address, size, old, &count) != 0)
    return storeReadFailed;
  if (count != size)
    return storeFailed;
  const uint32_t width = field.bit_length.value;
  const uint32_t offset = field.bit_offset;
  // These limits keep the later shifts defined: width is 1 to 32, and the field must end inside
  // the container, which also keeps offset below 64.
  if (width == 0 || width > 32 || offset + width > 8 * size)
    return storeUnsupported;
  const bool isUnsigned = (field.flags & 8) != 0;
  std::unique_ptr<unsigned char[]> bytes;
  uint32_t n = 0;
  // A signed 64-bit value holds the whole range of both signed and unsigned fields up to 32 bits,
  // so one comparison below serves both. Fewer than 8 bytes are refused because 8 are copied out.
  if (convertToTypeId(primitiveType(codeLongLong), value, &bytes, &n) != 0 || !bytes || n < 8)
    return storeDoesNotFit;
  int64_t v = 0;
  std::memcpy(&v, bytes.get(), 8);
  if (width < 32) {
    // For width 3, half is 4: an unsigned field takes 0 to 7, a signed one -3 to 3. A signed field
    // of width 1 takes -1 and 0.
    const int64_t half = int64_t{1} << (width - 1);
    // The most negative value of the width is refused, as the field's readers expect; but for
    // one bit, whose other value is 0.
    const int64_t lowest = width == 1 ? -half : -half + 1;
    if (isUnsigned ? (v < 0 || v >= 2 * half) : (v < lowest || v >= half))
      return storeDoesNotFit;
  }
  uint64_t word = 0;
  // The lowest address supplies the lowest bits, so offset counts from the least significant bit
  // of the first byte. The loop that fills out must use the same order.
  for (uint32_t i = 0; i < size; ++i)
    word |= static_cast<uint64_t>(old[i]) << (8 * i);
  const uint64_t mask = ((uint64_t{1} << width) - 1) << offset;
  // With width 3, offset 2 and old byte 0xFF, the mask is 0x1C; storing 2 gives 0xE3 | 0x08 =
  // 0xEB. The mask also cuts off the sign bits of a negative value, which would otherwise spill
  // into higher fields.
  word = (word & ~mask) | ((static_cast<uint64_t>(v) << offset) & mask);
  unsigned char out[8];
  for (uint32_t i = 0; i < size; ++i)
    out[i] = static_cast<unsigned char>(word >> (8 * i));
  uint32_t written = 0;
  if (DbgExprWriteMemory(t.context, address, size, out, &written) != 0)
    return storeWriteFailed;
  return written == size ? stored : storeFailed;
}

// Follows the target type through nested types, user types and references until it reaches one
// that can be stored, calling itself with depth + 1 at each step. Primitive types end the walk at
// once.
uint16_t storeValue(const StoreTarget &t, uint32_t address, const ValueStackItem &value,
                    DbgTypeId target, uint16_t representation, int depth) {
  if (isPrimitive(target))
    return storePrimitive(t, address, value, target);
  // Bounds the recursion, so a chain of type records that leads back to itself ends in a failure.
  if (depth > 16)
    return storeFailed;
  const void *entry = nullptr;
  if (DbgExprGetTypeEntry(t.context, target, &entry) != 0)
    return storeNoEntry;
  if (entry == nullptr)
    return storeFailed;
  switch (entryKind(entry)) {
  case type_array: {
    // A whole array can be replaced only when it is shown as a string, representation 6.
    if (representation != 6)
      return storeUnsupported;
    if (!isCharacterString(value))
      return storeDoesNotFit;
    const std::string text = textOf(value);
    // The array's byte size is the room allowed; a size of 0 refuses even an empty text, which
    // still needs its terminator.
    return storeString(t, address, &text, static_cast<const Array_Type *>(entry)->byte_size);
  }
  case type_bit_field:
    // Passes the bit field's own type id on as the container, from which the storage size is
    // taken.
    return storeBitField(t, address, value, *static_cast<const Bit_Field_Type *>(entry), target);
  case type_nested_type:
    return storeValue(t, address, value, static_cast<const Nested_Type *>(entry)->member_type,
                      representation, depth + 1);
  case type_enumeration:
    // Stored as the underlying integer type; the number is not compared with the enumerators.
    return storePrimitive(t, address, value,
                          static_cast<const Enumeration_Type *>(entry)->element_type);
  case type_pointer: {
    const auto *p = static_cast<const Pointer_Type *>(entry);
    // Any pointer whose target is not itself a primitive pointer code is converted as a near
    // character pointer, since only the address is stored.
    DbgTypeId code = primitiveType(kNearCharPointer);
    if (isPrimitivePointer(p->target_type))
      code = p->target_type;
    else if ((p->flags & 2) != 0)
      return storeUnsupported;
    if (t.valueClass != 1)
      return storeUnsupported;
    return storePointer(t, address, value, code);
  }
  case type_single_ref_type: {
    unsigned char bytes[4];
    uint32_t count = 0;
    // The reference is not rebound: the address it holds is read, and the value is stored in the
    // object found there.
    if (DbgExprReadMemory(t.context, address, 4, bytes, &count) != 0 || count != 4)
      return storeNoEntry;
    uint32_t referenced = 0;
    std::memcpy(&referenced, bytes, 4);
    return storeValue(t, referenced, value,
                      static_cast<const Single_Ref_Type *>(entry)->target_type, representation,
                      depth + 1);
  }
  case type_user_type:
    return storeValue(t, address, value, static_cast<const User_Type *>(entry)->target_type,
                      representation, depth + 1);
  default:
    return storeUnsupported;
  }
}

bool isArrayNode(DbgContext context, const TreeNode &node) {
  // Dimensions held as text settle it without a type lookup.
  if (!node.dimsText.empty())
    return true;
  const void *entry = resolveTypeEntry(context, node.typeId);
  return entry != nullptr && entryKind(entry) == type_array;
}

// The new value's request, results and node, freed together.
struct Temporaries {
  ExprIntRep rep = nullptr;
  TypeResultInfo type = nullptr;
  EvalResultInfo result = nullptr;
  TreeNodeInfo node = nullptr;
  // Runs on every return once the object exists, even when only some members were built, and
  // releases them in the reverse order of their creation.
  ~Temporaries() {
    DbgFreeTreeNodeInfo(node);
    DbgFreeEvalResultInfo(result);
    DbgFreeTypeResultInfo(type);
    DbgFreeExprIntRep(rep);
  }
};

} // namespace

// Finds the node's address first, then evaluates the text, and stores last, so a bad expression
// leaves the target unwritten. Returns 46 when stored, 47 for a bad argument, text or value, 48
// when an address or write fails, and 49 when the node cannot be changed this way.
uint16_t DbgUpdateTreeValue(DbgContext context, EvalResultInfo result, TreeNodeInfo node,
                            uint16_t representation, const char *value) {
  auto *item = reinterpret_cast<ValueStackItem *>(result);
  if (item == nullptr || node == nullptr || value == nullptr)
    return 47;
  EvalState &s = evalState();
  evalError() = 0;
  const auto *request = static_cast<const DbgExprIntRepData *>(item->request);
  s.reverseBytes = request != nullptr ? request->reverseBytes : 0;
  // The node is located in the context its item was evaluated in, while the new text is evaluated
  // and stored in the caller's context.
  const DbgContext itemContext = item->scope != nullptr ? item->scope->context : context;
  uint32_t address = 0;
  bool rootLike = false;
  // Tested before the parent, because a static member has storage of its own and does not lie at
  // an offset in the parent's object.
  if (isSet(node->staticMember)) {
    if (!staticMemberAddress(*node, *item, &address))
      return 48;
    rootLike = true;
  } else if (node->parent != nullptr) {
    if (!nodeAddress(node->parent, *item, itemContext, &address))
      return 48;
    // Under an object-model class the offset comes from the member's own type record when there is
    // one; otherwise the node's offset is used.
    const void *member =
        isSet(node->memberEntry) ? resolveTypeEntry(itemContext, node->memberEntry) : nullptr;
    if (node->parent->objectModelClass != 0 && member != nullptr &&
        entryKind(member) == type_data_member)
      address += static_cast<const Data_Member_Type *>(member)->offset.value;
    else
      address += node->offset;
  } else {
    address = item->address + node->offset;
    if (isReferenceType(itemContext, node->typeId)) {
      if (!readAddressWord(itemContext, address, &address))
        return 48;
    } else {
      rootLike = true;
    }
  }
  // Representations 9 and 10 show an array by its address, which is not a stored value that could
  // be replaced.
  if (rootLike && isArrayNode(itemContext, *node) && (representation == 9 || representation == 10))
    return 49;
  StoreTarget target;
  target.context = context;
  target.valueClass = item->valueClass;
  // Refused before the text is evaluated, so any side effects of the expression do not take place
  // for an item that cannot be changed.
  if (item->valueClass == 3 || item->isPointerFromReference != 0 || item->isClassObject != 0)
    return 49;
  if (item->valueClass == 2)
    target.reg = item->reg;

  Temporaries t;
  const uint32_t language = request != nullptr ? request->language : 2;
  if (DbgBuildExprIntRep(value, context, language, s.reverseBytes, &t.rep) != 0 ||
      DbgValidateExpr(t.rep, context, &t.type) != 2)
    return 47;
  const char *text = nullptr;
  // Raised only around this evaluation and lowered at once, before any return, so that later
  // evaluations do not inherit it.
  s.wantValueCopy = 1;
  const uint16_t evaluated = DbgEvaluateExpr(t.rep, context, &t.result, &text);
  s.wantValueCopy = 0;
  auto *newValue = reinterpret_cast<ValueStackItem *>(t.result);
  if (evaluated != 32 || newValue == nullptr || newValue->resultCode != 32)
    return 47;
  uint16_t count = 0, position = 0;
  const uint16_t *kinds = nullptr, *reps = nullptr;
  // The kinds and representations are not used afterwards; the query serves as a test that the new
  // value has a type that can be shown.
  if (DbgBuildRootNodeInfo(t.type, &t.node) != 14 ||
      DbgQueryResultType(t.type, t.node, &count, &kinds, &reps, &position, nullptr) != 16)
    return 47;
  s.currentContext = context;
  const uint16_t code = storeValue(target, address, *newValue, node->typeId, representation, 0);
  switch (code) {
  case stored:
    return 46;
  case storeUnsupported:
    return 49;
  case storeWriteFailed:
    return 48;
  default:
    return 47;
  }
}

} // namespace orx::cx
