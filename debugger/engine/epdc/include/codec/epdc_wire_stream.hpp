// The packet stream with big-endian integers, as EPDC puts them on the wire.
#pragma once

#include "codec/epdc_stream.hpp"

class EPDC_Wire_Stream : public EPDC_Stream {
public:
  using EPDC_Stream::EPDC_Stream;

  uint32_t get_u32() override;
  int32_t get_u16() override;
  uint32_t get_u32_second() override;
  void put_u32(uint32_t value) override;
  void put_u16(uint16_t value) override;
  ~EPDC_Wire_Stream() override;
  uint32_t text_encoding() const override;
};
