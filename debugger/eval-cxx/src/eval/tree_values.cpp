// What a value tree shows: the kinds and representations offered for a node, where a node's
// object lives, and its value as text.
#include "eval/debug_types.h"
#include "eval/entry_points.h"
#include "eval/eval_scope.h"
#include "eval/eval_services.h"
#include "eval/load_steps.h"
#include "eval/requests.h"
#include "eval/tree_nodes.h"
#include "eval/value_formatting.h"
#include "readers/type_records.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace orx::cx {

namespace {

// The characters of the array NODE shows: its dimension's count where its dimensions are held
// as text (a row of a larger array, or a result typed by its dimensions), else its type's size;
// no bound when neither is known. Arrays shown as strings have elements of one byte.
size_t arrayChars(const TreeNode &node, const ValueStackItem &item, DbgContext context) {
  constexpr size_t unknown = static_cast<size_t>(-1);
  const char *dims = !node.dimsText.empty()                    ? node.dimsText.c_str()
                     : node.parent == nullptr && item.typeText ? item.typeText.get()
                                                               : nullptr;
  if (dims != nullptr && dims[0] == 'A') {
    // One dimension left: "A<count>_<element>" with no second "A".
    const char *rest = std::strchr(dims, '_');
    if (rest == nullptr || std::strchr(rest, 'A') != nullptr)
      return unknown;
    const unsigned long count = std::strtoul(dims + 1, nullptr, 10);
    return count != 0 ? count : unknown;
  }
  const uint32_t size = typeSize(0, context, node.typeId);
  return size != 0 ? size : unknown;
}

ValueStackItem *itemOf(EvalResultInfo info) { return reinterpret_cast<ValueStackItem *>(info); }
ValueStackItem *itemOf(TypeResultInfo info) { return reinterpret_cast<ValueStackItem *>(info); }

DbgContext contextOf(const ValueStackItem &item) {
  return item.scope != nullptr ? item.scope->context : evalState().currentContext;
}

bool isCharCode(DbgTypeId type) {
  return isPrimitive(type) && (type.index == codeChar || type.index == codeUChar);
}

bool pointsToChar(DbgContext context, DbgTypeId pointer) {
  if (isPrimitive(pointer))
    return isCharCode(primitiveType(pointer.index & ~uint32_t{pointerModeBits}));
  const void *entry = resolveTypeEntry(context, pointer);
  if (entry == nullptr || entryKind(entry) != type_pointer)
    return false;
  DbgTypeId target;
  resolveTypeId(&target, static_cast<const Pointer_Type *>(entry)->target_type, context);
  return isCharCode(target);
}

struct Offer {
  uint16_t kinds[4];
  uint16_t reps[4];
  uint16_t count = 0;
  uint32_t typeClass = 0;
  void add(uint16_t kind, uint16_t rep) {
    kinds[count] = kind;
    reps[count] = rep;
    ++count;
  }
};

void offerPointer(Offer &o, bool toChar) {
  if (toChar)
    o.add(0, 6);
  o.add(1, 9);
  o.add(1, 10);
  o.typeClass = toChar ? 5 : 4;
}

// An array of no known bound (a flexible array member) has no elements to show: it is shown by
// its address, as a pointer to its first element is.
void offerArray(Offer &o, bool ofChar, bool bounded) {
  if (!bounded) {
    offerPointer(o, ofChar);
    return;
  }
  o.add(3, 11);
  if (ofChar)
    o.add(0, 6);
  o.add(1, 9);
  o.add(1, 10);
  o.typeClass = ofChar ? 7 : 6;
}

// The offer for TYPE by its kind; false when it cannot be classified.
bool offerByType(Offer &o, DbgContext context, DbgTypeId type, int depth) {
  DbgTypeId at;
  const void *entry = resolveTypeIdOut(&at, context, type);
  if (isPrimitive(at)) {
    const uint32_t code = at.index;
    if (isPrimitivePointer(at)) {
      offerPointer(o, pointsToChar(context, at));
    } else if (code == codeWideString || code == codeChar || code == codeUChar) {
      o.add(0, 5);
      o.add(0, 2);
      o.add(0, 1);
      o.typeClass = code == codeWideString ? 5 : 1;
    } else if (code == codeShort || code == codeLong || code == codeUShort || code == codeULong ||
               code == codeBool || (code >= 152 && code <= 156)) {
      o.add(0, 2);
      o.add(0, 1);
      o.typeClass = 3;
    } else if (code == codeFloat || code == codeDouble || code == codeLongDouble) {
      o.add(0, 8);
      o.add(0, 1);
      o.typeClass = 2;
    } else {
      return false;
    }
    return true;
  }
  if (entry == nullptr)
    return false;
  switch (entryKind(entry)) {
  case type_array: {
    DbgTypeId element;
    resolveTypeId(&element, static_cast<const Array_Type *>(entry)->element_type, context);
    offerArray(o, isCharCode(element), static_cast<const Array_Type *>(entry)->byte_size != 0);
    return true;
  }
  case type_bit_field:
  case type_enumeration:
    o.add(0, 2);
    o.add(0, 1);
    o.typeClass = 3;
    return true;
  case type_length_type:
    o.add(0, 6);
    return true;
  case type_class_type:
    // A class the unit only declares has nothing to show but that.
    if (const auto *c = static_cast<const Class_Type *>(entry);
        !isSet(c->item_list) && c->byte_size == 0)
      o.add(0, 2);
    else
      o.add(4, 0);
    return true;
  case type_pointer:
    offerPointer(o, pointsToChar(context, at));
    return true;
  case type_single_ref_type:
    return depth < 8 &&
           offerByType(o, context, static_cast<const Single_Ref_Type *>(entry)->target_type,
                       depth + 1);
  case type_structure:
    o.add(2, 0);
    return true;
  default:
    return false;
  }
}

uint16_t formatterCode(uint16_t code, const char *text) {
  switch (code) {
  case 0:
    return text != nullptr && *text != 0 ? 38 : 41;
  case 1:
    return 40;
  case 10:
    return 39;
  case 12:
    return 42;
  case 13:
    return 43;
  case 20:
    return 44;
  default:
    return 41;
  }
}

} // namespace

