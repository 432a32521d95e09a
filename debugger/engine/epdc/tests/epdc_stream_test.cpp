/*
 * Exercises the packet streams, which read and write through one cursor over a buffer of fixed
 * length. Writing tests build a stream with no source, fill it and compare its bytes; reading
 * tests load literal bytes and check both the values and the cursor. The two directions treat
 * overruns differently: reads yield zero or empty values, while writes throw.
 */
#include "codec/epdc_constants.hpp"
#include "codec/epdc_wire_stream.hpp"
#include "cul/cul_exception.hpp"

#include <istring.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const EPDC_Stream &s) { return Bytes(s.data(), s.data() + s.length()); }

// Callers pass temporaries such as bytes_of(w), which die at the end of the statement, so this
// relies on the stream copying its source.
EPDC_Wire_Stream reader(const Bytes &b, uint32_t encoding = EPDC_TEXT_AS_IS,
                        uint8_t kind = EPDC_PACKET_REQUEST) {
  return EPDC_Wire_Stream(kind, uint32_t(b.size()), b.data(), encoding);
}

TEST(EPDC_Wire_Stream, IntegersBigEndian) {
  EPDC_Wire_Stream w(EPDC_PACKET_REPLY, 10, nullptr, EPDC_TEXT_AS_IS);
  w.put_u32(305);
  w.put_u16(0xFFFE);
  w.put_u32(0x01020304);
  EXPECT_EQ(w.position(), 10u);
  EXPECT_EQ(bytes_of(w), (Bytes{0, 0, 1, 0x31, 0xFF, 0xFE, 1, 2, 3, 4}));
  auto r = reader(bytes_of(w));
  EXPECT_EQ(r.get_u32(), 305u);
  // get_u16 sign-extends its result, so FF FE reads as -2. A caller that wants the unsigned value
  // has to cast it back to uint16_t.
  int32_t widened = r.get_u16();
  EXPECT_EQ(widened, -2);
  EXPECT_EQ(uint16_t(widened), 0xFFFEu);
  EXPECT_EQ(r.get_u32_second(), 0x01020304u);
  EXPECT_EQ(r.position(), 10u);
}

// The base class stores integers in host order, and the expected bytes assume a little-endian
// host. swap_bytes16 sign-extends after swapping: 0x0080 becomes 0x8000, then 0xFFFF8000.
TEST(EPDC_Stream, HostOrderBase) {
  EPDC_Stream s(EPDC_PACKET_REPLY, 6, nullptr, EPDC_TEXT_AS_IS);
  s.put_u32(0x01020304);
  s.put_u16(0x0506);
  EXPECT_EQ(bytes_of(s), (Bytes{4, 3, 2, 1, 6, 5}));
  EXPECT_EQ(swap_bytes16(0x1234), 0x3412);
  EXPECT_EQ(swap_bytes16(0x0080), int32_t(0xFFFF8000));
}

TEST(EPDC_Wire_Stream, TextsAsIs) {
  struct Case {
    std::string text;
    Bytes wire;
  } cases[] = {
      {"abc", {0, 3, 'a', 'b', 'c'}},
      {"hello", {0, 5, 'h', 'e', 'l', 'l', 'o'}},
      {"", {0, 0}},
      {std::string("\xE9\0x", 3), {0, 3, 0xE9, 0, 'x'}},
  };
  // Each stream is exactly as long as the expected wire form, so a single extra byte would throw.
  // The text with an embedded zero shows that the count comes from the string's length, not from a
  // terminator.
  for (const Case &c : cases) {
    EPDC_Wire_Stream w(EPDC_PACKET_REPLY, uint32_t(c.wire.size()), nullptr, EPDC_TEXT_AS_IS);
    w.put_string(IString(c.text));
    EXPECT_EQ(bytes_of(w), c.wire);
    EXPECT_EQ(w.position(), c.wire.size());
    EPDC_Wire_Stream n(EPDC_PACKET_REPLY, uint32_t(c.wire.size()), nullptr, EPDC_TEXT_AS_IS);
    n.put_text_n(uint32_t(c.text.size()), c.text.data());
    EXPECT_EQ(bytes_of(n), c.wire);
    auto r = reader(c.wire);
    // The old content shows that get_text replaces the string, even when the packet holds an empty
    // text.
    IString got("stale");
    r.get_text(got);
    EXPECT_EQ(got.str(), c.text);
    EXPECT_EQ(r.position(), c.wire.size());
  }
  EPDC_Wire_Stream z(EPDC_PACKET_REPLY, 5, nullptr, EPDC_TEXT_AS_IS);
  z.put_text("abc");
  EXPECT_EQ(bytes_of(z), (Bytes{0, 3, 'a', 'b', 'c'}));
  EXPECT_EQ(text_wire_length("abc", 3, EPDC_TEXT_AS_IS), 3u);
}

