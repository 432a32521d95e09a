// Values converted to another type, named by a mangled type text or an identity.
#include "eval/value_conversion.h"

#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval/operators.h"
#include "eval/value_stack.h"
#include "item_numbers.h"
#include "readers/type_records.hpp"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace orx::cx {

namespace {

// Counts the marks at the very start: "PPc" gives 2, null gives 0. An array's 'A' is not counted,
// so callers that treat arrays as addresses test for it themselves.
uint32_t pointerDepth(const char *text) {
  uint32_t n = 0;
  while (text != nullptr && (text[n] == 'P' || text[n] == 'R' || text[n] == 'O'))
    ++n;
  return n;
}

// The base code of a pointer target from the letter after its marks.
uint32_t pointerBaseCode(const char *rest) {
  if (rest[0] == '{')
    return 1;
  if (rest[0] == 'L')
    return codeLongLong;
  // Looks one letter past the sign mark, which is at worst the terminator: "Uc" gives codeChar,
  // anything else codeUShort.
  if (rest[0] == 'S' || rest[0] == 'U')
    return rest[1] == 'c' ? codeChar : codeUShort;
  if (rest[0] == 'c')
    return codeChar;
  if (rest[0] == 'v')
    return codeVoid;
  // Whatever has no case above lands here, class names and an empty rest included.
  return codeULong;
}

// The value of a source, as the conversions read it.
struct SourceValue {
  // none says that the source could not be read as a number; convertValue turns it into an error
  // code.
  enum Kind { integer, floating, none } kind = none;
  int64_t integerValue = 0; // sign- or zero-extended to 64 bits
  // Tells how to read the 64 bits when they go to a floating target: all ones is
  // 18446744073709551615 if set, -1 if not.
  bool isUnsigned = false;
  long double floatingValue = 0;
};

// The primitive code of the source, an enumeration's underlying one, or a pointer's; 0 when the
// source is not a primitive, an enumeration or a pointer.
uint32_t sourceCode(const ValueStackItem &source, bool *isPointer) {
  const char *text = source.typeText.get();
  *isPointer =
      source.isAddressValue != 0 || pointerDepth(text) > 0 || (text != nullptr && text[0] == 'A');
  // Marks in the text or the address flag decide before the identity is looked at, since the
  // identity may be that of the object pointed to.
  if (*isPointer)
    return codeULong;
  DbgTypeId type = source.typeId;
  if (!isPrimitive(type)) {
    // Saved because resolveTypeIdOut overwrites evalError, and a source that cannot be resolved is
    // reported through the result 0 instead.
    const uint32_t saved = evalError();
    // type is moved to the end of the chain, so a user type over a primitive passes both entry
    // tests and is handled as that primitive below.
    const void *entry = resolveTypeIdOut(&type, currentScopeContext(), source.typeId);
    evalError() = saved;
    if (entry != nullptr && entryKind(entry) == type_enumeration)
      type = static_cast<const Enumeration_Type *>(entry)->element_type;
    else if (entry != nullptr && entryKind(entry) == type_pointer) {
      *isPointer = true;
      return codeULong;
    }
  }
  if (!isPrimitive(type))
    return 0;
  // A pointer may also be a primitive code with mode bits, which has no entry to recognize it by.
  if (type.index >= 128 && (type.index & pointerModeBits) != 0) {
    *isPointer = true;
    return codeULong;
  }
  return type.index;
}

SourceValue readSource(const ValueStackItem &source, uint32_t code) {
  SourceValue v;
  const NumberCode n = numberCode(primitiveType(code));
  // kind stays none for a code that is no number or when the source does not hold the bytes its
  // type needs, so nothing is read from it.
  if (n.kind == NumberKind::other || !holds(source, n.bytes))
    return v;
  if (n.kind == NumberKind::floating) {
    v.kind = SourceValue::floating;
    v.floatingValue = readFloating(source, n.bytes);
  } else {
    v.kind = SourceValue::integer;
    v.integerValue = readInteger(source, n.bytes, n.isSigned);
    v.isUnsigned = !n.isSigned;
  }
  return v;
}

// A floating value truncated toward zero to 64 bits; values beyond are not defined by the
// language and give what the wrapping conversion gives.
int64_t truncated(long double x) {
  const long double t = std::trunc(x);
  // The upper bound is strict because 2^63 itself does not fit a signed 64-bit integer. -2.7 gives
  // -2.
  if (t >= -9223372036854775808.0L && t < 9223372036854775808.0L)
    return static_cast<int64_t>(t);
  // From 2^63 up to 2^64 the unsigned bit pattern is kept, so 1e19 survives for an unsigned
  // reader. NaN fails both tests and ends at INT64_MIN.
  if (t >= 0 && t < 18446744073709551616.0L)
    return static_cast<int64_t>(static_cast<uint64_t>(t));
  return INT64_MIN;
}

// Returns false, with out unchanged, if the target code is no number or out does not hold enough
// bytes for it.
bool writeTarget(ValueStackItem &out, uint32_t code, const SourceValue &v) {
  const NumberCode n = numberCode(primitiveType(code));
  if (n.kind == NumberKind::other || !holds(out, n.bytes))
    return false;
  if (n.kind == NumberKind::floating) {
    long double x = v.floatingValue;
    if (v.kind == SourceValue::integer)
      x = v.isUnsigned ? static_cast<long double>(static_cast<uint64_t>(v.integerValue))
                       : static_cast<long double>(v.integerValue);
    writeFloating(out, n.bytes, x);
    return true;
  }
  uint64_t bits = static_cast<uint64_t>(v.integerValue);
  // A bool is whether the value is not zero.
  if (code == codeBool) {
    // Compared before any truncation, so 0.5 becomes true; cut to an integer first, it would be 0
    // and false.
    writeInteger(out, n.bytes,
                 v.kind == SourceValue::floating ? v.floatingValue != 0 : v.integerValue != 0);
    return true;
  }
  if (v.kind == SourceValue::floating) {
    // Values from 2^63 on are converted less 2^63, which is then added back as the top bit: 2^63 +
    // 2048 converts 2048 and restores the rest. Smaller ones go through truncated, so -1.0 becomes
    // all ones.
    if (code == codeULongLong && v.floatingValue >= 9223372036854775808.0L)
      bits = static_cast<uint64_t>(std::floor(v.floatingValue - 9223372036854775808.0L)) +
             (uint64_t{1} << 63);
    else
      bits = static_cast<uint64_t>(truncated(v.floatingValue));
  }
  writeInteger(out, n.bytes, bits);
  return true;
}

// A type name: with the scope mark in the blocks from the current scope outwards, otherwise at
// file scope.
bool findTypeName(const char *name, bool marked, DbgTypeId *out) {
  // The lookups may set evalError, but a name that is not found is reported by the false result
  // alone.
  const uint32_t saved = evalError();
  CxSymbol *found = nullptr;
  if (marked) {
    for (EvalScope *s = evalState().currentScope; s != nullptr && found == nullptr;) {
      // A scope that has a class identity is passed over without a search, and the walk goes on to
      // its container.
      if (!isSet(s->classTypeId))
        found = symFindType(name, s);
      // Stops after the file scope has been searched, so nothing outside it is asked.
      if (found != nullptr || s == scopeFilescope())
        break;
      s = scopeContainer(s);
    }
  } else if (EvalScope *file = scopeFilescope()) {
    found = symFindType(name, file);
  }
  evalError() = saved;
  if (found == nullptr)
    return false;
  *out = found->typeId;
  return true;
}

} // namespace

