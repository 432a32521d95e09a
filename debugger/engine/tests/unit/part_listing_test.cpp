// The disassembly listing over the real i386 decoder and scripted memory.
#include "listing_fakes.hpp"

#include "tool_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>

namespace {

// A 90-column line built from texts at given columns, cut after LENGTH characters.
std::string columns(std::initializer_list<std::pair<uint32_t, std::string>> parts,
                    uint32_t length) {
  std::string line(90, ' ');
  for (const auto &[column, text] : parts)
    line.replace(column, text.size(), text);
  return line.substr(0, length);
}

std::string text_of(Part_Listing &listing, uint32_t line, bool with_address = true) {
  std::unique_ptr<IString> text = listing.line_text(line, with_address);
  return text ? text->str() : std::string("<none>");
}

// push ebp; mov ebp,esp; nop; ret -- then nop; mov eax,1.
void two_ranges(Scripted_Listing_Source &source) {
  source.add_code(0x401000, {0x55, 0x89, 0xE5, 0x90, 0xC3});
  source.add_code(0x402000, {0x90, 0xB8, 0x01, 0x00, 0x00, 0x00});
}

} // namespace

TEST(Part_Listing, ranges_number_on_and_lines_give_addresses) {
  Scripted_Listing_Source source;
  two_ranges(source);
  Part_Listing listing(source);
  ASSERT_EQ(listing.line_count(), 6u);
  struct {
    uint32_t line;
    bool found;
    uint32_t address;
  } cases[] = {{1, true, 0x401000}, {2, true, 0x401001}, {4, true, 0x401004}, {5, true, 0x402000},
               {6, true, 0x402001}, {0, false, 0},       {7, false, 0}};
  for (const auto &c : cases) {
    uint32_t address = 0;
    EXPECT_EQ(listing.address_of_line(c.line, address), c.found) << c.line;
    if (c.found) {
      EXPECT_EQ(address, c.address) << c.line;
    }
  }
}