bool readAddressWord(DbgContext context, uint32_t address, uint32_t *word) {
  unsigned char bytes[4];
  uint32_t count = 0;
  if (DbgExprReadMemory(context, address, 4, bytes, &count) != 0 || count != 4)
    return false;
  std::memcpy(word, bytes, 4);
  return true;
}

// The member entry of a static member NODE whose value its class gives; null for others.
static const Data_Member_Type *constantMember(const TreeNode &node, DbgContext context) {
  if (!isSet(node.staticMember))
    return nullptr;
  const uint32_t saved = evalError();
  const void *entry = resolveTypeEntry(context, node.staticMember);
  evalError() = saved;
  if (entry == nullptr || entryKind(entry) != type_data_member)
    return nullptr;
  const auto *m = static_cast<const Data_Member_Type *>(entry);
  return (m->flags & member_constant) != 0 && m->value != nullptr ? m : nullptr;
}

bool staticMemberAddress(const TreeNode &node, const ValueStackItem &item, uint32_t *address) {
  CxSymbol symbol;
  symbol.scope = item.scope;
  symbol.memberId = node.staticMember;
  symbol.typeId = node.typeId;
  symbol.isStaticMember = 1;
  symbol.locKind = 1;
  uint32_t valueClass = 1;
  const void *reg = nullptr;
  return symLocate(symbol, address, &valueClass, &reg) == 0 && valueClass == 1;
}

bool isReferenceType(DbgContext context, DbgTypeId type) {
  const void *entry = resolveTypeEntry(context, type);
  return entry != nullptr && entryKind(entry) == type_single_ref_type;
}

bool isPrimitivePointer(DbgTypeId type) {
  return isPrimitive(type) && type.index >= 128 && (type.index & pointerModeBits) != 0;
}

bool nodeAddress(const TreeNode *node, const ValueStackItem &item, DbgContext context,
                 uint32_t *address) {
  if (node == nullptr)
    return false;
  uint32_t base = item.address;
  if (node->parent != nullptr && !nodeAddress(node->parent, item, context, &base))
    return false;
  uint32_t at = 0;
  if (node->viaVirtualTable != 0) {
    // The object's table pointer, and the base's offset in the object the table keeps before
    // where it points.
    uint32_t table = 0, offset = 0;
    if (!readAddressWord(context, base, &table) ||
        !readAddressWord(context, table - node->index, &offset))
      return false;
    at = base + offset;
  } else if (node->viaBasePointer != 0) {
    if (!readAddressWord(context, base + node->index, &at))
      return false;
  } else if (isSet(node->staticMember)) {
    if (!staticMemberAddress(*node, item, &at))
      return false;
  } else if (node->objectModelBase != 0) {
    // The base's data inside the whole object, as the object-model support places it.
    uint32_t displacement = 0;
    if (objectClassDisplacement(context, item.address, node->typeId, &displacement) != 0)
      return false;
    at = item.address + node->offset + displacement;
  } else if (node->objectModelClass != 0 && node->throughReference == 0) {
    uint32_t displacement = 0;
    const uint32_t object = node->parent != nullptr ? base + node->offset : item.address;
    if (objectClassDisplacement(context, object, node->typeId, &displacement) != 0)
      return false;
    at = object + displacement;
  } else {
    at = node->parent != nullptr ? base + node->offset : item.address;
  }
  if (node->throughReference != 0) {
    uint32_t target = 0;
    if (!readAddressWord(context, at, &target))
      return false;
    at = target;
    if (node->objectModelClass != 0) {
      uint32_t displacement = 0;
      if (objectClassDisplacement(context, at, node->typeId, &displacement) != 0)
        return false;
      at += displacement;
    }
  }
  *address = at;
  return true;
}

