// Engine type entries turned into the front end's mangled type texts.
#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval/eval_services.h"
#include "eval/eval_state.h"
#include "eval/qualified_names.h"
#include "readers/type_records.hpp"

#include <cctype>

namespace orx::cx {

namespace {

struct Mangling {
  DbgContext context = nullptr;
  DbgTypeId pending; // the enclosing class of the class being qualified
  bool insideClassDefinition = false;
  bool incomplete = false;
  int links = 0; // into the chain of types being expressed
  std::string prefix;
  std::string name;
};

const char *primitiveLetters(uint32_t code) {
  switch (code) {
  case codeChar:
    return "c";
  case codeShort:
    return "s";
  case codeLong:
    return "i";
  case codeUChar:
    return "Uc";
  case codeUShort:
    return "Us";
  case codeULong:
    return "Ui";
  case codeFloat:
    return "f";
  case codeDouble:
    return "d";
  case codeLongDouble:
    return "r";
  case codeVoid:
    return "v";
  case codeLongLong:
    return "L";
  case codeULongLong:
    return "UL";
  case codeBool:
    return "b";
  default:
    return nullptr;
  }
}

const void *fetch(DbgContext context, DbgTypeId type) {
  const void *entry = nullptr;
  if (DbgExprGetTypeEntry(context, type, &entry) != 0)
    return nullptr;
  return entry;
}

DbgTypeId throughTypedefs(DbgContext context, DbgTypeId type) {
  DbgTypeId reached = type;
  const uint32_t saved = evalError();
  resolveTypeIdOut(&reached, context, type);
  evalError() = saved;
  return reached;
}

const char *classNameOf(const void *entry) {
  switch (entryKind(entry)) {
  case type_class_type:
    return static_cast<const Class_Type *>(entry)->name;
  case type_enumeration:
    return static_cast<const Enumeration_Type *>(entry)->name;
  case type_structure:
    return static_cast<const Structure_Type *>(entry)->name;
  default:
    return nullptr;
  }
}

// Whether a plain lookup of the type's name misses it (a type declared in a block): 1 or 0, or
// -1 when the lookup itself failed. The front end looks a name without the mark up at file
// scope, so that is where it is sought.
int needsScopeMark(Mangling &m, DbgTypeId type) {
  const void *entry = fetch(m.context, throughTypedefs(m.context, type));
  const char *name = entry != nullptr ? classNameOf(entry) : nullptr;
  if (name == nullptr || *name == 0)
    return 1;
  // A name with its namespaces or classes before it is found from the file scope through them.
  if (lastScopeSeparator(name) != std::string_view::npos)
    return 0;
  const EvalScope *file = scopeFilescope();
  const DbgContext at = file != nullptr && file->context != nullptr ? file->context : m.context;
  const void *symbol = nullptr;
  const uint16_t code = DbgExprSearchForSymbolEntry(at, name, 1, 0x9100, &symbol);
  if (code == 8 || (code == 0 && symbol == nullptr))
    return 1;
  if (code != 0)
    return -1;
  const uint32_t kind = entryKind(symbol);
  if (kind != symbol_typedef && kind != symbol_udt)
    return 1;
  const DbgTypeId found =
      throughTypedefs(m.context, static_cast<const Named_Type_Record *>(symbol)->type);
  return sameType(found, throughTypedefs(m.context, type)) ? 0 : 1;
}

// Puts the enclosing classes of a nested class in front of its name, which is in the name
// buffer: a class B inside a class A becomes Q2_1A1B.
uint16_t qualify(Mangling &m, DbgTypeId type) {
  std::string output;
  std::string gathered;
  uint32_t levels = 1;
  DbgTypeId tested = type;
  DbgTypeId enclosing = m.pending;
  const bool chain = isSet(enclosing);
  while (isSet(enclosing)) {
    if (levels > kTypeChainLinks)
      return 99; // a class that encloses itself
    const void *entry = fetch(m.context, enclosing);
    if (entry == nullptr)
      return 99;
    DbgTypeId classId = enclosing;
    DbgTypeId next;
    if (entryKind(entry) == type_nested_type) {
      const auto *def = static_cast<const Nested_Type *>(entry);
      classId = def->member_type;
      next = def->enclosing_type;
      entry = fetch(m.context, classId);
      if (entry == nullptr || entryKind(entry) != type_class_type)
        return 99;
    } else if (entryKind(entry) != type_class_type) {
      return 99;
    }
    gathered = mangledName(static_cast<const Class_Type *>(entry)->name) + gathered;
    ++levels;
    tested = classId;
    enclosing = next;
  }
  if (chain)
    output = "Q" + std::to_string(levels) + "_";
  const int mark = needsScopeMark(m, tested);
  if (mark < 0)
    return 99;
  if (mark == 1)
    output += "{";
  m.name = output + gathered + m.name;
  return 0;
}

void flushName(Mangling &m) {
  m.prefix += m.name;
  m.name.clear();
}

uint16_t makeComplex(Mangling &m, DbgTypeId type);

// An incomplete class or a function: only a pointer to it is expressed, as a pointer to void.
uint16_t asVoid(Mangling &m) {
  m.incomplete = true;
  m.prefix += "v";
  const size_t n = m.prefix.size();
  return n >= 2 && m.prefix.compare(n - 2, 2, "Pv") == 0 ? 0 : 99;
}

// A function type: F, the parameters' texts (v for none), _ and the return type's text.
uint16_t makeFunction(Mangling &m, const Procedure_Type &function) {
  auto text = [&](DbgTypeId type, std::string *out) {
    Mangling part;
    part.context = m.context;
    part.links = m.links;
    if (makeComplex(part, type) != 0)
      return false;
    *out += part.prefix + part.name;
    return true;
  };
  std::string made = "F";
  const void *list =
      isSet(function.parameter_list) ? fetch(m.context, function.parameter_list) : nullptr;
  bool any = false;
  if (list != nullptr && entryKind(list) == type_list &&
      static_cast<const List_Type *>(list)->form == 3)
    for (auto *e =
             static_cast<const Type_List_Element *>(static_cast<const List_Type *>(list)->first);
         e != nullptr; e = e->next, any = true)
      if (!text(e->type, &made))
        return 99;
  if (!any)
    made += "v";
  made += "_";
  if (!text(function.return_type, &made))
    return 99;
  m.prefix += made;
  return 0;
}

uint16_t makeNamedOrTagged(Mangling &m, DbgTypeId type, const char *name, bool isEnum) {
  if (name != nullptr && *name != 0 && evalState().contextMode != 1) {
    if (!m.insideClassDefinition) {
      const int mark = needsScopeMark(m, type);
      if (mark < 0)
        return 99;
      if (mark == 1)
        m.name += "{";
    }
    if (isEnum)
      m.name += "E";
    m.name += mangledName(name);
  } else {
    const std::string tag = name != nullptr && *name != 0 ? std::string(name) : indexTypeName(type);
    if (tag.empty())
      return 99;
    const std::string text = (isEnum ? "E" : "") + mangledName(tag.c_str());
    m.name += text;
    // The front end finds the type again by its tag; a structure's members
    // through its class scope.
    const uint16_t declared = isEnum ? declareFileType(tag.c_str(), text.c_str(), type)
                                     : declareFileClass(tag.c_str(), text.c_str(), type);
    if (declared != 0)
      return 99;
  }
  if (!m.insideClassDefinition)
    flushName(m);
  return 0;
}

uint16_t makeComplex(Mangling &m, DbgTypeId type) {
  m.pending = DbgTypeId{};
  m.incomplete = false;
  // A type that names itself has no text.
  if (++m.links > kTypeChainLinks)
    return 99;
  traceVerbose("Start make_complex_mangled_type( type = %u)\n", type.index);
  if (isPrimitive(type)) {
    uint32_t code = type.index;
    if (code >= 128 && (code & pointerModeBits) != 0) {
      m.prefix += "P";
      code &= ~static_cast<uint32_t>(pointerModeBits);
    }
    const char *letters = primitiveLetters(code);
    if (letters == nullptr)
      return 99;
    m.prefix += letters;
    traceVerbose("return from make_complex_mangled_type() ... PrimitiveType\n");
    return 0;
  }
  const void *entry = nullptr;
  if (DbgExprGetTypeEntry(m.context, type, &entry) != 0) {
    trace("return from make_complex_mangled_type() ... DbgExprGetTypeEntry() returned non-zero\n");
    return 99;
  }
  if (entry == nullptr) {
    trace("return from make_complex_mangled_type() ... !node\n");
    return 99;
  }
  switch (entryKind(entry)) {
  case type_array: {
    traceVerbose("inside make_complex_mangled_type()... TE_ARRAY\n");
    const auto *array = static_cast<const Array_Type *>(entry);
    const uint32_t elementSize = typeSize(0, m.context, array->element_type);
    if (elementSize == 0)
      return 99;
    m.prefix += "A" + std::to_string(array->byte_size / elementSize) + "_";
    return makeComplex(m, array->element_type);
  }
  case type_pointer:
    traceVerbose("inside make_complex_mangled_type()... TE_POINTER\n");
    m.prefix += "P";
    return makeComplex(m, static_cast<const Pointer_Type *>(entry)->target_type);
  case type_single_ref_type:
    traceVerbose("inside make_complex_mangled_type()... TE_REFERENCE\n");
    m.prefix += "R";
    return makeComplex(m, static_cast<const Single_Ref_Type *>(entry)->target_type);
  case type_user_type:
    traceVerbose("inside make_complex_mangled_type()... TE_USERDEF\n");
    return makeComplex(m, static_cast<const User_Type *>(entry)->target_type);
  case type_boolean:
    m.prefix += "b";
    return 0;
  case type_bit_field: {
    traceVerbose("inside make_complex_mangled_type()... TE_BITSTRING\n");
    // A field of an enumeration is of the enumeration, so that its value names its enumerator.
    const auto *field = static_cast<const Bit_Field_Type *>(entry);
    const DbgTypeId declared = throughTypedefs(m.context, field->declared_type);
    if (const void *own = isPrimitive(declared) ? nullptr : fetch(m.context, declared);
        own != nullptr && entryKind(own) == type_enumeration)
      return makeComplex(m, field->declared_type);
    // A field of a bool is a bool.
    if (isPrimitive(declared) && declared.index == codeBool) {
      m.prefix += "b";
      return 0;
    }
    // Otherwise the field's value as C promotes it: an int, never a character, keeping the sign
    // of the field's type.
    const uint32_t bits = field->bit_length.value;
    const bool isUnsigned = (field->flags & 8) != 0;
    m.prefix += std::string(isUnsigned ? "U" : "") + (bits <= 32 ? "i" : "L");
    return 0;
  }
  case type_class_type: {
    traceVerbose("inside make_complex_mangled_type()... TE_CLASS\n");
    const auto *cls = static_cast<const Class_Type *>(entry);
    // Behind a pointer an incomplete class is void; an object of one (a library class the
    // unit only declares) is of that class, which has nothing to show.
    if (!isSet(cls->item_list) && cls->byte_size == 0 && !m.prefix.empty() &&
        m.prefix.back() == 'P') {
      trace("  TE_CLASS.. adding v to buffer\n");
      return asVoid(m);
    }
    // A class without a name (a member's unnamed structure in a class, a lambda's closure) is
    // declared by its tag, as an unnamed structure is.
    if (cls->name == nullptr || *cls->name == 0)
      return makeNamedOrTagged(m, type, nullptr, false);
    m.name += mangledName(cls->name);
    if (m.insideClassDefinition)
      return 0;
    if (qualify(m, type) != 0)
      return 99;
    flushName(m);
    return 0;
  }
  case type_nested_type: {
    traceVerbose("inside make_complex_mangled_type()... TE_CLASSDEF\n");
    const auto *def = static_cast<const Nested_Type *>(entry);
    const bool wasInside = m.insideClassDefinition;
    m.insideClassDefinition = true;
    const uint16_t code = makeComplex(m, def->member_type);
    m.insideClassDefinition = wasInside;
    const void *member = fetch(m.context, def->member_type);
    if (code != 0 || m.incomplete || isSet(m.pending) || member == nullptr ||
        entryKind(member) == type_user_type) {
      if (code == 0 && !wasInside)
        flushName(m);
      return code;
    }
    if (wasInside)
      return 0;
    m.pending = def->enclosing_type;
    const uint16_t qualified = qualify(m, def->member_type);
    m.pending = DbgTypeId{};
    if (qualified != 0)
      return qualified;
    flushName(m);
    return 0;
  }
  case type_enumeration:
    traceVerbose("inside make_complex_mangled_type()... TE_ENUM\n");
    return makeNamedOrTagged(m, type, static_cast<const Enumeration_Type *>(entry)->name, true);
  case type_structure:
    traceVerbose("inside make_complex_mangled_type()... TE_STRUCTURE\n");
    return makeNamedOrTagged(m, type, static_cast<const Structure_Type *>(entry)->name, false);
  case type_routine_type:
  case type_function_type:
  case type_procedure_type:
    traceVerbose("inside make_complex_mangled_type()... TE_FUNCTION|TE_ENTRY|TE_PROCEDURE\n");
    // A function itself (a function designator); a pointer to one stays a pointer to void.
    if (m.prefix.empty())
      return makeFunction(m, *static_cast<const Procedure_Type *>(entry));
    return asVoid(m);
  case type_member_function:
    traceVerbose("inside make_complex_mangled_type()... TE_MEMBERFUNCTION\n");
    return asVoid(m);
  case type_length_type:
    traceVerbose("inside make_complex_mangled_type()... TE_CHARSTRING\n");
    return 99;
  case type_triple_ref_type:
    traceVerbose("inside make_complex_mangled_type()... TE_MEMBERPOINTER\n");
    return 1;
  default:
    trace("inside make_complex_mangled_type()... default case ?\n");
    return 99;
  }
}

} // namespace

std::string withoutScopeMarks(std::string text) {
  std::erase(text, '{');
  return text;
}

std::string mangledName(const char *name) {
  if (name == nullptr || *name == 0)
    return {};
  if (std::isdigit(static_cast<unsigned char>(*name)))
    return name;
  const std::string text(name);
  return std::to_string(text.size()) + text;
}

uint16_t start_mangled_type(uint32_t pointerCount, std::string *out, DbgContext context,
                            DbgTypeId type) {
  out->clear();
  if (evalError() != 0)
    return static_cast<uint16_t>(evalError());
  trace("Start start_mangled_type()\n");
  trace("DataType(%8x, %u)\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(type.table)),
        type.index);
  Mangling m;
  m.context = context;
  uint32_t levels = pointerCount;
  if (!isPrimitive(type)) {
    const void *entry = fetch(context, type);
    if (entry == nullptr) {
      evalError() = 9;
      return 9;
    }
    if (entryKind(entry) == type_array && levels > 0)
      --levels;
  }
  m.prefix.append(levels, 'P');
  const uint16_t code = makeComplex(m, type);
  if (code != 0) {
    evalError() = code;
  } else {
    *out = m.prefix + m.name;
    if (pointerCount == 0 && !isPrimitive(type) && !out->empty() &&
        ((*out)[0] == 'P' || (*out)[0] == 'A')) {
      scopeState().madeTexts.emplace(*out, type);
      // The front end names the type without the marks its tags need to be found again.
      scopeState().madeTexts.emplace(withoutScopeMarks(*out), type);
    }
    traceVerbose("return from make_complex_mangled_type() \"%s\"\n", out->c_str());
  }
  trace("end start_mangled_type()\n");
  return code;
}

} // namespace orx::cx
