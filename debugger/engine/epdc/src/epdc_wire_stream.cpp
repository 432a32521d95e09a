#include "epdc_wire_stream.hpp"

uint32_t EPDC_Wire_Stream::get_u32() { return __builtin_bswap32(EPDC_Stream::get_u32()); }

int32_t EPDC_Wire_Stream::get_u16() { return swap_bytes16(uint16_t(EPDC_Stream::get_u16())); }

uint32_t EPDC_Wire_Stream::get_u32_second() {
  return __builtin_bswap32(EPDC_Stream::get_u32_second());
}

void EPDC_Wire_Stream::put_u32(uint32_t value) { EPDC_Stream::put_u32(__builtin_bswap32(value)); }

void EPDC_Wire_Stream::put_u16(uint16_t value) {
  EPDC_Stream::put_u16(uint16_t(swap_bytes16(value)));
}

EPDC_Wire_Stream::~EPDC_Wire_Stream() = default;

uint32_t EPDC_Wire_Stream::text_encoding() const { return EPDC_Stream::text_encoding(); }
