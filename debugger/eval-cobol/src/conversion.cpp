// Value conversion between the evaluator's basic types and pointers, alias
// resolution, and pointers read for display.
#include "cob_eval.hpp"
#include "readers/type_records.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a register or byte value into a requested primitive type, follows alias chains to the type
// behind them, and turns stored pointers into flat addresses. A conversion first gathers the
// source bytes, then picks a path by source type: hex digits, pointer, integer or float, with
// integers passing through a 64-bit intermediate. The shared evaluator state steers the result:
// mode 1 treats pointers as 16-bit selector and offset pairs, and validating replaces byte values
// with zeros. Failures come back as internal statuses, so callers must check them before using the
// output.
bool is_integer(uint32_t n) {
  return n == prim_int8 || n == prim_int16 || n == prim_int32 || n == prim_uint8 ||
         n == prim_uint16 || n == prim_uint32;
}
bool is_signed(uint32_t n) { return n == prim_int8 || n == prim_int16 || n == prim_int32; }
bool is_float(uint32_t n) { return n == prim_float4 || n == prim_float8 || n == prim_float10; }
uint32_t width_of(uint32_t n) { return cob_type_size(prim(n)); }

// Widens to 64 bits by the type's own signedness: the byte FF gives -1 as prim_int8 but 255 as
// prim_uint8. The default case reads four unsigned bytes, so callers check is_integer first.
int64_t integer_value(const unsigned char *b, uint32_t n) {
  switch (n) {
  case prim_int8:
    return static_cast<int8_t>(b[0]);
  case prim_uint8:
    return b[0];
  case prim_int16: {
    int16_t v;
    std::memcpy(&v, b, 2);
    return v;
  }
  case prim_uint16: {
    uint16_t v;
    std::memcpy(&v, b, 2);
    return v;
  }
  case prim_int32: {
    int32_t v;
    std::memcpy(&v, b, 4);
    return v;
  }
  default: {
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
  }
  }
}

long double float_value(const unsigned char *b, uint32_t n) {
  if (n == prim_float4) {
    float v;
    std::memcpy(&v, b, 4);
    return v;
  }
  if (n == prim_float8) {
    double v;
    std::memcpy(&v, b, 8);
    return v;
  }
  // The ten-byte form may be shorter than a long double, so the rest is zeroed before the copy.
  long double v = 0;
  std::memcpy(&v, b, 10);
  return v;
}

void store_float(unsigned char *out, uint32_t n, long double v) {
  if (n == prim_float4) {
    const auto f = static_cast<float>(v);
    std::memcpy(out, &f, 4);
  } else if (n == prim_float8) {
    const auto d = static_cast<double>(v);
    std::memcpy(out, &d, 8);
  } else {
    std::memset(out, 0, 16);
    std::memcpy(out, &v, 10);
  }
}

// Truncation toward zero through a 64-bit integer; a value outside it is refused.
bool truncate(long double v, int64_t *out) {
  // The bounds lie just inside the 64-bit range, because casting a value beyond it is undefined.
  // NaN and infinities are refused too; -1.9 becomes -1.
  if (!std::isfinite(v) || v >= 9.2e18L || v <= -9.2e18L)
    return false;
  *out = static_cast<int64_t>(v);
  return true;
}

} // namespace

// Reads the bytes as one number, most significant first, and stores it in the machine's order. The
// bytes 00 00 12 34 skip two zeros and give 0x1234; empty or all-zero input gives 0.
uint16_t cob_hex_to_integer(const unsigned char *bytes, uint32_t count, void *out,
                            uint32_t target) {
  const bool pointer = target >= 0x80 && (target & 0x60) != 0;
  if (!pointer && !is_integer(target))
    return cob_unsupported;
  // Leading zero bytes do not count; more than eight digits are out of range.
  uint32_t first = 0;
  while (first < count && bytes[first] == 0)
    ++first;
  if (count - first > 4)
    return cob_no_fit;
  uint32_t value = 0;
  for (uint32_t i = first; i < count; ++i)
    value = value << 8 | bytes[i];
  if (pointer) {
    std::memcpy(out, &value, 4);
    return cob_ok;
  }
  // Eight digits can fill all 32 bits, so a signed target refuses values from 80000000 up instead
  // of turning them negative.
  if (is_signed(target) && value > 0x7FFFFFFFu)
    return cob_no_fit;
  std::memcpy(out, &value, width_of(target));
  return cob_ok;
}

