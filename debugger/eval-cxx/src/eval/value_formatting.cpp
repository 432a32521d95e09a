// The formatter of values for the monitor windows.
#include "eval/value_formatting.h"

#include "eval/debug_types.h"
#include "eval/eval_services.h"
#include "eval/eval_state.h"
#include "item_numbers.h"
#include "readers/type_records.hpp"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <vector>

namespace orx::cx {

namespace {

// Turns the raw bytes of a debuggee value and its type id into display text. formatValue looks up
// the type record, calls itself again for types that wrap another, and ends in formatBuiltin for
// numbers, formatPointer for addresses or formatString for text. The representation number chooses
// the form, such as 1 for hexadecimal and 2 for decimal, and numbers return 1 for a form they
// lack. Results come back as a char pointer into these shared static buffers, so a caller must
// copy the text before another formatting call overwrites it. Zero means success; other return
// values are error codes.
struct Buffers {
  std::string number;  // at most 100 bytes
  std::string address; // at most 80 bytes
  std::string value;
  std::string string; // at most 2000 bytes
};

Buffers &buffers() {
  static Buffers b;
  return b;
}

constexpr size_t numberBufferSize = 100;
constexpr size_t stringBufferSize = 2000;
// One byte more than the string buffer size, so an overlong string is cut by the quoting functions
// and not by this cap.
constexpr size_t readLimit = 2001;
constexpr uint32_t chunk = 506;

template <class... Args> std::string printed(const char *format, Args... args) {
  // Room for 127 characters and the zero; snprintf cuts longer output instead of overrunning.
  char out[128];
  std::snprintf(out, sizeof out, format, args...);
  return out;
}

// The C escape letter of byte C, or 0.
char escapeLetter(unsigned c) {
  switch (c) {
  case 7:
    return 'a';
  case 8:
    return 'b';
  case 9:
    return 't';
  case 10:
    return 'n';
  case 11:
    return 'v';
  case 12:
    return 'f';
  case 13:
    return 'r';
  case 34:
    return '"';
  case 39:
    return '\'';
  case 63:
    return '?';
  case 92:
    return '\\';
  default:
    return 0;
  }
}

// The locale of the multibyte conversions, made once; the process's own locale is not changed.
locale_t codePageLocale() {
  static locale_t made = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    // If the first locale cannot be made, C.UTF-8 is tried. If that fails too the result is null,
    // and LocaleScope then leaves the thread's locale alone.
    if (l == static_cast<locale_t>(nullptr))
      l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return made;
}

// Switches the calling thread to the conversion locale for one block and puts the former one back
// on exit, also after an early return. uselocale affects the calling thread alone, so other
// threads keep theirs.
class LocaleScope {
public:
  LocaleScope()
      : previous_(codePageLocale() != static_cast<locale_t>(nullptr)
                      ? uselocale(codePageLocale())
                      : static_cast<locale_t>(nullptr)) {}
  ~LocaleScope() {
    if (previous_ != static_cast<locale_t>(nullptr))
      uselocale(previous_);
  }
  // A copy would restore the saved locale a second time, possibly inside another scope.
  LocaleScope(const LocaleScope &) = delete;
  LocaleScope &operator=(const LocaleScope &) = delete;

private:
  locale_t previous_;
};

// Escapes are tried first because the quotes, the question mark and the backslash are printable
// too. Byte 10 gives '\n', 65 gives 'A' and 1 gives '\x01'.
std::string characterLiteral(unsigned char b) {
  if (const char e = escapeLetter(b))
    return std::string("'\\") + e + "'";
  if (std::isprint(b))
    return printed("'%c'", b);
  return printed("'\\x%2.2X'", b);
}

// Takes one 16-bit unit on its own, so half of a surrogate pair is no character and falls through
// to the hexadecimal form, as in L'\xD83D'.
std::string wideLiteral(uint16_t unit) {
  if (const char e = escapeLetter(unit))
    return std::string("L'\\") + e + "'";
  // Must be in place before iswprint and wcrtomb, which both follow the thread's current locale.
  LocaleScope locale;
  char bytes[MB_LEN_MAX + 1] = {};
  if (std::iswprint(static_cast<wint_t>(unit))) {
    std::mbstate_t state{};
    const size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(unit), &state);
    if (n != static_cast<size_t>(-1)) {
      bytes[n] = 0;
      return printed("L'%s'", bytes);
    }
  }
  return printed("L'\\x%4.4X'", static_cast<unsigned>(unit));
}

DbgContext context() { return evalState().currentContext; }

// TEXT quoted into the string buffer.
uint16_t quoted(const std::string &text, const char **out) {
  // In the worst case a byte becomes a four-character escape such as \x01; the 10 more cover the
  // quotes and the zero. Three bytes of text get 22, while 500 would need 2010 and are held to
  // 2000.
  const size_t size =
      4 * text.size() + 10 < stringBufferSize ? 4 * text.size() + 10 : stringBufferSize;
  buffers().string = evalState().dbcsMode != 0
                         ? quoteStringMultibyte(text.data(), text.size(), size)
                         : quoteString(text.data(), text.size(), size);
  *out = buffers().string.c_str();
  return 0;
}

} // namespace

