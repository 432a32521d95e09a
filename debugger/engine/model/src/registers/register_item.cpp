/*
 * Shows the registers of a debuggee thread as rows of text and writes edited text back. The
 * constructors of the three derived items take the first value and mark the row new; later
 * refreshes compare a fresh read with value_ and tag_ and set state_word_ when the row has to be
 * shown again. Edits reach set_value() as text, are checked and turned into bits, and usually go
 * through write_entry(), whose write_pending_ mark makes a later refresh report the row even when
 * the bits are equal. The set_value() overrides answer 1 for unusable text and 2 for a register
 * that takes no value.
 */
#include "model/registers/register_item.hpp"

#include "cul/cul_buffer.hpp"
#include "hsl/hsl_machine.hpp"
#include "hsl/hsl_machine_expression.hpp"
#include "idsl/thread.hpp"
#include "model/registers/epdc_registers.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/program_thread.hpp"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

Thread *debuggee_thread(EPDC_Thread *thread) {
  if (thread == nullptr || thread->controller() == nullptr)
    return nullptr;
  return thread->controller()->thread();
}

// What a computed register's expression reads: the thread's registers.
class Thread_Expression_Context : public HSL_Context {
public:
  // The thread is held as a plain pointer and used unchecked, so it must be non-null and outlive
  // the context; refresh_physical_name() tests it first.
  explicit Thread_Expression_Context(Thread *thread) : thread_(thread) {}
  Unsigned_Bits &read_memory(Unsigned_Bits &out, CUL_Buffer &, const Unsigned_Bits &,
                             const Unsigned_Bits &) override {
    // Memory operands count as zero, so an expression evaluated here can depend on registers
    // alone.
    return out = Unsigned_Bits(0u);
  }
  Unsigned_Bits &read_register(Unsigned_Bits &out, const HSL_Register &reg) override {
    uint8_t tag = 0;
    // The result code and the tag are dropped: an expression has no way to hear of a failed read.
    thread_->get_register(out, reg, tag);
    return out;
  }

private:
  Thread *thread_;
};

// Drops the first two characters when the text holds a hexadecimal prefix.
std::string without_prefix(std::string text) {
  if (text.find("0x") != std::string::npos || text.find("0X") != std::string::npos)
    text.erase(0, 2);
  return text;
}

bool has_sign(const std::string &text) { return text.find_first_of("+-") != std::string::npos; }

bool all_hex(const std::string &text) {
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      return false;
  return true;
}

// Keeps the last N characters when every one before them is "0"; pads
// shorter texts with "0" in front. False for a longer text with other
// characters in front.
bool fit_digits(std::string &text, size_t n) {
  // With n = 4, "00001234" becomes "1234" and "12345" is refused. A text of zeros has no other
  // character, so find_first_not_of() gives npos and the text is cut to "0000".
  if (text.size() > n) {
    if (text.find_first_not_of('0') < text.size() - n)
      return false;
    text.erase(0, text.size() - n);
  }
  if (text.size() < n)
    text.insert(0, n - text.size(), '0');
  return true;
}

