// The pieces of the qemu back end that need no qemu: packet framing, the
// register layout and its CONTEXT mapping, the x87 tags, write watches and
// the image headers.
#include "debug/debug_qemu_image.h"
#include "debug/debug_qemu_registers.h"
#include "debug/debug_qemu_remote.h"
#include "debug/debug_qemu_watch.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

using namespace win32::debug;

namespace {

// A socket pair: the link on one end, the test as the stub on the other.
struct LinkPair {
  // Declared as a member, so it is destroyed after the destructor's body: the stub's end closes
  // first, then the link goes.
  std::unique_ptr<RemoteLink> link;
  int stub = -1;
  // EXPECT rather than ASSERT, since gtest's fatal checks return from the function and cannot
  // stand in a constructor.
  LinkPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The link is handed fds[0] and this struct keeps no copy of it; the destructor closes the
    // stub's end alone.
    link = std::make_unique<RemoteLink>(fds[0]);
    stub = fds[1];
  }
  ~LinkPair() { ::close(stub); }
  // A failed ASSERT here leaves put() only; the calling test runs on, already marked as failed.
  void put(const std::string &bytes) const {
    ASSERT_EQ(::write(stub, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // A single read, which blocks until the link has written something. Separate writes made before
  // the call arrive joined, so tests compare everything sent since the last take() as one string.
  // End of connection or an error gives an empty string.
  std::string take() const {
    char buffer[4096];
    ssize_t n = ::read(stub, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
};

// The sum of "m8049000,4" is 562, and 562 - 512 = 50 = 0x32, sent as two lower-case hex digits.
TEST(QemuRemoteLink, FramesPacketsWithChecksums) {
  LinkPair pair;
  ASSERT_TRUE(pair.link->send("m8049000,4"));
  // '$' payload '#' and the sum of the payload's bytes modulo 256.
  EXPECT_EQ(pair.take(), "$m8049000,4#32");
}

// Table of raw wire bytes against the payload receive() must hand out. An escape is '}' followed
// by the byte XOR 0x20: 0x03 stands for '#' (0x23) and 0x5d for '}' (0x7d). A run is '*' followed
// by a count character, whose value less 29 is the number of further copies.
TEST(QemuRemoteLink, ReadsPacketsAcknowledgesAndUndoesEscapes) {
  struct Case {
    const char *name;
    std::string wire;
    std::string payload;
  };
  // The two malformed bodies, a repeat without a preceding byte and an escape without a following
  // one, are not refused: their characters come through as they are. Leading '+' bytes are skipped
  // and do not count as packets.
  const Case cases[] = {
      {"plain", "+$OK#9a", "OK"},
      {"escaped } # $ *", std::string("$a}\x5d}\x03}\x04}\x0a#") + "00", "a}#$*"},
      {"run length", "$0* #00", "0000"}, // ' ' is 32: three more
      {"runs among plain text", "$ab0* cd}\x5dx* #00", "ab0000cd}xxxx"},
      {"a repeat with nothing before it", "$* #00", "* "},
      {"an escape at the end", "$ab}#00", "ab}"},
      {"acks before", "+++$T05#b9", "T05"},
  };
  for (const auto &c : cases) {
    LinkPair pair;
    std::string wire = c.wire;
    // "#00" marks a wire whose checksum is computed here; "plain" and "acks before" carry theirs
    // already.
    if (wire.ends_with("#00")) { // fill in the checksum of the raw body
      // The last '#' is the terminator, because a '#' inside the body travels as '}' and 0x03.
      size_t hash = wire.rfind('#');
      uint8_t sum = 0;
      // The sum runs over the bytes as sent, before escapes and runs are undone, so "0* " adds
      // '0', '*' and ' ' and not four zeros.
      for (size_t i = wire.find('$') + 1; i < hash; ++i)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(wire[i]));
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02x", sum);
      // Two digits replace two digits, so the length of the wire stays the same.
      wire.replace(hash + 1, 2, digits);
    }
    pair.put(wire);
    auto payload = pair.link->receive();
    ASSERT_TRUE(payload) << c.name;
    EXPECT_EQ(*payload, c.payload) << c.name;
    // The acknowledgement goes with the next packet, in one write.
    ASSERT_TRUE(pair.link->send("g")) << c.name;
    // One '+' whatever the number of acks that came in, then the packet for "g", whose single byte
    // 0x67 is its own checksum.
    EXPECT_EQ(pair.take(), "+$g#67") << c.name;
  }
}

// receive() leaves a '+' owed, which acknowledge(), the next send() or the next receive() pays.
// The test sees that it is paid once by the first of them.
TEST(QemuRemoteLink, AnAcknowledgementOwedGoesOnceAndBeforeTheNextReceive) {
  LinkPair pair;
  pair.put("$OK#9a");
  ASSERT_TRUE(pair.link->receive());
  ASSERT_TRUE(pair.link->acknowledge());
  ASSERT_TRUE(pair.link->acknowledge()); // nothing more is owed
  ASSERT_TRUE(pair.link->send("g"));
  // The '+' and the packet were written by two calls, but both lie in the socket before this read,
  // so they come out together.
  EXPECT_EQ(pair.take(), "+$g#67");
  // A packet received while one is owed is acknowledged first.
  pair.put("$OK#9a");
  ASSERT_TRUE(pair.link->receive());
  pair.put("$T05#b9");
  ASSERT_TRUE(pair.link->receive());
  // This '+' is for the first packet. The second one's is still owed and so not on the wire yet.
  EXPECT_EQ(pair.take(), "+");
}

// One receive() has to work through a bad packet, a request to resend and a good packet, and
// answer in that order.
TEST(QemuRemoteLink, NaksABadChecksumAndResendsOnNak) {
  LinkPair pair;
  // Something must have been sent first, as the link repeats its last packet when the stub refuses
  // it.
  ASSERT_TRUE(pair.link->send("g"));
  EXPECT_EQ(pair.take(), "$g#67");
  // A corrupt packet is refused with '-'; the stub's '-' asks for ours again.
  pair.put("$OK#00-$OK#9a");
  auto payload = pair.link->receive();
  ASSERT_TRUE(payload);
  EXPECT_EQ(*payload, "OK");
  // No '+' yet: the good packet's acknowledgement stays owed until acknowledge() below.
  EXPECT_EQ(pair.take(), "-$g#67");
  ASSERT_TRUE(pair.link->acknowledge());
  EXPECT_EQ(pair.take(), "+");
}

TEST(QemuRemoteLink, EndOfConnectionIsNoPacket) {
  LinkPair pair;
  // A packet cut off before its '#'. Shutting down only the stub's writing side then gives the
  // link an end of stream, while the link can still write to the stub.
  pair.put("$O");
  ::shutdown(pair.stub, SHUT_WR);
  EXPECT_FALSE(pair.link->receive());
  // A request without a possible answer must fail too, and not block.
  EXPECT_FALSE(pair.link->exchange("g"));
}

// from_hex() takes both cases but wants whole pairs of hex digits; to_hex() writes lower case.
// hex_number() takes one to eight digits, so what it returns fits 32 bits, and gives no value for
// anything else.
TEST(QemuRemoteLink, HexTexts) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(from_hex("00ff7A", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0xFF, 0x7A}));
  EXPECT_EQ(to_hex(bytes), "00ff7a");
  EXPECT_FALSE(from_hex("0", bytes));
  EXPECT_FALSE(from_hex("0g", bytes));
  EXPECT_EQ(hex_number("8049570"), 0x8049570u);
  EXPECT_FALSE(hex_number(""));
  EXPECT_FALSE(hex_number("123456789"));
  EXPECT_FALSE(hex_number("p1"));
}

// A description in the shape qemu-i386 gives: registers in two documents,
// some inside a comment (not in the block), numbering restarting at regnum.
const char *const kTarget = R"(<?xml version="1.0"?><!DOCTYPE target SYSTEM "gdb-target.dtd">
<target><architecture>i386</architecture><xi:include href="core.xml"/></target>)";

// Builds the second document: 16 general registers, gs_base, st0-st7, eight x87 words and mxcsr.
// Other tests edit this text by searching for exact pieces such as "  <reg name=\"eip\"", so its
// spacing and attribute order matter to them.
std::string core_document() {
  std::string text = "<feature name=\"core\">\n";
  const char *general[] = {"eax", "ecx",    "edx", "ebx", "esp", "ebp", "esi", "edi",
                           "eip", "eflags", "cs",  "ss",  "ds",  "es",  "fs",  "gs"};
  // The first register alone carries a regnum; the others must be numbered by counting on from it.
  bool first = true;
  for (const char *name : general) {
    text += std::string("  <reg name=\"") + name + "\" bitsize=\"32\" type=\"int32\"" +
            (first ? " regnum=\"0\"" : "") + "/>\n";
    first = false;
  }
  // If the parser took this register for real, gs_base and all that follow would move up by four
  // bytes.
  text += "<!-- <reg name=\"ss_base\" bitsize=\"32\"/> -->\n";
  text += "  <reg name=\"gs_base\" bitsize=\"32\" type=\"int32\"/>\n";
  for (int i = 0; i < 8; ++i)
    text += "  <reg name=\"st" + std::to_string(i) + "\" bitsize=\"80\" type=\"i387_ext\"/>\n";
  for (const char *name : {"fctrl", "fstat", "ftag", "fiseg", "fioff", "foseg", "fooff", "fop"})
    text += std::string("  <reg name=\"") + name + "\" bitsize=\"32\" type=\"int\"/>\n";
  text += "  <reg name=\"mxcsr\" bitsize=\"32\" type=\"int\"/>\n</feature>\n";
  return text;
}

// Parses kTarget, which pulls in core.xml through its include. The callback gets a document's name
// and answers nullopt for one it does not have. If parsing fails, the test is marked and an empty
// layout is returned, since ASSERT cannot be used in a function that returns a value.
RegisterLayout core_layout() {
  std::map<std::string, std::string> documents{{"target.xml", kTarget},
                                               {"core.xml", core_document()}};
  auto layout =
      RegisterLayout::from_description([&](const std::string &annex) -> std::optional<std::string> {
        auto it = documents.find(annex);
        if (it == documents.end())
          return std::nullopt;
        return it->second;
      });
  EXPECT_TRUE(layout);
  return layout ? *layout : RegisterLayout{};
}

// Offsets are running sums of the sizes: eip is the ninth register, so 8 x 4 = 32; gs_base follows
// sixteen of them at 64; st0 is at 68; and fstat comes after st0-st7 and fctrl, at 68 + 80 + 4 =
// 152.
TEST(QemuRegisterLayout, OffsetsFollowTheDescriptionWithoutComments) {
  RegisterLayout layout = core_layout();
  // 16 general registers, gs_base, 8 x 10 bytes, 8 x87 words, mxcsr.
  EXPECT_EQ(layout.size(), 16u * 4 + 4 + 80 + 32 + 4);
  ASSERT_TRUE(layout.find("eip"));
  EXPECT_EQ(layout.find("eip")->offset, 32u);
  EXPECT_FALSE(layout.find("ss_base"));
  EXPECT_EQ(layout.find("gs_base")->offset, 64u);
  EXPECT_EQ(layout.find("st0")->offset, 68u);
  EXPECT_EQ(layout.find("st7")->size, 10u);
  EXPECT_EQ(layout.find("fstat")->offset, 68u + 80 + 4);
  // Counted from regnum 0 on eax, with the register in the comment left out; were it counted, this
  // would be 17.
  EXPECT_EQ(layout.find("gs_base")->number, 16);
}

// Each refused text is the accepted one with a single kind of damage, so the first check below
// shows that the damage is what causes the refusal.
TEST(QemuRegisterLayout, RefusesDescriptionsWithoutTheContextsRegisters) {
  std::string core = core_document();
  std::string without_eip = core;
  // Cuts the whole eip line, its newline included. The positions are all computed before erase()
  // changes the text.
  without_eip.erase(without_eip.find("  <reg name=\"eip\""),
                    without_eip.find('\n', without_eip.find("name=\"eip\"")) -
                        without_eip.find("  <reg name=\"eip\"") + 1);
  std::string odd_size = core;
  // The first match is st0, which becomes 8 bytes wide where the x87 format needs 10.
  odd_size.replace(odd_size.find("bitsize=\"80\""), 12, "bitsize=\"64\"");
  std::string unclosed = core;
  unclosed.replace(unclosed.find("<!-- <reg"), 4, "<!--  ");
  // With the only "-->" gone the comment never ends, and gs_base, the x87 registers and mxcsr
  // disappear into it.
  unclosed.replace(unclosed.find("-->"), 3, "   ");
  EXPECT_TRUE(RegisterLayout::from_documents({core}));
  EXPECT_FALSE(RegisterLayout::from_documents({without_eip}));
  EXPECT_FALSE(RegisterLayout::from_documents({odd_size}));
  EXPECT_FALSE(RegisterLayout::from_documents({unclosed})); // all of it is a comment
  // An include that cannot be read.
  EXPECT_FALSE(
      RegisterLayout::from_description([](const std::string &annex) -> std::optional<std::string> {
        // The top document can be read but core.xml cannot, which must fail the whole parse and
        // not leave a layout without registers.
        if (annex == "target.xml")
          return std::string(kTarget);
        return std::nullopt;
      }));
}

void put32(std::vector<uint8_t> &block, const RegisterLayout &layout, const char *name,
           uint32_t value) {
  // The layout must contain the name, as the result of find() is used unchecked. Bytes go in
  // little-endian: 0x037F becomes 7F 03 00 00.
  uint32_t at = layout.find(name)->offset;
  for (int i = 0; i < 4; ++i)
    block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

using Ten = std::array<uint8_t, 10>;
// Ten bytes, little-endian: a 64-bit significand whose top bit is an explicit integer bit, then
// sign and exponent. Here the significand is 0x8000000000000000 and the exponent 0x3FFF.
constexpr Ten kOne = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};      // 1.0
constexpr Ten kZero = {};                                          // +0
constexpr Ten kInfinity = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}; // +inf
// Exponent 0 with a significand that is not 0, which sets it apart from zero.
constexpr Ten kDenormal = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Ten kUnnormal = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F}; // no integer bit