// Reads only as much of the text as fixes the identity and ignores what follows. out is written
// only on true.
bool typeIdFromText(DbgTypeId *out, const char *text) {
  if (text == nullptr)
    return false;
  const char *p = text;
  bool isUnsigned = false;
  // const and volatile are no part of a value's identity: the debug types have none.
  while (*p == 'C' || *p == 'S' || *p == 'U' || *p == 'V') {
    // Only 'U' changes the result: "Uc" is codeUChar, while "Sc" and "Cc" are both codeChar.
    if (*p == 'U')
      isUnsigned = true;
    ++p;
  }
  const bool marked = *p == '{';
  if (marked)
    ++p;
  // A length-prefixed name, with 'E' ahead of it for an enumeration: "{3Foo" and "{E3Foo" both
  // look for Foo from the current scope outwards, "3Foo" at file scope.
  if (std::isdigit(static_cast<unsigned char>(*p)) || *p == 'E') {
    if (*p == 'E')
      ++p;
    size_t length = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)))
      length = length * 10 + static_cast<size_t>(*p++ - '0');
    // Without this check a length greater than the remaining text would make the string
    // constructor read past the terminator.
    if (std::strlen(p) < length)
      return false;
    const std::string name(p, length);
    return findTypeName(name.c_str(), marked, out);
  }
  uint32_t code = 0;
  switch (*p) {
  case 'L':
    code = isUnsigned ? codeULongLong : codeLongLong;
    break;
  case 'O':
  case 'P':
  case 'A':
  case 'R': {
    // The far mark may stand alone or before another mark, so "Oc" and "OPc" both give a far
    // pointer to char.
    const bool far = *p == 'O';
    if (far)
      ++p;
    if (*p == 'P' || *p == 'A' || *p == 'R')
      ++p;
    while (*p == 'C' || *p == 'V' || *p == 'U')
      ++p;
    // Only a char target is told apart. Every other one, a further pointer included, is recorded
    // as codeUShort with the mode bit, so "PPc" does not lead back to char.
    code = (*p == 'c' ? codeChar : codeUShort) | (far ? farPointerBit : nearPointerBit);
    break;
  }
  case 'c':
    code = isUnsigned ? codeUChar : codeChar;
    break;
  case 's':
    code = isUnsigned ? codeUShort : codeShort;
    break;
  // Both letters share the long codes, as int and long are each 4 bytes here.
  case 'i':
  case 'l':
    code = isUnsigned ? codeULong : codeLong;
    break;
  case 'f':
    code = codeFloat;
    break;
  case 'd':
    code = codeDouble;
    break;
  case 'r':
    code = codeLongDouble;
    break;
  case 'v':
    code = codeVoid;
    break;
  case 'b':
    code = codeBool;
    break;
  default:
    return false;
  }
  *out = primitiveType(code);
  return true;
}