TEST(Part_Listing, lines_of_addresses) {
  Scripted_Listing_Source source;
  two_ranges(source);
  Part_Listing listing(source);
  struct {
    uint32_t address;
    uint32_t line;
    uint32_t exact;
  } cases[] = {
      {0x401000, 1, 1}, {0x401001, 2, 2}, {0x401002, 3, 0}, // inside mov: the next line
      {0x401004, 4, 4}, {0x402000, 5, 5}, {0x402001, 6, 6},
      {0x402003, 6, 0}, // inside the last instruction: never past the count
      {0x400FFF, 0, 0}, {0x401005, 0, 0}, {0x402006, 0, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(listing.line_of_address(c.address), c.line) << std::hex << c.address;
    EXPECT_EQ(listing.exact_line_of_address(c.address), c.exact) << std::hex << c.address;
  }
}

TEST(Part_Listing, line_texts_in_ninety_columns) {
  Scripted_Listing_Source source;
  source.add_code(0x401000, {
                                0x55,                               // push ebp
                                0xE8, 0x24, 0x00, 0x00, 0x00,       // call 0x40102A
                                0xC7, 0x05, 0x00, 0x20, 0x40, 0x00, // mov dword [402000h],
                                0x78, 0x56, 0x34, 0x12,             //   12345678h
                                0xE8, 0xF1, 0xFF, 0xFF, 0xFF,       // call 0x401006
                                0xC3,                               // ret
                            });
  const std::string long_name(60, 'g');
  source.foreign_functions[0x40102A] = IString(long_name);
  source.entries = {{0x401000, "main(int)"}, {0x401006, "store()"}};
  Part_Listing listing(source);
  ASSERT_EQ(listing.line_count(), 5u);

  // An entry's name at column 52, no target.
  EXPECT_EQ(text_of(listing, 1),
            columns({{0, "0x00401000 PUSH        EBP"}, {52, "main(int)"}}, 62));
  EXPECT_EQ(text_of(listing, 1, false), columns({{11, "PUSH        EBP"}, {52, "main(int)"}}, 62));
  // A call into another part: the target in brackets and its function, cut at column 90.
  EXPECT_EQ(text_of(listing, 2), columns({{0, "0x00401001 CALL        40102AH"},
                                          {39, "[0040102A]"},
                                          {52, long_name.substr(0, 38)}},
                                         90));
  // A long text moves the entry's name to two columns after it.
  const std::string store = "0x00401006 MOV         DWORD PTR DS:[+402000H],12345678H";
  ASSERT_GT(store.size(), 52u);
  EXPECT_EQ(text_of(listing, 3), columns({{0, store}, {uint32_t(store.size() + 2), "store()"}},
                                         uint32_t(store.size() + 2 + 7 + 1)));
  // A call into this listing names the entry that starts at the target.
  EXPECT_EQ(
      text_of(listing, 4),
      columns({{0, "0x00401010 CALL        401006H"}, {39, "[00401006]"}, {52, "store()"}}, 60));
  // An address, the text at column 11, nothing else.
  EXPECT_EQ(text_of(listing, 5), columns({{0, "0x00401015 RET"}}, 24));
  EXPECT_EQ(text_of(listing, 6), "<none>");
}

TEST(Part_Listing, sixteen_bit_window_shows_segmented_addresses) {
  Scripted_Listing_Source source;
  source.add_code(0x1000, {0x90, 0xEB, 0xFD}, true); // nop; jmp short 0x1000
  source.segmented[0x1000] = "0008:1000";
  source.segmented[0x1001] = "0008:1001";
  Part_Listing listing(source);
  IString text;
  EXPECT_EQ(listing.address_text(text, 0x1001), 1u);
  EXPECT_EQ(text.str(), "0008:1001");
  EXPECT_EQ(text_of(listing, 1), columns({{1, "0008:1000 NOP"}}, 24));
  std::string jump = text_of(listing, 2);
  EXPECT_EQ(jump.substr(0, 11), " 0008:1001 ");
  EXPECT_EQ(jump.substr(39, 11), "[0008:1000]");
}

TEST(Part_Listing, search_wraps_once_over_the_whole_listing) {
  Scripted_Listing_Source source;
  source.add_code(0x401000, {0x55, 0x89, 0xE5, 0x90, 0x90, 0x90, 0x5D, 0xC3});
  Part_Listing listing(source);
  const uint32_t count = listing.line_count();
  ASSERT_EQ(count, 7u);
  struct {
    const char *text;
    uint32_t column, first, count;
    bool case_sensitive;
    uint32_t line, column_after;
  } cases[] = {
      {"PUSH", 3, 5, count, true, 1, 2},  // wraps to lines 1-5 from column 1
      {"push", 3, 5, count, false, 1, 2}, // case folded
      {"push", 3, 5, count, true, 0, 0},  // not found in either case
      {"PUSH", 3, 5, 2, true, 0, 0},      // not the whole listing: no wrap
      {"EBP", 1, 1, count, true, 1, 14},  // found from column 1
      {"EBP", 6, 1, count, true, 1, 14},  // the rest of line 1 is searched first
      {"EBP", 15, 1, count, true, 2, 14}, // the next line from its start
      {"NOP", 1, 1, count, true, 3, 2},   {"XYZ", 1, 1, count, true, 0, 0},
      {"POP", 1, 6, count, true, 6, 2},   {"", 1, 1, count, true, 0, 0},
  };
  for (const auto &c : cases) {
    uint32_t column = c.column;
    EXPECT_EQ(listing.search(c.text, column, c.first, c.count, c.case_sensitive), c.line)
        << c.text << " from " << c.first;
    if (c.line) {
      EXPECT_EQ(column, c.column_after) << c.text;
    }
  }
}

TEST(Part_Listing, lines_outside_the_listing_give_nothing) {
  Scripted_Listing_Source source;
  two_ranges(source);
  Part_Listing listing(source);
  struct {
    uint32_t first, count, got;
  } cases[] = {{0, 3, 0}, {8, 3, 0}, {7, 3, 0}, {1, 100, 6}, {5, 1, 1}, {2, 3, 3}};
  for (const auto &c : cases) {
    std::vector<IString> texts;
    std::vector<uint8_t> flags;
    listing.lines(texts, flags, c.first, c.count);
    EXPECT_EQ(texts.size(), c.got) << c.first;
    EXPECT_EQ(flags, std::vector<uint8_t>(c.got, 0x80)) << c.first;
    if (c.got) {
      EXPECT_EQ(texts[0].str(), text_of(listing, c.first));
    }
  }
}

TEST(Part_Listing, windows_read_memory_once_each) {
  Scripted_Listing_Source source;
  source.add_code(0x401000, std::vector<uint8_t>(300, 0x90));
  Part_Listing listing(source);
  EXPECT_EQ(listing.line_count(), 300u);
  EXPECT_EQ(source.read_count, 1u);
  for (uint32_t line = 1; line <= 128; ++line)
    ASSERT_NE(listing.line_text(line, true), nullptr);
  EXPECT_EQ(source.read_count, 2u);
  ASSERT_NE(listing.line_text(129, true), nullptr);
  EXPECT_EQ(source.read_count, 3u);
  EXPECT_EQ(text_of(listing, 300), columns({{0, "0x0040112B NOP"}}, 24));
  EXPECT_EQ(source.read_count, 4u);
  listing.clear_line_cache();
  ASSERT_NE(listing.line_text(300, true), nullptr);
  EXPECT_EQ(source.read_count, 5u);

  // After a reset the chunks are counted again over the new bytes.
  std::vector<uint8_t> pairs;
  for (int i = 0; i < 150; ++i)
    pairs.insert(pairs.end(), {0x89, 0xE5});
  source.memory[0x401000] = pairs;
  listing.reset();
  EXPECT_EQ(listing.line_count(), 150u);
  EXPECT_EQ(source.read_count, 6u);
  EXPECT_EQ(listing.exact_line_of_address(0x401002), 2u);
}

TEST(Part_Listing, unreadable_code_gives_one_line) {
  Scripted_Listing_Source source;
  source.ranges = {{0x40F000, 0x40, false}};
  Part_Listing listing(source);
  EXPECT_TRUE(listing.single_line());
  EXPECT_EQ(listing.line_count(), 1u);
  for (uint32_t line : {0u, 1u, 5u})
    EXPECT_EQ(text_of(listing, line), "0x0040F000  message 158");
  for (uint32_t address : {0u, 0x40F000u, 0x40F010u}) {
    EXPECT_EQ(listing.line_of_address(address), 1u);
    EXPECT_EQ(listing.exact_line_of_address(address), 1u);
  }
  uint32_t address = 0;
  EXPECT_FALSE(listing.address_of_line(1, address));
  std::vector<IString> texts;
  std::vector<uint8_t> flags;
  listing.lines(texts, flags, 1, 10);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].str(), "0x0040F000  message 158");
}