// Walks from the last byte to the first because the value is little-endian: the bytes 00 00 80 3F
// give 0x3F800000.
std::string hexBytes(uint32_t n, const unsigned char *value) {
  std::string out = "0x";
  for (uint32_t i = n; i > 0; --i)
    out += printed("%2.2X", value[i - 1]);
  return out;
}

// Checks a 10-byte x87 number, whose leading mantissa bit is stored explicitly as the top bit of
// byte 7. With a nonzero exponent that bit must be set; zero and denormals, with exponent 0, pass
// without it. For 1.0 the exponent is 0x3FFF and byte 7 is 0x80.
bool validExtended(const unsigned char *value) {
  const unsigned exponent = static_cast<unsigned>(value[8] | value[9] << 8) & 0x7fff;
  return exponent == 0 || (value[7] & 0x80) != 0;
}

// Formats a primitive type from its code alone, with no type record. The text goes into the number
// buffer, which appendEnumName later extends. When the form is not supported, text is left as the
// caller set it.
uint16_t formatBuiltin(const unsigned char *value, uint16_t representation, const char **text,
                       DbgTypeId type) {
  const uint32_t code = type.index;
  // A code with pointer mode bits is a pointer to a primitive; clearing those bits gives the code
  // of the type it points to.
  if (code >= 128 && (code & pointerModeBits) != 0)
    return formatPointer(value, evalState().contextMode != 1, false,
                         primitiveType(code & ~static_cast<uint32_t>(pointerModeBits)),
                         representation, text);
  std::string &out = buffers().number;
  auto read = [&](uint32_t n, bool isSigned) { return readBytes(value, n, isSigned); };
  switch (code) {
  case codeWideString: {
    const auto unit = static_cast<uint16_t>(read(2, false));
    if (representation == 1)
      out = printed("0x%*.*X", 4, 4, static_cast<unsigned>(unit));
    else if (representation == 2)
      out = printed("%u", static_cast<unsigned>(unit));
    else if (representation == 5)
      out = wideLiteral(unit);
    else
      return 1;
    break;
  }
  case codeChar:
  case codeUChar:
    // The decimal form goes through signed char for codeChar, so byte 0xFF shows as -1 there and
    // as 255 for codeUChar. The hexadecimal form is 0xFF for both.
    if (representation == 1)
      out = printed("0x%2.2X", static_cast<unsigned>(value[0]));
    else if (representation == 2)
      out = code == codeChar
                ? printed("%hi", static_cast<short>(static_cast<signed char>(value[0])))
                : printed("%hu", static_cast<unsigned short>(value[0]));
    else if (representation == 5)
      out = characterLiteral(value[0]);
    else
      return 1;
    break;
  case codeBool:
    // true or false; another byte by its number, as a debugger shows it.
    if (representation == 1)
      out = printed("0x%2.2X", static_cast<unsigned>(value[0]));
    else if (representation == 2)
      out = value[0] == 1   ? "true"
            : value[0] == 0 ? "false"
                            : printed("%hu", static_cast<unsigned short>(value[0]));
    else
      return 1;
    break;
  case codeShort:
  case codeUShort:
    // Hexadecimal reads the bytes as unsigned, so a short of -1 shows as 0xFFFF and not as a
    // sign-extended 0xFFFFFFFF.
    if (representation == 1)
      out = printed("0x%4.4X", static_cast<unsigned>(read(2, false)));
    else if (representation == 2)
      out = code == codeShort ? printed("%hi", static_cast<short>(read(2, true)))
                              : printed("%hu", static_cast<unsigned short>(read(2, false)));
    else
      return 1;
    break;
  case codeLong:
  case codeULong:
    if (representation == 1)
      out = printed("0x%8.8X", static_cast<unsigned>(read(4, false)));
    else if (representation == 2)
      out = code == codeLong ? printed("%li", static_cast<long>(read(4, true)))
                             : printed("%lu", static_cast<unsigned long>(read(4, false)));
    else
      return 1;
    break;
  case codeLongLong:
  case codeULongLong:
    if (representation == 1)
      out = printed("0x%16.16llX", static_cast<unsigned long long>(read(8, false)));
    else if (representation == 2)
      out = code == codeLongLong ? printed("%lli", static_cast<long long>(read(8, true)))
                                 : printed("%llu", static_cast<unsigned long long>(read(8, false)));
    else
      return 1;
    break;
  case codeFloat:
  case codeDouble:
  case codeLongDouble: {
    const uint32_t n = code == codeFloat ? 4 : code == codeDouble ? 8 : 10;
    if (representation == 1) {
      out = hexBytes(n, value);
    } else if (representation == 8) {
      // Nine significant digits for a float and seventeen for a double are enough to tell any two
      // different values apart.
      if (code == codeFloat) {
        float f;
        std::memcpy(&f, value, 4);
        out = printed("%.8e", static_cast<double>(f));
      } else if (code == codeDouble) {
        double d;
        std::memcpy(&d, value, 8);
        out = printed("%.16le", d);
      } else {
        // Cleared first because the copy fills 10 bytes and a long double takes up more than that.
        long double x = 0;
        std::memcpy(&x, value, 10);
        // An encoding that fails the check is printed as a NaN, so the library never has to
        // interpret it.
        out = validExtended(value) ? printed("%.19Le", x) : printed("%.19Le", __builtin_nanl(""));
      }
    } else {
      return 1;
    }
    break;
  }
  default:
    return 1;
  }
  *text = out.c_str();
  return 0;
}