// Tag 0 is valid, 1 zero and 2 special. Tag 3, empty, cannot be told from the ten bytes and so is
// in no case.
TEST(QemuX87, TagsComeFromTheContents) {
  struct Case {
    Ten value;
    unsigned tag;
  };
  const Case cases[] = {{kOne, 0}, {kZero, 1}, {kInfinity, 2}, {kDenormal, 2}, {kUnnormal, 2}};
  for (const auto &c : cases)
    EXPECT_EQ(x87_tag(c.value), c.tag) << to_hex(c.value);
}

// The block holds physical registers and the CONTEXT holds stack order, so both conversions turn
// by TOP. The way back uses a different TOP from the way in, which a conversion that merely copied
// the slots, or kept the old TOP, would fail.
TEST(QemuX87, RegistersRotateToStackOrderByTop) {
  RegisterLayout layout = core_layout();
  std::vector<uint8_t> block(layout.size());
  // Three pushes from an empty unit: TOP 5, ST(0) = R5 = 1.0, ST(1) = R6 = 0,
  // ST(2) = R7 = inf; the stub sends R0-R7 as st0-st7.
  put32(block, layout, "fctrl", 0x037F);
  // TOP is bits 11-13 of the status word: 0x2800 >> 11 = 5.
  put32(block, layout, "fstat", 0x2800);
  put32(block, layout, "ftag", 0); // the stub's is always 0
  put32(block, layout, "fioff", 0x1234);
  std::memcpy(block.data() + layout.find("st5")->offset, kOne.data(), 10);
  std::memcpy(block.data() + layout.find("st6")->offset, kZero.data(), 10);
  std::memcpy(block.data() + layout.find("st7")->offset, kInfinity.data(), 10);
  // R0 is ST(3) here, as (5 + 3) mod 8 = 0, so it must appear at RegisterArea + 30.
  std::memcpy(block.data() + layout.find("st0")->offset, kDenormal.data(), 10);
  put32(block, layout, "eip", 0x08049570);
  put32(block, layout, "gs", 0x33);

  CONTEXT context{};
  layout.to_context(block, context);
  EXPECT_EQ(context.Eip, 0x08049570u);
  EXPECT_EQ(context.SegGs, 0x33u);
  EXPECT_EQ(context.FloatSave.ControlWord, 0x037Fu);
  EXPECT_EQ(context.FloatSave.StatusWord, 0x2800u);
  EXPECT_EQ(context.FloatSave.ErrorOffset, 0u); // error pointers are 0
  EXPECT_EQ(0, std::memcmp(context.FloatSave.RegisterArea + 0, kOne.data(), 10));
  EXPECT_EQ(0, std::memcmp(context.FloatSave.RegisterArea + 10, kZero.data(), 10));
  EXPECT_EQ(0, std::memcmp(context.FloatSave.RegisterArea + 20, kInfinity.data(), 10));
  EXPECT_EQ(0, std::memcmp(context.FloatSave.RegisterArea + 30, kDenormal.data(), 10)); // R0
  // Tags by physical register: R5 valid, R6 zero, R7 special, R0 special
  // (denormal), R1-R4 zero: never empty.
  EXPECT_EQ(context.FloatSave.TagWord, 0b10'01'00'01'01'01'01'10u);

  // Back: a context with another TOP places ST(i) at R((TOP + i) mod 8); the
  // tag word and error pointers do not reach the block.
  context.FloatSave.StatusWord = 0x3000; // TOP 6
  context.FloatSave.TagWord = 0xFFFF;
  context.FloatSave.ErrorOffset = 0x9999;
  context.Eax = 0x11;
  // Starts from a copy because from_context() overwrites only what it maps; ftag and fioff must
  // come out as they went in.
  std::vector<uint8_t> written = block;
  layout.from_context(context, written);
  EXPECT_EQ(layout.value(written, "fstat"), 0x3000u);
  EXPECT_EQ(layout.value(written, "ftag"), 0u);
  EXPECT_EQ(layout.value(written, "fioff"), 0x1234u);
  EXPECT_EQ(layout.value(written, "eax"), 0x11u);
  // With TOP 6, ST(0) goes to R6, ST(2) to R0 as (6 + 2) mod 8, and ST(3) to R1.
  EXPECT_EQ(0, std::memcmp(written.data() + layout.find("st6")->offset, kOne.data(), 10));
  EXPECT_EQ(0, std::memcmp(written.data() + layout.find("st0")->offset, kInfinity.data(), 10));
  EXPECT_EQ(0, std::memcmp(written.data() + layout.find("st1")->offset, kDenormal.data(), 10));
  EXPECT_EQ(0, std::memcmp(written.data() + layout.find("st5")->offset, kZero.data(), 10));
  // Only what moved is written back.
  auto changed = layout.changed(block, written);
  std::vector<std::string> names;
  for (const auto *reg : changed)
    names.push_back(reg->name);
  // Listed in layout order. st2-st4 were zero before and after, so they are missing, as are the
  // registers whose values came back unchanged.
  EXPECT_EQ(names, (std::vector<std::string>{"eax", "st0", "st1", "st5", "st6", "st7", "fstat"}));
}

TEST(QemuSse, XmmRegistersAndMxcsrGoToTheExtendedAreaAndBack) {
  // qemu-i386 sends xmm0-xmm7 before mxcsr.
  std::string core = core_document();
  std::string xmm;
  for (int i = 0; i < 8; ++i)
    xmm += "  <reg name=\"xmm" + std::to_string(i) + "\" bitsize=\"128\" type=\"vec128\"/>\n";
  core.insert(core.find("  <reg name=\"mxcsr\""), xmm);
  auto layout = RegisterLayout::from_documents({core});
  ASSERT_TRUE(layout);
  std::vector<uint8_t> block(layout->size());
  // Every one of the 128 bytes gets a different value, 16 * i + b, so a swapped register or a
  // shifted byte shows.
  for (int i = 0; i < 8; ++i)
    for (int b = 0; b < 16; ++b)
      block[layout->find("xmm" + std::to_string(i))->offset + b] = uint8_t(16 * i + b);
  put32(block, *layout, "mxcsr", 0x1F80);

  CONTEXT context{};
  layout->to_context(block, context);
  uint32_t mxcsr = 0;
  std::memcpy(&mxcsr, context.ExtendedRegisters + EXTENDED_MXCSR_OFFSET, 4);
  EXPECT_EQ(mxcsr, 0x1F80u);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(0, std::memcmp(context.ExtendedRegisters + EXTENDED_XMM0_OFFSET + 16 * i,
                             block.data() + layout->find("xmm" + std::to_string(i))->offset, 16))
        << "xmm" << i;

  // One changed byte must make the whole of xmm2, and nothing else, count as changed.
  context.ExtendedRegisters[EXTENDED_XMM0_OFFSET + 16 * 2] = 0xAB; // low byte of XMM2
  std::vector<uint8_t> written = block;
  layout->from_context(context, written);
  EXPECT_EQ(written[layout->find("xmm2")->offset], 0xABu);
  auto changed = layout->changed(block, written);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]->name, "xmm2");

  // A description without them (mxcsr only) leaves their part of the area zero.
  RegisterLayout plain = core_layout();
  std::vector<uint8_t> plain_block(plain.size(), 0x5A);
  CONTEXT other;
  // Filled with 0x77 so that bytes to_context() leaves untouched would not pass for the zeros
  // expected below.
  std::memset(&other, 0x77, sizeof other);
  plain.to_context(plain_block, other);
  std::memcpy(&mxcsr, other.ExtendedRegisters + EXTENDED_MXCSR_OFFSET, 4);
  EXPECT_EQ(mxcsr, 0x5A5A5A5Au);
  EXPECT_TRUE(std::all_of(other.ExtendedRegisters + EXTENDED_XMM0_OFFSET,
                          other.ExtendedRegisters + EXTENDED_XMM0_OFFSET + 8 * 16,
                          [](uint8_t b) { return b == 0; }));
}

