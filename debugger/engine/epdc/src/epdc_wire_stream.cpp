#include "codec/epdc_wire_stream.hpp"

// Each operation is the base transfer with the bytes reversed.
uint32_t EPDC_Wire_Stream::get_u32() {
  uint32_t value;
  read_fixed<4>(&value);
  return __builtin_bswap32(value);
}

int32_t EPDC_Wire_Stream::get_u16() {
  uint16_t value;
  read_fixed<2>(&value);
  return swap_bytes16(value);
}

uint32_t EPDC_Wire_Stream::get_u32_second() { return EPDC_Wire_Stream::get_u32(); }

void EPDC_Wire_Stream::put_u32(uint32_t value) {
  value = __builtin_bswap32(value);
  write_fixed<4>(&value);
}

void EPDC_Wire_Stream::put_u16(uint16_t value) {
  value = uint16_t(swap_bytes16(value));
  write_fixed<2>(&value);
}

EPDC_Wire_Stream::~EPDC_Wire_Stream() = default;

uint32_t EPDC_Wire_Stream::text_encoding() const { return EPDC_Stream::text_encoding(); }
