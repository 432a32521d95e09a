// Storing typed-in values through DbgUpdateTreeValue; the bytes judged by the
// MOVE of a GnuCOBOL program.
#include "cob_fixture.hpp"
#include "cobc_oracle.hpp"

namespace {

// Types values into items of many descriptors and compares the stored bytes with those a compiled
// COBOL program produces, or with bytes written out in the test. The helper places an item in
// static storage, evaluates its name so that the result locates it, and then updates it through a
// node of the same type. Tests that fill storage beforehand can therefore tell a correct store
// from a missing one, and a refused update from a partial one.
class CobUpdate : public CobFixture {
protected:
  // Updates an item of DESCRIPTOR at OFFSET with TEXT; answers the code.
  uint16_t update(const std::string &descriptor, uint32_t offset, const std::string &text) {
    // The name comes from the offset, for example U256 for 0x100, so updates at different offsets
    // within a test do not share a symbol.
    const std::string name = "U" + std::to_string(offset);
    const DbgTypeId type = engine.item(descriptor);
    engine.static_symbol(name, offset, type);
    EXPECT_EQ(evaluate(name), 32);
    CobTreeNode node;
    node.type = type;
    return t.DbgUpdateTreeValue(engine.context(), result_, &node, 2, text.c_str());
  }
};

TEST_F(CobUpdate, MovesAsGnuCobol) {
  // Values that fit their item: a typed value is a floating number, which the
  // assignment routine rounds, where MOVE of a longer literal truncates.
  const std::vector<const char *> fixed = {"123.45",   "-123.45", "42",    "-7",   "0",
                                           "99999.99", "0.5",     "-0.25", "-3.75"};
  const std::vector<const char *> whole = {"42", "-7", "0", "999", "-123"};
  // Each value has to fit its picture: the unsigned item gets no negative values, and the
  // three-digit packed item gets whole numbers up to 999 in size.
  struct Target {
    const char *picture;
    const char *descriptor;
    std::vector<const char *> values;
  } targets[] = {
      {"PIC S9(5)V99 COMP-3", "Ck4,2,7", fixed},
      {"PIC S9(5)V99", "Ce7,2", fixed},
      {"PIC S9(5)V99 SIGN LEADING", "Cg7,2", fixed},
      {"PIC S9(5)V99 SIGN TRAILING SEPARATE", "Cf8,2", fixed},
      {"PIC S9(5)V99 SIGN LEADING SEPARATE", "Ch8,2", fixed},
      {"PIC S9(5)V99 BINARY", "@H;Ci4,2", fixed},
      {"PIC S9(5)V99 COMP-5", "Ci4,2", fixed},
      {"PIC 9(5)V99", "Cq7,2", {"123.45", "42", "0", "99999.99", "0.5"}},
      {"PIC S9(9) BINARY", "@H;Ci4", {"42", "-7", "0", "123456789", "-99"}},
      {"PIC S9(3) COMP-3", "Ck2", whole},
      {"PIC S9(11) COMP-3", "Ck6,0,11", {"12345678901", "-12345678901", "7"}},
      {"PIC S9(12) SIGN TRAILING SEPARATE", "Cf13", {"-12345678901", "99999999999"}},
  };
  std::string storage;
  std::string statements;
  int n = 0;
  for (const Target &target : targets)
    for (const char *value : target.values) {
      const std::string i = std::to_string(++n);
      // The 01 group holds just this one item, so printing the group's bytes shows the item's
      // storage whatever its usage.
      storage += "01 G-" + i + ".\n  05 A-" + i + " " + target.picture + ".\n";
      statements += "MOVE " + std::string(value) + " TO A-" + i + "\n" +
                    cobtest::print_bytes("G-" + i) + "DISPLAY \"|\"\n";
    }
  // All moves go into one program, so COBOL is compiled and run once rather than for every value.
  const std::string output =
      cobtest::run_cobol("move", cobtest::program("MOVEIT", storage, statements));
  ASSERT_FALSE(output.empty());
  std::istringstream lines(output);
  std::string line;
  // The numbering restarts and the loops run in the same order as above, which pairs each output
  // line with the value that produced it.
  n = 0;
  for (const Target &target : targets)
    for (const char *value : target.values) {
      ASSERT_TRUE(std::getline(lines, line));
      std::istringstream words(line);
      const std::vector<unsigned char> expected = cobtest::parse_bytes(words);
      // Items lie 64 bytes apart, and the longest takes 13, so no update can reach into its
      // neighbour.
      const uint32_t offset = 0x40 * static_cast<uint32_t>(++n);
      // The filler makes a byte the update fails to write show up in the comparison. For example,
      // -123.45 in the first target must replace all four bytes with 00 12 34 5D.
      engine.poke(engine.base + offset, std::vector<unsigned char>(expected.size(), 0xEE));
      EXPECT_EQ(update(target.descriptor, offset, value), 46) << value << " " << target.picture;
      EXPECT_EQ(engine.peek(engine.base + offset, static_cast<uint32_t>(expected.size())), expected)
          << value << " into " << target.picture;
    }
}

TEST_F(CobUpdate, FailuresLeaveStorageUnchanged) {
  const std::vector<unsigned char> before = bytes_of({1, 2, 3, 4});
  struct Case {
    const char *descriptor;
    const char *text;
    uint16_t code;
  } cases[] = {
      {"Ci4", "X'010203'", 47}, // a hexadecimal literal of another length
      {"Ci4", "12AB(", 47},     // no expression
      {"Ci4", "NOSUCH", 47},    // no such name
      {"Ci4", "1 = 1", 49},     // a truth value is no value to store
      {"Cy2", "'AB'", 49},      // text into a DBCS item
      {"Kis4", "1", 66},        // a file description
  };
  uint32_t offset = 0x100;
  for (const Case &c : cases) {
    engine.poke(engine.base + offset, before);
    EXPECT_EQ(update(c.descriptor, offset, c.text), c.code) << c.descriptor << " " << c.text;
    // The code alone is not enough: a refused update must not have written part of the value
    // either.
    EXPECT_EQ(engine.peek(engine.base + offset, 4), before) << c.descriptor << " " << c.text;
    offset += 0x10;
  }
  // A failed write.
  offset += 0x10;
  engine.poke(engine.base + offset, before);
  engine.fail[cobfake::w_write_memory] = 5;
  EXPECT_EQ(update("Ci4", offset, "7"), 48);
  EXPECT_EQ(engine.peek(engine.base + offset, 4), before);
  // The injected failure stays in force until it is cleared, and the updates that follow need
  // working writes.
  engine.fail.clear();
  // A hexadecimal literal of the right length is stored as it is written.
  offset += 0x10;
  EXPECT_EQ(update("Ci4", offset, "X'01020304'"), 46);
  // The same literal gives opposite byte orders: the plain item is stored low byte first, the one
  // with the @H prefix high byte first.
  EXPECT_EQ(engine.peek(engine.base + offset, 4), bytes_of({4, 3, 2, 1}));
  EXPECT_EQ(update("@H;Ci4", offset + 0x10, "X'01020304'"), 46);
  EXPECT_EQ(engine.peek(engine.base + offset + 0x10, 4), bytes_of({1, 2, 3, 4}));
}

TEST_F(CobUpdate, ValuesHeldByTheEvaluatorCannotChange) {
  // The comparison yields a value that has no storage in the program, so there is nothing an
  // update could change.
  ASSERT_EQ(evaluate("5 = 5"), 32);
  CobTreeNode node;
  node.type = result_->type;
  EXPECT_EQ(t.DbgUpdateTreeValue(engine.context(), result_, &node, 2, "1"), 49);
}

TEST_F(CobUpdate, TextAndPrimitiveTargets) {
  EXPECT_EQ(update("Ca5", 0x200, "'AB'"), 46);
  EXPECT_EQ(engine.peek(engine.base + 0x200, 5), bytes_of({'A', 'B', ' ', ' ', ' '}));
  EXPECT_EQ(update("@j1;Ca5", 0x210, "'AB'"), 46);
  // Short text is padded with blanks to the item's 5 bytes: on the right by default, on the left
  // with the @j1 prefix.
  EXPECT_EQ(engine.peek(engine.base + 0x210, 5), bytes_of({' ', ' ', ' ', 'A', 'B'}));
  // A 32-bit primitive item and a register.
  engine.static_symbol("P", 0x220, prim(0x82));
  ASSERT_EQ(evaluate("P"), 32);
  CobTreeNode node;
  node.type = prim(0x82);
  EXPECT_EQ(t.DbgUpdateTreeValue(engine.context(), result_, &node, 2, "-2"), 46);
  // -2 as a 32-bit two's complement number is FFFFFFFE, stored low byte first.
  EXPECT_EQ(engine.peek(engine.base + 0x220, 4), bytes_of({0xFE, 0xFF, 0xFF, 0xFF}));
  cobfake::FakeRegister &reg = engine.registers["FLAGS3"];
  reg.bits = 3;
  ASSERT_EQ(evaluate("FLAGS3"), 32);
  node.type = prim(0x84);
  EXPECT_EQ(t.DbgUpdateTreeValue(engine.context(), result_, &node, 2, "5"), 46);
  // The register is 3 bits wide and its value sits at the high end of the byte: 5 is 101, which
  // becomes 1010 0000, or A0.
  EXPECT_EQ(reg.written[0], 0xA0);
}

} // namespace
