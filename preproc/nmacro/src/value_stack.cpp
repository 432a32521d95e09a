// The expression value stack and the reading of a value as an integer, a
// string, bits or a truth value.
#include "nmac_run.h"
#include "pp_pli_services.hpp"

#include <cstring>
#include <string>

namespace nmac {
namespace {

// ONCODEs of the conversions done here.
constexpr int16_t kOncodeCharToBit = 613;
constexpr int16_t kOncodeBitSize = 340;

[[noreturn]] void valueError(int32_t number) {
  QUEUE_MESSAGE(number);
  EXIT_TO_DRIVER();
}

// Positions run from 1 to stack_top; slot 0 is never handed out.
EXP_ENTRY &entryAt(int32_t index, const char *accessor) {
  RunState &state = run();
  if (index < 1 || index > state.stack_top)
    LOGIC_ERROR(accessor);
  return state.stack[index];
}

// Labels and whole arrays are no values; classes 0 and 5 never reach here.
void checkReadable(const EXP_ENTRY &entry, const char *accessor) {
  // Arrays and labels are tested first because they end with a message of their own; the general
  // checks below would report them as a logic error.
  if (entry.storage_class == EXP_ARRAY)
    valueError(3814);
  if (entry.storage_class == EXP_VARIABLE && entry.type == EXP_LABEL)
    valueError(3802);
  if (entry.storage_class < EXP_POOLED || entry.storage_class > EXP_VARIABLE ||
      entry.storage_class == EXP_OMITTED)
    LOGIC_ERROR(accessor);
  // A truth value is exempt, as its readers take it from entry.integer without looking at the
  // type.
  if (entry.storage_class != EXP_TRUTH && entry.type != EXP_FIXED && entry.type != EXP_CHAR &&
      entry.type != EXP_BIT)
    LOGIC_ERROR(accessor);
  if (entry.storage_class == EXP_VARIABLE && entry.type == EXP_BIT)
    LOGIC_ERROR(accessor);
}

struct Chars {
  const char *text;
  int32_t length;
};
struct Bits {
  const uint8_t *bits;
  int32_t length;
};

// The local string dies on return, so the address handed out is the one KEEP_STRING gives, not
// that of text.
Chars fixedAsChars(int32_t value) {
  const std::string text = FIXED_TO_CHARACTERS(value);
  return {KEEP_STRING(static_cast<int32_t>(text.size()), text.data())->data(),
          static_cast<int32_t>(text.size())};
}

// As FIXED DECIMAL(5,0) converted to BIT: the magnitude in 17 bits.
Bits fixedAsBits(int32_t value) {
  // The negation is done unsigned because -INT32_MIN would overflow an int32_t. Only the low 17
  // bits stay: 131073 becomes 1.
  const uint32_t magnitude = (value < 0 ? 0u - static_cast<uint32_t>(value) : value) & 0x1FFFF;
  const uint32_t aligned = magnitude << 15; // bit 16 of the value to the top bit
  // The 17 bits need three bytes, the last one holding a single bit. For 5, aligned is 0x28000 and
  // the bytes are 00, 02 and 80.
  const uint8_t bytes[3] = {static_cast<uint8_t>(aligned >> 24),
                            static_cast<uint8_t>(aligned >> 16),
                            static_cast<uint8_t>(aligned >> 8)};
  return {reinterpret_cast<const uint8_t *>(
              KEEP_STRING(3, reinterpret_cast<const char *>(bytes))->data()),
          17};
}

// One character makes one bit, so "101" gives the byte 0xA0 with length 3. A character other than
// 0 or 1 raises the conversion condition with the whole text; an empty text gives no bits.
Bits charsAsBits(const char *text, int32_t length) {
  if (length >= 32768)
    valueError(3815);
  std::string bytes(static_cast<size_t>((length + 7) / 8), '\0');
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] == '1')
      bytes[static_cast<size_t>(i / 8)] |= static_cast<char>(0x80 >> (i % 8));
    else if (text[i] != '0')
      throw pp::PliCondition(pp::PLI_CONVERSION, kOncodeCharToBit, std::string(text, length));
  }
  return {reinterpret_cast<const uint8_t *>(
              KEEP_STRING(static_cast<int32_t>(bytes.size()), bytes.data())->data()),
          length};
}

