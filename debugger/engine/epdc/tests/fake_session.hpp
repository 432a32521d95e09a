// A session stand-in that makes wire streams with a chosen text encoding.
#pragma once

#include "codec/epdc_stream_factory.hpp"
#include "codec/epdc_wire_stream.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class Fake_Session : public EPDC_Stream_Factory {
public:
  explicit Fake_Session(uint32_t encoding = 0x80) : encoding(encoding) {}
  std::unique_ptr<EPDC_Stream> make_stream(uint8_t kind, uint32_t length,
                                           const void *source) override {
    ++streams_made;
    return std::make_unique<EPDC_Wire_Stream>(kind, length, source, encoding);
  }
  uint32_t text_encoding() const override { return encoding; }

  uint32_t encoding;
  int streams_made = 0;
};

// Big-endian field readers over packet bytes, independent of the stream code.
inline uint32_t be32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint16_t be16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
