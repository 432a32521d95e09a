// Registers as the load steps and the value updates reach them.
#include "eval/debug_types.h"
#include "eval/eval_services.h"
#include "eval/load_steps.h"

#include <cstring>

namespace orx::cx {

namespace {

// The register's class and width, and whether its width is usable: 0, 9 or 1.
uint16_t registerShape(DbgContext context, const void *reg, uint16_t *cls, uint16_t *bits) {
  if (DbgExprGetRegisterType(context, reg, cls, bits) != 0)
    return 9;
  if (*bits > 7 && *bits % 8 != 0)
    return 1;
  return 0;
}

} // namespace

uint16_t registerFind(DbgContext context, const char *name, const void **reg) {
  return DbgExprFindRegister(context, name, reg) == 0 ? 0 : 99;
}

uint16_t registerTypeCode(DbgContext context, const void *reg, DbgTypeId *type) {
  uint16_t cls = 0, bits = 0;
  if (const uint16_t code = registerShape(context, reg, &cls, &bits); code != 0)
    return code;
  if (cls == 1 && bits <= 32) {
    const uint32_t bytes = (bits + 7) / 8;
    if (bytes == 3)
      return 1;
    *type = primitiveType(bytes == 1 ? codeUChar : bytes == 2 ? codeUShort : codeULong);
    return 0;
  }
  if (cls == 2) {
    *type = primitiveType(codeLongDouble);
    return 0;
  }
  return 1;
}

uint16_t registerSize(DbgContext context, const void *reg, uint32_t *size) {
  uint16_t cls = 0, bits = 0;
  if (const uint16_t code = registerShape(context, reg, &cls, &bits); code != 0)
    return code;
  if (cls == 1 && bits <= 32) {
    const uint32_t bytes = (bits + 7) / 8;
    if (bytes == 1 || bytes == 2 || bytes == 4)
      *size = bytes;
    return 0;
  }
  if (cls == 2 && (bits == 80 || bits == 128)) {
    *size = 16;
    return 0;
  }
  return 1;
}

uint16_t registerRead(const void *reg, uint32_t *value, unsigned char *bytes, DbgContext context) {
  unsigned char raw[16] = {};
  *value = 0;
  std::memset(bytes, 0, 12);
  const uint16_t code = DbgExprReadRegister(context, reg, raw);
  // Code 10 is a register the thread cannot supply now: its value is not available, which is
  // not the same as a value of 0.
  if (code == 10)
    return 10;
  if (code == 12)
    return 13;
  if (code != 0)
    return 9;
  uint16_t cls = 0, bits = 0;
  if (DbgExprGetRegisterType(context, reg, &cls, &bits) != 0)
    return 9;
  if (cls == 1) {
    if (bits >= 1 && bits <= 8)
      *value = raw[0] & ((1u << bits) - 1);
    else if (bits == 16)
      *value = static_cast<uint32_t>(raw[0] | raw[1] << 8);
    else if (bits == 32)
      std::memcpy(value, raw, 4);
    else
      return 1;
    std::memcpy(bytes, value, 4);
    return 0;
  }
  if (cls == 2 && (bits == 16 || bits == 80)) {
    std::memcpy(bytes, raw, 12);
    return 0;
  }
  return 1;
}

uint16_t registerWrite(const void *reg, const unsigned char *bytes, uint32_t size,
                       DbgContext context) {
  uint32_t registerBytes = 0;
  const uint16_t sized = registerSize(context, reg, &registerBytes);
  if (sized != 0)
    return sized;
  if (size > registerBytes)
    return 99;
  uint16_t cls = 0, bits = 0;
  if (DbgExprGetRegisterType(context, reg, &cls, &bits) != 0)
    return 9;
  if (size != 1 && size != 2 && size != 4 && size != 10 && size != 16)
    return 99;
  unsigned char out[16] = {};
  std::memcpy(out, bytes, size);
  // A register of fewer than 8 bits takes its bits at the top of the byte.
  if (bits >= 1 && bits <= 7)
    out[0] = static_cast<unsigned char>((out[0] & ((1u << bits) - 1)) << (8 - bits));
  DbgExprWriteRegister(context, reg, out);
  return 0;
}

} // namespace orx::cx