std::string upper(std::string text) {
  for (char &c : text)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The formatted-output text of an 80-bit value; an unnormal (exponent set,
// integer bit clear) shows as a NaN. Only the exponent is tested, so -0.0
// shows as a number.
std::string extended_text(const uint8_t *bytes) {
  uint64_t mantissa = 0;
  std::memcpy(&mantissa, bytes, 8);
  // The value is little-endian: bytes 0 to 7 hold the mantissa, bytes 8 and 9 the sign and the
  // 15-bit exponent. The caller must supply at least 10 readable bytes.
  uint16_t sign_exponent = uint16_t(bytes[8] | bytes[9] << 8);
  long double number = 0;
  std::memcpy(&number, bytes, 10);
  if ((sign_exponent & 0x7FFF) != 0 && (mantissa >> 63) == 0)
    number = __builtin_nanl("");
  char out[64];
  std::snprintf(out, sizeof out, "%-+28.19LE", number);
  return upper(out);
}

std::string double_text(const uint8_t *bytes, uint32_t count) {
  // Fewer than 8 bytes are filled up with zeros, so the copy into the double reads no stray data.
  std::array<uint8_t, 8> eight{};
  std::memcpy(eight.data(), bytes, count < 8 ? count : 8);
  double number = 0;
  std::memcpy(&number, eight.data(), 8);
  char out[64];
  std::snprintf(out, sizeof out, "%-+24.16lE", number);
  return upper(out);
}

} // namespace

Register_Item::Register_Item(const HSL_Register *reg, EPDC_Thread *thread, uint32_t row_number,
                             EPDC_Registers *registers, uint32_t group_number)
    : registers_(registers), register_(reg), thread_(thread), row_number_(row_number),
      kind_(reg != nullptr ? reg->kind() : 0), group_number_(group_number) {}

// These defaults report that nothing changed; item kinds that can be edited or refreshed override
// them.
uint32_t Register_Item::set_representation(uint8_t) { return 0; }

uint32_t Register_Item::set_value(const IString &) { return 0; }

uint32_t Register_Item::refresh() { return 0; }

IString &Register_Item::name_text(IString &text) {
  if (register_ == nullptr) {
    text = IString();
    return text;
  }
  std::string_view name = register_->name();
  text = IString(name.data(), unsigned(name.size()));
  // Only a computed register of kind 1 gets its physical name in parentheses. The integer item
  // sets kind_ to 0 and so shows the plain name.
  if (kind_ == 1 && register_->is_computed())
    text = text + " (" + physical_name_ + ")";
  return text;
}

// Evaluates which physical register a computed one stands for at the moment. Returns 1 and marks
// the row name_changed when the name differs from the stored one; a missing entry counts as an
// empty name.
uint32_t Register_Item::refresh_physical_name() {
  Thread *debuggee = debuggee_thread(thread_);
  if (register_ == nullptr || !register_->is_computed() || debuggee == nullptr)
    return 0;
  Thread_Expression_Context context(debuggee);
  const char *const *entry = register_->physical_entry(context);
  IString name(entry != nullptr && *entry != nullptr ? *entry : "");
  if (name == physical_name_)
    return 0;
  physical_name_ = name;
  state_word_ = name_changed;
  return 1;
}

void Register_Item::take_attributes() {
  attribute_word_ = 0;
  if (register_ == nullptr)
    return;
  if (register_->bit_size() == 1)
    attribute_word_ = one_bit;
  if (!register_->is_writable())
    attribute_word_ |= read_only;
}

// Returns 1 without touching value or tag when there is no thread or register, so callers must
// have set both beforehand. Otherwise the code is the thread's own, with 0 for success.
uint16_t Register_Item::read(Unsigned_Bits &value, uint8_t &tag) {
  Thread *debuggee = debuggee_thread(thread_);
  if (debuggee == nullptr || register_ == nullptr)
    return 1;
  return debuggee->get_register(value, *register_, tag);
}

uint16_t Register_Item::write(const Unsigned_Bits &value) {
  Thread *debuggee = debuggee_thread(thread_);
  if (debuggee == nullptr || register_ == nullptr)
    return 1;
  return debuggee->set_register(value, *register_);
}

IString Register_Item::hex_text(const Unsigned_Bits &value) const {
  uint32_t bits = register_ != nullptr ? register_->bit_size() : 32;
  // Up to 4 bits take one digit, wider registers two digits for each started byte: 3 bits give 1
  // digit, 12 bits give 4 and 80 bits give 20. The text is then cut or zero-filled at the front,
  // where the high digits are.
  size_t digits = bits < 5 ? 1 : 2 * ((bits + 7) / 8);
  std::string text = value.to_hex_string().str();
  if (text.size() > digits)
    text.erase(0, text.size() - digits);
  else
    text.insert(0, digits - text.size(), '0');
  return IString(text);
}

uint32_t Register_Item::write_entry(const Unsigned_Bits &value) {
  if (write(value) != 0)
    return 1;
  // value_ keeps the old bits here; the next refresh reads back what the register really holds,
  // and this mark makes it report even if that equals value_.
  write_pending_ = 1;
  return 0;
}

void Register_Item::take_first_value() {
  read(value_, tag_);
  value_text_ = hex_text(value_);
  state_word_ = row_new;
  take_attributes();
}

uint32_t Register_Item::refresh_integer() {
  // Starting from the stored value and tag means that a read which gives up early compares as
  // unchanged instead of showing an empty value.
  Unsigned_Bits value = value_;
  uint8_t tag = tag_;
  read(value, tag);
  if (write_pending_ == 0 && value == value_ && tag == tag_)
    return 0;
  state_word_ = value_changed;
  write_pending_ = 0;
  tag_ = tag;
  value_text_ = hex_text(value);
  value_ = value;
  return 1;
}

Integer_Register_Item::Integer_Register_Item(const HSL_Register *reg, EPDC_Thread *thread,
                                             uint32_t row_number, EPDC_Registers *registers,
                                             uint32_t group_number)
    : Register_Item(reg, thread, row_number, registers, group_number) {
  // Overrides the kind taken from the register, which keeps name_text() from adding a physical
  // name.
  kind_ = 0;
  take_first_value();
}

uint32_t Integer_Register_Item::set_value(const IString &given) {
  if (!register_->is_writable())
    return 2;
  std::string text = without_prefix(given.str());
  // The sign is refused by hand because "%X" in sscanf would accept one and negate the number.
  if (given.length() == 0 || text.empty() || has_sign(given.str()))
    return 1;
  uint32_t bits = register_->bit_size();
  unsigned number = 0;
  char rest[2] = {};
  Unsigned_Bits value;
  if (bits == 32 || bits == 16) {
    if (!fit_digits(text, bits / 4))
      return 1;
    // The extra "%1s" catches leftovers: "12G4" reads 12 and then "G", which makes two conversions
    // instead of one and is refused.
    if (std::sscanf(text.c_str(), bits == 32 ? "%8X %1s" : "%4X %1s", &number, rest) != 1)
      return 1;
    value = bits == 32 ? Unsigned_Bits(uint32_t(number)) : Unsigned_Bits(uint16_t(number));
  } else if (bits >= 1 && bits < 5) {
    if (text.size() > 1 && !fit_digits(text, 1))
      return 1;
    if (std::sscanf(text.c_str(), "%1X %1s", &number, rest) != 1)
      return 1;
    // The digit must fit the width: with 3 bits the limit is 7, so "7" passes and "8" is refused.
    if (number > (1u << bits) - 1)
      return 1;
    value = Unsigned_Bits(uint16_t(number));
  } else {
    return 1;
  }
  // A new instruction address goes through the register list instead of write_entry(), so
  // write_pending_ is not set here. The text passed on is already zero-filled to 8 or 4 digits.
  if (register_->is_instruction_pointer() && (bits == 32 || bits == 16))
    return registers_->set_instruction_address(IString(text), *register_);
  return write_entry(value);
}

Float_Register_Item::Float_Register_Item(const HSL_Register *reg, EPDC_Thread *thread,
                                         uint32_t row_number, EPDC_Registers *registers,
                                         uint32_t group_number)
    : Register_Item(reg, thread, row_number, registers, group_number) {
  // Set before the list's default is applied, because set_representation() ignores values other
  // than 1 and 8 and would otherwise leave no usable representation.
  representation_ = 8;
  if (registers_ != nullptr)
    set_representation(registers_->default_representation(2));
  if (read(value_, tag_) != 0)
    tag_ = tag_empty;
  refresh_physical_name();
  build_value_text();
  // Must follow refresh_physical_name(), which may have set name_changed; a first showing has to
  // count as a new row.
  state_word_ = row_new;
  take_attributes();
}

// Takes 8 for formatted numbers and 1 for plain hexadecimal. It returns 1 on a real change but
// leaves value_text_ alone, so the text has to be rebuilt separately.
uint32_t Float_Register_Item::set_representation(uint8_t representation) {
  if ((representation != 1 && representation != 8) || representation == representation_)
    return 0;
  representation_ = representation;
  return 1;
}

void Float_Register_Item::build_value_text() {
  if (tag_ == tag_empty) {
    value_text_ = registers_ != nullptr ? registers_->empty_text() : IString();
    return;
  }
  uint32_t bits = register_->bit_size();
  std::array<uint8_t, 16> bytes{};
  uint32_t count = value_.byte_count() < bytes.size() ? value_.byte_count() : 16;
  std::memcpy(bytes.data(), value_.resolved(), count);
  if (representation_ == 8) {
    value_text_ =
        IString(bits > 64 ? extended_text(bytes.data()) : double_text(bytes.data(), count));
    return;
  }
  std::string text = "0x";
  char digits[4];
  // Runs from the highest byte down, since the value is stored lowest byte first; bytes F8 3F of a
  // 16-bit value would show as 0x3FF8.
  for (uint32_t i = bits / 8; i-- > 0;) {
    std::snprintf(digits, sizeof digits, "%2.2X", bytes[i]);
    text += digits;
  }
  value_text_ = IString(text);
}

uint32_t Float_Register_Item::refresh() {
  Unsigned_Bits value;
  uint8_t tag = 0;
  // A failed read keeps the old value, text and write_pending_, so an edit is still reported once
  // a read succeeds. Past this point register_ is known to be non-null, because read() fails
  // without one.
  if (read(value, tag) != 0)
    return 0;
  if (write_pending_ == 0 && value == value_ && tag == tag_)
    return 0;
  state_word_ = value_changed;
  write_pending_ = 0;
  tag_ = tag;
  value_ = value;
  // The list asks for the physical name right after, and notes it apart.
  if (register_->is_computed())
    state_word_ = name_changed;
  build_value_text();
  return 1;
}

uint32_t Float_Register_Item::set_value(const IString &given) {
  if (!register_->is_writable())
    return 2;
  std::string text = without_prefix(given.str());
  if (given.length() == 0 || text.empty())
    return 1;
  // A register tagged empty has no value to edit and is refused like a read-only one.
  if (tag_ == tag_empty)
    return 2;
  uint32_t bits = register_->bit_size();
  char rest[2] = {};
  Unsigned_Bits value;
  if (representation_ == 8 && bits > 64) {
    long double number = 0;
    if (std::sscanf(text.c_str(), "%28LE %1s", &number, rest) != 1)
      return 1;
    value = Unsigned_Bits(&number, bits);
  } else if (representation_ == 8) {
    double number = 0;
    if (std::sscanf(text.c_str(), "%24lE %1s", &number, rest) != 1)
      return 1;
    value = Unsigned_Bits(number);
  } else {
    if (has_sign(text))
      return 1;
    text = without_prefix(text);
    if (text.empty() || !all_hex(text))
      return 1;
    size_t n = bits / 4;
    if (text.size() > n) {
      if (text.find_first_not_of('0') < text.size() - n)
        return 1;
      text.erase(0, text.size() - n);
    }
    static const char hex_digits[] = "0123456789ABCDEF";
    std::array<uint8_t, 16> bytes{};
    size_t k = 0;
    // Fills the bytes from the last digit backwards: even k is the low half of a byte, odd k the
    // high half. "3FF8" gives F8 in byte 0 and 3F in byte 1, and a shorter text leaves the high
    // bytes zero. all_hex() has made sure that strchr() finds the character.
    for (size_t i = text.size(); i-- > 0; ++k) {
      char c = char(std::toupper(static_cast<unsigned char>(text[i])));
      uint8_t digit = uint8_t(std::strchr(hex_digits, c) - hex_digits);
      bytes[k / 2] |= uint8_t(k % 2 == 0 ? digit : digit << 4);
    }
    value = Unsigned_Bits(bytes.data(), bits);
  }
  return write_entry(value);
}

Field_Register_Item::Field_Register_Item(const HSL_Register *reg, EPDC_Thread *thread,
                                         uint32_t row_number, EPDC_Registers *registers,
                                         uint32_t group_number)
    : Register_Item(reg, thread, row_number, registers, group_number) {
  take_first_value();
}

uint32_t Field_Register_Item::set_value(const IString &given) {
  if (!register_->is_writable())
    return 2;
  std::string text = given.str();
  size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  // For an empty text find_last_not_of() gives npos, and adding 1 wraps to 0, so the erase does
  // nothing.
  text.erase(text.find_last_not_of(' ') + 1);
  text = without_prefix(text);
  if (given.length() == 0 || text.empty() || !all_hex(text))
    return 1;
  uint32_t bits = register_->bit_size();
  // Widths outside 1 to 4 bits accept just 0 and 1.
  uint32_t largest = bits >= 1 && bits <= 4 ? (1u << bits) - 1 : 1;
  uint32_t number = 0;
  for (char c : text) {
    number = number * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(c))
                                        ? c - '0'
                                        : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    // Testing after each digit keeps number at 15 or less before the next multiplication, so long
    // input cannot overflow. With 3 bits "0007" passes, while "10" reaches 16 and is refused.
    if (number > largest)
      return 1;
  }
  return write_entry(Unsigned_Bits(number));
}
