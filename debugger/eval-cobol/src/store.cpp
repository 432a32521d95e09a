// Storing a typed-in value (an evaluated literal or register) into a data
// item, a primitive item, a register or a pointer.
#include "cob_eval.hpp"
#include "readers/type_records.hpp"

#include <cstring>

namespace {

// The evaluation result as a value the conversions take.
CobValue source_value(const CobEvalResult &source) {
  CobValue v;
  // The address is not carried over, because cob_store_value lets through just register and byte
  // results. holds_bytes stays false for a register, whose value is found through reg.
  v.kind = source.kind;
  v.type = source.type;
  v.reg = source.reg;
  v.bytes = source.bytes;
  v.holds_bytes = source.kind == cob_bytes;
  return v;
}

// A refused write gives cob_write_failed, while a partial one gives the status the caller chose.
// The choice reaches the user: update turns cob_unsupported into 49, but cob_no_memory falls to
// its default, 48.
uint16_t write_exact(uint32_t address, uint32_t length, const void *bytes, uint16_t short_status) {
  uint32_t count = 0;
  if (svc::write_memory(address, length, bytes, &count) != 0)
    return cob_write_failed;
  return count < length ? short_status : uint16_t{cob_ok};
}

// Converts the source to a 32-bit flat address, then writes one of three layouts: four flat bytes,
// a 16-bit offset followed by a 16-bit selector, or a 16-bit offset alone.
uint16_t store_pointer(uint32_t address, const CobEvalResult &source, DbgTypeId target) {
  CobValue converted;
  const CobValue from = source_value(source);
  if (const uint16_t status = cob_convert_value(&from, prim_uint32, &converted); status != 0)
    return status;
  uint32_t value = 0;
  std::memcpy(&value, converted.bytes.data(), 4);
  const bool far_pointer = (target.index & 0x40) != 0;
  // In mode 2 a near pointer is the flat address itself, so it is written before any split into
  // selector and offset.
  if (cob().mode == 2 && !far_pointer)
    return write_exact(address, 4, &value, cob_unsupported);
  uint16_t selector = 0;
  uint32_t offset = 0;
  if (svc::address_range(value, &selector, &offset) != 0)
    return cob_service_failed;
  const auto offset16 = static_cast<uint16_t>(offset);
  // For selector 0x0017 and offset 0x1234, the offset goes to address and the selector to address
  // + 2. If the offset write fails, the selector is not touched.
  if (far_pointer) {
    if (const uint16_t status = write_exact(address, 2, &offset16, cob_no_memory); status != 0)
      return status;
    return write_exact(address + 2, 2, &selector, cob_unsupported);
  }
  return write_exact(address, 2, &offset16, cob_unsupported);
}

// Pointers branch off first because their layout depends on the mode as well as the type. Other
// values are converted to the target type and written at that type's size.
uint16_t store_primitive(uint32_t address, const CobEvalResult &source, DbgTypeId target) {
  if (is_prim_pointer(target))
    return store_pointer(address, source, target);
  CobValue converted;
  const CobValue from = source_value(source);
  if (const uint16_t status = cob_convert_value(&from, target.index, &converted); status != 0)
    return status;
  const uint32_t size = cob_type_size(target);
  // item_kind and update_register must be set before the store begins, as update does. For a
  // register item the address plays no part.
  if (cob().item_kind == cob_memory)
    return write_exact(address, size, converted.bytes.data(), cob_no_memory);
  if (cob().item_kind == cob_register)
    return cob_write_register(cob().update_register, converted.bytes.data(), size) == 0
               ? cob_ok
               : cob_no_memory;
  return cob_no_memory;
}

// Gives the last digit the zone of the digit before it.
void restore_last(unsigned char *digits) {
  // The sign lives in the zone of digit 17, so borrowing the zone of digit 16 removes it. With
  // 0x32 before it, a negative 0x75 becomes 0x35, a plain '5'.
  digits[17] = static_cast<unsigned char>((digits[17] & 0x0F) | (digits[16] & 0xF0));
}

// Describes source and target to QTRGCOBA, which converts into a working area, then cuts the
// item's own bytes out of that area according to the layout letter. Hexadecimal sources skip the
// conversion.
uint16_t store_item(uint32_t address, const std::string &desc, uint32_t length,
                    const CobEvalResult &source) {
  const CobAttributes a = cob_desc_attributes(desc.c_str());
  // A negative native digit has 0x40 added to its zone, so 0x35 becomes 0x75. On the host, 0x10
  // separates zone 0xD0 from 0xC0.
  const unsigned char sign_bit = a.host ? 0x10 : 0x40;
  CobItemForm form;
  if (const uint16_t status = cob_make_item_desc(desc.c_str(), length, form); status != 0)
    return status;
  const char letter = cob_skip_attributes(desc.c_str())[1];
  const uint32_t storage = form.storage_length;
  if (storage == 0 || storage > 0xFFFFFF)
    return cob_unsupported;
  // A hexadecimal literal is stored byte for byte, so its length must equal the storage exactly; 3
  // bytes for a 4-byte item give cob_no_fit.
  if (is_primitive(source.type) && source.type.index == prim_hex) {
    if (source.bytes.size() != storage)
      return cob_no_fit;
    std::vector<unsigned char> b = source.bytes;
    // These layouts take the bytes in reverse, so 12 34 is stored as 34 12. Letters o, n and t are
    // reversed whatever the host attribute, the others just for non-host items.
    if (letter == 'o' || letter == 'n' || letter == 't' ||
        (!a.host && (letter == 'i' || letter == 'j' || letter == 'w')))
      cob_reverse_bytes(b.data(), storage);
    return write_exact(address, storage, b.data(), cob_no_memory);
  }
  std::vector<unsigned char> work(std::max<uint32_t>(form.working_size, storage) + 1, 0);
  unsigned char *value = work.data() + form.value_offset;
  std::vector<unsigned char> bytes;
  if (source.kind == cob_register) {
    if (cob_register_bytes(source.reg, bytes) != 0)
      return cob_unsupported;
  } else {
    bytes = source.bytes;
  }
  if (!is_primitive(source.type))
    return cob_unsupported;
  CobItemDesc from{};
  std::vector<unsigned char> data;
  CobItemDesc target = form.desc;
  const uint32_t n = source.type.index;
  switch (n) {
  case prim_uint8:
  case prim_uint16:
  case prim_uint32:
  case prim_int32: {
    const uint32_t width = n == prim_uint8 ? 1 : n == prim_uint16 ? 2 : 4;
    // Padding to the full width keeps the widening from reading past a short source. The result is
    // always eight bytes, with the sign taken into account for prim_int32 alone.
    bytes.resize(std::max<size_t>(bytes.size(), width), 0);
    data.resize(8);
    cob_widen_binary(bytes.data(), width, data.data(), n == prim_int32, false);
    from.type = n == prim_int32 ? COBT_BINARY_SIGNED : COBT_BINARY_UNSIGNED;
    break;
  }
  case prim_number_text: {
    from.type = COBT_ZONED;
    data.assign(18, '0');
    // The first byte is the sign and the rest are digits, right-aligned over zeros. "-123" copies
    // 3 digits to positions 15 to 17, and the last, 0x33, then becomes 0x73.
    const size_t count = bytes.empty() ? 0 : bytes.size() - 1;
    if (count > 18)
      return cob_no_fit;
    std::memcpy(data.data() + 18 - count, bytes.data() + 1, count);
    // The source is a native zoned number whatever the target's form.
    if (!bytes.empty() && bytes[0] == '-')
      data[17] |= 0x40;
    break;
  }
  case prim_float8:
    from.type = COBT_FLOAT_LONG;
    data = bytes;
    data.resize(8, 0);
    break;
  case prim_text:
  case prim_zero_text:
  case prim_dbcs_text: {
    // Double-byte text goes just into double-byte items, and other text just into other items.
    if ((n == prim_dbcs_text) != form.dbcs)
      return cob_unsupported;
    from.type = COBT_ALPHANUMERIC;
    from.start = 1;
    from.length = static_cast<int32_t>(bytes.size());
    data = bytes;
    if (data.empty())
      data.push_back(' ');
    // Short double-byte text is padded here, and the target length is cut to the text so the
    // conversion leaves the padding alone. For 4 bytes in a 10-byte item the 6 spare bytes follow
    // the text, or, when justified, come first and value moves to offset 6.
    if (form.dbcs && !a.host && bytes.size() < storage) {
      const uint32_t spare = storage - static_cast<uint32_t>(bytes.size());
      const bool justified = length == 0 && a.justified;
      unsigned char *fill = justified ? work.data() : work.data() + bytes.size();
      for (uint32_t i = 0; i < spare; ++i)
        fill[i] = cob().dbcs_space[i % 2];
      if (justified)
        value = work.data() + spare;
      target.length = static_cast<int32_t>(bytes.size());
    }
    break;
  }
  default:
    return cob_unsupported;
  }
  if (QTRGCOBA(&from, data.data(), &target, value) != 0)
    return cob_unsupported;
  std::vector<unsigned char> item(storage);
  unsigned char *digits = value; // zoned working form: 18 digits
  // Copies the bytes that end just before end, which keeps the low-order part: a 5-byte item cut
  // at digits + 18 receives digits 13 to 17.
  auto tail = [&](const unsigned char *end, uint32_t count) {
    std::memcpy(item.data(), end - count, count);
  };
  switch (letter) {
  case 'f': {
    if (storage > 19)
      return cob_unsupported;
    // The sign must be read before restore_last wipes it. The host needs the exact zone test
    // because an unsigned 0xF0 zone also contains the 0x10 bit.
    const bool negative = (digits[17] & sign_bit) != 0 && (!a.host || (digits[17] & 0xF0) == 0xD0);
    restore_last(digits);
    // The sign takes its own byte after the digits, so -123 in 4 bytes is stored as "123-". 0x60
    // and 0x4E are the EBCDIC minus and plus.
    digits[18] = a.host ? (negative ? 0x60 : 0x4E) : (negative ? '-' : '+');
    tail(digits + 19, storage);
    break;
  }
  case 'h': {
    if (storage > 19)
      return cob_unsupported;
    const bool negative = (digits[17] & sign_bit) != 0 && (!a.host || (digits[17] & 0xF0) == 0xD0);
    restore_last(digits);
    tail(digits + 18, storage);
    // The sign replaces the leading byte: -123 in 4 bytes is first cut as "0123" and then becomes
    // "-123".
    item[0] = a.host ? (negative ? 0x60 : 0x4E) : (negative ? '-' : '+');
    break;
  }
  case 'q':
  case 'e':
  case 'g':
    if (storage > 18)
      return cob_unsupported;
    if (letter == 'g') {
      const unsigned char zone = digits[17] & 0xF0;
      restore_last(digits);
      tail(digits + 18, storage);
      // The sign zone moves from the last digit to the first. Native -123 in 3 bytes ends as 71 32
      // 33.
      item[0] = static_cast<unsigned char>((item[0] & 0x0F) | zone);
      break;
    }
    if (letter == 'q')
      restore_last(digits);
    tail(digits + 18, storage);
    break;
  case 'i':
  case 'j':
  case 'n':
  case 'o':
  case 't':
    if (storage > 8)
      return cob_unsupported;
    // Host i and j values have their low-order bytes at the end of the eight-byte result, the
    // others at the start. A 2-byte item therefore takes bytes 6 and 7, or bytes 0 and 1.
    if (a.host && (letter == 'i' || letter == 'j'))
      tail(value + 8, storage);
    else
      std::memcpy(item.data(), value, storage);
    break;
  case 'k':
  case 'l':
    if (storage > 10)
      return cob_unsupported;
    // The working value is ten bytes, right-aligned, so a 4-byte item takes bytes 6 to 9.
    tail(value + 10, storage);
    break;
  default:
    // A justified double-byte item is copied from the start of the working area, because value may
    // have moved past the padding in front of the text.
    std::memcpy(item.data(),
                form.dbcs && !a.host && length == 0 && a.justified ? work.data() : value, storage);
    break;
  }
  return write_exact(address, storage, item.data(), cob_no_memory);
}

} // namespace