uint16_t appendEnumName(const unsigned char *value, const void *enumeration, std::string &text) {
  const auto *e = static_cast<const Enumeration_Type *>(enumeration);
  const uint32_t code = e->element_type.index;
  int64_t v = 0;
  switch (code) {
  case codeWideString:
  case codeUShort:
    v = readBytes(value, 2, false);
    break;
  case codeChar:
  case codeUChar:
    v = readBytes(value, 1, code == codeChar);
    break;
  case codeShort:
    v = readBytes(value, 2, true);
    break;
  case codeLong:
  case codeULong:
    v = readBytes(value, 4, code == codeLong);
    break;
  case codeLongLong:
  case codeULongLong:
    v = readBytes(value, 8, false);
    break;
  default:
    return 1;
  }
  const void *list = nullptr;
  if (DbgExprGetTypeEntry(context(), e->enumerator_list, &list) != 0 || list == nullptr ||
      entryKind(list) != type_list || static_cast<const List_Type *>(list)->form != 2)
    return 9;
  // The enumerators hold 32 bits, a negative one marked so: a value beyond them has no name.
  const bool negative = v < 0;
  // 4294967295 passes, while 4294967296 leaves 1 after the shift and so goes unnamed.
  if (negative ? v < INT32_MIN : static_cast<uint64_t>(v) >> 32 != 0)
    return 0;
  for (auto *n =
           static_cast<const Value_List_Element *>(static_cast<const List_Type *>(list)->first);
       n != nullptr; n = n->next) {
    // The low 32 bits alone are ambiguous: -1 and 4294967295 are both 0xFFFFFFFF, so the sign mark
    // must agree as well. Where several enumerators share a value, the first in the list wins.
    if (n->value.value != static_cast<uint32_t>(v) || (n->value.non_negative == 0) != negative)
      continue;
    const size_t length = n->name != nullptr ? std::strlen(n->name) : 0;
    text += "  /* ";
    if (length < 170 && text.size() + length + 3 < numberBufferSize)
      text += n->name;
    text += " */";
    return 0;
  }
  return 0;
}

