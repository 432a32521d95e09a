/*
 * Holds an unsigned bit pattern of any width, either as a plain 32-bit value_ or, for other
 * widths, as a byte array owned through wide_. Whether wide_ is set decides the path in each
 * operation, and make_wide is where such an array is built. Ordering and arithmetic work on the
 * 32-bit form and report an assertion for a wide left operand, while equality, masking, hex output
 * and the floating-point views handle both. Wide bytes are stored least significant first.
 */
#include "cul/unsigned_bits.hpp"

#include "cul/cul_assert.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(sizeof(long double) == 16, "x87 80-bit format stored in 16 bytes");

namespace {
// An x87 extended number fills 10 of the 16 bytes; the other six are padding.
constexpr uint32_t x87_bytes = 10;
}

// Copies WIDTH bits, rounded up to whole bytes. The new array is complete before it replaces
// wide_.
void Unsigned_Bits::make_wide(uint32_t width, const void *bytes) {
  value_ = 0;
  width_ = width;
  auto wide = std::make_unique<Unsigned_Bits_Wide>();
  wide->byte_count = (width + 7) / 8;
  wide->bytes = std::make_unique<uint8_t[]>(wide->byte_count);
  if (wide->byte_count != 0) {
    std::memcpy(wide->bytes.get(), bytes, wide->byte_count);
    // Clears the unused high bits of the last byte, so that equality and is_zero see only real
    // bits. Width 12 takes two bytes and masks the second with 0xFF >> 4 = 0x0F.
    if (width % 8 != 0)
      wide->bytes[wide->byte_count - 1] &= uint8_t(0xFF >> (8 - width % 8));
  }
  wide_ = std::move(wide);
}

void Unsigned_Bits::init_long_double(long double value) {
  // Only the 10 bytes of the number are defined; the padding is not.
  uint8_t bytes[16] = {};
  std::memcpy(bytes, &value, x87_bytes);
  // The zeroed upper six bytes make equal numbers compare equal under memcmp.
  make_wide(128, bytes);
}

Unsigned_Bits::Unsigned_Bits(const void *bytes, uint32_t width) {
  // Exactly 32 bits stay in value_; narrower and broader widths both become wide.
  if (width == 32) {
    std::memcpy(&value_, bytes, 4);
    return;
  }
  make_wide(width, bytes);
}

Unsigned_Bits::Unsigned_Bits(const Unsigned_Bits &other)
    : value_(other.value_), width_(other.width_) {
  if (other.wide_)
    make_wide(other.width_, other.wide_->bytes.get());
}

Unsigned_Bits &Unsigned_Bits::operator=(const Unsigned_Bits &other) {
  // Without this test a self-assignment would free the array it is about to copy.
  if (this == &other)
    return *this;
  wide_.reset();
  value_ = other.value_;
  width_ = other.width_;
  if (other.wide_)
    make_wide(other.width_, other.wide_->bytes.get());
  return *this;
}

Unsigned_Bits::~Unsigned_Bits() = default;

bool Unsigned_Bits::operator==(const Unsigned_Bits &other) const {
  if (!wide_ && !other.wide_)
    return value_ == other.value_;
  // A wide pattern never equals a narrow one, even when their numeric values agree.
  if (!wide_ || !other.wide_ || width_ != other.width_)
    return false;
  return std::memcmp(wide_->bytes.get(), other.wide_->bytes.get(), wide_->byte_count) == 0;
}

bool Unsigned_Bits::operator<=(const Unsigned_Bits &other) const {
  if (wide_) {
    cul_assert_failed("Unsigned_Bits::< not yet supported for odd sizes");
    return false;
  }
  if (other.wide_)
    return false;
  return value_ <= other.value_;
}

bool Unsigned_Bits::operator>=(const Unsigned_Bits &other) const {
  if (wide_) {
    cul_assert_failed("Unsigned_Bits::> not yet supported for odd sizes");
    return false;
  }
  if (other.wide_)
    return false;
  return value_ >= other.value_;
}

Unsigned_Bits &Unsigned_Bits::operator+=(const Unsigned_Bits &other) {
  if (wide_ || other.wide_) {
    cul_assert_failed("Unsigned_Bits::+= not yet supported for odd sizes");
    return *this;
  }
  // Unsigned arithmetic wraps modulo 2^32: 0xFFFFFFFF + 1 gives 0.
  value_ += other.value_;
  return *this;
}