TEST(Part_Listing, single_line_listing_of_an_unreadable_page) {
  Scripted_Listing_Source source;
  source.add_code(0x40F000, {0x90, 0xC3}); // never asked for
  Single_Line_Listing listing(source, 0x40F000);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(listing.line_count(), 1u);
    EXPECT_EQ(text_of(listing, 1), "0x0040F000  message 158");
    EXPECT_EQ(text_of(listing, 1, false), "0x0040F000  message 158");
    EXPECT_EQ(text_of(listing, 2), "<none>");
    for (uint32_t address : {0u, 0x40F000u, 0x40F001u, 0xFFFFFFFFu}) {
      EXPECT_EQ(listing.line_of_address(address), 1u);
      EXPECT_EQ(listing.exact_line_of_address(address), 1u);
    }
    uint32_t address = 0;
    EXPECT_FALSE(listing.address_of_line(1, address));
    std::vector<IString> texts;
    std::vector<uint8_t> flags;
    listing.lines(texts, flags, 1, 10);
    EXPECT_EQ(texts, std::vector<IString>{IString("0x0040F000  message 158")});
    listing.reset(); // nothing to rebuild
  }
  EXPECT_EQ(source.read_count, 0u);
}

TEST(Part_Listing, a_range_listing_covers_its_range) {
  Scripted_Listing_Source source;
  source.memory[0x500000] = {0x55, 0x89, 0xE5, 0xC3};
  Part_Listing listing(source, {0x500001, 3, false});
  EXPECT_EQ(listing.line_count(), 2u);
  EXPECT_EQ(listing.exact_line_of_address(0x500003), 2u);
  Part_Listing unreadable(source, {0x600000, 3, false});
  EXPECT_EQ(text_of(unreadable, 1), "0x00600000  message 158");
  source.has_disassembler = false;
  Part_Listing none(source);
  EXPECT_EQ(none.line_count(), 0u);
  EXPECT_EQ(none.line_text(1, true), nullptr);
}