bool bitAt(const uint8_t *bits, int32_t i) { return (bits[i / 8] & (0x80 >> (i % 8))) != 0; }

Chars bitsAsChars(const uint8_t *bits, int32_t length) {
  std::string text(static_cast<size_t>(length), '0');
  for (int32_t i = 0; i < length; ++i)
    if (bitAt(bits, i))
      text[static_cast<size_t>(i)] = '1';
  return {KEEP_STRING(length, text.data())->data(), length};
}

int32_t bitsAsInt(const uint8_t *bits, int32_t length) {
  uint64_t value = 0;
  for (int32_t i = 0; i < length; ++i) {
    value = value * 2 + (bitAt(bits, i) ? 1 : 0);
    // Testing after each bit keeps value far below the 64-bit limit however long the string is.
    // Leading zero bits cost nothing: 31 one bits still give INT32_MAX, while a one followed by 31
    // zeros raises SIZE.
    if (value > INT32_MAX)
      throw pp::PliCondition(pp::PLI_SIZE, kOncodeBitSize);
  }
  return static_cast<int32_t>(value);
}

bool anyBit(const uint8_t *bits, int32_t length) {
  for (int32_t i = 0; i < length; ++i)
    if (bitAt(bits, i))
      return true;
  return false;
}

int32_t charsAsInt(const char *text, int32_t length) {
  // The null string counts as 0 and never reaches the conversion service.
  if (length == 0)
    return 0;
  int32_t value = 0;
  run().pli->ORXPCCAA(text, length, value);
  return value;
}

// The value's own characters where it has them.
Chars ownChars(EXP_ENTRY &entry) {
  // Callers run checkReadable and deal with truth values first, so the default case is a variable.
  // Its address and length come from the storage, not from the entry, and so show what the
  // variable holds at the time of the read.
  switch (entry.storage_class) {
  case EXP_POOLED: {
    auto *pooled = static_cast<POOL_STRING *>(entry.value);
    return {pooled->data(), entry.length};
  }
  case EXP_TEMPORARY:
    return {entry.value ? static_cast<TMP_BLOCK *>(entry.value)->data() : "", entry.length};
  default: {
    auto *storage = static_cast<CHAR_STORAGE *>(entry.storage);
    return {storage->address, storage->length};
  }
  }
}

// There is no branch for variables, because checkReadable rejects a BIT variable.
const uint8_t *ownBits(EXP_ENTRY &entry) {
  if (entry.storage_class == EXP_POOLED)
    return reinterpret_cast<const uint8_t *>(static_cast<POOL_STRING *>(entry.value)->data());
  return reinterpret_cast<const uint8_t *>(
      entry.value ? static_cast<TMP_BLOCK *>(entry.value)->data() : "");
}

// A FIXED value lies in one of three places: in the pool as four bytes, in the entry itself for a
// temporary, or in the variable's storage. The pooled bytes are copied out with memcpy since
// character data need not be aligned for an int32_t.
int32_t fixedOf(EXP_ENTRY &entry) {
  switch (entry.storage_class) {
  case EXP_POOLED: {
    int32_t value;
    std::memcpy(&value, static_cast<POOL_STRING *>(entry.value)->data(), 4);
    return value;
  }
  case EXP_TEMPORARY:
    return entry.integer;
  default:
    return *static_cast<int32_t *>(entry.storage);
  }
}

Chars asChars(int32_t index, const char *accessor) {
  EXP_ENTRY &entry = entryAt(index, accessor);
  checkReadable(entry, accessor);
  if (entry.storage_class == EXP_TRUTH)
    return {entry.integer ? "1" : "0", 1};
  switch (entry.type) {
  case EXP_FIXED:
    return fixedAsChars(fixedOf(entry));
  case EXP_CHAR:
    return ownChars(entry);
  default:
    return bitsAsChars(ownBits(entry), entry.length);
  }
}