// Takes the digits as the float's raw bit pattern, not as a number to convert, which is why the
// count must match exactly. For prim_float4, 3F 80 00 00 is reversed to 00 00 80 3F, which is 1.0.
uint16_t cob_hex_to_float(const unsigned char *bytes, uint32_t count, uint32_t required,
                          uint32_t target, void *out) {
  if (!is_float(target))
    return cob_unsupported;
  if (count != required)
    return cob_no_fit;
  std::vector<unsigned char> reversed(bytes, bytes + count);
  cob_reverse_bytes(reversed.data(), count);
  std::memcpy(out, reversed.data(), target == prim_float10 ? 10 : count);
  return cob_ok;
}

// Answers the entry reached and stores its type in final_type. When the chain ends in a primitive,
// the answer is the last alias entry, so test final_type before reading the entry as the target's.
// A primitive passed in gives null with final_type set to it; a failed fetch also gives null, with
// final_type at the type that could not be fetched.
const void *cob_resolve_alias(DbgTypeId type, DbgTypeId *final_type) {
  *final_type = type;
  const void *entry = nullptr;
  // The hop limit ends the walk when aliases form a cycle.
  for (int hops = 0; hops < 64 && !is_primitive(type); ++hops) {
    if (svc::type_entry(type, &entry) != 0 || entry == nullptr)
      return nullptr;
    if (entry_kind(entry) != entry_alias)
      break;
    type = static_cast<const User_Type *>(entry)->target_type;
    *final_type = type;
    if (is_primitive(type))
      return entry;
  }
  return entry;
}

DbgTypeId cob_resolved_pair(DbgTypeId type) {
  DbgTypeId final_type;
  cob_resolve_alias(type, &final_type);
  return final_type;
}

// Memory values are refused, so the caller has to load them into bytes first. The result is
// already given its target type and zeroed bytes before the type checks, so it is changed even
// when a later check fails.
uint16_t cob_convert_value(const CobValue *source, uint32_t target, CobValue *result) {
  if (source == nullptr || result == nullptr)
    return cob_no_memory;
  const uint32_t size = cob_type_size(prim(target));
  if (size == 0)
    return cob_no_memory;
  std::vector<unsigned char> bytes;
  DbgTypeId from = source->type;
  switch (source->kind) {
  case cob_memory:
    return cob_unsupported;
  case cob_register: {
    const uint16_t status = cob_register_bytes(source->reg, bytes);
    if (status != 0)
      return status;
    from = cob_resolved_pair(from);
    break;
  }
  case cob_bytes:
    // No real bytes are needed while validating: zeros stand in, so the type checks below still
    // run.
    if (validating()) {
      bytes.assign(16, 0);
    } else {
      if (!source->holds_bytes)
        return cob_no_bytes;
      bytes = source->bytes;
    }
    break;
  default:
    return cob_no_memory;
  }
  result->bytes.assign(std::max<uint32_t>(size, 4), 0);
  result->bytes.resize(size);
  result->holds_bytes = true;
  result->type = prim(target);
  result->kind = cob_bytes;
  if (!is_primitive(from))
    return cob_unsupported;
  const uint32_t n = from.index;
  const bool from_pointer = is_prim_pointer(from) && n != prim_hex;
  const bool to_pointer = target >= 0x80 && (target & 0x60) != 0;
  if (cob().mode == 1 && (from_pointer || to_pointer))
    return cob_unsupported;
  // Short values are padded so the fixed-size reads below, up to ten bytes, stay inside the
  // buffer.
  bytes.resize(std::max<size_t>(bytes.size(), 16), 0);
  const unsigned char *b = bytes.data();
  unsigned char *out = result->bytes.data();
  if (n == prim_hex) {
    // The count comes from the source because the padding would otherwise pass for digits: 12 34
    // followed by fourteen zero bytes would be refused as too long.
    const auto count = static_cast<uint32_t>(
        source->kind == cob_bytes && !validating() ? source->bytes.size() : bytes.size());
    if (is_float(target))
      return cob_hex_to_float(b, count, size, target, out);
    return cob_hex_to_integer(b, count, out, target);
  }
  int64_t value = 0;
  if (from_pointer) {
    uint32_t v;
    std::memcpy(&v, b, 4);
    if (is_float(target)) {
      store_float(out, target, v);
      return cob_ok;
    }
    if (!to_pointer && !is_integer(target))
      return cob_unsupported;
    // A narrower integer target takes the low bytes of the address; bytes past the fourth in a
    // wider target stay zero.
    std::memcpy(out, &v, std::min<uint32_t>(size, to_pointer ? 4 : width_of(target)));
    return cob_ok;
  }
  if (is_integer(n)) {
    value = integer_value(b, n);
  } else if (is_float(n)) {
    if (is_float(target)) {
      store_float(out, target, float_value(b, n));
      return cob_ok;
    }
    if (!truncate(float_value(b, n), &value))
      return cob_no_fit;
  } else {
    return cob_unsupported;
  }
  if (is_float(target)) {
    store_float(out, target, static_cast<long double>(value));
    return cob_ok;
  }
  if (!to_pointer && !is_integer(target))
    return cob_unsupported;
  // The low bytes are kept without a range check, so 70000 stored as prim_int16 becomes 4464,
  // while -2 stays -2 in any signed width.
  const auto low = static_cast<uint32_t>(value);
  std::memcpy(out, &low, std::min<uint32_t>(size, to_pointer ? 4 : width_of(target)));
  return cob_ok;
}