// Quotes byte by byte, stopping at n, at a zero byte or when the room runs out. The bytes 97, 10,
// 1 become "a\n\x01".
std::string quoteString(const char *text, size_t n, size_t bufferSize) {
  std::string out = "\"";
  // Room is kept for the closing quote and the zero; an escape that would not leave it ends the
  // text there.
  for (size_t i = 0; i < n && text[i] != 0 && out.size() <= 1995; ++i) {
    // Made unsigned first: isprint is undefined for negative values other than EOF, and a
    // sign-extended byte would print as more than two hexadecimal digits.
    const auto b = static_cast<unsigned char>(text[i]);
    std::string piece;
    if (const char e = escapeLetter(b))
      piece = std::string("\\") + e;
    else if (std::isprint(b))
      piece = std::string(1, static_cast<char>(b));
    else
      piece = printed("\\x%2.2X", static_cast<unsigned>(b));
    // Escapes are kept whole or dropped. With a size of 10 and 5 characters written, a
    // four-character escape needs 5 + 4 + 2 = 11 and ends the text, while a plain character needs
    // 8 and fits.
    if (out.size() + piece.size() + 2 > bufferSize)
      break;
    out += piece;
  }
  out += "\"";
  return out;
}

// Works on wide characters so that a trailing byte of a multibyte character is not taken for a
// quote or backslash. Text that is not valid in the conversion locale goes to quoteString instead.
std::string quoteStringMultibyte(const char *text, size_t n, size_t bufferSize) {
  LocaleScope locale;
  // mbstowcs needs a terminating zero, which the caller's bytes may lack, hence the copy.
  std::string input(text, strnlen(text, n));
  // A character takes at least one byte, so one cell per byte plus one for the zero is enough.
  std::vector<wchar_t> wide(input.size() + 1);
  const size_t count = std::mbstowcs(wide.data(), input.c_str(), wide.size());
  if (count == static_cast<size_t>(-1))
    return quoteString(text, n, bufferSize);
  std::wstring quoted = L"\"";
  for (size_t i = 0; i < count && quoted.size() < 1996; ++i) {
    const wchar_t w = wide[i];
    // Limited to ASCII, since escapeLetter is a table of byte values; other characters pass
    // through unchanged.
    if (const char e = w < 128 ? escapeLetter(static_cast<unsigned>(w)) : 0) {
      quoted += L'\\';
      quoted += static_cast<wchar_t>(e);
    } else {
      quoted += w;
    }
  }
  quoted += L'"';
  // Back to multibyte within the buffer: the closing quote and the zero must fit, so the text is
  // cut before the last characters when it is too long.
  std::vector<char> out(bufferSize);
  while (quoted.size() > 1) {
    // A result that fills the limit may have been cut, so it is refused: with a size of 22 the
    // limit is 21, and at most 20 bytes are accepted. Each further round drops the character just
    // before the closing quote.
    const size_t made = std::wcstombs(out.data(), quoted.c_str(), bufferSize - 1);
    if (made != static_cast<size_t>(-1) && made < bufferSize - 1)
      return std::string(out.data(), made);
    quoted.erase(quoted.size() - 2, 1);
  }
  return "\"\"";
}