// For register i, DR7 has the enable bits L and G at 2i and 2i + 1, RW at 16 + 4i and LEN at 18 +
// 4i. LEN 00, 01 and 11 mean 1, 2 and 4 bytes. The address is rounded down to the length:
// 0x080F0033 with two bytes watches 0x080F0032.
TEST(QemuWatch, EnabledWriteWatchesFromDr7) {
  const uint32_t address[4] = {0x080F0001, 0x080F0012, 0x080F0020, 0x080F0033};
  struct Case {
    uint32_t dr7;
    std::vector<std::tuple<unsigned, uint32_t, uint32_t>> watches; // index, address, length
  };
  // Setting both L and G for a register still gives one watch, as the L1 G1 case shows.
  const Case cases[] = {
      {0, {}},
      {0x000D0001, {{0, 0x080F0000, 4}}},                     // L0, RW 01, LEN 11
      {0x00030002, {{0, 0x080F0001, 1}}},                     // G0, RW 11, LEN 00
      {0x00000001, {}},                                       // RW 00 (execution): not emulated
      {0x00020001, {}},                                       // RW 10 (I/O): not a write
      {0x000B0001, {}},                                       // LEN 10 is not defined
      {0x00D0000C, {{1, 0x080F0010, 4}}},                     // L1 G1, RW 01, LEN 11
      {0x55000050, {{2, 0x080F0020, 2}, {3, 0x080F0032, 2}}}, // L2 L3, RW 01, LEN 01
      {0x000D0000, {}},                                       // not enabled
  };
  for (const auto &c : cases) {
    auto watches = write_watches(address, c.dr7);
    std::vector<std::tuple<unsigned, uint32_t, uint32_t>> got;
    for (const auto &w : watches)
      got.emplace_back(w.index, w.address, w.length);
    EXPECT_EQ(got, c.watches) << std::hex << c.dr7;
  }
}

