// The symbol tables as W-code static data: assembled again at the addresses
// the layout gave them, the items hold the layout's bytes; every address in
// them is an address constant, and the frames are left to the procedures.
#include "plisym_wcode.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

namespace {

constexpr const char *kDeclarations =
    "DCL I FIXED BIN(31), TOTAL FIXED DEC(7,2), NAME CHAR(8) STATIC;"
    "DCL A(5) FIXED BIN(31), 1 S, 2 F FIXED BIN(31), 2 G CHAR(3) VAR;"
    "DCL LIMIT FIXED BIN(31) STATIC INIT(-5), TITLE CHAR(6) STATIC INIT('IT''S');"
    "BEGIN; DCL K FIXED BIN(31);";

struct Item {
  plisym::Bytes bytes;
  uint32_t address = 0;
};

// The layout's bytes from ADDRESS on, as many as BYTES holds.
plisym::Bytes layoutBytes(const std::vector<plisym::Segment> &segments, uint32_t address,
                          size_t size) {
  for (const plisym::Segment &s : segments)
    if (address >= s.address && address - s.address + size <= s.bytes.size())
      return plisym::Bytes(s.bytes.begin() + (address - s.address),
                           s.bytes.begin() + (address - s.address + size));
  ADD_FAILURE() << "no segment holds " << size << " bytes at " << std::hex << address;
  return {};
}

TEST(WcodeTables, AssembledAtTheLayoutsAddressesTheyAreTheLayout) {
  plisym::Program program(kDeclarations);
  const plisym::WcodeTables tables = plisym::wcodeTables(program, "pt");
  // The layout itself, for the addresses and the bytes (the same program
  // lays out the same way again).
  plisym::RuntimeImage image;
  image.sfi_offset = 0;
  image.classes = plisym::programClasses();
  const std::vector<plisym::Segment> segments = program.layout(image);

  std::map<std::string, Item> items;
  std::vector<std::string> table_items;
  std::regex declare(
      R"re(^declare sym=\$(\w+) class=4 dtype=13 size=(\d+) align=4 name="(\w+)"$)re");
  std::smatch m;
  for (const std::string &line : tables.declarations) {
    ASSERT_TRUE(std::regex_match(line, m, declare)) << line;
    EXPECT_EQ(m[1], m[3]);
    items[m[1]].bytes.assign(std::stoul(m[2]), 0xEE);
    if (m[1].str().rfind("pt_", 0) == 0)
      table_items.push_back(m[1]);
  }
  // The STATIC variables are items of their own, named after them, each its
  // room in the static storage up to the next one's.
  EXPECT_EQ(items.size() - table_items.size(), 3u);
  for (const auto &[name, next] : {std::pair{"NAME", "LIMIT"}, std::pair{"LIMIT", "TITLE"}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(items.count(name), 1u);
    items[name].address = program.symbol(name).data;
    EXPECT_EQ(items[name].address + items[name].bytes.size(), program.symbol(next).data);
  }
  ASSERT_EQ(items.count("TITLE"), 1u);
  items["TITLE"].address = program.symbol("TITLE").data;
  EXPECT_EQ(items["TITLE"].bytes.size(), 8u);
  // Each table item is the segment of its size that no other item took, in
  // order; the static storage is the variables'.
  size_t next = 0;
  for (size_t k = 0; k < table_items.size(); ++k) {
    const std::string name = "pt_" + std::to_string(k + 1);
    ASSERT_EQ(table_items[k], name);
    while (next < segments.size() && (segments[next].address == image.frame_base ||
                                      segments[next].address == program.statics ||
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
    const plisym::Bytes before = layoutBytes(segments, item.address, item.bytes.size());
    const plisym::Bytes after = layoutBytes(shifted, item.address + shift, item.bytes.size());
    ASSERT_EQ(before.size(), item.bytes.size()) << name;
    ASSERT_EQ(after.size(), item.bytes.size()) << name;
    for (size_t w = 0; w + 4 <= item.bytes.size(); w += 4) {
      const bool moves = plisym::readWord(before, w) != plisym::readWord(after, w);
      EXPECT_EQ(moves, constants.count({name, w}) != 0) << name << " +" << w;
      moving += moves;
    }
    EXPECT_EQ(item.bytes, before) << name;
  }
  EXPECT_EQ(moving, constants.size());
  EXPECT_GT(moving, 20u);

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
  // Each STATIC one lies in its item, which starts with its INIT value.
  for (const char *name : {"NAME", "LIMIT", "TITLE"}) {
    SCOPED_TRACE(name);
    const plisym::Symbol &symbol = program.symbol(name);
    ASSERT_FALSE(symbol.automatic);
    EXPECT_TRUE(symbol.is_static);
    size_t index = 0;
    while (program.symbols()[index].qualified != name)
      ++index;
    EXPECT_EQ(tables.static_places[index], std::pair(std::string(name), 0u));
  }
  EXPECT_EQ(items["NAME"].bytes, plisym::Bytes(8, 0));
  EXPECT_EQ(items["LIMIT"].bytes, (plisym::Bytes{0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(items["TITLE"].bytes, (plisym::Bytes{'I', 'T', '\'', 'S', ' ', ' ', 0, 0}));
}

// INIT is taken for a STATIC scalar of FIXED BINARY or CHARACTER only.
TEST(WcodeTables, InitIsRefusedWhereItHasNoStaticValue) {
  for (const char *refused :
       {"DCL X FIXED BIN(31) INIT(1);", "DCL X(2) FIXED BIN(31) STATIC INIT(1);",
        "DCL X FIXED BIN(15) STATIC INIT(32768);", "DCL X FIXED DEC(5) STATIC INIT(1);",
        "DCL X CHAR(2) STATIC INIT(1);", "DCL X FIXED BIN(31) STATIC INIT('1');",
        "DCL 1 X STATIC INIT(1), 2 Y FIXED BIN(31);", "DCL X CHAR(2) STATIC INIT('AB);"}) {
    SCOPED_TRACE(refused);
    EXPECT_THROW(plisym::Program{refused}, std::invalid_argument);
  }
}

// A number the tables cannot hold is refused with what it is and where, never wrapped into a
// size, a precision byte or an address.
TEST(WcodeTables, NumbersPastWhatTheTablesHoldAreRefused) {
  const struct {
    const char *declarations, *message;
  } rows[] = {
      {"DCL A(2147483647) FIXED BIN(31);", "the storage of A passes 2147483647 bytes"},
      {"DCL A(2147483647);", ""}, // no storage: taken
      {"DCL A(2147483648);", "the number 2147483648 at 6 does not fit 32 bits"},
      {"DCL A(-2147483648:2147483647);", "the extent of A passes 2147483647"},
      {"DCL A(5:4) FIXED BIN(15);", "the bounds 5:4 of A hold no element"},
      {"DCL A(1000,1000,1000) FIXED BIN(31);", "the storage of A passes"},
      {"DCL A(100000,100000) BIT(1) UNALIGNED;", "the element count of A passes"},
      {"DCL A(1000,1000) CHAR(32767);", "the storage of A passes 2147483647 bytes"},
      {"DCL A(1000000000) BIT(8);", "the storage of A passes 2147483647 bits"},
      {"DCL T FIXED DEC(2147483647,2);", "the precision 2147483647 of T at 16 is outside 1 to 31"},
      {"DCL T FIXED DEC(32);", "the precision 32 of T"},
      {"DCL T FIXED DEC(0);", "the precision 0 of T"},
      {"DCL T FIXED DEC(7,128);", "the scale factor 128 of T"},
      {"DCL T FIXED DEC(7,-129);", "the scale factor -129 of T"},
      {"DCL T FIXED BIN(32);", "the precision 32 of T"},
      {"DCL T FLOAT DEC(19);", "the precision 19 of T"},
      {"DCL T FLOAT BIN(65);", "the precision 65 of T"},
      {"DCL T FLOAT BIN(99999999999);", "the number 99999999999 at 16 does not fit 32 bits"},
      {"DCL S CHAR(40000);", ""},
      {"DCL S CHAR(32767) VAR;", ""},
      {"DCL S CHAR(32768) VARYING;", "the length 32768 of S passes the 32767 of a VARYING string"},
      {"DCL S CHAR(-1);", "the length -1 of S"},
      {"DCL S GRAPHIC(1073741824);", "the size of S passes 2147483647 bytes"},
      {"DCL S BIT(2147483647) BASED;", ""},
      {"DCL S AREA(2147483647);", "the size 2147483647 of S"},
      {"DCL S AREA(-1);", "the size -1 of S"},
      {"DCL 1 S(3), 2 A(1000000000) CHAR(1);", "the storage of S passes"},
      {"DCL 1 S, 2 A(2000000000) CHAR(1), 2 B(2000000000) CHAR(1);", "the size of S passes"},
      {"DCL X FIXED BIN(31) STATIC INIT(-2147483648);", ""},
      {"DCL X FIXED BIN(31) STATIC INIT(-2147483649);", "does not fit 32 bits"},
      {"DCL S CHAR(8), D CHAR(2) DEFINED(S) POSITION(0);", "the position 0 of D"},
      {"DCL S CHAR(8), D CHAR(2) DEFINED(S) POSITION(7);", ""},
      {"DCL S CHAR(8), D CHAR(2) DEFINED(S) POSITION(8);", "the position of D passes the end of S"},
      {"DCL S CHAR(8), D CHAR(2) DEFINED(S) POSITION(2147483647);",
       "the position of D passes the end of S"},
      {"DCL A(2000000000) CHAR(1), B(2000000000) CHAR(1);",
       "the automatic storage of B passes 2147483647 bytes"},
      {"DCL A(2000000000) CHAR(1) STATIC, B(2000000000) CHAR(1) STATIC;",
       "the static storage of B passes 2147483647 bytes"},
      {"DEFINE ORDINAL c (a VALUE(2147483647), b);", "the value of B in C does not fit 32 bits"},
      {"DEFINE ORDINAL c (a VALUE(2147483647));", ""},
      {"DEFINE ORDINAL c (a) PREC(33) UNSIGNED;", "the precision 33 of C"},
      {"DEFINE ORDINAL c (a) PREC(32);", "the precision 32 of C is outside 1 to 31"},
      {"DEFINE ORDINAL c (a) PREC(32) UNSIGNED;", ""},
      {"DEFINE STRUCTURE 1 n, 2 a(200000000) BIT(8), 2 b(200000000) BIT(8);",
       "the storage of N passes 2147483647 bits"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.declarations);
    std::string what;
    try {
      plisym::Program program(row.declarations);
      program.layout();
    } catch (const std::invalid_argument &e) {
      what = e.what();
    }
    if (*row.message == 0)
      EXPECT_EQ(what, "");
    else
      EXPECT_NE(what.find(row.message), std::string::npos) << what;
  }
}

// The program says so and fails, writing nothing.
TEST(PlisymProgram, RefusesANumberPastItsTablesWithAMessage) {
  const char *bin = std::getenv("ORX_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  for (const char *declarations :
       {"DCL A(2147483647) FIXED BIN(31);", "DCL T FIXED DEC(2147483647,2);"}) {
    SCOPED_TRACE(declarations);
    const std::string command = "printf '%s' '" + std::string(declarations) + "' | '" + bin +
                                "/plisym' wcode P 2>&1; echo \"status $?\"";
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
      out.append(buffer, n);
    pclose(p);
    EXPECT_EQ(out.rfind("plisym: the ", 0), 0u) << out;
    EXPECT_NE(out.find("\nstatus 1\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("declarations"), std::string::npos) << out;
  }
}

} // namespace

namespace {

// A symbol record's byte and word at OFFSET, read from the layout.
struct Record {
  uint8_t address_class, level;
  uint32_t w1;
};
Record recordOf(const std::vector<plisym::Segment> &segments, const plisym::Symbol &s) {
  const plisym::Bytes r = layoutBytes(segments, s.record, 28);
  if (r.size() != 28)
    return {};
  return {static_cast<uint8_t>(r[2] & 15), r[3], plisym::readWord(r, 4)};
}

} // namespace

// A parameter is reached through its place in the argument list: by
// reference the argument word holds the caller's address (read at the frame
// base plus the place), by value it is the value, in words; a BASED variable
// through its locator's storage.
TEST(PlisymProgram, ParametersAndLocatorsAreReachedThroughTheirPlaces) {
  plisym::Program program("DCL N FIXED BIN(31), PP POINTER, Q POINTER STATIC;"
                          "DCL 1 B BASED(PP), 2 X FIXED BIN(31), 2 Y CHAR(2);"
                          "BEGIN(P, C, W, PR);"
                          "DCL P FIXED BIN(31), C CHAR(6) BYVALUE, W FIXED BIN(31) BYVALUE;"
                          "DCL K FIXED BIN(31), R POINTER, PR POINTER;"
                          "DCL Z FIXED BIN(31) BASED(R), ZS FIXED BIN(31) BASED(Q),"
                          "  ZP FIXED BIN(31) BASED(PR);");
  const plisym::WcodeTables tables = plisym::wcodeTables(program, "pt");
  plisym::RuntimeImage image;
  image.sfi_offset = 0;
  const std::vector<plisym::Segment> segments = program.layout(image);
  const struct {
    const char *name;
    int parameter, argument_offset;
    uint8_t address_class, level;
    int32_t w1; // for the automatics' locators: their frame offset
  } cases[] = {
      {"P", 1, 8, 3, 2, 8},
      {"C", 2, 12, 4, 2, 12},
      {"W", 3, 20, 4, 2, 20},
      {"PR", 4, 24, 3, 2, 24},
      {"B", 0, 0, 3, 1, program.symbol("PP").frame_offset},
      {"B.Y", 0, 0, 3, 1, program.symbol("PP").frame_offset},
      {"Z", 0, 0, 3, 2, program.symbol("R").frame_offset},
      {"ZS", 0, 0, 1, 0, static_cast<int32_t>(program.symbol("Q").data)},
      {"ZP", 0, 0, 7, 2, 24},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const plisym::Symbol &s = program.symbol(c.name);
    EXPECT_EQ(s.parameter, c.parameter);
    EXPECT_EQ(s.argument_offset, c.argument_offset);
    EXPECT_FALSE(s.automatic);
    const Record r = recordOf(segments, s);
    EXPECT_EQ(r.address_class, c.address_class);
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.w1, static_cast<uint32_t>(c.w1));
  }
  EXPECT_TRUE(program.symbol("C").by_value);
  EXPECT_FALSE(program.symbol("P").by_value);
  EXPECT_EQ(program.symbol("B.X").locator, "PP");
  // The parameters take no room in the frame item.
  EXPECT_EQ(tables.blocks.at(1).frame_size, 24u + 2 * 8u); // K and R
}

// A parameter list names declared variables of its block; a locator is a
// scalar POINTER this block reaches.
TEST(PlisymProgram, ParametersAndLocatorsThatCannotBeAreRefused) {
  for (const char *declarations : {
           "PROC(P); DCL K FIXED BIN(31);",
           "PROC(P); DCL P FIXED BIN(31) STATIC;",
           "PROC(P); PROC(Q); DCL P FIXED BIN(31), Q FIXED BIN(31);",
           "PROC(P, P); DCL P FIXED BIN(31);",
           "DCL K FIXED BIN(31) BYVALUE;",
           "DCL K FIXED BIN(31), Z FIXED BIN(31) BASED(K);",
           "DCL Z FIXED BIN(31) BASED(R);",
           "DCL R POINTER; BEGIN; DCL Z FIXED BIN(31) BASED(R);",
       }) {
    SCOPED_TRACE(declarations);
    EXPECT_THROW(
        {
          plisym::Program program(declarations);
          program.layout();
        },
        std::invalid_argument);
  }
}
