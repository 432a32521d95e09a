#include "codec/epdc_stream.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_text_encoding.hpp"
#include "cul/cul_exception.hpp"

#include <istring.hpp>

#include <cstring>
#include <string>

EPDC_Stream::EPDC_Stream(uint8_t kind, uint32_t length, const void *source, uint32_t text_encoding)
    : data_(std::make_unique<uint8_t[]>(size_t(length) + 1)), length_(length), kind_(kind),
      text_encoding_(text_encoding) {
  if (source != nullptr && length != 0)
    std::memcpy(data_.get(), source, length);
}

EPDC_Stream::~EPDC_Stream() = default;

void EPDC_Stream::throw_overflow() {
  CUL_THROW(CUL_OPERATION_FAILED); // the packet was sized too small
}

uint32_t EPDC_Stream::get_u32() {
  uint32_t value;
  read_fixed<4>(&value);
  return value;
}

int32_t EPDC_Stream::get_u16() {
  int16_t value;
  read_fixed<2>(&value);
  return value;
}

uint32_t EPDC_Stream::get_u32_second() { return EPDC_Stream::get_u32(); }

void EPDC_Stream::get_view_location(EPDC_View_Location &location) {
  location.part_id = uint16_t(get_u16());
  location.view = uint16_t(get_u16());
  location.file_index = get_u32();
  location.line = get_u32();
}

void EPDC_Stream::get_text(IString &text) {
  uint32_t count = uint16_t(get_u16());
  if (length_ - position_ < count) {
    position_ = length_;
    text = IString();
    return;
  }
  auto *bytes = reinterpret_cast<char *>(data_.get() + position_);
  position_ += count;
  if (text_encoding_ != EPDC_TEXT_UTF8) {
    text = IString(std::string(bytes, count));
    return;
  }
  std::string decoded(bytes, count);
  decoded.resize(utf8_decode(decoded.data(), decoded.data(), count));
  text = IString(std::move(decoded));
}

void EPDC_Stream::put_counted_text(const char *characters, uint32_t count) {
  uint32_t wire = text_wire_length(characters, count, text_encoding_);
  if (wire > 0xFFFF)
    CUL_THROW(CUL_OPERATION_FAILED); // the u16 count cannot hold it
  put_u16(uint16_t(wire));
  put_raw(characters, count);
  position_ += wire;
}

void EPDC_Stream::put_text_n(uint32_t count, const char *characters) {
  put_counted_text(characters, count);
}

void EPDC_Stream::put_text(const char *characters) {
  put_counted_text(characters, characters ? uint32_t(std::strlen(characters)) : 0);
}

void EPDC_Stream::put_string(const IString &text) { put_counted_text(text.data(), text.length()); }

void EPDC_Stream::put_u32(uint32_t value) { write_fixed<4>(&value); }

void EPDC_Stream::put_u16(uint16_t value) { write_fixed<2>(&value); }

uint32_t EPDC_Stream::text_encoding() const { return text_encoding_; }

void EPDC_Stream::put_raw(const char *characters, uint32_t count) {
  if (count == 0)
    return;
  if (text_encoding_ != EPDC_TEXT_UTF8) {
    if (length_ - position_ < count)
      CUL_THROW(CUL_OPERATION_FAILED);
    std::memcpy(data_.get() + position_, characters, count);
    return;
  }
  uint32_t wire = utf8_encode(nullptr, characters, count);
  if (length_ - position_ < wire)
    CUL_THROW(CUL_OPERATION_FAILED);
  // utf8_encode ends its output with a NUL: the buffer's extra byte holds it at the end.
  std::string encoded(size_t(wire) + 1, '\0');
  utf8_encode(encoded.data(), characters, count);
  std::memcpy(data_.get() + position_, encoded.data(), wire);
}

void EPDC_Stream::put_u8(uint8_t value) { write_fixed<1>(&value); }

uint8_t EPDC_Stream::get_u8() {
  uint8_t value;
  read_fixed<1>(&value);
  return value;
}

void EPDC_Stream::seek_body() {
  switch (kind_) {
  case EPDC_PACKET_REQUEST:
    position_ = EPDC_REQUEST_BODY;
    break;
  case EPDC_PACKET_REPLY:
    position_ = EPDC_REPLY_BODY;
    break;
  default:
    position_ = EPDC_CHANGE_BODY;
    break;
  }
  if (position_ > length_)
    position_ = length_;
}

uint32_t EPDC_Stream::peek_code() {
  uint32_t saved = position_;
  position_ = kind_ == EPDC_PACKET_CHANGE ? EPDC_CHANGE_KIND_OFFSET : EPDC_REQUEST_CODE_OFFSET;
  uint32_t code = 0;
  if (position_ <= length_)
    code = get_u32();
  position_ = saved;
  return code;
}

void EPDC_Stream::put_view_location(const EPDC_View_Location &location) {
  put_u16(uint16_t(location.part_id));
  put_u16(uint16_t(location.view));
  put_u32(location.file_index);
  put_u32(location.line);
}

void EPDC_Stream::put_view_locations(uint32_t n, const EPDC_View_Lines &lines) {
  for (uint32_t view = 1; view <= n && view <= 3; ++view) {
    put_u16(uint16_t(lines.part_id));
    put_u16(uint16_t(view));
    put_u32(view == 2 ? 1 : lines.file_index);
    put_u32(lines.line[view - 1]);
  }
}

bool EPDC_Stream::seek(uint32_t offset) {
  if (offset > length_)
    return false;
  position_ = offset;
  return true;
}

uint32_t text_wire_length(const char *characters, uint32_t count, uint32_t text_encoding) {
  if (text_encoding != EPDC_TEXT_UTF8 || count == 0)
    return count;
  return utf8_encode(nullptr, characters, count);
}

int32_t swap_bytes16(uint16_t value) { return int16_t(uint16_t(value << 8 | value >> 8)); }
