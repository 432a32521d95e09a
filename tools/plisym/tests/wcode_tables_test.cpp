// The symbol tables as W-code static data: assembled again at the addresses
// the layout gave them, the items hold the layout's bytes; every address in
// them is an address constant, and the frames are left to the procedures.
#include "plisym_wcode.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

constexpr const char *kDeclarations =
    "DCL I FIXED BIN(31), TOTAL FIXED DEC(7,2), NAME CHAR(8) STATIC;"
    "DCL A(5) FIXED BIN(31), 1 S, 2 F FIXED BIN(31), 2 G CHAR(3) VAR;"
    "BEGIN; DCL K FIXED BIN(31);";

struct Item {
  plisym::Bytes bytes;
  uint32_t address = 0;
};

TEST(WcodeTables, AssembledAtTheLayoutsAddressesTheyAreTheLayout) {
  plisym::Program program(kDeclarations);
  const plisym::WcodeTables tables = plisym::wcodeTables(program, "pt");
  // The layout itself, for the addresses and the bytes (the same program
  // lays out the same way again).
  plisym::RuntimeImage image;
  image.sfi_offset = 0;
  const std::vector<plisym::Segment> segments = program.layout(image);

  std::map<std::string, Item> items;
  std::regex declare(
      R"re(^declare sym=\$(\w+) class=4 dtype=13 size=(\d+) align=4 name="(\w+)"$)re");
  std::smatch m;
  for (const std::string &line : tables.declarations) {
    ASSERT_TRUE(std::regex_match(line, m, declare)) << line;
    EXPECT_EQ(m[1], m[3]);
    items[m[1]].bytes.assign(std::stoul(m[2]), 0xEE);
  }
  // Each item is the segment of its size that no other item took, in order.
  size_t next = 0;
  for (size_t k = 0; k < tables.declarations.size(); ++k) {
    const std::string name = "pt_" + std::to_string(k + 1);
    while (next < segments.size() && (segments[next].address == image.frame_base ||
                                      (segments[next].address >= program.outer_frames &&
                                       segments[next].address < program.outer_frames + 0x2000)))
      ++next;
    ASSERT_LT(next, segments.size());
    ASSERT_EQ(items[name].bytes.size(), segments[next].bytes.size()) << name;
    items[name].address = segments[next].address;
    ++next;
  }
  std::regex bytes(
      R"re(^initial sym=\$(\w+) length=(\d+) offset=(\d+) dtype=13 tail=x"([0-9a-f]*)"$)re");
  std::regex address(
      R"re(^initial sym=\$(\w+) length=4 offset=(\d+) dtype=17 tail=\[(\d+),\$(\w+)\]$)re");
  for (const std::string &line : tables.initials) {
    if (std::regex_match(line, m, bytes)) {
      Item &item = items.at(m[1]);
      const size_t at = std::stoul(m[3]), length = std::stoul(m[2]);
      ASSERT_EQ(m[4].length(), 2 * length) << line;
      ASSERT_LE(at + length, item.bytes.size()) << line;
      for (size_t i = 0; i < length; ++i)
        item.bytes[at + i] = uint8_t(std::stoul(m[4].str().substr(2 * i, 2), nullptr, 16));
    } else {
      ASSERT_TRUE(std::regex_match(line, m, address)) << line;
      Item &item = items.at(m[1]);
      const size_t at = std::stoul(m[2]);
      ASSERT_LE(at + 4, item.bytes.size()) << line;
      plisym::writeWord(item.bytes, at, items.at(m[4]).address + uint32_t(std::stoul(m[3])));
    }
  }
  // The addresses, found independently: the words that move when the whole
  // layout moves are exactly the address constants.
  plisym::Program moved(kDeclarations);
  constexpr uint32_t shift = 0x01000000;
  moved.frames_below_base = true;
  moved.tables += shift;
  moved.statics += shift;
  moved.outer_tables += shift;
  moved.type_tables += shift;
  plisym::RuntimeImage moved_image = image;
  moved_image.blocks += shift;
  moved_image.block1_word4 += shift;
  const std::vector<plisym::Segment> shifted = moved.layout(moved_image);
  ASSERT_EQ(shifted.size(), segments.size());
  std::set<std::pair<std::string, size_t>> constants;
  for (const std::string &line : tables.initials)
    if (std::regex_match(line, m, address))
      constants.emplace(m[1], std::stoul(m[2]));
  size_t moving = 0;
  for (const auto &[name, item] : items) {
    size_t s = 0;
    while (segments[s].address != item.address)
      ++s;
    ASSERT_EQ(shifted[s].address, item.address + shift) << name;
    for (size_t at = 0; at + 4 <= item.bytes.size(); at += 4) {
      const uint32_t before = plisym::readWord(segments[s].bytes, at);
      const uint32_t after = plisym::readWord(shifted[s].bytes, at);
      EXPECT_EQ(before != after, constants.count({name, at}) != 0) << name << " +" << at;
      moving += before != after;
    }
  }
  EXPECT_EQ(moving, constants.size());
  EXPECT_GT(moving, 20u);

  for (size_t k = 0, s = 0; k < tables.declarations.size(); ++k) {
    const std::string name = "pt_" + std::to_string(k + 1);
    while (segments[s].address != items[name].address)
      ++s;
    EXPECT_EQ(items[name].bytes, segments[s].bytes) << name;
  }

  // The frames: each block's item ends at its base, _SFI first; the blocks'
  // records are in the items.
  ASSERT_EQ(tables.blocks.size(), 2u);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(tables.blocks[b].frame_size % 8, 0u);
    EXPECT_EQ(items.at(tables.blocks[b].record).address + tables.blocks[b].record_offset,
              program.blockRecord(b));
  }
  for (const plisym::Symbol &s : program.symbols()) {
    if (!s.automatic)
      continue;
    SCOPED_TRACE(s.qualified);
    EXPECT_GE(s.frame_offset, -static_cast<int32_t>(tables.blocks[s.block].frame_size) + 24);
    EXPECT_LE(s.frame_offset + static_cast<int32_t>(s.size), 0);
  }
  // The STATIC one lies in an item.
  const plisym::Symbol &name = program.symbol("NAME");
  ASSERT_FALSE(name.automatic);
  size_t index = 0;
  while (program.symbols()[index].qualified != "NAME")
    ++index;
  const auto &[item, offset] = tables.static_places[index];
  ASSERT_FALSE(item.empty());
  EXPECT_EQ(items.at(item).address + offset, name.data);
}

} // namespace