bool elementTypeIdFromText(DbgTypeId *out, const char *text) {
  if (text == nullptr)
    return false;
  // Drops one dimension per round: "A3_A4_i" becomes "A4_i", then "i", which yields codeLong. If
  // the '_' is missing the rest stays as it is, and typeIdFromText reads its 'A' as a near
  // pointer.
  while (text[0] == 'A' && std::isdigit(static_cast<unsigned char>(text[1]))) {
    const char *p = text + 1;
    while (std::isdigit(static_cast<unsigned char>(*p)))
      ++p;
    if (*p != '_')
      break;
    text = p + 1;
  }
  return typeIdFromText(out, text);
}

namespace {

// The walk over a template class name's argument lists, deleting enumeration marks.
class EnumMarkWalk {
public:
  // The caller's string is edited in place and must outlive the walk. All methods advance the one
  // position i_, each leaving it behind what it has read.
  explicit EnumMarkWalk(std::string &text) : t_(text) {}
  int deleted = 0;

  // A length-prefixed name, and its template arguments when "X" follows.
  void name() {
    size_t length = 0;
    bool any = false;
    while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) {
      length = length * 10 + static_cast<size_t>(t_[i_++] - '0');
      any = true;
    }
    if (!any)
      return;
    // Held at the end of the text, so a length that is too large ends the walk instead of moving
    // past it. The length covers the name alone and not the arguments after 'X', so deleting a
    // mark inside them needs no length changed.
    i_ = i_ + length <= t_.size() ? i_ + length : t_.size();
    if (i_ < t_.size() && t_[i_] == 'X')
      arguments();
  }

private:
  void arguments() {
    // Steps over the 'X'. A 'T' brings in a type, an 'A' a value text skipped by its length, and
    // '_' closes the list; at any other letter the list is abandoned where it stands.
    ++i_;
    while (i_ < t_.size() && t_[i_] != '_') {
      if (t_[i_] == 'T') {
        ++i_;
        type();
      } else if (t_[i_] == 'A') {
        ++i_;
        size_t length = 0;
        while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_])))
          length = length * 10 + static_cast<size_t>(t_[i_++] - '0');
        i_ = i_ + length <= t_.size() ? i_ + length : t_.size();
      } else {
        return;
      }
    }
    if (i_ < t_.size())
      ++i_;
  }

  void type() {
    // Qualifiers and pointer marks may precede the enumeration mark, so they are passed before the
    // letter that decides.
    while (i_ < t_.size() && std::strchr("CSUVPROG", t_[i_]) != nullptr)
      ++i_;
    if (i_ >= t_.size())
      return;
    const char c = t_[i_];
    if (c == 'E') {
      // Erasing moves the rest down, so i_ now stands on the length digits that name expects:
      // "E5Color" becomes "5Color".
      t_.erase(i_, 1);
      ++deleted;
      name();
    } else if (c == '{') {
      ++i_;
      type();
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      name();
    } else if (c == 'Q') {
      // A qualified name, as in "Q2_1A1B": the count, then that many names, each of which may have
      // template arguments of its own.
      ++i_;
      size_t count = 0;
      while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_])))
        count = count * 10 + static_cast<size_t>(t_[i_++] - '0');
      if (i_ < t_.size() && t_[i_] == '_')
        ++i_;
      for (size_t k = 0; k < count && i_ < t_.size(); ++k)
        name();
    } else if (c == 'A') {
      ++i_;
      // The dimension is skipped and the element type walked, as it may itself carry a mark.
      while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_])))
        ++i_;
      if (i_ < t_.size() && t_[i_] == '_')
        ++i_;
      type();
    } else {
      ++i_; // a built-in letter
    }
  }

  std::string &t_;
  size_t i_ = 0;
};

} // namespace

