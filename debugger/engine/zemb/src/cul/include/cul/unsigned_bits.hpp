// Unsigned value of a given width in bits: the engine's address and raw-value type.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>

class IString;

// Bytes of a value that is not 32 bits wide, least significant first.
struct Unsigned_Bits_Wide {
  uint32_t byte_count;
  std::unique_ptr<uint8_t[]> bytes;
};

// A narrow value (width 32) lives in one word; any other width keeps its bytes
// in a wide part. Arithmetic and ordering are defined for narrow values only.
class Unsigned_Bits {
public:
  Unsigned_Bits() = default;
  Unsigned_Bits(uint32_t value) : value_(value) {}
  // Width 16.
  template <class T>
  requires std::same_as<T, uint16_t>
  explicit Unsigned_Bits(T value) { make_wide(16, &value); }
  // Width 64: the number's bytes.
  template <class T>
  requires std::same_as<T, double>
  explicit Unsigned_Bits(T value) { make_wide(64, &value); }
  // Width 128: the number's 10 bytes and 6 zero bytes.
  template <class T>
  requires std::same_as<T, long double>
  explicit Unsigned_Bits(T value) { init_long_double(value); }
  // Width 32 takes the first four bytes as a narrow value; any other width
  // copies ceil(width / 8) bytes and clears the unused high bits.
  Unsigned_Bits(const void *bytes, uint32_t width);
  Unsigned_Bits(const Unsigned_Bits &other);
  Unsigned_Bits &operator=(const Unsigned_Bits &other);
  ~Unsigned_Bits();

  bool operator==(const Unsigned_Bits &other) const;
  bool operator<=(const Unsigned_Bits &other) const;
  bool operator>=(const Unsigned_Bits &other) const;
  Unsigned_Bits &operator+=(const Unsigned_Bits &other);
  Unsigned_Bits &operator-=(const Unsigned_Bits &other);
  Unsigned_Bits &operator&=(uint32_t mask);

  bool is_zero() const;
  uint32_t low_word() const;
  uint32_t as_address() const { return low_word(); }
  double as_double() const;
  long double as_long_double() const;
  // Most significant byte first, upper-case digits: 8 digits for a narrow value.
  IString to_hex_string() const;
  // Unsigned decimal text of a narrow value; a wide value leaves the text alone.
  void print(IString &text) const;
  // The bytes that hold the value.
  void *resolved();
  const void *resolved() const;

  bool is_wide() const { return wide_ != nullptr; }
  uint32_t width() const { return width_; }
  uint32_t byte_count() const { return wide_ ? wide_->byte_count : 4; }

private:
  void make_wide(uint32_t width, const void *bytes);
  void init_long_double(long double value);
  // Writes 2 digits per byte, most significant first, and a NUL.
  void write_hex(char *out) const;

  uint32_t value_ = 0;
  uint32_t width_ = 32;
  std::unique_ptr<Unsigned_Bits_Wide> wide_;
};

Unsigned_Bits operator+(const Unsigned_Bits &left, const Unsigned_Bits &right);
Unsigned_Bits operator-(const Unsigned_Bits &left, const Unsigned_Bits &right);