// Code bytes that change or vanish after the chunks were counted leave lines
// without text, never an index past the window.
TEST(Part_Listing, changed_code_leaves_lines_without_text) {
  Scripted_Listing_Source source;
  source.add_code(0x401000, std::vector<uint8_t>(300, 0x90));
  Part_Listing listing(source);
  ASSERT_EQ(listing.line_count(), 300u);
  std::vector<uint8_t> moves;
  for (int i = 0; i < 60; ++i)
    moves.insert(moves.end(), {0xB8, 0x01, 0x00, 0x00, 0x00});
  source.memory[0x401000] = moves;
  // The window of line 1 decodes fewer lines; a line past them starts a new window.
  std::vector<IString> texts;
  std::vector<uint8_t> flags;
  listing.lines(texts, flags, 1, 128);
  ASSERT_EQ(texts.size(), 128u);
  for (const IString &text : texts) {
    EXPECT_LE(text.length(), 90u);
    EXPECT_EQ(text.str().substr(0, 7), "0x00401");
  }
  // A window starts at its line's address as the chunk counted it.
  EXPECT_EQ(text_of(listing, 200).substr(0, 11), "0x004010C7 ");

  source.memory.clear();
  listing.clear_line_cache();
  EXPECT_EQ(listing.line_text(1, true), nullptr);
  texts.clear();
  flags.clear();
  listing.lines(texts, flags, 1, 300);
  EXPECT_TRUE(texts.empty());
  uint32_t column = 1;
  EXPECT_EQ(listing.search("MOV", column, 1, 300, true), 0u);
}

namespace {

struct Objdump_Text {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> starts;
  std::map<uint32_t, uint32_t> direct_targets; // instruction address -> target
};

// .text of a PE image: its bytes from the file and objdump's instructions.
Objdump_Text objdump_text(const std::string &image) {
  Objdump_Text text;
  std::istringstream headers(tool_output("objdump -h '" + image + "'"));
  std::string line;
  uint32_t size = 0, offset = 0;
  while (std::getline(headers, line)) {
    std::istringstream fields(line);
    std::string index, name, size_hex, vma, lma, off;
    if (fields >> index >> name >> size_hex >> vma >> lma >> off && name == ".text") {
      size = std::stoul(size_hex, nullptr, 16);
      text.address = std::stoul(vma, nullptr, 16);
      offset = std::stoul(off, nullptr, 16);
    }
  }
  std::ifstream file(image, std::ios::binary);
  text.bytes.resize(size);
  file.seekg(offset);
  file.read(reinterpret_cast<char *>(text.bytes.data()), size);
  if (!file)
    text.bytes.clear();

  std::istringstream listing(
      tool_output("objdump -d -z -M intel --insn-width=16 -j .text '" + image + "'"));
  const std::regex instruction(R"(^\s*([0-9a-f]+):\t[0-9a-f ]+\t(\S+)\s*(.*)$)");
  const std::regex direct(R"(^(0x)?([0-9a-f]+)( <.*>)?$)");
  while (std::getline(listing, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, instruction))
      continue;
    uint32_t address = std::stoul(m[1].str(), nullptr, 16);
    text.starts.push_back(address);
    std::string mnemonic = m[2].str();
    std::smatch t;
    std::string operand = m[3].str();
    if ((mnemonic == "call" || mnemonic[0] == 'j') && std::regex_match(operand, t, direct))
      text.direct_targets[address] = std::stoul(t[2].str(), nullptr, 16);
  }
  return text;
}