// The cursor moves by 2 plus the byte count on the wire, however much text was decoded. With count
// 2 and bytes C3 41 the text is empty, yet the cursor ends at 4, so the next field is still found.
TEST(EPDC_Wire_Stream, Utf8Reads) {
  struct Case {
    Bytes wire;
    std::string text;
    uint32_t moved;
  } cases[] = {
      {{0, 3, 0xE2, 0x82, 0xAC, 0xAA}, "?", 5}, // above 0xFF
      {{0, 2, 0xC3, 0x41, 0xAA}, "", 4},        // no continuation byte
      {{0, 2, 0xC3, 0xA9}, "\xE9", 4},          // e acute
      {{0, 4, 'a', 0xC3, 0xA9, 'b'},
       "a\xE9"
       "b",
       6},                                      // mixed
      {{0, 2, 'a', 0xC3}, "a", 4},              // cut sequence
      {{0, 2, 'a', 0x80}, "a", 4},              // stray continuation
      {{0, 2, 0xC4, 0x80}, "?", 4},             // U+0100
      {{0, 4, 0xF0, 0x9F, 0x98, 0x80}, "?", 6}, // four bytes
  };
  for (const Case &c : cases) {
    auto r = reader(c.wire, EPDC_TEXT_UTF8);
    IString got;
    r.get_text(got);
    EXPECT_EQ(got.str(), c.text);
    EXPECT_EQ(r.position(), c.moved);
  }
}

TEST(EPDC_Stream, ViewLocations) {
  // A location takes 12 bytes: two u16 fields and two u32 fields. One single location and three
  // from the group make 48.
  EPDC_Wire_Stream w(EPDC_PACKET_REPLY, 12 + 36, nullptr, EPDC_TEXT_AS_IS);
  EPDC_View_Location loc;
  loc.part_id = 0x0102;
  loc.view = 3;
  loc.file_index = 0x0A0B0C0D;
  loc.line = 77;
  w.put_view_location(loc);
  EPDC_View_Lines lines;
  lines.part_id = 9;
  lines.file_index = 4;
  lines.line[0] = 10;
  lines.line[1] = 20;
  lines.line[2] = 30;
  // The group form writes views 1 to 3 with a shared part id, taking line[0] for view 1 and so on.
  // The file index 4 is used for views 1 and 3 only.
  w.put_view_locations(3, lines);
  EXPECT_EQ(bytes_of(w),
            (Bytes{1, 2, 0, 3, 0xA, 0xB, 0xC, 0xD, 0, 0, 0, 77, // part, view, file, line
                   0, 9, 0, 1, 0,   0,   0,   4,   0, 0, 0, 10, // view 1
                   0, 9, 0, 2, 0,   0,   0,   1,   0, 0, 0, 20, // view 2: file index 1
                   0, 9, 0, 3, 0,   0,   0,   4,   0, 0, 0, 30}));
  auto r = reader(bytes_of(w));
  EPDC_View_Location back;
  r.get_view_location(back);
  EXPECT_EQ(back.part_id, 0x0102u);
  EXPECT_EQ(back.view, 3u);
  EXPECT_EQ(back.file_index, 0x0A0B0C0Du);
  EXPECT_EQ(back.line, 77u);
}

// Both the body offset and the place of the code depend on the packet kind. Change packets have
// their code at offset 4, the other two kinds at 0, so the same 32 bytes yield 9 or 29.
TEST(EPDC_Stream, SeekBodyAndPeekCode) {
  Bytes packet(32);
  packet[3] = 29; // code at 0
  packet[7] = 9;  // list kind of a change packet at 4
  struct Case {
    uint8_t kind;
    uint32_t body;
    uint32_t code;
  } cases[] = {
      {EPDC_PACKET_REQUEST, 8, 29}, {EPDC_PACKET_REPLY, 24, 29}, {EPDC_PACKET_CHANGE, 20, 9}};
  for (const Case &c : cases) {
    auto s = reader(packet, EPDC_TEXT_AS_IS, c.kind);
    s.seek_body();
    EXPECT_EQ(s.position(), c.body);
    // Moves the cursor off the body start, so the next checks show that peek_code neither uses nor
    // changes it.
    s.get_u8();
    EXPECT_EQ(s.peek_code(), c.code);
    EXPECT_EQ(s.position(), c.body + 1);
  }
}

