// The load steps: constants, literals, variables, members and pointer targets pushed from the
// debuggee, and the store steps, which refuse.
#include "eval/load_steps.h"

#include "eval/debug_types.h"
#include "eval/eval_services.h"
#include "eval/operators.h"
#include "eval/tree_nodes.h"
#include "eval/value_conversion.h"
#include "eval/value_stack.h"
#include "item_numbers.h"
#include "readers/type_records.hpp"

#include <cstring>
#include <string>
#include <string_view>

namespace orx::cx {

namespace {

bool enter(const char *name) {
  if (evalError() != 0) {
    trace("%s E1\n", name);
    return false;
  }
  trace("%s\n", name);
  return true;
}

void fail(uint32_t code, const char *name, int exit) {
  evalError() = code;
  trace("%s E%d\n", name, exit);
}

bool validating() { return evalState().validating != 0; }

DbgContext contextOf(const EvalScope *scope) {
  return scope != nullptr ? scope->context : currentScopeContext();
}

// The type an item takes from a symbol's identity: the built-in type it resolves to, or the
// identity itself when the engine knows it; false with error 99 otherwise.
bool itemType(DbgTypeId type, DbgContext context, DbgTypeId *out) {
  if (isPrimitive(type)) {
    *out = type;
    return true;
  }
  const uint32_t saved = evalError();
  DbgTypeId resolved;
  resolveTypeId(&resolved, type, currentScopeContext());
  evalError() = saved;
  if (isPrimitive(resolved) && resolved.index != 0) {
    *out = resolved;
    return true;
  }
  const void *entry = nullptr;
  if (DbgExprGetTypeEntry(context, type, &entry) != 0 || entry == nullptr) {
    evalError() = errInternal;
    return false;
  }
  *out = type;
  return true;
}

// Reads SIZE bytes at ADDRESS into ITEM's buffer; false on a failed or short read.
bool readInto(ValueStackItem &item, DbgContext context, uint32_t address, uint32_t size) {
  uint32_t count = 0;
  return DbgExprReadMemory(context, address, size, item.value.get(), &count) == 0 && count == size;
}

// Searches NAME from CONTEXT outward through its blocks to the function's context.
uint16_t findEntry(DbgContext context, const char *name, uint32_t mask, bool member,
                   const void **record, DbgContext *where) {
  if (context == nullptr)
    return 5;
  uint16_t type = 0;
  if (DbgExprGetContextType(context, &type) != 0)
    return errInternal;
  DbgContext at = context;
  if (type != 1) {
    for (;;) {
      if (DbgExprSearchForSymbolEntry(at, name, 1, mask, record) == 0 && *record != nullptr) {
        *where = at;
        return 0;
      }
      DbgContext outer = nullptr;
      uint32_t function = 0;
      if (DbgExprGetContainingContextInfo(at, &outer, &function) != 0)
        return errInternal;
      at = outer;
      if (function != 0) {
        if (member)
          mask += 0x80000;
        break;
      }
    }
  } else if (member) {
    mask += 0x80000;
  }
  if (DbgExprSearchForSymbolEntry(at, name, 1, mask, record) == 0 && *record != nullptr) {
    *where = at;
    return 0;
  }
  return 5;
}

// Whether RECORD is declared in CONTEXT or in one of the blocks around it, up to its function.
int heldByFrame(const void *record, DbgContext context) {
  for (DbgContext at = context; at != nullptr;) {
    if (DbgExprSymbolEntryWithinContext(record, at) == 0)
      return 1;
    uint16_t type = 0;
    if (DbgExprGetContextType(at, &type) != 0)
      return -1;
    if (type == 1)
      return 0;
    DbgContext outer = nullptr;
    uint32_t function = 0;
    if (DbgExprGetContainingContextInfo(at, &outer, &function) != 0)
      return -1;
    at = outer;
  }
  return 0;
}

// The base of the frame that holds the automatic variable RECORD: 0, 9, 10 or 99. The base is
// the call-stack entry's second word (the frame pointer); the third is the lowest address of
// the frame's stack area.
uint16_t frameBase(const void *record, DbgContext found, uint32_t *base) {
  DbgCallStackEntry entry{};
  if (DbgExprGetCallStackEntry(found, 0, &entry) != 0)
    return 9;
  int held = heldByFrame(record, entry.context);
  if (held < 0)
    return errInternal;
  // The frame pointer, or the frame's stack pointer for a variable kept relative to it.
  const bool stack_relative =
      entryKind(record) == symbol_frame_variable &&
      static_cast<const Frame_Variable_Record *>(record)->stack_relative != 0;
  if (held == 1) {
    *base = stack_relative ? entry.frame_base : entry.first_address;
    return 0;
  }
  uint16_t outermost = 0;
  if (DbgExprGetNumCallStackItems(currentScopeContext(), &outermost) != 0)
    return 9;
  for (uint16_t i = 1; i <= outermost; ++i) {
    if (DbgExprGetCallStackEntry(currentScopeContext(), i, &entry) != 0)
      return 9;
    held = heldByFrame(record, entry.context);
    if (held < 0)
      return errInternal;
    if (held == 1) {
      *base = stack_relative ? entry.frame_base : entry.first_address;
      return 0;
    }
  }
  return errNotAvailable;
}

// The linkage name of a static member, which names its storage; the next one replaces it.
std::string &staticMemberName() {
  static std::string name;
  return name;
}

} // namespace

uint32_t integralTypeCode(bool isSigned, uint32_t size) {
  switch (size) {
  case 1:
    return isSigned ? codeChar : codeUChar;
  case 2:
    return isSigned ? codeShort : codeUShort;
  case 4:
    return isSigned ? codeLong : codeULong;
  case 8:
    return isSigned ? codeLongLong : codeULongLong;
  default:
    evalError() = errInternal;
    return 0;
  }
}

uint32_t realTypeCode(uint32_t size) {
  switch (size) {
  case 4:
    return codeFloat;
  case 8:
    return codeDouble;
  case 16:
    return codeLongDouble;
  default:
    evalError() = errInternal;
    return 0;
  }
}

void genLoadIntegralConstant(uint32_t low, uint32_t high, const CxSymbol *symbol, uint8_t isSigned,
                             uint16_t size) {
  const char *name = "genLoadIntegralConstant";
  if (!enter(name))
    return;
  traceVerbose("value %8.8x   signed %c  len %4.4d\n", low, isSigned != 0 ? 'Y' : 'N', size);
  const uint32_t code = integralTypeCode(isSigned != 0, size);
  if (code == 0) {
    trace("%s E2\n", name);
    return;
  }
  ItemPtr item = stackItemNew(size);
  if (!item)
    return;
  writeInteger(*item, size, static_cast<uint64_t>(high) << 32 | low);
  item->typeId = primitiveType(code);
  item->valueClass = 3;
  item->size = size;
  if (symbol != nullptr)
    item->scope = symbol->scope;
  stackPush(std::move(item));
}

void genLoadRealConstant(long double value, uint16_t size) {
  const char *name = "genLoadRealConstant";
  if (!enter(name))
    return;
  const uint32_t code = realTypeCode(size);
  if (code == 0) {
    trace("%s E2\n", name);
    return;
  }
  ItemPtr item = stackItemNew(size);
  if (!item)
    return;
  writeFloating(*item, size == 16 ? 10 : size, value);
  item->typeId = primitiveType(code);
  item->valueClass = 3;
  item->size = size;
  stackPush(std::move(item));
}

void genLoadNULL() {
  if (!enter("genLoadNULL"))
    return;
  ItemPtr item = stackItemNew(4);
  if (!item)
    return;
  item->typeId = primitiveType(183);
  item->valueClass = 3;
  item->size = 4;
  stackPush(std::move(item));
}

namespace {

void pushLiteral(const char *name, const void *text, uint32_t bytes, uint32_t code) {
  if (!enter(name))
    return;
  ItemPtr item = stackItemNew(bytes);
  if (!item)
    return;
  std::memcpy(item->value.get(), text, bytes);
  item->typeId = primitiveType(code);
  item->valueClass = 3;
  item->size = bytes;
  item->isStringLiteral = 1;
  stackPush(std::move(item));
  evalError() = errStringLiteral;
}

} // namespace

void genString(const char *text) {
  pushLiteral("genString", text, static_cast<uint32_t>(std::strlen(text) + 1), codeUChar);
}

void genWideString(const uint16_t *text) {
  uint32_t n = 0;
  while (text[n] != 0)
    ++n;
  pushLiteral("genWideString", text, 2 * (n + 1), codeWideString);
}

void checkObjectAccess(uint32_t flags, uint32_t word, const uint32_t *location, CxSymbol &symbol) {
  uint32_t &access = evalState().requestFlags;
  // Bit 1: the object model describes the data; without it the data is none of
  // its objects and is read as it is. Bit 8: the evaluator mapped the object.
  if ((flags & 1) != 0) {
    if ((flags & 8) != 0) {
      if ((flags & 32) != 0)
        evalError() = errAccessReported;
      else if ((flags & 16) != 0)
        evalError() = errRecompile;
      else if ((access & 8) == 0 && (flags & 2) != 0)
        evalError() = errRecompile;
      else if (symbol.lastLocationWord != 0 && symbol.lastLocationWord != word && (flags & 2) == 0)
        evalError() = errAccessReported;
      else if (!isPrimitive(symbol.typeId) && location != nullptr &&
               symbol.typeId.index != location[1] && (flags & 2) == 0)
        evalError() = errAccessReported;
      symbol.lastLocationWord = word;
    } else {
      evalError() = errAccessRefused;
    }
    access = flags;
  }
  access |= 64;
}

ProcedurePlace procedurePlace(const void *record) {
  if (entryKind(record) == symbol_procedure_2) {
    const auto *p = static_cast<const Procedure_2_Record *>(record);
    return {p->segment, p->offset, p->type};
  }
  const auto *p = static_cast<const Procedure_Record *>(record);
  return {p->segment, p->offset, p->type};
}

uint16_t symLocate(CxSymbol &symbol, uint32_t *address, uint32_t *valueClass, const void **reg) {
  DbgContext context = contextOf(symbol.scope);
  // Automatic, static, register and public variables, variables based on a frame slot, and
  // procedures.
  uint32_t mask = 600 | 0x2 | basedVariableMask;
  const bool member = isSet(symbol.memberId);
  const char *name = symbol.engineName.empty() ? symbol.name.c_str() : symbol.engineName.c_str();
  if (member && symbol.isStaticMember != 0) {
    const void *entry = resolveTypeEntry(context, symbol.memberId);
    if (entry == nullptr || entryKind(entry) != type_data_member ||
        static_cast<const Data_Member_Type *>(entry)->name == nullptr)
      return errInternal;
    mask = 528;
    staticMemberName() = static_cast<const Data_Member_Type *>(entry)->name;
    name = staticMemberName().c_str();
  }
  const void *record = nullptr;
  DbgContext found = nullptr;
  if (const uint16_t code = findEntry(context, name, mask, member, &record, &found); code != 0)
    return code;
  *reg = nullptr;
  switch (entryKind(record)) {
  case symbol_frame_variable: {
    uint32_t base = 0;
    if (const uint16_t code = frameBase(record, found, &base); code != 0)
      return code;
    *address = base + static_cast<const Frame_Variable_Record *>(record)->frame_offset;
    *valueClass = 1;
    break;
  }
  case symbol_static_variable:
  case symbol_public: {
    const auto *s = static_cast<const Static_Variable_Record *>(record);
    uint32_t section = 0;
    if (DbgExprGetSectionAddress(context, s->segment, &section) != 0)
      return 9;
    *address = section + s->offset;
    *valueClass = 1;
    break;
  }
  case symbol_procedure:
  case symbol_procedure_2: {
    const ProcedurePlace place = procedurePlace(record);
    uint32_t section = 0;
    if (DbgExprGetSectionAddress(context, place.segment, &section) != 0)
      return 9;
    *address = section + place.offset;
    *valueClass = 1;
    break;
  }
  case symbol_offset_variable: {
    uint32_t base = 0;
    if (DbgExprGetModuleBase(context, &base) != 0)
      return 9;
    *address = base + static_cast<const Offset_Variable_Record *>(record)->offset;
    *valueClass = 1;
    break;
  }
  case symbol_linked_variable: {
    // At the pointer its base, a frame variable, holds, plus its offset.
    const auto *v = static_cast<const Linked_Variable_Record *>(record);
    if (v->base == nullptr || entryKind(v->base) != symbol_frame_variable)
      return 1;
    uint32_t base = 0, pointer = 0;
    if (const uint16_t code = frameBase(v->base, found, &base); code != 0)
      return code;
    if (!readAddressWord(context,
                         base + static_cast<const Frame_Variable_Record *>(v->base)->frame_offset,
                         &pointer))
      return errNotAvailable;
    *address = pointer + v->extra;
    *valueClass = 1;
    break;
  }
  case symbol_register_variable: {
    const auto *r = static_cast<const Register_Variable_Record *>(record);
    *address = 0;
    *valueClass = 2;
    if (r->register_name == nullptr || registerFind(context, r->register_name, reg) != 0)
      return 1;
    break;
  }
  case symbol_placed_variable: {
    // Where the frame that holds it stands: storage, a register, a value the
    // engine computed (value class 3, its bytes the symbol's), or nowhere.
    DbgVariablePlace place{};
    const uint32_t size = typeSize(0, context, symbol.typeId);
    if (DbgExprLocateVariable(found, record, size, &place) != 0)
      return 9;
    *address = 0;
    switch (place.value_class) {
    case 1:
      *address = place.address;
      *valueClass = 1;
      break;
    case 2:
      *reg = place.reg;
      *valueClass = 2;
      break;
    case 3:
      symbol.constant.assign(place.value, place.value + place.length);
      *valueClass = 3;
      return 0;
    default:
      return errNotSupported; // no value at this place
    }
    break;
  }
  default:
    return 1;
  }
  if (!validating() && *valueClass == 1 && *address != 0) {
    uint32_t location[2] = {};
    uint32_t flags = 0, word = 0;
    if (DbgExprGetObjectSymbolLocation(context, *address, record, location, &flags, &word) == 0) {
      const uint32_t saved = evalError();
      evalError() = 0;
      checkObjectAccess(flags, word, location, symbol);
      uint32_t code = evalError();
      // An object not mapped is still read when the pair names a type
      // entry other than a reference (the pair's index is the symbol's type;
      // its table word is the engine's handle of the same table).
      const void *entry = nullptr;
      if (code == errAccessRefused && !isPrimitive(symbol.typeId) &&
          location[1] == symbol.typeId.index &&
          DbgExprGetTypeEntry(context, symbol.typeId, &entry) == 0 && entry != nullptr &&
          entryKind(entry) != type_single_ref_type)
        code = 0;
      evalError() = saved;
      if (code != 0)
        return static_cast<uint16_t>(code);
    }
  }
  if (member && symbol.isStaticMember != 0)
    symbol.address = *address;
  return 0;
}

namespace {

// A 16-bit pointer read from 16-bit code, widened to a flat address in place.
void widenSegmentedPointer(ValueStackItem &item, DbgContext context) {
  const void *entry = nullptr;
  if (!isPrimitive(item.typeId) && DbgExprGetTypeEntry(context, item.typeId, &entry) != 0)
    entry = nullptr;
  const bool primitivePointer = isPrimitive(item.typeId) && item.typeId.index >= 128 &&
                                (item.typeId.index & pointerModeBits) != 0;
  auto nearToFlat = [&]() {
    uint16_t selector = 0;
    uint32_t offset = 0;
    uint32_t flat = 0;
    uint16_t code = DbgExprGetAddressRange(context, item.address, &selector, &offset);
    if (code == 0)
      code = DbgExprConvertAddress(context, selector, firstWord(item) & 0xffff, &flat);
    if (code != 0) {
      evalError() = code;
      trace("genLoad 16bit error\n");
      return;
    }
    // The flat address needs all four bytes, which a 16-bit pointer's value does not have.
    if (!setFirstWord(item, flat))
      evalError() = errInternal;
    item.size = 4;
  };
  if (entry != nullptr && entryKind(entry) == type_pointer) {
    if ((static_cast<const Pointer_Type *>(entry)->flags & 2) == 0) {
      nearToFlat();
      return;
    }
  } else if (entry != nullptr || !primitivePointer) {
    return;
  }
  if (item.valueBytes < 4)
    return;
  const uint32_t far = firstWord(item);
  uint32_t flat = 0;
  const uint32_t saved = evalError();
  if (convertFarAddress(context, &far, &flat) == 0) {
    writeInteger(item, 4, flat);
    return;
  }
  if (primitivePointer) {
    evalError() = saved;
    nearToFlat();
    return;
  }
  trace("genLoad 16bit error\n");
}

} // namespace

namespace {

// A variable whose place the stop says, loaded as that place holds it; it
// stays one whose place is asked again at the next load.
void loadPlaced(CxSymbol &symbol, DbgContext context) {
  const char *name = "genLoad";
  if (validating()) {
    ItemPtr item = stackItemNew(0);
    if (!item)
      return;
    if (!itemType(symbol.typeId, context, &item->typeId)) {
      trace("%s E11\n", name);
      return;
    }
    item->valueClass = 1;
    item->scope = symbol.scope;
    stackPush(std::move(item));
    return;
  }
  uint32_t address = 0, valueClass = 1;
  const void *reg = nullptr;
  if (const uint16_t code = symLocate(symbol, &address, &valueClass, &reg); code != 0) {
    fail(code, name, 12);
    return;
  }
  symbol.locKind = valueClass == 1 ? 1 : valueClass == 2 ? 2 : 3;
  symbol.address = address;
  symbol.registerDesc = reg;
  genLoad(&symbol);
  symbol.locKind = 4;
  symbol.address = 0;
  symbol.registerDesc = nullptr;
}

} // namespace

bool placedInStorage(CxSymbol &symbol) {
  if (symbol.locKind != 4 || validating())
    return symbol.locKind == 4;
  uint32_t address = 0, valueClass = 1;
  const void *reg = nullptr;
  const uint32_t saved = evalError();
  const uint16_t code = symLocate(symbol, &address, &valueClass, &reg);
  evalError() = saved;
  return code == 0 && valueClass == 1;
}

void genLoad(CxSymbol *symbol) {
  const char *name = "genLoad";
  if (!enter(name) || symbol == nullptr)
    return;
  traceVerbose("  %s\n", symbol->name.c_str());
  const DbgContext context = contextOf(symbol->scope);
  if (symbol->locKind == 1) {
    uint32_t address = 0, size = 0, valueClass = 1;
    if (symbol->address != 0 || !validating()) {
      const void *reg = nullptr;
      const uint16_t code = symLocate(*symbol, &address, &valueClass, &reg);
      if (code != 0) {
        fail(code, name, 2);
        return;
      }
      if (valueClass == 2) {
        symbol->locKind = 2;
        symbol->registerDesc = reg;
        genLoad(symbol);
        return;
      }
      size = typeSize(0, context, symbol->typeId);
    }
    ItemPtr item = stackItemNew(address != 0 ? size : 0);
    if (!item)
      return;
    if (address != 0 && !readInto(*item, context, address, size)) {
      fail(errNotAvailable, name, 3);
      return;
    }
    item->address = address;
    if (!itemType(symbol->typeId, context, &item->typeId)) {
      trace("%s E4\n", name);
      return;
    }
    item->size = size;
    if (!validating() && item->value != nullptr && evalState().contextMode == 1) {
      widenSegmentedPointer(*item, context);
      if (evalError() != 0)
        return;
    }
    item->valueClass = 1;
    item->scope = symbol->scope;
    stackPush(std::move(item));
    return;
  }
  if (symbol->locKind == 4) {
    loadPlaced(*symbol, context);
    return;
  }
  if (symbol->locKind == 2 && symbol->registerDesc == nullptr) {
    // A variable kept nowhere has a type, so an expression naming it
    // validates, and no value when it is evaluated.
    if (!validating()) {
      fail(errNotSupported, name, 10);
      return;
    }
    ItemPtr item = stackItemNew(0);
    if (!item)
      return;
    if (!itemType(symbol->typeId, context, &item->typeId)) {
      trace("%s E10\n", name);
      return;
    }
    item->nowhere = isReferenceType(context, symbol->typeId) ? nowhere_reference : nowhere_value;
    item->valueClass = 1;
    item->scope = symbol->scope;
    stackPush(std::move(item));
    return;
  }
  if (symbol->locKind == 2) {
    uint32_t size = 4;
    if (const uint16_t code = registerSize(context, symbol->registerDesc, &size); code != 0) {
      fail(code, name, 5);
      return;
    }
    ItemPtr item = stackItemNew(validating() ? 0 : size);
    if (!item)
      return;
    if (!validating()) {
      uint32_t word = 0;
      unsigned char bytes[12];
      const uint16_t code = registerRead(symbol->registerDesc, &word, bytes, context);
      if (code != 0) {
        fail(code, name, 6);
        return;
      }
      std::memcpy(item->value.get(), bytes, size < 12 ? size : 12);
    }
    if (!itemType(symbol->typeId, context, &item->typeId)) {
      trace("%s E7\n", name);
      return;
    }
    item->valueClass = 2;
    item->scope = symbol->scope;
    item->reg = symbol->registerDesc;
    item->size = size;
    stackPush(std::move(item));
    return;
  }
  if (symbol->locKind == 3) {
    if (symbol->constant.empty()) {
      fail(errInternal, name, 8);
      trace("CXLOAD Constant error\n");
      return;
    }
    const uint32_t size = typeSize(0, context, symbol->typeId);
    ItemPtr item = stackItemNew(size);
    if (!item)
      return;
    std::memcpy(item->value.get(), symbol->constant.data(),
                size < symbol->constant.size() ? size : symbol->constant.size());
    item->typeId = symbol->typeId;
    item->valueClass = 3;
    item->scope = symbol->scope;
    item->size = size;
    stackPush(std::move(item));
    return;
  }
  fail(errInternal, name, 9);
}

void genLoadMember(uint32_t offset, CxSymbol *member) {
  const char *name = "genLoadMember";
  if (!enter(name))
    return;
  if (member == nullptr) {
    fail(errInternal, name, 2);
    return;
  }
  traceVerbose("  offset %u %s\n", offset, member->name.c_str());
  ItemPtr object = stackPop();
  if (!object)
    return;
  const DbgContext context = contextOf(member->scope);
  uint32_t address = 0;
  uint32_t size = 0;
  const bool held = object->value != nullptr;
  if (held) {
    const EvalScope *scope = member->scope;
    if (!validating() && scope != nullptr && scope->classInfo != nullptr &&
        (scope->classInfo->flags & 20) == 20) {
      uint32_t displacement = 0;
      if (objectClassDisplacement(scope->context, firstWord(*object), scope->classInfo->classType,
                                  &displacement) != 0) {
        fail(errAccessRefused, name, 5);
        return;
      }
      offset += displacement;
    }
    address = firstWord(*object) + offset;
    size = typeSize(0, context, member->typeId);
    if (!validating()) {
      uint32_t location[2] = {};
      uint32_t flags = 0, word = 0;
      if (DbgExprGetObjectDataLocation(context, address, member->memberId, location, &flags,
                                       &word) == 0) {
        checkObjectAccess(flags, word, location, *member);
        if (evalError() != 0)
          return;
      }
    }
  }
  ItemPtr item = stackItemNew(held ? size : 0);
  if (!item)
    return;
  if (held && address != 0 && !readInto(*item, currentScopeContext(), address, size)) {
    fail(errNotAvailable, name, 3);
    return;
  }
  if (!itemType(member->typeId, context, &item->typeId)) {
    trace("%s E4\n", name);
    return;
  }
  item->address = address;
  item->valueClass = 1;
  item->scope = member->scope;
  item->size = size;
  stackPush(std::move(item));
}

namespace {

// Whether TYPE mangles to TEXT.
bool mangledAs(DbgTypeId type, const char *text) {
  const uint32_t saved = evalError();
  std::string made;
  const bool same = start_mangled_type(0, &made, currentScopeContext(), type) == 0 && made == text;
  evalError() = saved;
  return same;
}

// The debug type of the object an indirect load reads, named by TEXT. A declared or built-in
// type is the one the text names. A pointer text names its level only: its type is the one the
// text was made from, else the type the item on the stack gives when that is the type named
// (the object an address designates, the target of a pointer), else a pointer of the text's mode.
bool loadTarget(const ValueStackItem &pointer, const char *text, DbgTypeId *out) {
  const uint32_t saved = evalError();
  DbgTypeId named;
  const bool parsed = typeIdFromText(&named, text);
  evalError() = saved;
  if (parsed &&
      !(isPrimitive(named) && named.index >= 128 && (named.index & pointerModeBits) != 0)) {
    *out = named;
    return true;
  }
  const auto &made = scopeState().madeTexts;
  if (auto found = made.find(std::string_view(text)); found != made.end()) {
    *out = found->second;
    return true;
  }
  DbgTypeId candidate;
  bool known = false;
  if (pointer.isAddressValue != 0) {
    candidate = pointer.typeId;
    known = true;
  } else if (!isPrimitive(pointer.typeId)) {
    const void *entry = resolveTypeEntry(currentScopeContext(), pointer.typeId);
    if (entry != nullptr && entryKind(entry) == type_pointer) {
      candidate = static_cast<const Pointer_Type *>(entry)->target_type;
      known = true;
    }
  }
  if (known && (!parsed || mangledAs(candidate, text))) {
    *out = candidate;
    return true;
  }
  if (!parsed)
    return false;
  *out = named;
  return true;
}

} // namespace

void genLoadIndirect(uint32_t offset, const char *targetText) {
  const char *name = "genLoadIndirect";
  if (!enter(name) || targetText == nullptr)
    return;
  ValueStackItem *pointer = evalState().stackTop.get();
  if (pointer == nullptr) {
    fail(errEmptyStack, name, 2);
    return;
  }
  DbgTypeId target;
  if (!loadTarget(*pointer, targetText, &target)) {
    fail(errNotSupported, name, 3);
    return;
  }
  ItemPtr item = stackItemNew(0);
  if (!item)
    return;
  if (pointer->value != nullptr) {
    item->address = firstWord(*pointer) + offset;
    const uint32_t size = typeSize(0, currentScopeContext(), target);
    if (!item->allocateValue(size)) {
      fail(errInternal, name, 4);
      return;
    }
    if (size != 0 && !readInto(*item, currentScopeContext(), item->address, size))
      item->dropValue();
    item->size = size;
  }
  item->typeId = target;
  item->valueClass = 1;
  item->setTypeText(targetText);
  item->scope = pointer->scope;
  // Read from a variable kept nowhere: a part of it, or the object a reference it is refers to
  // (what gdb shows as <optimized out>); through any other pointer it holds, nothing.
  switch (pointer->nowhere) {
  case nowhere_none:
    break;
  case nowhere_address:
  case nowhere_part_address:
    item->nowhere =
        isReferenceType(currentScopeContext(), target) ? nowhere_reference : nowhere_value;
    break;
  case nowhere_reference:
    item->nowhere = nowhere_referent;
    break;
  default:
    fail(errNotSupported, name, 5);
    return;
  }
  if (targetText[0] == 'G' && item->value != nullptr && item->valueBytes >= 4) {
    const uint32_t far = firstWord(*item);
    uint32_t flat = 0;
    if (convertFarAddress(currentScopeContext(), &far, &flat) != 0)
      return;
    writeInteger(*item, 4, flat);
  }
  stackPop();
  stackPush(std::move(item));
}

void genLoadAddress(CxSymbol *symbol) {
  const char *name = "genLoadAddress";
  if (!enter(name) || symbol == nullptr)
    return;
  const bool placed = symbol->locKind == 4;
  // A variable kept nowhere has no address, but its members and elements are named through
  // one: they validate, and have no value when evaluated, as the variable has none.
  const bool nowhere = symbol->locKind == 2 && symbol->registerDesc == nullptr;
  if (nowhere && !validating()) {
    fail(errNotSupported, name, 5);
    return;
  }
  if (symbol->locKind != 1 && !placed && !nowhere) {
    fail(errNotSupported, name, 2);
    return;
  }
  if (!validating()) {
    uint32_t address = 0, valueClass = 1;
    const void *reg = nullptr;
    const uint16_t code = symLocate(*symbol, &address, &valueClass, &reg);
    if (code != 0) {
      fail(code, name, 3);
      return;
    }
    // A register or a computed value has no address.
    if (placed && valueClass != 1) {
      fail(errNotSupported, name, 4);
      return;
    }
    symbol->address = address;
    if (!placed) {
      symbol->locKind = valueClass == 2 ? 2 : 1;
      symbol->registerDesc = reg;
    }
  }
  const bool located = symbol->address != 0;
  ItemPtr item = stackItemNew(located ? 4 : 0);
  if (!item)
    return;
  if (located)
    writeInteger(*item, 4, symbol->address);
  if (!symbol->typeText.empty() && symbol->typeText[0] == 'A') {
    item->valueClass = 1;
    item->address = symbol->address;
  } else {
    item->valueClass = 3;
    item->size = located ? 4 : 0;
  }
  item->typeId = symbol->typeId;
  item->isAddressValue = 1;
  item->nowhere = nowhere ? nowhere_address : nowhere_none;
  item->scope = symbol->scope;
  if (placed)
    symbol->address = 0;
  stackPush(std::move(item));
}

void genStore(const CxSymbol *symbol) {
  traceVerbose(" %s \n", symbol != nullptr ? symbol->name.c_str() : "");
  if (evalError() == 0)
    evalError() = errNotSupported;
}

void genStoreIndirect() {
  if (evalError() == 0)
    evalError() = errNotSupported;
}

} // namespace orx::cx
