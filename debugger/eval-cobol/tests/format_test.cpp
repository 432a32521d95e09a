// Display texts through DbgFormatTreeValue, and DISPLAY judged by GnuCOBOL.
#include "cob_fixture.hpp"
#include "cobc_oracle.hpp"

#include <random>

namespace {

// Bytes placed in a fake engine are evaluated under a symbol name, or a literal is evaluated
// directly, and the result is formatted under a numbered representation. The answer code and the
// text are then compared with fixed expectations. Formatting works on the latest evaluation, so an
// evaluation has to come before it. The last test instead generates a COBOL program, takes storage
// bytes and DISPLAY text from its output, and formats the same bytes for comparison.
class CobFormat : public CobFixture {
protected:
  // The text of an item of DESCRIPTOR holding BYTES in REP.
  std::string item_text(const std::string &descriptor, const std::vector<unsigned char> &bytes,
                        uint16_t rep, uint16_t *code = nullptr) {
    // The counter is raised before use, so the first item is I1 at offset 0x100 and the third is
    // I3 at 0x300. An item longer than 0x100 bytes would run into the next one's place.
    const std::string name = "I" + std::to_string(++items_);
    const uint32_t offset = 0x100 * items_;
    engine.static_symbol(name, offset, engine.item(descriptor));
    engine.poke(engine.base + offset, bytes);
    // EXPECT rather than ASSERT, because a function that returns a string cannot hold an ASSERT.
    // The formatting below therefore runs even after a failed evaluation.
    EXPECT_EQ(evaluate(name), 32) << descriptor;
    return format(rep, code);
  }
  int items_ = 0;
};

// In a descriptor like Ck3,2,5 the numbers are bytes, decimal places and digits: 00 04 2D holds
// the digits 00042 and the sign D, which gives -000.42. Binary items store the low byte first, so
// D6 FF is FFD6, or -42, padded to four digits. The prefix @H; turns that order round and makes C1
// C2 C3 read as ABC.
TEST_F(CobFormat, Items) {
  struct Case {
    const char *descriptor;
    std::vector<unsigned char> bytes;
    uint16_t rep;
    uint16_t code;
    const char *text;
  } cases[] = {
      {"Ck3,2,5", bytes_of({0x00, 0x04, 0x2D}), 2, 38, "-000.42"},
      {"Ck3,2,5", bytes_of({0x00, 0x04, 0x2D}), 1, 38, "X\"00042D\""},
      {"Ck2,1,3", bytes_of({0x12, 0x3C}), 2, 38, "12.3"},
      {"Ck2,1,3", bytes_of({0x12, 0x3D}), 2, 38, "-12.3"},
      {"Ck2,1,3", bytes_of({0x12, 0x34}), 2, 60, ""},
      {"Ce3", bytes_of({0x31, 0x32, 0x73}), 2, 38, "-123"},
      {"Ce3,1", bytes_of({0x31, 0x32, 0x33}), 2, 38, "12.3"},
      {"Cg3", bytes_of({0x71, 0x32, 0x33}), 2, 38, "-123"},
      {"Cf4,2", bytes_of({'1', '2', '3', '-'}), 2, 38, "-1.23"},
      {"Ch4", bytes_of({'+', '1', '2', '3'}), 2, 38, "+123"},
      {"Ci2,0,4", bytes_of({0xD6, 0xFF}), 2, 38, "-0042"},
      {"Ci2,0,4", bytes_of({0xD6, 0xFF}), 1, 38, "X\"FFD6\""},
      {"@H;Ci2,0,4", bytes_of({0xFF, 0xD6}), 2, 38, "-0042"},
      {"Cj1,0,3", bytes_of({0xFF}), 2, 38, "255"},
      {"Ca10", bytes_of({'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0}), 6, 38, "Z\"AB\""},
      {"Cq10", bytes_of({'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0}), 6, 60, ""},
      {"Ca3", bytes_of({'A', 'B', 'C'}), 6, 38, "\"ABC\""},
      {"Ca3", bytes_of({'A', 'B', 'C'}), 1, 38, "X\"414243\""},
      {"Ca3", bytes_of({'A', 'B', 'C'}), 2, 38, "ABC"},
      {"Cy4", bytes_of({0x82, 0xA0, 0x82, 0xA1}), 6, 38, "G\"\x82\xA0\x82\xA1\""},
      {"@H;Ca3", bytes_of({0xC1, 0xC2, 0xC3}), 6, 38, "\"ABC\""},
      {"@H;Ce3", bytes_of({0xF1, 0xF2, 0xD3}), 2, 38, "-123"},
      {"@H;Ce3", bytes_of({0xF1, 0xF2, 0xC3}), 2, 38, "123"},
      {"@H;Ce3", bytes_of({0xF1, 0xF2, 0xF3}), 2, 38, "123"},
      {"Cw4", bytes_of({0x00, 0x00, 0xC0, 0x3F}), 1, 38, "X\"3FC00000\""},
      {"Ct4", bytes_of({0x78, 0x56, 0x34, 0x12}), 9, 38, "X\"12345678\""},
      {"Cb4", bytes_of({1, 2, 3, 4}), 2, 40, ""},
      {"Ca3", bytes_of({'A', 'B', 'C'}), 9, 40, ""},
  };
  for (const Case &c : cases) {
    uint16_t code = 0;
    const std::string text = item_text(c.descriptor, c.bytes, c.rep, &code);
    EXPECT_EQ(code, c.code) << c.descriptor << " rep " << c.rep;
    // Rows that expect 40 or 60 have no text to compare; their empty string is a filler.
    if (code == 38) {
      EXPECT_EQ(text, c.text) << c.descriptor << " rep " << c.rep;
    }
  }
}

TEST_F(CobFormat, FloatingTextsHaveTheirSigns) {
  const float f = 1.5f;
  std::vector<unsigned char> b(4);
  std::memcpy(b.data(), &f, 4);
  const std::string text = item_text("Cw4", b, 8);
  // One sign, a digit, the point, seven decimals and a four-character exponent make 14, as in
  // +1.5000000E+00. The double below has sixteen decimals and so 23 characters.
  EXPECT_EQ(text.size(), 14u) << text;
  EXPECT_EQ(text[0], '+') << text;
  EXPECT_EQ(text[text.size() - 3], '+') << text;
  EXPECT_NE(text.find("1.5"), std::string::npos) << text;
  const double d = -2.25;
  std::vector<unsigned char> e(8);
  std::memcpy(e.data(), &d, 8);
  const std::string long_text = item_text("Cw8", e, 8);
  EXPECT_EQ(long_text.size(), 23u) << long_text;
  EXPECT_EQ(long_text[0], '-') << long_text;
  EXPECT_NE(long_text.find("2.25"), std::string::npos) << long_text;
}

TEST_F(CobFormat, PointersAndValues) {
  engine.static_symbol("PTR", 0x20, engine.pointer(1));
  engine.poke(engine.base + 0x20, bytes_of({0x78, 0x56, 0x34, 0x12}));
  ASSERT_EQ(evaluate("PTR"), 32);
  EXPECT_EQ(format(9), "X\"12345678\"");
  // The bytes are stored low first, so the word is 0x12345678, which is 305419896 in decimal.
  EXPECT_EQ(format(10), "305419896");
  ASSERT_EQ(evaluate("+12"), 32);
  EXPECT_EQ(format(2), "12");
  EXPECT_EQ(format(1), "X\"0000000C\"");
  // This value is above 4294967295, so the text would be wrong if the literal were cut to 32 bits.
  ASSERT_EQ(evaluate("99999999999"), 32);
  EXPECT_EQ(format(2), "99999999999");
  ASSERT_EQ(evaluate("'AB'"), 32);
  EXPECT_EQ(format(6), "\"AB\"");
  EXPECT_EQ(format(1), "X\"4142\"");
  ASSERT_EQ(evaluate("Z'AB'"), 32);
  EXPECT_EQ(format(6), "Z\"AB\"");
  // The closing zero byte belongs to the literal's data: it shows in hexadecimal but not in the
  // quoted form above.
  EXPECT_EQ(format(1), "X\"414200\"");
  ASSERT_EQ(evaluate("X'1F'"), 32);
  EXPECT_EQ(format(9), "X\"0000001F\"");
  ASSERT_EQ(evaluate("-1.5"), 32);
  EXPECT_EQ(format(8), "-1.5000000000000000E+00");
  ASSERT_EQ(evaluate("2 = 2"), 32);
  uint16_t code = 0;
  // A condition evaluates successfully but has no text in this representation, so the code is what
  // counts.
  format(2, &code);
  EXPECT_EQ(code, 40);
}

TEST_F(CobFormat, FileDescriptionAtAddressZeroIsNotRead) {
  // Base 0 and offset 0 together put the file description at address zero.
  engine.section_base = 0;
  engine.static_symbol("FD1", 0, engine.item("Kls80"));
  ASSERT_EQ(evaluate("FD1"), 32);
  // Counted after the evaluation, so that the comparison below covers the formatting alone.
  const int reads = engine.calls(cobfake::w_read_memory);
  EXPECT_EQ(format(6), "ORGANIZATION LINE SEQUENTIAL, ACCESS SEQUENTIAL");
  EXPECT_EQ(engine.calls(cobfake::w_read_memory), reads);
  engine.static_symbol("FD2", 0, engine.item("Kid40"));
  ASSERT_EQ(evaluate("FD2"), 32);
  EXPECT_EQ(format(6), "ORGANIZATION INDEXED, ACCESS DYNAMIC");
}

TEST_F(CobFormat, FailedReadsAreFailures) {
  engine.static_symbol("X", 0x10, engine.item("Ca4"));
  ASSERT_EQ(evaluate("X"), 32);
  // Set only after the evaluation has succeeded, so that the failure falls in the formatter's own
  // read.
  engine.short_reads = true;
  uint16_t code = 0;
  EXPECT_EQ(format(6, &code), "<null>");
  EXPECT_EQ(code, 39);
  engine.short_reads = false;
  engine.fail[cobfake::w_read_memory] = 4;
  format(6, &code);
  EXPECT_EQ(code, 39);
}

// DISPLAY of signed items as GnuCOBOL shows them: sign, digits and point.
std::string normal(std::string text) {
  if (!text.empty() && text[0] == '+')
    text.erase(0, 1);
  const bool minus = !text.empty() && text[0] == '-';
  if (minus)
    text.erase(0, 1);
  // A zero directly before the point stays, and so does a last remaining digit: -000.42 becomes
  // -0.42 and 0000 becomes 0.
  while (text.size() > 1 && text[0] == '0' && text[1] != '.')
    text.erase(0, 1);
  return (minus ? "-" : "") + text;
}

TEST_F(CobFormat, DisplayAsGnuCobol) {
  // The fixed seed repeats the same items on each run with the same standard library, so a
  // mismatch can be reproduced.
  std::mt19937_64 random(1964);
  auto pick = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(random);
  };
  struct Item {
    std::string picture;
    std::string letter;
    int digits;
    int scale;
  };
  std::vector<Item> items;
  std::string storage;
  std::string statements;
  for (int i = 0; i < 120; ++i) {
    Item it;
    it.scale = static_cast<int>(pick(0, 3));
    // Starting at the scale keeps the count of whole digits from going negative, and starting at 1
    // gives an item without decimals at least one digit.
    it.digits = static_cast<int>(pick(std::max(1, it.scale), 18));
    const int kind = static_cast<int>(pick(0, 3));
    const int whole = it.digits - it.scale;
    // Five digits with scale 2 give PIC S9(3)V9(2). With no whole digits the first part is left
    // out, as in PIC SV9(2).
    std::string pic = "PIC S" + (whole > 0 ? "9(" + std::to_string(whole) + ")" : "") +
                      (it.scale > 0 ? "V9(" + std::to_string(it.scale) + ")" : "");
    switch (kind) {
    case 0:
      it.picture = pic + " COMP-3", it.letter = "k";
      break;
    case 1:
      it.picture = pic + " BINARY", it.letter = "@H;Ci";
      break;
    case 2:
      it.picture = pic, it.letter = "e";
      break;
    default:
      it.picture = pic + " SIGN LEADING SEPARATE", it.letter = "h";
      break;
    }
    std::string value;
    for (int d = 0; d < it.digits; ++d)
      value += static_cast<char>('0' + pick(0, 9));
    // About half the values lose some leading digits, so that short numbers in wide items occur
    // too. At least one digit remains.
    if (pick(0, 1) == 0)
      value = value.substr(static_cast<size_t>(pick(0, it.digits - 1)));
    std::string literal = value;
    // The literal needs a digit before the point: with scale 2 the value 7 is padded to 007 and
    // becomes 0.07.
    if (it.scale > 0) {
      if (literal.size() <= static_cast<size_t>(it.scale))
        literal.insert(0, static_cast<size_t>(it.scale) + 1 - literal.size(), '0');
      literal.insert(literal.size() - static_cast<size_t>(it.scale), ".");
    }
    if (pick(0, 1) == 0)
      literal = "-" + literal;
    const std::string n = std::to_string(i + 1);
    // The group holds nothing but the item, so printing the group's bytes prints the item's
    // storage whatever its usage.
    storage += "01 G-" + n + ".\n  05 A-" + n + " " + it.picture + " VALUE " + literal + ".\n";
    statements += cobtest::print_bytes("G-" + n) + "DISPLAY A-" + n + "\n";
    items.push_back(it);
  }
  const std::string output =
      cobtest::run_cobol("disp", cobtest::program("DISP", storage, statements));
  ASSERT_FALSE(output.empty());
  std::istringstream lines(output);
  std::string line;
  size_t index = 0;
  while (std::getline(lines, line) && index < items.size()) {
    const Item &it = items[index++];
    std::istringstream words(line);
    std::vector<unsigned char> bytes = cobtest::parse_bytes(words);
    // The bytes end where the displayed text begins.
    const size_t shown_at = bytes.size() * 4;
    // Each printed byte takes four characters, so the text of a three-byte item begins at index
    // 12.
    const std::string shown = line.substr(shown_at);
    std::string descriptor = "C" + it.letter;
    // The prefix has to stand before the C, so the whole start is replaced here instead of being
    // appended to it.
    if (it.letter == "@H;Ci")
      descriptor = "@H;Ci";
    // The length comes from the bytes the program printed, not from a calculation on the picture.
    descriptor += std::to_string(bytes.size()) + "," + std::to_string(it.scale) + "," +
                  std::to_string(it.digits);
    const std::string text = item_text(descriptor, bytes, 2);
    EXPECT_EQ(normal(text), normal(shown)) << it.picture << " as " << descriptor;
  }
  // Output that ends early would leave the remaining items unchecked without this count.
  EXPECT_EQ(index, items.size());
}

} // namespace