// compare() answers a mask with bit i set for the watch whose index is i, not for its place in the
// list: the watch at 0x200 is second but has index 2.
TEST(QemuWatch, ChangesOfWatchedBytesSetTheirBits) {
  std::map<uint32_t, uint8_t> memory;
  auto read = [&](uint32_t address, uint32_t length) -> std::optional<std::vector<uint8_t>> {
    if (address >= 0x9000)
      return std::nullopt; // unmapped
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < length; ++i)
      bytes.push_back(memory[address + i]);
    return bytes;
  };
  WatchSnapshot snapshot;
  // The range at 0x9000 cannot be read. It must neither make the others fail nor ever count as a
  // change.
  snapshot.take({{0, 0x100, 4}, {2, 0x200, 1}, {3, 0x9000, 4}}, read);
  EXPECT_EQ(snapshot.compare(read), 0u);
  memory[0x103] = 1;
  EXPECT_EQ(snapshot.compare(read), 1u);
  EXPECT_EQ(snapshot.compare(read), 0u); // the snapshot follows
  // The first watch covers 0x100-0x103, so this is the byte just past it.
  memory[0x104] = 1;                     // outside
  memory[0x200] = 7;
  memory[0x101] = 2;
  EXPECT_EQ(snapshot.compare(read), 0b101u);
  memory[0x200] = 7; // the same value: not seen
  EXPECT_EQ(snapshot.compare(read), 0u);
}