Bits asBits(int32_t index, const char *accessor) {
  EXP_ENTRY &entry = entryAt(index, accessor);
  checkReadable(entry, accessor);
  if (entry.storage_class == EXP_TRUTH) {
    // The two bytes are static because their address outlives this call. A true value is the
    // leading bit, 0x80, as bitAt counts from the top.
    static const uint8_t kOne = 0x80;
    static const uint8_t kZero = 0;
    return {entry.integer ? &kOne : &kZero, 1};
  }
  switch (entry.type) {
  case EXP_FIXED:
    return fixedAsBits(fixedOf(entry));
  case EXP_CHAR: {
    const Chars chars = ownChars(entry);
    return charsAsBits(chars.text, chars.length);
  }
  default:
    return {ownBits(entry), entry.length};
  }
}

} // namespace

// The service puts the characters at the end of the buffer and returns the first one, so their
// number, sign included, is the distance to the buffer's end. Results shorter than 8 are filled
// with blanks on the left: 9 becomes seven blanks and "9". Longer ones are kept whole, as the 11
// characters of -1234567890.
std::string FIXED_TO_CHARACTERS(int32_t value) {
  char buffer[14];
  const char *first = run().pli->ORXPCI2C(value, buffer);
  const auto digits = static_cast<size_t>(buffer + sizeof buffer - first);
  std::string text(digits < 8 ? 8 - digits : 0, ' ');
  return text.append(first, digits);
}

EXP_ENTRY *PUSH_VALUE() {
  RunState &state = run();
  // Tested before the increment, so the highest position ever used is kStackEntries itself.
  if (state.stack_top >= kStackEntries)
    valueError(3811);
  EXP_ENTRY *entry = &state.stack[++state.stack_top];
  *entry = EXP_ENTRY{};
  // The slot was cleared because it may hold fields of an entry popped earlier. The caller fills
  // in class, type and value.
  return entry;
}

void POP_VALUES(int n) {
  RunState &state = run();
  if (n < 0 || n > state.stack_top)
    LOGIC_ERROR("POP_VALUES");
  for (int i = 0; i < n; ++i) {
    EXP_ENTRY &entry = state.stack[state.stack_top--];
    // Only a temporary string or bit value has a block to release here. A FIXED temporary keeps
    // its number in the entry, and pooled values and variables stay as they are.
    if (entry.storage_class == EXP_TEMPORARY && entry.type != EXP_FIXED && entry.value) {
      auto *block = static_cast<TMP_BLOCK *>(entry.value);
      FREE_STORAGE(block, block->size);
    }
  }
}

int32_t stackTop() { return run().stack_top; }

EXP_ENTRY &stackEntry(int32_t index) { return entryAt(index, "EXP_ENTRY"); }

int32_t EXP_GET_INT_VALUE(int32_t index) {
  EXP_ENTRY &entry = entryAt(index, "EXP_GET_INT_VALUE");
  checkReadable(entry, "EXP_GET_INT_VALUE");
  if (entry.storage_class == EXP_TRUTH)
    return entry.integer ? 1 : 0;
  switch (entry.type) {
  case EXP_FIXED:
    return fixedOf(entry);
  case EXP_CHAR: {
    const Chars chars = ownChars(entry);
    return charsAsInt(chars.text, chars.length);
  }
  default:
    return entry.length == 0 ? 0 : bitsAsInt(ownBits(entry), entry.length);
  }
}

// Length and address are fetched by separate calls, each with its own conversion; for a FIXED or
// BIT value each call goes through KEEP_STRING again.
int32_t EXP_GET_STR_LEN(int32_t index) { return asChars(index, "EXP_GET_STR_LEN").length; }

const char *EXP_GET_STR_ADDR(int32_t index) { return asChars(index, "EXP_GET_STR_ADDR").text; }

int32_t EXP_GET_BIT_LEN(int32_t index) { return asBits(index, "EXP_GET_BIT_LEN").length; }

