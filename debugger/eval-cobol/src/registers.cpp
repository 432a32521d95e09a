// Machine registers: found, typed, read and written through the engine.
#include "cob_eval.hpp"

#include <cstring>

uint16_t cob_find_register(const char *name, const void **reg) {
  *reg = nullptr;
  // A call that succeeds without a register counts as not found, so *reg is non-null exactly when
  // the status is cob_ok.
  if (svc::find_register(name, reg) != 0 || *reg == nullptr) {
    *reg = nullptr;
    return cob_no_memory;
  }
  return cob_ok;
}

uint16_t cob_register_type(const void *reg, DbgTypeId *type) {
  uint16_t value_class = 0;
  uint16_t bits = 0;
  if (svc::register_type(reg, &value_class, &bits) != 0)
    return cob_service_failed;
  if (value_class == 1) {
    // Widths are rounded up to whole bytes: 1 bit gives the 8-bit type and 12 bits the 16-bit one,
    // while 24 bits make 3 bytes and are refused.
    switch ((bits + 7) / 8) {
    case 1:
      *type = prim(prim_uint8);
      return cob_ok;
    case 2:
      *type = prim(prim_uint16);
      return cob_ok;
    case 4:
      *type = prim(prim_uint32);
      return cob_ok;
    default:
      return cob_unsupported;
    }
  }
  if (value_class == 2) {
    *type = prim(prim_float10);
    return cob_ok;
  }
  return cob_unsupported;
}

uint16_t cob_register_size(const void *reg, uint32_t *bytes) {
  uint16_t value_class = 0;
  uint16_t bits = 0;
  if (svc::register_type(reg, &value_class, &bits) != 0)
    return cob_service_failed;
  // Registers below 8 bits pass and occupy one byte. Wider ones must be whole bytes.
  if (bits > 7 && bits % 8 != 0)
    return cob_unsupported;
  const uint32_t size = (bits + 7u) / 8u;
  if (value_class == 1 && (size == 1 || size == 2 || size == 4)) {
    *bytes = size;
    return cob_ok;
  }
  // Ten significant bytes are still reported as 16, the size cob_register_bytes delivers.
  if (value_class == 2 && (size == 10 || size == 16)) {
    *bytes = 16;
    return cob_ok;
  }
  return cob_unsupported;
}

// Fills value for class 1 or ten for class 2 and leaves the other alone, so the caller should set
// both beforehand.
uint16_t cob_read_register(const void *reg, uint32_t *value, unsigned char ten[10]) {
  unsigned char area[16] = {};
  const uint16_t code = svc::read_register(reg, area);
  if (code == 12)
    return cob_register_unavailable;
  // Code 10 counts as a successful read of zero. Both outputs are cleared because the class has
  // not been asked for yet.
  if (code == 10) {
    *value = 0;
    std::memset(ten, 0, 10);
    return cob_ok;
  }
  if (code != 0)
    return cob_service_failed;
  uint16_t value_class = 0;
  uint16_t bits = 0;
  if (svc::register_type(reg, &value_class, &bits) != 0)
    return cob_service_failed;
  // Bits above the register's width are masked off: 5 bits keep the mask 0x1F. Width 32 is taken
  // apart because shifting a 32-bit value by 32 is undefined.
  if (value_class == 1 && ((bits >= 1 && bits <= 8) || bits == 16 || bits == 32)) {
    uint32_t v = 0;
    std::memcpy(&v, area, 4);
    *value = bits == 32 ? v : v & ((1u << bits) - 1u);
    return cob_ok;
  }
  if (value_class == 2 && (bits == 80 || bits == 128)) {
    std::memcpy(ten, area, 10);
    return cob_ok;
  }
  return cob_unsupported;
}

uint16_t cob_register_bytes(const void *reg, std::vector<unsigned char> &bytes) {
  uint32_t value = 0;
  unsigned char ten[10] = {};
  const uint16_t status = cob_read_register(reg, &value, ten);
  if (status != 0)
    return status;
  DbgTypeId type;
  if (const uint16_t t = cob_register_type(reg, &type); t != 0)
    return t;
  // A floating register gives its ten bytes followed by six zeros. All others give four bytes,
  // however narrow the register is.
  if (type.index == prim_float10) {
    bytes.assign(16, 0);
    std::memcpy(bytes.data(), ten, 10);
  } else {
    bytes.assign(4, 0);
    std::memcpy(bytes.data(), &value, 4);
  }
  return cob_ok;
}

uint16_t cob_write_register(const void *reg, const unsigned char *bytes, uint32_t count) {
  uint32_t size = 0;
  if (const uint16_t status = cob_register_size(reg, &size); status != 0)
    return status;
  // Fewer bytes than the register holds are accepted, and the zeroed area supplies the rest. The
  // check also keeps the copy within the area.
  if (count > size)
    return cob_no_memory;
  if (count != 1 && count != 2 && count != 4 && count != 10 && count != 16)
    return cob_no_memory;
  unsigned char area[16] = {};
  std::memcpy(area, bytes, count);
  uint16_t value_class = 0;
  uint16_t bits = 0;
  if (svc::register_type(reg, &value_class, &bits) != 0)
    return cob_service_failed;
  // For a 3-bit register the value 5 is shifted by 5 and becomes 0xA0.
  if (bits >= 1 && bits <= 7) {
    // A register narrower than a byte takes the top bits.
    area[0] = static_cast<unsigned char>((area[0] & ((1u << bits) - 1u)) << (8 - bits));
  }
  if (svc::write_register(reg, area) != 0)
    return cob_no_memory;
  return cob_ok;
}