uint16_t DbgQueryResultType(TypeResultInfo info, TreeNodeInfo node, uint16_t *count,
                            const uint16_t **kinds, const uint16_t **representations,
                            uint16_t *defaultPosition, const char **typeName) {
  static Offer kept;
  static std::string name;
  ValueStackItem *item = itemOf(info);
  if (item == nullptr || node == nullptr)
    return 17;
  const DbgContext context = contextOf(*item);
  Offer o;
  if (item->isStringLiteral != 0) {
    o.add(0, 6);
  } else if (!node->dimsText.empty()) {
    // "A0_...": a dimension of no known count.
    offerArray(o, isCharCode(item->typeId), node->dimsText.rfind("A0_", 0) != 0);
  } else if (node->viaBasePointer != 0 || node->viaVirtualTable != 0) {
    o.add(4, 0);
  } else if (isSet(node->staticMember) && isReferenceType(context, node->typeId)) {
    // A static reference shows the address it holds.
    o.add(0, 2);
  } else if (node->isAddressValue != 0 && !(item->typeText && item->typeText.get()[0] == 'A')) {
    const void *entry = resolveTypeEntry(context, node->typeId);
    const bool array = entry != nullptr && entryKind(entry) == type_array;
    DbgTypeId at;
    resolveTypeId(&at, node->typeId, context);
    offerPointer(o, !array && isCharCode(at) && node->isAddressValue == 1);
  } else if (!offerByType(o, context, node->typeId, 0)) {
    return 17;
  }
  kept = o;
  uint16_t position = 0;
  if (o.typeClass != 0) {
    const uint16_t wanted = evalState().defaultRep[o.typeClass];
    for (uint16_t i = 0; i < o.count; ++i)
      if (o.reps[i] == wanted) {
        position = i;
        break;
      }
  }
  if (count != nullptr)
    *count = o.count;
  if (kinds != nullptr)
    *kinds = o.count != 0 ? kept.kinds : nullptr;
  if (representations != nullptr)
    *representations = o.count != 0 ? kept.reps : nullptr;
  if (defaultPosition != nullptr)
    *defaultPosition = position;
  if (typeName != nullptr) {
    *typeName = typeKindName(&name, context, node->typeId) == 0 ? name.c_str() : nullptr;
  }
  return 16;
}

