// The engine's packet stream: one packet buffer with a read/write position.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

class IString;

// A program position. On the wire 12 bytes: u16 part id, u16 view number,
// u32 source-file index, u32 line.
struct EPDC_View_Location {
  uint32_t view = 0; // 0 current position, 1 source, 2 disassembly, 3 mixed
  uint32_t part_id = 0;
  uint32_t file_index = 0;
  uint32_t line = 0;
};

// A position known in all three views of a part.
struct EPDC_View_Lines {
  uint32_t part_id = 0;
  uint32_t file_index = 0;
  uint32_t line[3] = {0, 0, 0}; // views 1, 2 and 3
};

// Reads never pass the packet's length: a field that does not fit reads
// nothing, answers 0 (a text answers empty) and leaves the position at the
// length. A write that would pass the length throws CUL_Exception 999.
// Integers are in host order here; EPDC_Wire_Stream makes them big-endian.
class EPDC_Stream {
public:
  // Allocates length + 1 bytes and copies length bytes from the source when given.
  EPDC_Stream(uint8_t kind, uint32_t length, const void *source, uint32_t text_encoding);
  EPDC_Stream(const EPDC_Stream &) = delete;
  EPDC_Stream &operator=(const EPDC_Stream &) = delete;

  virtual uint32_t get_u32();
  // Sign-extended.
  virtual int32_t get_u16();
  virtual void get_view_location(EPDC_View_Location &location);
  // A u16 count and the bytes, decoded from UTF-8 when the encoding is 0x40.
  virtual void get_text(IString &text);
  virtual uint32_t get_u32_second();
  virtual void put_text_n(uint32_t count, const char *characters);
  virtual void put_text(const char *characters);
  virtual void put_string(const IString &text);
  virtual void put_u32(uint32_t value);
  virtual void put_u16(uint16_t value);
  virtual ~EPDC_Stream();
  virtual uint32_t text_encoding() const;
  // Copies the bytes to the position, encoded to UTF-8 when the encoding is
  // 0x40, without moving the position.
  virtual void put_raw(const char *characters, uint32_t count);

  void put_u8(uint8_t value);
  uint8_t get_u8();
  // 8 for a request, 24 for a reply, 20 for a change packet.
  void seek_body();
  // The request code (the list kind of a change packet); keeps the position.
  uint32_t peek_code();
  void put_view_location(const EPDC_View_Location &location);
  // Views 1 .. n of the part: source-file index 1 for view 2.
  void put_view_locations(uint32_t n, const EPDC_View_Lines &lines);

  // Moves to an offset field's target; an offset past the length does not move.
  bool seek(uint32_t offset);
  uint32_t position() const { return position_; }
  uint32_t length() const { return length_; }
  uint8_t kind() const { return kind_; }
  const uint8_t *data() const { return data_.get(); }
  uint8_t *data() { return data_.get(); }

protected:
  // Bounded host-order transfers used by the integer operations.
  template <uint32_t N> bool read_fixed(void *out) {
    if (length_ - position_ < N) {
      std::memset(out, 0, N);
      position_ = length_;
      return false;
    }
    std::memcpy(out, data_.get() + position_, N);
    position_ += N;
    return true;
  }
  template <uint32_t N> void write_fixed(const void *in) {
    if (length_ - position_ < N)
      throw_overflow();
    std::memcpy(data_.get() + position_, in, N);
    position_ += N;
  }
  [[noreturn]] static void throw_overflow();

private:
  void put_counted_text(const char *characters, uint32_t count);

  std::unique_ptr<uint8_t[]> data_;
  uint32_t position_ = 0;
  uint32_t length_;
  uint8_t kind_;
  uint32_t text_encoding_;
};

// Bytes the text takes on the wire after its u16 count.
uint32_t text_wire_length(const char *characters, uint32_t count, uint32_t text_encoding);

// Exchanges the two bytes; the result is sign-extended.
int32_t swap_bytes16(uint16_t value);