TEST(EPDC_Stream, ReadsStopAtTheLength) {
  // A 2-byte packet: nothing 4 bytes wide fits.
  auto tiny = reader(Bytes{0xAB, 0xCD});
  EXPECT_EQ(tiny.peek_code(), 0u);
  EXPECT_EQ(tiny.get_u32(), 0u);
  // A read that doesn't fit returns 0 and also moves the cursor to the end, so the two bytes left
  // here can't be read by a narrower call afterwards.
  EXPECT_EQ(tiny.position(), 2u);
  EXPECT_EQ(tiny.get_u16(), 0);
  EXPECT_EQ(tiny.get_u8(), 0);

  auto partial = reader(Bytes{0, 0, 0, 7, 0x12});
  EXPECT_EQ(partial.get_u32(), 7u);
  EXPECT_EQ(partial.get_u16(), 0);
  EXPECT_EQ(partial.position(), 5u);

  // The count claims 5 bytes but 2 remain: the string is emptied rather than given the partial
  // text.
  auto text = reader(Bytes{0, 5, 'a', 'b'});
  IString got("stale");
  text.get_text(got);
  EXPECT_TRUE(got.isEmpty());
  EXPECT_EQ(text.position(), 4u);

  auto offset = reader(Bytes{0, 0, 0, 1, 0, 0, 0, 2});
  // Seeking past the length fails and leaves the cursor alone. Seeking exactly to the length, 8
  // here, is allowed.
  EXPECT_FALSE(offset.seek(9));
  EXPECT_EQ(offset.position(), 0u);
  EXPECT_TRUE(offset.seek(4));
  EXPECT_EQ(offset.get_u32(), 2u);
  EXPECT_TRUE(offset.seek(8));
  EXPECT_EQ(offset.get_u32(), 0u);
}

TEST(EPDC_Stream, WritesPastTheLengthThrow) {
  EPDC_Wire_Stream w(EPDC_PACKET_REPLY, 5, nullptr, EPDC_TEXT_AS_IS);
  w.put_u32(1);
  try {
    // Needs bytes 4 and 5 of a 5-byte packet. The failed write must leave the cursor at 4, so that
    // the single byte written next still fits.
    w.put_u16(2);
    FAIL() << "no exception";
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), 999);
  }
  EXPECT_EQ(w.position(), 4u);
  w.put_u8(9);
  EXPECT_THROW(w.put_u8(1), CUL_Exception);
  EPDC_Wire_Stream t(EPDC_PACKET_REPLY, 4, nullptr, EPDC_TEXT_AS_IS);
  EXPECT_THROW(t.put_text("abc"), CUL_Exception);
  // Without a source the packet starts out zeroed.
  EXPECT_EQ(bytes_of(EPDC_Wire_Stream(EPDC_PACKET_REPLY, 3, nullptr, 0)), (Bytes{0, 0, 0}));
  EXPECT_EQ(w.data()[5], 0); // the spare byte past the packet stays 0
  // A text longer than its u16 count can say is refused, not cut.
  std::string huge(70000, 'x');
  // 70002 bytes would hold the count and the text, so the refusal comes from the u16 limit of
  // 65535 and not from lack of room.
  EPDC_Wire_Stream big(EPDC_PACKET_REPLY, 70002, nullptr, EPDC_TEXT_AS_IS);
  EXPECT_THROW(big.put_text_n(uint32_t(huge.size()), huge.data()), CUL_Exception);
  EXPECT_EQ(big.position(), 0u);
}

TEST(EPDC_Stream, SourceIsCopied) {
  Bytes source{0, 0, 0, 66, 0, 0, 0, 12};
  EPDC_Wire_Stream s(EPDC_PACKET_REQUEST, 8, source.data(), EPDC_TEXT_UTF8);
  source[3] = 0;
  EXPECT_EQ(s.peek_code(), 66u);
  EXPECT_EQ(s.text_encoding(), EPDC_TEXT_UTF8);
  EXPECT_EQ(s.kind(), EPDC_PACKET_REQUEST);
}

} // namespace