// Reads the pointer stored at the address and answers a flat one. A failed read gives
// cob_short_read, but a read that succeeds with too few bytes gives cob_no_memory.
uint16_t cob_read_pointer(uint32_t address, bool far_pointer, uint32_t *out) {
  unsigned char b[6] = {};
  auto read = [&](uint32_t length) -> uint16_t {
    uint32_t count = 0;
    if (svc::read_memory(address, length, b, &count) != 0)
      return cob_short_read;
    return count < length ? cob_no_memory : cob_ok;
  };
  if (cob().mode != 1) {
    const uint16_t status = read(far_pointer ? 6 : 4);
    if (status != 0)
      return status;
    // Outside mode 1 the first four bytes are already the flat offset; a far pointer's last two
    // are read but dropped.
    std::memcpy(out, b, 4);
    return cob_ok;
  }
  uint16_t selector = 0;
  uint16_t offset = 0;
  if (far_pointer) {
    if (const uint16_t status = read(4); status != 0)
      return status;
    std::memcpy(&offset, b, 2);
    std::memcpy(&selector, b + 2, 2);
  } else {
    if (const uint16_t status = read(2); status != 0)
      return status;
    std::memcpy(&offset, b, 2);
    uint32_t own_offset = 0;
    // A near pointer holds no selector, so it borrows the one covering the place where it is
    // stored; own_offset is not used.
    if (svc::address_range(address, &selector, &own_offset) != 0)
      return cob_service_failed;
  }
  if (svc::convert_address(selector, offset, out) != 0)
    return cob_service_failed;
  return cob_ok;
}

// Rewrites the value bytes in place when they hold a pointer that needs converting, and otherwise
// leaves them as they are with cob_ok. The two-byte case goes back to memory, since its selector
// depends on the address it was read from.
uint16_t cob_pointer_for_display(uint32_t size, uint32_t address, unsigned char *bytes,
                                 DbgTypeId type) {
  if (size == 2) {
    bool pointer = is_primitive(type) && type.index >= 0x80 && (type.index & 0x20) != 0;
    if (!is_primitive(type)) {
      const void *entry = cob_entry(type);
      pointer = entry != nullptr && entry_kind(entry) == entry_pointer;
    }
    if (pointer) {
      uint32_t flat = 0;
      if (cob_read_pointer(address, false, &flat) != 0)
        return cob_no_bytes;
      // The value bytes now hold the flat address (the caller's buffer holds
      // at least 4 bytes); it is not converted a second time.
      std::memcpy(bytes, &flat, 4);
      return cob_ok;
    }
  }
  // Outside mode 1 a pointer this wide is already flat, and a pending text result is not to be
  // altered.
  if (cob().mode != 1 || cob().text_result != 0 || size < 4)
    return cob_ok;
  bool convert = is_prim_pointer(type);
  if (!is_primitive(type)) {
    const void *entry = cob_entry(type);
    convert = entry != nullptr && entry_kind(entry) == entry_pointer;
  }
  if (!convert)
    return cob_ok;
  // The offset comes first and the selector second, the same layout cob_read_pointer uses for far
  // pointers in mode 1.
  uint16_t offset = 0;
  uint16_t selector = 0;
  std::memcpy(&offset, bytes, 2);
  std::memcpy(&selector, bytes + 2, 2);
  uint32_t flat = 0;
  if (svc::convert_address(selector, offset, &flat) != 0)
    return cob_service_failed;
  std::memcpy(bytes, &flat, 4);
  return cob_ok;
}