uint16_t DbgFormatTreeValue(TreeNodeInfo node, uint16_t representation, EvalResultInfo result,
                            const char **value) {
  if (value != nullptr)
    *value = nullptr;
  ValueStackItem *item = itemOf(result);
  if (item == nullptr || node == nullptr || value == nullptr)
    return 41;
  EvalState &s = evalState();
  if (const auto *rep = static_cast<const DbgExprIntRepData *>(item->request))
    s.reverseBytes = rep->reverseBytes;
  const DbgContext context = contextOf(*item);
  s.currentContext = context;
  if (item->resultCode != 32 && !isSet(node->staticMember))
    return static_cast<uint16_t>(item->resultCode);
  // A static member's value is its class's constant, or what its storage holds; a static
  // reference is shown by the address it holds, never as the object again.
  if (const Data_Member_Type *constant = constantMember(*node, context)) {
    std::vector<unsigned char> held(constant->value, constant->value + constant->value_size);
    held.resize(std::max<size_t>(held.size(), 16));
    const char *text = nullptr;
    s.formatValueClass = 3;
    // The text is read once the value is formatted.
    const uint16_t code = formatValue(held.data(), representation, &text, node->typeId);
    const uint16_t mapped = formatterCode(code, text);
    if (mapped == 38)
      *value = text;
    return mapped;
  }
  uint32_t address = 0;
  if (isSet(node->staticMember)) {
    if (!staticMemberAddress(*node, *item, &address))
      return 41;
    if (isReferenceType(context, node->typeId)) {
      uint32_t target = 0;
      if (!readAddressWord(context, address, &target))
        return 39;
      static std::string shown;
      char text[16];
      std::snprintf(text, sizeof text, "@0x%08X", target);
      shown = text;
      *value = shown.c_str();
      return 38;
    }
  } else if (node->parent == nullptr) {
    address = item->address;
  } else {
    uint32_t base = 0;
    if (!nodeAddress(node->parent, *item, context, &base))
      return 41;
    address = base + node->offset;
  }
  // An array is shown by its address, whether or not its elements were asked for yet.
  const uint32_t savedError = evalError();
  const void *entry = resolveTypeEntry(context, node->typeId);
  evalError() = savedError;
  const bool arrayNode = node->kind == 0 || !node->dimsText.empty() ||
                         (entry != nullptr && entryKind(entry) == type_array);
  const bool shownAsAddress =
      arrayNode && (representation == 6 || representation == 9 || representation == 10);
  std::vector<unsigned char> bytes;
  s.formatValueClass = item->valueClass;
  if (item->valueClass == 1) {
    if (item->isPointerFromReference != 0 || shownAsAddress) {
      bytes.resize(4);
      std::memcpy(bytes.data(), &address, 4);
    } else {
      const uint32_t size = std::min<uint32_t>(typeSize(0, context, node->typeId), 96);
      bytes.resize(std::max<uint32_t>(size, 16));
      uint32_t count = 0;
      // An object of no known size (of an incomplete class) has no bytes to read.
      if (size != 0 &&
          (DbgExprReadMemory(context, address, size, bytes.data(), &count) != 0 || count != size))
        return 39;
    }
  } else if (item->valueClass == 2) {
    bytes.resize(16);
    uint32_t word = 0;
    const uint16_t code = registerRead(item->reg, &word, bytes.data(), context);
    if (code == 10 || code == 13)
      return 43;
    if (code != 0)
      return 41;
  } else if (item->value != nullptr && node->offset < item->valueBytes) {
    bytes.assign(item->value.get() + node->offset, item->value.get() + item->valueBytes);
    bytes.resize(std::max<size_t>(bytes.size(), 16));
  } else {
    return 39;
  }
  const char *text = nullptr;
  uint16_t code = 0;
  constexpr size_t noBound = static_cast<size_t>(-1);
  const size_t bound =
      item->isPointerFromReference != 0 ? noBound : arrayChars(*node, *item, context);
  if (item->isStringLiteral != 0) {
    code = formatString(bytes.data(), node->typeId, true, &text);
  } else if (shownAsAddress) {
    code = formatPointer(bytes.data(), true, false, node->typeId, representation, &text, bound);
  } else if (node->parent == nullptr && node->isAddressValue != 0 &&
             !(item->typeText && item->typeText.get()[0] == 'A')) {
    code = formatPointer(bytes.data(), true, false, node->typeId, representation, &text);
  } else {
    code = formatValue(bytes.data(), representation, &text, node->typeId);
  }
  // A character pointer whose string cannot be read, the null pointer among
  // them, is still a pointer: it is shown by its address. An array of known
  // bound holds its characters: when they cannot be read, neither can its
  // value (a member of a structure a null pointer points to). One of no
  // known bound, a flexible array member, is shown as a pointer is.
  const bool unreadable = code == 7 || code == 12 || code == 20;
  if (representation == 6 && item->isStringLiteral == 0 && unreadable) {
    if (shownAsAddress && bound != noBound)
      code = 10;
    else
      code = formatPointer(bytes.data(), s.contextMode != 1, false, node->typeId, 9, &text);
  }
  const uint16_t mapped = formatterCode(code, text);
  if (mapped == 38)
    *value = text;
  return mapped;
}

uint16_t DbgCalcStackItemAddress(DbgContext context, EvalResultInfo result, TreeNodeInfo node,
                                 uint32_t *address, DbgTypeId *type) {
  ValueStackItem *item = itemOf(result);
  if (item == nullptr || node == nullptr || address == nullptr)
    return 57;
  if (item->resultCode != 32 && !isSet(node->staticMember))
    return static_cast<uint16_t>(item->resultCode);
  uint32_t at = 0;
  if (isSet(node->staticMember)) {
    if (!staticMemberAddress(*node, *item, &at))
      return 57;
  } else if (node->parent != nullptr) {
    if (!nodeAddress(node->parent, *item, context, &at))
      return 57;
    at += node->offset;
  } else {
    at = item->address + node->offset;
    if (isReferenceType(context, node->typeId) && !readAddressWord(context, at, &at))
      return 57;
  }
  *address = at;
  if (type != nullptr)
    *type = node->typeId;
  return 56;
}

} // namespace orx::cx