Unsigned_Bits &Unsigned_Bits::operator-=(const Unsigned_Bits &other) {
  if (wide_ || other.wide_) {
    cul_assert_failed("Unsigned_Bits::-= not yet supported for odd sizes");
    return *this;
  }
  value_ -= other.value_;
  return *this;
}

Unsigned_Bits operator+(const Unsigned_Bits &left, const Unsigned_Bits &right) {
  Unsigned_Bits result(left);
  result += right;
  return result;
}

Unsigned_Bits operator-(const Unsigned_Bits &left, const Unsigned_Bits &right) {
  Unsigned_Bits result(left);
  result -= right;
  return result;
}

Unsigned_Bits &Unsigned_Bits::operator&=(uint32_t mask) {
  if (!wide_) {
    value_ &= mask;
    return *this;
  }
  uint32_t n = std::min<uint32_t>(wide_->byte_count, 4);
  // Byte i meets mask bits 8i to 8i + 7, so mask 0xFF00 clears byte 0 and keeps byte 1.
  for (uint32_t i = 0; i < n; ++i)
    wide_->bytes[i] &= uint8_t(mask >> (8 * i));
  return *this;
}

bool Unsigned_Bits::is_zero() const {
  if (!wide_)
    return value_ == 0;
  const uint8_t *b = wide_->bytes.get();
  return std::all_of(b, b + wide_->byte_count, [](uint8_t x) { return x == 0; });
}

uint32_t Unsigned_Bits::low_word() const {
  if (!wide_)
    return value_;
  // Patterns shorter than four bytes are filled up with zeros at the high end.
  uint8_t bytes[4] = {};
  std::memcpy(bytes, wide_->bytes.get(), std::min<uint32_t>(wide_->byte_count, 4));
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

double Unsigned_Bits::as_double() const {
  // The bits are reinterpreted, not converted: value_ becomes the low half of the double's
  // pattern, so 1 gives the smallest denormal and not 1.0.
  if (!wide_)
    return std::bit_cast<double>(uint64_t(value_));
  uint8_t bytes[8] = {};
  std::memcpy(bytes, wide_->bytes.get(), std::min<uint32_t>(wide_->byte_count, 8));
  return std::bit_cast<double>(bytes);
}

long double Unsigned_Bits::as_long_double() const {
  uint8_t bytes[16] = {};
  if (!wide_)
    std::memcpy(bytes, &value_, 4);
  else
    std::memcpy(bytes, wide_->bytes.get(), std::min<uint32_t>(wide_->byte_count, x87_bytes));
  long double result = 0;
  // Gives the padding a fixed value too, since the copy below covers just the 10 number bytes.
  std::memset(&result, 0, sizeof result);
  std::memcpy(&result, bytes, x87_bytes);
  return result;
}

// OUT needs two characters per byte and one for the terminator. Leading zeros are kept: 0x1A2B is
// written as 00001A2B.
void Unsigned_Bits::write_hex(char *out) const {
  static const char digits[] = "0123456789ABCDEF";
  uint8_t narrow[4];
  const uint8_t *bytes = narrow;
  uint32_t n = 4;
  if (wide_) {
    bytes = wide_->bytes.get();
    n = wide_->byte_count;
  } else {
    for (int i = 0; i < 4; ++i)
      narrow[i] = uint8_t(value_ >> (8 * i));
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Walks from the last byte down, because the most significant byte is stored last but printed
    // first.
    uint8_t b = bytes[n - 1 - i];
    *out++ = digits[b >> 4];
    *out++ = digits[b & 0xF];
  }
  *out = '\0';
}

// The pointer leads into this object's own storage, so assigning to or destroying the object can
// leave it dangling.
void *Unsigned_Bits::resolved() {
  return wide_ ? static_cast<void *>(wide_->bytes.get()) : static_cast<void *>(&value_);
}

const void *Unsigned_Bits::resolved() const {
  return wide_ ? static_cast<const void *>(wide_->bytes.get()) : static_cast<const void *>(&value_);
}