// Reads two builds of one program and checks that they agree on addresses. Each reader must also
// refuse the other's format.
TEST(QemuImage, ReadsTheElfAndItsTwin) {
  // ORX_DEBUGGEE_DIR wins when it is set and not empty; otherwise the folder is found under
  // ORX_BIN_DIR.
  std::string folder = std::getenv("ORX_DEBUGGEE_DIR") ? std::getenv("ORX_DEBUGGEE_DIR") : "";
  if (folder.empty())
    folder = std::string(std::getenv("ORX_BIN_DIR")) + "/debuggees";
  auto elf = read_i386_elf(folder + "/dbg_basic");
  auto pe = read_i386_pe(folder + "/dbg_basic.exe");
  ASSERT_TRUE(elf);
  ASSERT_TRUE(pe);
  EXPECT_EQ(elf->lowest_load, 0x08048000u);
  EXPECT_EQ(pe->image_base, 0x08048000u);
  // The PE entry is relative to its image base and the ELF entry is absolute, so they match only
  // after the base is added.
  EXPECT_EQ(pe->image_base + pe->entry_rva, elf->entry);
  EXPECT_NE(pe->symbol_count, 0u);
  EXPECT_FALSE(read_i386_elf(folder + "/dbg_basic.exe"));
  EXPECT_FALSE(read_i386_pe(folder + "/dbg_basic"));
  EXPECT_FALSE(read_i386_elf("/proc/self/exe")); // 64-bit
  EXPECT_FALSE(read_i386_elf(folder + "/no-such-program"));
}

} // namespace