int stripTemplateEnumMarks(std::string &text) {
  // A quick way out for texts that cannot hold a marked argument. Passing it proves nothing yet,
  // as the letters may also be part of a name.
  if (text.find("XT") == std::string::npos || text.find("TE") == std::string::npos)
    return 0;
  size_t i = 0;
  size_t length = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
    length = length * 10 + static_cast<size_t>(text[i++] - '0');
  // Goes on only if the text starts with a length-prefixed name followed directly by "XT".
  // "3BoxXTE5Color_" passes and becomes "3BoxXT5Color_" with result 1.
  if (i == 0 || text.compare(i + length, 2, "XT") != 0)
    return 0;
  EnumMarkWalk walk(text);
  walk.name();
  return walk.deleted;
}

// On success out holds a new item and the result is 0; on a nonzero code out stays empty.
// Addresses, plain numbers and enumerations are possible targets, a class is not.
uint16_t convertValue(const ValueStackItem &source, ItemPtr *out, const char *target) {
  out->reset();
  if (target == nullptr)
    return 99;
  uint32_t targetDepth = pointerDepth(target);
  bool inMemory = false;
  // An array target is handled as one level of pointer, but its item is marked as lying in memory
  // and also gets the address in its address field.
  const bool arrayTarget = targetDepth == 0 && target[0] == 'A';
  if (arrayTarget) {
    targetDepth = 1;
    inMemory = true;
  }
  const char *sourceText = source.typeText.get();
  const uint32_t sourceDepth =
      sourceText != nullptr && sourceText[0] == 'A' ? 1 : pointerDepth(sourceText);

  DbgTypeId type;
  DbgTypeId resultType;
  uint32_t size = 4;
  if (targetDepth > 0) {
    // The item is the address of an object of its type: to a pointer, the address of a
    // built-in pointer, so that it is not taken for the address of the pointer's target.
    const uint32_t base = pointerBaseCode(target + (arrayTarget ? 0 : targetDepth));
    type = primitiveType(targetDepth > 1 && base >= 128 ? base | nearPointerBit : base);
  } else {
    if (!typeIdFromText(&type, target))
      return 99;
    // An enumeration target takes the value in its underlying type and keeps its own identity,
    // so that the value is shown with its enumerator.
    if (!isPrimitive(type)) {
      const uint32_t saved = evalError();
      const void *entry = resolveTypeIdOut(&resultType, currentScopeContext(), type);
      evalError() = saved;
      if (entry == nullptr || entryKind(entry) != type_enumeration)
        return 99;
      type = static_cast<const Enumeration_Type *>(entry)->element_type;
      if (!isPrimitive(type))
        return 99;
    }
    // Void is the usual type without a size, so converting to it ends with 99.
    size = typeSize(0, currentScopeContext(), type);
    if (size == 0)
      return 99;
  }
  // A source without bytes gives an item without bytes that still has its type and size, so the
  // type of a conversion can be found without a value.
  ItemPtr item = stackItemNew(source.value != nullptr ? size : 0);
  if (!item)
    return 99;
  item->typeId = isSet(resultType) ? resultType : type;
  item->scope = source.scope;
  item->size = size;
  item->valueClass = inMemory ? 1 : 3;
  item->isAddressValue = targetDepth > 0 ? 1 : 0;
  if (source.value == nullptr) {
    *out = std::move(item);
    return 0;
  }
  // An array object in memory stands for its address, whatever its first bytes hold.
  const bool arraySource = sourceText != nullptr && sourceText[0] == 'A' && source.valueClass == 1;
  // Between two addresses the word is carried over unchanged, with no regard to what either one
  // points to.
  if (targetDepth > 0 && sourceDepth > 0) {
    const uint32_t word = arraySource ? source.address : firstWord(source);
    writeInteger(*item, 4, word);
    if (arrayTarget)
      item->address = word;
    *out = std::move(item);
    return 0;
  }
  bool isPointer = false;
  // Reached also by sources whose text has no pointer mark; the address flag or the identity can
  // still make them pointers here.
  const uint32_t code = sourceCode(source, &isPointer);
  SourceValue v;
  if (isPointer) {
    v.kind = SourceValue::integer;
    v.integerValue = arraySource ? source.address : firstWord(source);
    v.isUnsigned = true;
  } else {
    v = readSource(source, code);
  }
  if (targetDepth > 0) {
    // A source that is neither number nor pointer, such as a class object, gives 1 here, where a
    // plain target gives 99.
    if (v.kind == SourceValue::none)
      return 1;
    // A floating source is cut to 64 bits first and then to the low 32, so -1.0 becomes
    // 0xffffffff.
    const uint32_t word = v.kind == SourceValue::floating
                              ? static_cast<uint32_t>(truncated(v.floatingValue))
                              : static_cast<uint32_t>(v.integerValue);
    writeInteger(*item, 4, word);
    if (arrayTarget)
      item->address = word;
    *out = std::move(item);
    return 0;
  }
  if (v.kind == SourceValue::none)
    return 99;
  // type is the underlying primitive even for an enumeration, whose own identity was put into the
  // item above.
  if (!writeTarget(*item, type.index, v))
    return 99;
  *out = std::move(item);
  return 0;
}

// Turns the identity into a mangled text so that convertValue can do the work for both forms of
// target. Codes from either step are passed on, with bytes empty and size 0. Ownership of the
// bytes goes to the caller; they are null after a success if the source had none.
uint16_t convertToTypeId(DbgTypeId target, const ValueStackItem &source,
                         std::unique_ptr<unsigned char[]> *bytes, uint32_t *size) {
  bytes->reset();
  *size = 0;
  std::string text;
  const uint16_t built =
      start_mangled_type(source.isAddressValue, &text, currentScopeContext(), target);
  if (built != 0)
    return built;
  ItemPtr item;
  const uint16_t code = convertValue(source, &item, text.c_str());
  if (code != 0)
    return code;
  *size = item->valueClass == 3 ? item->size : typeSize(0, currentScopeContext(), target);
  *bytes = std::move(item->value);
  return 0;
}

} // namespace orx::cx