std::string upper_text(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

class Listing_Against_Objdump : public ::testing::TestWithParam<const char *> {};

TEST_P(Listing_Against_Objdump, lines_addresses_and_targets) {
  const char *images = std::getenv("ENGINE_LISTING_PE");
  ASSERT_NE(images, nullptr);
  std::string image = std::string(images) + "/" + GetParam();
  Objdump_Text oracle = objdump_text(image);
  ASSERT_FALSE(oracle.bytes.empty()) << image;
  ASSERT_FALSE(oracle.starts.empty()) << image;

  Scripted_Listing_Source source;
  source.add_code(oracle.address, oracle.bytes);
  Part_Listing listing(source);
  const uint32_t count = listing.line_count();
  ASSERT_EQ(count, oracle.starts.size());
  for (uint32_t k = 1; k <= count; ++k) {
    uint32_t address = 0;
    ASSERT_TRUE(listing.address_of_line(k, address));
    ASSERT_EQ(address, oracle.starts[k - 1]) << k;
  }

  uint32_t checked = 0;
  for (const auto &[address, target] : oracle.direct_targets) {
    uint32_t line = listing.exact_line_of_address(address);
    ASSERT_NE(line, 0u);
    char bracket[16];
    std::snprintf(bracket, sizeof bracket, "[%08X]", target);
    EXPECT_NE(upper_text(text_of(listing, line)).find(bracket), std::string::npos)
        << text_of(listing, line);
    ++checked;
  }
  EXPECT_GT(checked, 0u);

  size_t k = 0;
  for (uint32_t offset = 0; offset < oracle.bytes.size(); ++offset) {
    uint32_t address = oracle.address + offset;
    while (k + 1 < oracle.starts.size() && oracle.starts[k + 1] <= address)
      ++k;
    bool start = oracle.starts[k] == address;
    uint32_t line = start ? k + 1 : std::min<uint32_t>(k + 2, count);
    ASSERT_EQ(listing.line_of_address(address), line) << std::hex << address;
    ASSERT_EQ(listing.exact_line_of_address(address), start ? k + 1 : 0u) << std::hex << address;
  }
}

INSTANTIATE_TEST_SUITE_P(Images, Listing_Against_Objdump, ::testing::Values("a.exe", "m.exe"));

// Seeded random code, ranges that are empty or unreadable, and code bytes
// that change or vanish between counting and reading: every operation answers.
TEST(Part_Listing, hostile_code_and_ranges) {
  std::mt19937 engine(2024);
  auto random = [&engine] { return static_cast<uint32_t>(engine()); };
  for (int round = 0; round < 300; ++round) {
    Scripted_Listing_Source source;
    const uint32_t ranges = 1 + random() % 3;
    for (uint32_t r = 0; r < ranges; ++r) {
      uint32_t start = 0x400000 + r * 0x10000 + random() % 64;
      std::vector<uint8_t> bytes(random() % 5 == 0 ? 0 : random() % 2000);
      for (uint8_t &b : bytes)
        b = static_cast<uint8_t>(random());
      if (random() % 7 == 0)
        source.ranges.push_back({start, 1 + random() % 100, false}); // unreadable
      else
        source.add_code(start, bytes, random() % 4 == 0);
    }
    if (!source.ranges.empty() && random() % 5 == 0)
      source.ranges.front().length += 1 + random() % 50; // past the readable bytes
    source.entries = {{0x400000 + random() % 2000, "f"}, {0x400003, "g"}};
    Part_Listing listing(source);
    const uint32_t count = listing.line_count();
    for (int op = 0; op < 40; ++op) {
      if (random() % 10 == 0 && !source.memory.empty()) {
        auto it = source.memory.begin();
        for (uint8_t &b : it->second)
          b = static_cast<uint8_t>(random());
        if (random() % 3 == 0)
          source.memory.erase(it);
        listing.clear_line_cache();
      }
      uint32_t line = random() % (count + 3);
      std::unique_ptr<IString> text = listing.line_text(line, random() % 2 == 0);
      if (text) {
        ASSERT_LE(text->length(), 90u) << round;
      }
      uint32_t address = 0x400000 + random() % 0x30000;
      ASSERT_LE(listing.line_of_address(address), std::max(count, 1u));
      listing.exact_line_of_address(address);
      listing.address_of_line(line, address);
      std::vector<IString> texts;
      std::vector<uint8_t> flags;
      listing.lines(texts, flags, random() % (count + 3), random() % 200);
      ASSERT_EQ(texts.size(), flags.size());
      uint32_t column = 1 + random() % 30;
      listing.search("E", column, 1 + random() % 5, count, random() % 2 == 0);
      if (random() % 20 == 0)
        listing.reset();
    }
  }
}