// Follows aliases until the target is a primitive, an item or a pointer, then hands over to the
// matching store. The source must be a register or bytes, and rep has no effect on what is stored.
uint16_t cob_store_value(uint32_t address, const CobEvalResult &source, uint32_t length,
                         DbgTypeId target, uint16_t rep) {
  (void)rep;
  if (source.kind != cob_register && source.kind != cob_bytes)
    return cob_unsupported;
  // The limit of 64 steps ends a circular alias chain with cob_unsupported instead of looping
  // forever.
  for (int hops = 0; hops < 64; ++hops) {
    if (is_primitive(target))
      return store_primitive(address, source, target);
    const void *entry = nullptr;
    if (svc::type_entry(target, &entry) != 0)
      return cob_service_failed;
    if (entry == nullptr)
      return cob_no_memory;
    switch (entry_kind(entry)) {
    case entry_item:
      return store_item(address, cob_item_text(entry), length, source);
    case entry_pointer: {
      if (cob().item_kind != cob_memory)
        return cob_unsupported;
      const auto *p = static_cast<const Pointer_Type *>(entry);
      // A target type that is itself a primitive pointer is used as it stands. Otherwise the low
      // byte of the flags decides: 2 means far, anything else near.
      const DbgTypeId pointer = is_prim_pointer(p->target_type) ? p->target_type
                                : (p->flags & 0xFF) == 2        ? prim(prim_far_ptr)
                                                                : prim(prim_near_ptr);
      return store_pointer(address, source, pointer);
    }
    case entry_alias:
      target = static_cast<const User_Type *>(entry)->target_type;
      continue;
    default:
      return cob_unsupported;
    }
  }
  return cob_unsupported;
}
