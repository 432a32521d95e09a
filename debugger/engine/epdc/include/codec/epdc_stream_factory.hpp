// What the change lists need of the engine session.
#pragma once

#include <cstdint>
#include <memory>

class EPDC_Stream;

class EPDC_Stream_Factory {
public:
  // A new packet stream of the kind and length, over a copy of the source
  // when one is given, carrying the session's text encoding.
  virtual std::unique_ptr<EPDC_Stream> make_stream(uint8_t kind, uint32_t length,
                                                   const void *source) = 0;
  // The session's text-encoding word (0x40: texts are UTF-8 on the wire).
  virtual uint32_t text_encoding() const = 0;

protected:
  virtual ~EPDC_Stream_Factory() = default;
};