// Collects text from debuggee memory piece by piece until a zero byte, the limit, or a read that
// returns less than asked. Returns 1 for a value class it does not handle, 7 for a failed read and
// 20 when not even the first byte can be read.
uint16_t stringValue(uint32_t address, const char **text, bool local, size_t bound) {
  const size_t limit = std::min(bound, readLimit);
  const uint32_t valueClass = evalState().formatValueClass;
  std::string read;
  // A pointer held in memory or in a register points into the debuggee alike.
  if (valueClass != 1 && valueClass != 2 && !(valueClass == 3 && !local))
    return 1;
  unsigned char part[chunk];
  for (uint32_t at = address; read.size() < limit;) {
    uint32_t count = 0;
    // The last piece is shortened to what is left: with a limit of 2001, three reads of 506 make
    // 1518 and the fourth asks for 483.
    const uint32_t wanted = static_cast<uint32_t>(std::min<size_t>(chunk, limit - read.size()));
    const uint16_t code = DbgExprReadMemoryRaw(context(), at, wanted, part, &count);
    if (code != 0 && code != 6)
      return 7;
    // Running out of readable memory after some text is no error; what was collected is shown.
    if (count == 0) {
      if (read.empty())
        return 20;
      break;
    }
    const void *zero = std::memchr(part, 0, count);
    const size_t used = zero != nullptr ? static_cast<const unsigned char *>(zero) - part : count;
    read.append(reinterpret_cast<const char *>(part), used);
    if (zero != nullptr || count < wanted)
      break;
    at += count;
  }
  return quoted(read, text);
}

// Value is either the text itself or a 4-byte address of it, depending on local and the value
// class. A null value returns 10 and a null address 12, before any memory is read.
uint16_t formatString(const unsigned char *value, DbgTypeId, bool local, const char **text,
                      size_t bound) {
  if (value == nullptr)
    return 10;
  // A string literal's item holds the text itself: the evaluator's own copy.
  if (local && evalState().formatValueClass == 3) {
    // The length is bounded because the text need not end in a zero within the limit.
    const char *own = reinterpret_cast<const char *>(value);
    return quoted(std::string(own, strnlen(own, readLimit)), text);
  }
  uint32_t address = 0;
  std::memcpy(&address, value, 4);
  if (address == 0)
    return 12;
  return stringValue(address, text, local, bound);
}

// Value holds a 4-byte address, shown flat or as selector and offset. In form 9 a flat address
// reads like 0x00401000 and a segmented one like 0x0017:0x1000. Form 6 shows the string at the
// address instead, so its result lies in the string buffer.
uint16_t formatPointer(const unsigned char *value, bool flat, bool local, DbgTypeId target,
                       uint16_t representation, const char **text, size_t bound) {
  if (value == nullptr)
    return 10;
  uint32_t a = 0;
  std::memcpy(&a, value, 4);
  uint16_t selector = 0;
  uint32_t offset = 0;
  if (!flat && DbgExprGetAddressRange(context(), a, &selector, &offset) != 0)
    return 9;
  std::string &out = buffers().address;
  switch (representation) {
  case 9:
    out = flat ? printed("0x%8.8X", a)
               : printed("0x%4.4x:0x%4.4x", static_cast<unsigned>(selector), offset);
    break;
  case 10:
    out = flat ? printed("%lu", static_cast<unsigned long>(a))
               : printed("%hu:%hu", static_cast<unsigned short>(selector),
                         static_cast<unsigned short>(offset));
    break;
  case 6:
    return formatString(value, target, local, text, bound);
  case 4:
    return 1;
  default:
    break;
  }
  *text = out.c_str();
  return 0;
}

