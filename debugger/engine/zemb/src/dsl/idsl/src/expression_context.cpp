#include "idsl/expression_context.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/cul_exception.hpp"
#include "idsl/address_space.hpp"
#include "idsl/process.hpp"
#include "idsl/thread.hpp"

namespace {
constexpr uint16_t not_readable_now = 2;
}

Unsigned_Bits &Expression_Context::read_memory(Unsigned_Bits &out, CUL_Buffer &buffer,
                                               const Unsigned_Bits &address,
                                               const Unsigned_Bits &count) {
  Address_Space *space = thread_->process()->address_space();
  return out = Unsigned_Bits(space->read(buffer, address, count.low_word()));
}

Unsigned_Bits &Expression_Context::read_register(Unsigned_Bits &out, const HSL_Register &reg) {
  Unsigned_Bits value(0u);
  uint8_t tag = 0;
  const uint16_t code = thread_->get_register(value, reg, tag);
  if (code == not_readable_now)
    value = Unsigned_Bits(0u);
  else if (code != 0)
    throw CUL_Exception("zemb/src/dsl/idsl/idcmxpcn", 49, code);
  return out = value;
}