const uint8_t *EXP_GET_BIT_ADDR(int32_t index) { return asBits(index, "EXP_GET_BIT_ADDR").bits; }

// Returns the truth as a leading bit, 0x80 or 0, and not as 1 or 0.
uint8_t EXP_IS_TRUE(int32_t index) {
  EXP_ENTRY &entry = entryAt(index, "EXP_IS_TRUE");
  checkReadable(entry, "EXP_IS_TRUE");
  bool truth = false;
  if (entry.storage_class == EXP_TRUTH) {
    truth = entry.integer != 0;
  } else if (entry.type == EXP_FIXED) {
    truth = fixedOf(entry) != 0;
  } else if (entry.type == EXP_BIT) {
    truth = anyBit(ownBits(entry), entry.length);
  } else {
    // Characters are treated by class. A pooled string goes through charsAsBits, so "A1" raises
    // the conversion condition; in a temporary or a variable the same text is true, as it merely
    // has to contain a '1'.
    const Chars chars = ownChars(entry);
    if (chars.length == 0)
      truth = false;
    else if (entry.storage_class == EXP_POOLED)
      truth = anyBit(charsAsBits(chars.text, chars.length).bits, chars.length);
    else
      truth = std::memchr(chars.text, '1', static_cast<size_t>(chars.length)) != nullptr;
  }
  return truth ? 0x80 : 0;
}

// Returns -1, 0 or 1 for the entry below the top against the top one, and leaves both on the
// stack.
int32_t COMPARE_TOP_VALUES() {
  RunState &state = run();
  const int32_t top = state.stack_top;
  if (top < 2)
    LOGIC_ERROR("COMPARE_TOP_VALUES");
  const EXP_ENTRY &left = state.stack[top - 1];
  const EXP_ENTRY &right = state.stack[top];
  // One FIXED side makes the comparison numeric, so the string "10" equals FIXED 10 although that
  // converts to "      10". Truth values are left out because their type field says nothing.
  const bool fixed = (left.storage_class != EXP_TRUTH && left.type == EXP_FIXED) ||
                     (right.storage_class != EXP_TRUTH && right.type == EXP_FIXED);
  if (fixed) {
    const int32_t a = EXP_GET_INT_VALUE(top - 1);
    const int32_t b = EXP_GET_INT_VALUE(top);
    return a < b ? -1 : a > b ? 1 : 0;
  }
  const Chars a = asChars(top - 1, "COMPARE_TOP_VALUES");
  const Chars b = asChars(top, "COMPARE_TOP_VALUES");
  const int32_t common = a.length < b.length ? a.length : b.length;
  for (int32_t i = 0; i < common; ++i) {
    // Compared as unsigned bytes, so characters from 0x80 up sort after the others.
    const auto x = static_cast<uint8_t>(a.text[i]);
    const auto y = static_cast<uint8_t>(b.text[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  // The shorter string counts as if filled with the pad character. With a blank as pad, "AB"
  // equals "AB ", and "AB" against "AB!" gives -1: the right side is longer, sign is -1 and '!' is
  // above the blank.
  const auto pad = static_cast<uint8_t>(state.pad);
  const Chars &longer = a.length > b.length ? a : b;
  const int sign = a.length > b.length ? 1 : -1;
  for (int32_t i = common; i < longer.length; ++i) {
    const auto c = static_cast<uint8_t>(longer.text[i]);
    if (c != pad)
      return c > pad ? sign : -sign;
  }
  return 0;
}

const char *STRING_COPY_OF_VALUE(int32_t index) {
  EXP_ENTRY &entry = entryAt(index, "STRING_COPY_OF_VALUE");
  // A pooled string is handed out as it stands; the other values are converted to characters and
  // kept first.
  if (entry.storage_class == EXP_POOLED && entry.type == EXP_CHAR)
    return static_cast<POOL_STRING *>(entry.value)->data();
  const Chars chars = asChars(index, "STRING_COPY_OF_VALUE");
  return KEEP_STRING(chars.length, chars.text)->data();
}

} // namespace nmac