// Points text at the value buffer before anything can fail, so the caller holds a valid string
// even beside an error code.
uint16_t formatValue(const unsigned char *value, uint16_t representation, const char **text,
                     DbgTypeId type) {
  *text = buffers().value.c_str();
  if (isPrimitive(type))
    return formatBuiltin(value, representation, text, type);
  const void *entry = nullptr;
  if (DbgExprGetTypeEntry(context(), type, &entry) != 0)
    return 9;
  if (entry == nullptr)
    return 99;
  DbgTypeId target;
  switch (entryKind(entry)) {
  case type_array:
    // An array's value is treated as the address of its first element and is shown flat whatever
    // the context mode, unlike a pointer's.
    resolveTypeId(&target, static_cast<const Array_Type *>(entry)->element_type, context());
    return formatPointer(value, true, false, target, representation, text);
  case type_bit_field: {
    DbgTypeId fieldType;
    const int64_t *bits = nullptr;
    if (const uint16_t code = bitFieldValue(entry, value, &fieldType, type, context(), &bits);
        code != 0)
      return code;
    const auto *held = reinterpret_cast<const unsigned char *>(bits);
    // A field of an enumeration shows its enumerator, as a whole enumeration does.
    const DbgTypeId declared = static_cast<const Bit_Field_Type *>(entry)->declared_type;
    // The lookup of the declared type is a mere probe, so the error state is put back whatever it
    // did.
    const uint32_t saved = evalError();
    const void *own = isPrimitive(declared) ? nullptr : resolveTypeEntry(context(), declared);
    evalError() = saved;
    if (own != nullptr && entryKind(own) == type_enumeration)
      return formatValue(held, representation, text, declared);
    if (own != nullptr && entryKind(own) == type_boolean)
      return formatBuiltin(held, representation, text, primitiveType(codeBool));
    return formatBuiltin(held, representation, text, fieldType);
  }
  case type_length_type:
    return representation == 6 ? formatString(value, type, false, text) : 1;
  case type_nested_type:
    return formatValue(value, representation, text,
                       static_cast<const Nested_Type *>(entry)->member_type);
  case type_user_type:
    return formatValue(value, representation, text,
                       static_cast<const User_Type *>(entry)->target_type);
  case type_boolean:
    return formatBuiltin(value, representation, text, primitiveType(codeBool));
  case type_class_type:
    // An object of a class the unit only declares, in a debugger's words.
    if (const auto *c = static_cast<const Class_Type *>(entry);
        !isSet(c->item_list) && c->byte_size == 0) {
      buffers().number = "<incomplete type>";
      *text = buffers().number.c_str();
      return 0;
    }
    return 1;
  case type_enumeration: {
    // The number must be formatted first, since the name is appended to the same buffer.
    const uint16_t code = formatBuiltin(value, representation, text,
                                        static_cast<const Enumeration_Type *>(entry)->element_type);
    if (code != 0)
      return code;
    // Appending may move the string's storage, so text is taken again afterwards.
    const uint16_t named = appendEnumName(value, entry, buffers().number);
    *text = buffers().number.c_str();
    if (named != 0)
      evalError() = named;
    return named;
  }
  case type_pointer: {
    const auto *p = static_cast<const Pointer_Type *>(entry);
    resolveTypeId(&target, p->target_type, context());
    return formatPointer(value, (p->flags & 2) == 0 && evalState().contextMode != 1, false, target,
                         representation, text);
  }
  case type_single_ref_type: {
    if (value == nullptr)
      return 10;
    uint32_t at = 0;
    std::memcpy(&at, value, 4);
    unsigned char bytes[4];
    uint32_t count = 0;
    // A partial read is refused, since the rest of the local array would be uninitialised.
    if (DbgExprReadMemory(context(), at, 4, bytes, &count) != 0 || count != 4)
      return 9;
    // The referenced value is formatted from the evaluator's own copy of its bytes.
    static unsigned char referenced[4];
    std::memcpy(referenced, bytes, 4);
    return formatValue(referenced, representation, text,
                       static_cast<const Single_Ref_Type *>(entry)->target_type);
  }
  default:
    return 1;
  }
}

} // namespace orx::cx
