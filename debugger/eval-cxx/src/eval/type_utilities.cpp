// Following debug type identities, their sizes and readable names, and bit-field values.
#include "eval/debug_types.h"
#include "eval/eval_services.h"
#include "eval/eval_state.h"
#include "readers/type_records.hpp"

#include <cstring>

namespace orx::cx {

namespace {

// Parallel to baseCodes: a position found there picks the name here, so an entry added to one
// table needs its partner in the other, and the loop in baseCodePosition needs the new length.
const char *const plainNames[12] = {
    "char",  "short",  "long",        "unsigned char", "unsigned short", "unsigned long",
    "float", "double", "long double", "void",          "long long",      "unsigned long long"};
const uint32_t baseCodes[12] = {codeChar,       codeShort, codeLong,     codeUChar,
                                codeUShort,     codeULong, codeFloat,    codeDouble,
                                codeLongDouble, codeVoid,  codeLongLong, codeULongLong};

// Gives -1 for a code outside the table, which callers must test before indexing plainNames.
// codeBool is not in the table, so typeKindName handles it apart.
int baseCodePosition(uint32_t code) {
  for (int i = 0; i < 12; ++i)
    if (baseCodes[i] == code)
      return i;
  return -1;
}

// The entry of a non-primitive identity; null with the engine's code when it cannot be had.
const void *fetch(DbgContext context, DbgTypeId type, uint16_t *code) {
  const void *entry = nullptr;
  *code = DbgExprGetTypeEntry(context, type, &entry);
  // A call that succeeds without an entry is turned into code 4, so a null result comes with a
  // nonzero code and callers may test either one.
  if (*code == 0 && entry == nullptr)
    *code = 4;
  return *code == 0 ? entry : nullptr;
}

// The identity a class definition or user type stands for; false for other kinds.
bool namedIdentity(const void *entry, DbgTypeId *next) {
  switch (entryKind(entry)) {
  case type_nested_type:
    *next = static_cast<const Nested_Type *>(entry)->member_type;
    return true;
  case type_user_type:
    *next = static_cast<const User_Type *>(entry)->target_type;
    return true;
  // A boolean entry is replaced by the primitive bool, which ends the chain, as a primitive has no
  // entry to follow.
  case type_boolean:
    *next = primitiveType(codeBool);
    return true;
  default:
    // next is left unset here, so it may be read only after a true result.
    return false;
  }
}

// The name of an entry kind that carries one, or the kind's word.
std::string nameOr(const char *name, const char *otherwise) {
  return name != nullptr && *name != 0 ? name : otherwise;
}

} // namespace

// Follows class definitions and user types until a primitive or an entry that stands for itself.
// If the chain ends in a primitive, the result is the entry of the last link, not null: for a user
// type over long, out receives the primitive and the user type's entry is returned. Callers
// therefore have to look at out before they judge by the entry.
const void *resolveTypeIdOut(DbgTypeId *out, DbgContext context, DbgTypeId type) {
  const void *entry = nullptr;
  DbgTypeId at = type;
  for (int links = 0; !isPrimitive(at); ++links) {
    // Records that refer to each other in a circle would otherwise keep this loop running forever.
    if (links > kTypeChainLinks) {
      evalError() = 4; // as for an entry the engine does not have
      entry = nullptr;
      break;
    }
    uint16_t code = 0;
    entry = fetch(context, at, &code);
    // Written on success too, so a completed lookup clears an earlier error. Callers that must
    // keep the old one save and restore it around the call. A type that is primitive from the
    // start leaves it untouched.
    evalError() = code;
    if (code != 0) {
      entry = nullptr;
      break;
    }
    DbgTypeId next;
    if (!namedIdentity(entry, &next))
      break;
    at = next;
  }
  // Set on failure as well, to the last identity reached.
  if (out != nullptr)
    *out = at;
  return evalError() != 0 ? nullptr : entry;
}

const void *resolveTypeEntry(DbgContext context, DbgTypeId type) {
  if (isPrimitive(type))
    return nullptr;
  const void *entry = resolveTypeIdOut(nullptr, context, type);
  return evalError() != 0 ? nullptr : entry;
}

// Unlike resolveTypeIdOut, a failure yields the empty identity, both in out and as the result, and
// not the link where the chain broke.
DbgTypeId resolveTypeId(DbgTypeId *out, DbgTypeId type, DbgContext context) {
  DbgTypeId reached = type;
  if (!isPrimitive(type)) {
    resolveTypeIdOut(&reached, context, type);
    if (evalError() != 0)
      reached = DbgTypeId{};
  }
  if (out != nullptr)
    *out = reached;
  return reached;
}

namespace {

// The size of TYPE, LINKS into a chain of types.
uint32_t sizeOf(DbgContext context, DbgTypeId type, int links) {
  if (isPrimitive(type)) {
    const uint32_t code = type.index;
    // Tested before the switch because the mode bits, not the base, set a pointer's size: 4 bytes
    // for a near one, 6 for any other mode.
    if (code >= 128 && (code & pointerModeBits) != 0)
      return (code & pointerModeBits) == nearPointerBit ? 4 : 6;
    switch (code) {
    case codeChar:
    case codeUChar:
    case codeBool:
      return 1;
    case codeShort:
    case codeUShort:
      return 2;
    case codeLong:
    case codeULong:
    case codeFloat:
      return 4;
    case codeDouble:
    case codeLongLong:
    case codeULongLong:
      return 8;
    case codeLongDouble:
      return 12; // the extended format as an i386 debuggee keeps it: ten bytes in twelve
    default:
      // Void and unknown codes have no size. Callers take 0 as a failure: bitFieldValue returns 3
      // for it and convertValue 99.
      return 0;
    }
  }
  const void *entry = nullptr;
  // The engine is asked directly and its code is dropped, so a failed size lookup shows only as 0
  // and is not stored in evalError here.
  if (links > kTypeChainLinks || DbgExprGetTypeEntry(context, type, &entry) != 0 ||
      entry == nullptr)
    return 0;
  switch (entryKind(entry)) {
  case type_sized_block:
    return static_cast<const Sized_Block_Type *>(entry)->size.value;
  case type_length_type:
  case type_length_type_2:
    return static_cast<const Length_Type *>(entry)->length.value;
  case type_sized_name:
    return static_cast<const Sized_Name_Type *>(entry)->value;
  case type_array:
    return static_cast<const Array_Type *>(entry)->byte_size;
  case type_class_type:
    return static_cast<const Class_Type *>(entry)->byte_size;
  case type_bit_field: {
    const auto *bits = static_cast<const Bit_Field_Type *>(entry);
    // Rounded up to whole bytes from the container's start: offset 6 with length 5 reaches bit 11,
    // and (11 + 7) / 8 gives 2.
    return (bits->bit_offset + bits->bit_length.value + 7) / 8;
  }
  case type_nested_type:
    // Each step to another type passes on links + 1, so a circular chain ends with size 0 instead
    // of endless recursion.
    return sizeOf(context, static_cast<const Nested_Type *>(entry)->member_type, links + 1);
  case type_scaled_type:
    return sizeOf(context, static_cast<const Scaled_Type *>(entry)->base_type, links + 1);
  case type_enumeration:
    return sizeOf(context, static_cast<const Enumeration_Type *>(entry)->element_type, links + 1);
  case type_user_type:
    return sizeOf(context, static_cast<const User_Type *>(entry)->target_type, links + 1);
  case type_pointer:
    return (static_cast<const Pointer_Type *>(entry)->flags & 3) != 0 ? 4 : 2;
  case type_single_ref_type:
    return 4;
  case type_structure:
    return static_cast<const Structure_Type *>(entry)->byte_size;
  case type_boolean:
    return static_cast<const Boolean_Type *>(entry)->byte_size;
  default:
    return 0;
  }
}

} // namespace

// With addressFlag set the value is an address, 4 bytes whatever it points to, and the type is not
// looked at.
uint32_t typeSize(uint32_t addressFlag, DbgContext context, DbgTypeId type) {
  if (addressFlag != 0)
    return 4;
  return sizeOf(context, type, 0);
}

// Returns 0 whenever out holds something to show, even "Unknown"; a nonzero code means that no
// name could be formed.
uint16_t typeKindName(std::string *out, DbgContext context, DbgTypeId type) {
  out->clear();
  if (isPrimitive(type)) {
    const uint32_t code = type.index;
    const int plain = baseCodePosition(code);
    if (plain >= 0) {
      *out = plainNames[plain];
      return 0;
    }
    if (code == codeBool) {
      *out = "bool";
      return 0;
    }
    if (code < 128 || (code & pointerModeBits) == 0)
      return 99;
    // The mask clears bits 5 and 6, and the remaining code is looked up as the base. A near
    // pointer to char reads "char *", one of another mode "far char *".
    const int base = baseCodePosition(code & 0x9f);
    if (base < 0)
      *out = "Unknown";
    else
      *out = std::string((code & pointerModeBits) == nearPointerBit ? "" : "far ") +
             plainNames[base] + " *";
    return 0;
  }
  uint16_t code = 0;
  const void *entry = fetch(context, type, &code);
  if (entry == nullptr) {
    *out = "Unknown";
    return 0;
  }
  switch (entryKind(entry)) {
  case type_array:
    *out = nameOr(static_cast<const Array_Type *>(entry)->name, "Array");
    return 0;
  case type_bit_field:
    *out = "Bit String";
    return 0;
  case type_length_type:
    *out = "character String";
    return 0;
  case type_class_type: {
    // The name is preferred, then the display name, then the word "Class". The inner string is a
    // temporary that lives until the whole assignment is done, so its c_str stays valid.
    const auto *cls = static_cast<const Class_Type *>(entry);
    *out = nameOr(cls->name, nameOr(cls->display_name, "Class").c_str());
    return 0;
  }
  case type_nested_type:
  case type_user_type:
  case type_boolean: {
    DbgTypeId next;
    // The result can go unchecked because these three cases are exactly the kinds namedIdentity
    // accepts; a kind added here must be added there too, or next is read unset.
    namedIdentity(entry, &next);
    return typeKindName(out, context, next);
  }
  case type_flag_type:
    *out = "Code Label";
    return 0;
  case type_routine_type:
  case type_function_type:
  case type_procedure_type:
    *out = "Unknown Function()";
    return 0;
  case type_enumeration:
    *out = nameOr(static_cast<const Enumeration_Type *>(entry)->name, "Enum");
    return 0;
  case 17:
    *out = "Label";
    return 0;
  case type_member_function: {
    const char *name = static_cast<const Member_Function_Type *>(entry)->name;
    *out = name != nullptr && *name != 0 ? std::string(name) + "()" : "Member Function";
    return 0;
  }
  case type_pointer: {
    // Pointer entries are counted down to the first other type, which is named once and given that
    // many stars: a pointer to a pointer to long gives "long**".
    int levels = 0;
    DbgTypeId at = type;
    const void *e = entry;
    while (e != nullptr && entryKind(e) == type_pointer) {
      ++levels;
      at = static_cast<const Pointer_Type *>(e)->target_type;
      if (isPrimitive(at))
        break;
      e = fetch(context, at, &code);
      // A target that cannot be fetched returns the engine's code with out still empty, whereas a
      // failure on the outermost type gives "Unknown" and 0.
      if (e == nullptr)
        return code;
    }
    const uint16_t named = typeKindName(out, context, at);
    if (named != 0)
      return named;
    out->append(static_cast<size_t>(levels), '*');
    return 0;
  }
  case type_single_ref_type:
    if (typeKindName(out, context, static_cast<const Single_Ref_Type *>(entry)->target_type) != 0)
      return 99;
    out->push_back('&');
    return 0;
  case type_scaled_type:
    *out = "Scalar";
    return 0;
  case type_named_element_type:
    *out = nameOr(static_cast<const Named_Element_Type *>(entry)->name, "Set");
    return 0;
  case type_sized_name:
    *out = nameOr(static_cast<const Sized_Name_Type *>(entry)->name, "Stack");
    return 0;
  case type_structure:
    *out = nameOr(static_cast<const Structure_Type *>(entry)->name, "Structure");
    return 0;
  case type_subrange:
    *out = nameOr(static_cast<const Subrange_Type *>(entry)->name, "Subrange");
    return 0;
  default:
    *out = "Unknown";
    return 0;
  }
}

// The value is handed out as a pointer into the shared evaluation state, so the next call
// overwrites it and callers must read it before then. Returns 1 for a width outside 1 to 64 and 3
// for a container without a size; in the second case outType has already been set.
uint16_t bitFieldValue(const void *bits, const unsigned char *container, DbgTypeId *outType,
                       DbgTypeId containerType, DbgContext context, const int64_t **value) {
  const auto *field = static_cast<const Bit_Field_Type *>(bits);
  const uint32_t width = field->bit_length.value;
  if (width == 0 || width > 64)
    return 1;
  // The sign is the field's type's, as the record gives it: a one-bit int holds 0 and -1.
  const bool isUnsigned = (field->flags & 8) != 0;
  // The smallest type that holds the width: 5 bits give char, 12 short, 20 long. Adding 4 below
  // relies on the unsigned codes of these three standing four above the signed ones.
  uint32_t code = width <= 8 ? codeChar : width <= 16 ? codeShort : codeLong;
  if (width > 32)
    code = isUnsigned ? codeULongLong : codeLongLong;
  else if (isUnsigned)
    code += 4;
  *outType = primitiveType(code);
  const uint32_t size = typeSize(0, context, containerType);
  if (size == 0)
    return 3;
  // Bit by bit, as the field may reach into a ninth byte; bits past the container read 0.
  uint64_t bitsOf = 0;
  for (uint32_t i = 0; i < width; ++i) {
    // With offset 6 and width 5, bits 6 and 7 of byte 0 become bits 0 and 1, and bits 0 to 2 of
    // byte 1 become bits 2 to 4.
    const uint32_t at = field->bit_offset + i;
    if (at / 8 < size)
      bitsOf |= static_cast<uint64_t>(container[at / 8] >> (at % 8) & 1) << i;
  }
  // Copies the sign into the upper bits: three bits 101 become -3. Width 64 is left out since it
  // already has its sign bit in place and a shift by 64 is undefined.
  if (!isUnsigned && width < 64 && (bitsOf >> (width - 1) & 1) != 0)
    bitsOf |= ~uint64_t{0} << width;
  evalState().bitFieldWord = static_cast<int64_t>(bitsOf);
  *value = &evalState().bitFieldWord;
  return 0;
}

// Only the first letter counts, so a qualifier ahead of the mark gives 0. An array text is an
// address only when flag is 0.
int isAddressTypeText(const char *text, int flag) {
  if (text == nullptr)
    return 0;
  return text[0] == 'O' || text[0] == 'P' || text[0] == 'R' || (text[0] == 'A' && flag == 0) ? 1
                                                                                             : 0;
}

std::string indexTypeName(DbgTypeId type) {
  // Only the low 16 bits of the index make the name: 5 gives "__5", and 0 there gives an empty
  // string.
  const auto number = static_cast<uint16_t>(type.index);
  if (number == 0)
    return {};
  return "__" + std::to_string(number);
}

uint16_t convertFarAddress(DbgContext context, const uint32_t *address, uint32_t *flat) {
  // The address is packed in one word, upper half first: 0x00120034 is passed as 0x12 and 0x34.
  const uint16_t code = DbgExprConvertAddress(context, *address >> 16, *address & 0xffff, flat);
  if (code == 0)
    return 0;
  // The engine's own code goes to evalError while the caller gets a fixed 9. Success leaves
  // evalError alone.
  evalError() = code;
  return 9;
}

// Null equals nothing, not even another null.
int textEquals(const char *a, const char *b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0 ? 1 : 0;
}

} // namespace orx::cx
