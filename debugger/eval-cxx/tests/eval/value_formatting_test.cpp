// Values as text in each representation.
#include "eval/debug_types.h"
#include "eval/value_formatting.h"
#include "eval_fixture.h"

#include <string>

namespace orx::cx {
namespace {

// Checks the text that formatValue makes of raw value bytes for a given type and representation,
// and the codes it returns when it cannot. Most tests go through text(), which puts a value into a
// zeroed buffer, checks the return code and hands back the result. Types are built in the fake
// engine, and string tests also place the characters in its memory. Some tests change evalState()
// first, since the address mode, the value class and the multibyte mode steer the output. The
// quoting and hex helpers are called directly as well.
class CxFormat : public EvalTest {
protected:
  // The expected code is checked in here, so a caller that expects a failure can ignore the
  // returned string, which is then empty. T may take up to 16 bytes; bytes beyond its size stay
  // zero.
  template <class T> std::string text(T v, uint16_t rep, DbgTypeId type, uint16_t code = 0) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, &v, sizeof v);
    const char *out = nullptr;
    EXPECT_EQ(formatValue(bytes, rep, &out, type), code);
    return code == 0 && out != nullptr ? out : "";
  }
  DbgTypeId enumeration() {
    // The list record points at these elements directly, so they are static to outlive this
    // function.
    static Value_List_Element two;
    static Value_List_Element one;
    two.name = "two";
    two.value.value = 2;
    one.name = "one";
    one.value.value = 1;
    one.next = &two;
    List_Type list;
    list.form = 2;
    list.first = &one;
    Enumeration_Type e;
    e.element_type = primitiveType(130);
    e.name = engine.text("Count");
    e.enumerator_list = engine.addType(list);
    return engine.addType(e);
  }
  DbgTypeId charPointer() {
    Pointer_Type p;
    p.flags = 1;
    p.target_type = primitiveType(128);
    return engine.addType(p);
  }
};

TEST_F(CxFormat, NumbersAndCharacters) {
  const struct {
    uint64_t bits;
    uint16_t rep;
    uint32_t code;
    const char *text;
  } cases[] = {
      {10, 5, 128, "'\\n'"},
      {200, 5, 132, "'\\xC8'"},
      {'A', 5, 128, "'A'"},
      {39, 5, 128, "'\\''"},
      {200, 2, 128, "-56"},
      {200, 2, 132, "200"},
      {0xAB, 1, 132, "0xAB"},
      {65, 5, 80, "L'A'"},
      {0x81, 5, 80, "L'\\x0081'"},
      {9, 5, 80, "L'\\t'"},
      {0x41, 1, 80, "0x0041"},
      {0xffff, 2, 129, "-1"},
      {0xffff, 2, 133, "65535"},
      {0x12, 1, 133, "0x0012"},
      {0xffffffff, 2, 130, "-1"},
      {0xffffffff, 2, 134, "4294967295"},
      {0xbeef, 1, 134, "0x0000BEEF"},
      {~0ull, 2, 155, "-1"},
      {~0ull, 2, 156, "18446744073709551615"},
      {0xff, 1, 156, "0x00000000000000FF"},
  };
  // All cases pass eight bytes, and the type decides how many of them count. The value 200 is read
  // as one byte: 200 - 256 = -56 for type 128, but 200 for the unsigned type 132. Hex is padded to
  // the type's width, so 0x12 in two bytes gives 0x0012.
  for (const auto &c : cases)
    EXPECT_EQ(text(c.bits, c.rep, primitiveType(c.code)), c.text) << c.bits << " " << c.rep;
  // These pairs of representation and type are refused with code 1.
  text(1, 5, primitiveType(130), 1);
  text(1, 8, primitiveType(130), 1);
  text(1, 2, primitiveType(151), 1);
}

TEST_F(CxFormat, FloatingValues) {
  // Hex shows the stored bits of the number, not its value converted to an integer.
  EXPECT_EQ(text(1.0f, 1, primitiveType(136)), "0x3F800000");
  EXPECT_EQ(text(1.0, 1, primitiveType(137)), "0x3FF0000000000000");
  // Nine significant digits for a float and seventeen for a double are enough to read the same
  // value back, which is why 0.1 shows a trailing 1.
  EXPECT_EQ(text(1.5f, 8, primitiveType(136)), "1.50000000e+00");
  EXPECT_EQ(text(0.1, 8, primitiveType(137)), "1.0000000000000001e-01");
  EXPECT_EQ(text(2.0L, 8, primitiveType(138)), "2.0000000000000000000e+00");
  // An unnormal: exponent set, integer bit clear.
  unsigned char unnormal[16] = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xff, 0x3f};
  EXPECT_FALSE(validExtended(unnormal));
  const char *out = nullptr;
  // Such a value is still formatted successfully; it is the text that says it is not a number.
  EXPECT_EQ(formatValue(unnormal, 8, &out, primitiveType(138)), 0);
  EXPECT_EQ(std::string(out), "nan");
  text(1.0, 2, primitiveType(137), 1);
}

TEST_F(CxFormat, EnumerationsNameTheirValue) {
  const DbgTypeId count = enumeration();
  EXPECT_EQ(text(2, 2, count), "2  /* two */");
  // A value without an enumerator is shown as a bare number and is not an error.
  EXPECT_EQ(text(7, 2, count), "7");
  EXPECT_EQ(text(-1, 2, count), "-1");
}

// A negative enumerator names its value; an unsigned one of the same bits names no negative one.
TEST_F(CxFormat, NegativeEnumeratorsNameTheirValue) {
  static Value_List_Element small, top;
  small.name = "small";
  small.value.value = 0xFFFFFFFFu;
  // The value field holds just the 32 bits, and non_negative tells how to read them: 0xFFFFFFFF
  // with 0 here is -1, while 0xFFFFFFFE in "top" stands for 4294967294.
  small.value.non_negative = 0;
  top.name = "top";
  top.value.value = 0xFFFFFFFEu;
  small.next = &top;
  List_Type list;
  list.form = 2;
  list.first = &small;
  Enumeration_Type e;
  e.element_type = primitiveType(130);
  e.name = engine.text("Size");
  e.enumerator_list = engine.addType(list);
  const DbgTypeId size = engine.addType(e);
  EXPECT_EQ(text(-1, 2, size), "-1  /* small */");
  EXPECT_EQ(text(-2, 2, size), "-2");
  // The same list under an unsigned element type turns the matches round: "top" is now found and
  // "small" is not.
  e.element_type = primitiveType(134);
  const DbgTypeId unsignedSize = engine.addType(e);
  EXPECT_EQ(text(0xFFFFFFFEu, 2, unsignedSize), "4294967294  /* top */");
  EXPECT_EQ(text(0xFFFFFFFFu, 2, unsignedSize), "4294967295");
}

TEST_F(CxFormat, PointersFlatAndSegmented) {
  const DbgTypeId p = charPointer();
  EXPECT_EQ(text(0x00401000u, 9, p), "0x00401000");
  EXPECT_EQ(text(0x00401000u, 10, p), "4198400");
  // With this mode the 32 bits are split into a 16-bit selector and a 16-bit offset, so 0x00100020
  // becomes 0x0010:0x0020, each part in the chosen base.
  evalState().contextMode = 1;
  EXPECT_EQ(text(0x00100020u, 9, p), "0x0010:0x0020");
  EXPECT_EQ(text(0x00100020u, 10, p), "16:32");
  text(0x00100020u, 4, p, 1);
}

TEST_F(CxFormat, StringsReadFromTheDebuggee) {
  const DbgTypeId p = charPointer();
  engine.poke(0x5000, {'a', '\t', 'b', 0});
  EXPECT_EQ(text(0x5000u, 6, p), "\"a\\tb\"");
  // A null pointer and an unreadable address are told apart by their codes, 12 and 20.
  text(0u, 6, p, 12);
  text(0x9990000u, 6, p, 20);
  // A pointer held in a register points into the debuggee as one in memory does.
  evalState().formatValueClass = 2;
  EXPECT_EQ(text(0x5000u, 6, p), "\"a\\tb\"");
  // A literal's own bytes.
  evalState().formatValueClass = 3;
  const char literal[] = "q\"";
  const char *out = nullptr;
  ASSERT_EQ(formatString(reinterpret_cast<const unsigned char *>(literal), p, true, &out), 0);
  EXPECT_STREQ(out, "\"q\\\"\"");
}

TEST_F(CxFormat, LongStringIsCutInsideItsBuffer) {
  const DbgTypeId p = charPointer();
  // Each byte becomes a four-character escape and no terminator follows, so the full text would
  // need over 8000 characters and must be cut.
  engine.poke(0x10000, std::vector<unsigned char>(2001, 0x01));
  const char *out = nullptr;
  unsigned char bytes[4];
  const uint32_t address = 0x10000;
  std::memcpy(bytes, &address, 4);
  ASSERT_EQ(formatValue(bytes, 6, &out, p), 0);
  const std::string shown = out;
  EXPECT_LT(shown.size() + 1, 2001u);
  EXPECT_EQ(shown.front(), '"');
  EXPECT_EQ(shown.back(), '"');
  EXPECT_EQ(shown.substr(1, 4), "\\x01");
  // Every escape is whole.
  EXPECT_EQ((shown.size() - 2) % 4, 0u);
}

TEST_F(CxFormat, QuotingCutsBeforeAnEscapeThatWouldNotFit) {
  // The limit of 12 includes the terminator: two quotes, two escapes of four and the terminator
  // make 11, and a third escape would make 15.
  const std::string quoted = quoteString("\x01\x01\x01", 3, 12);
  EXPECT_EQ(quoted, "\"\\x01\\x01\"");
  EXPECT_LE(quoted.size() + 1, 12u);
  evalState().dbcsMode = 1;
  const std::string wide = quoteStringMultibyte("a\tb", 3, 20);
  EXPECT_EQ(wide, "\"a\\tb\"");
}

TEST_F(CxFormat, ArraysUserTypesAndBitFields) {
  Array_Type a;
  a.byte_size = 8;
  a.element_type = primitiveType(128);
  // The value bytes of an array hold its address, so that is what gets shown.
  EXPECT_EQ(text(0x2000u, 9, engine.addType(a)), "0x00002000");
  User_Type u;
  u.target_type = primitiveType(130);
  EXPECT_EQ(text(-5, 2, engine.addType(u)), "-5");
  Bit_Field_Type b;
  b.bit_length.value = 3;
  // Three bits 101 are 5 unsigned; as a signed field the top bit counts -4, which gives -3.
  EXPECT_EQ(text(0b101, 2, engine.addType(b)), "-3");
  b.flags = 8;
  EXPECT_EQ(text(0b101, 2, engine.addType(b)), "5");
  // The bytes are printed from last to first, as a little-endian number reads.
  EXPECT_EQ(hexBytes(2, reinterpret_cast<const unsigned char *>("\x34\x12")), "0x1234");
}

// A bit field of an enumeration names its enumerator, through a typedef too; a signed one is
// sign-extended first, and one of another declared type is a number still.
TEST_F(CxFormat, BitFieldsOfEnumerationsNameTheirEnumerators) {
  static Value_List_Element minus, two;
  minus.name = "minus";
  minus.value.value = 0xFFFFFFFEu;
  minus.value.non_negative = 0;
  two.name = "two";
  two.value.value = 2;
  minus.next = &two;
  List_Type list;
  list.form = 2;
  list.first = &minus;
  Enumeration_Type e;
  e.element_type = primitiveType(130);
  e.name = engine.text("Sign");
  e.enumerator_list = engine.addType(list);
  const DbgTypeId sign = engine.addType(e);
  User_Type named;
  named.target_type = sign;
  named.name = engine.text("sign_t");
  Bit_Field_Type b;
  b.bit_offset = 2;
  b.bit_length.value = 3;
  b.declared_type = sign;
  EXPECT_EQ(text(0b010u << 2, 2, engine.addType(b)), "2  /* two */");
  // Moved down by the offset of 2, the field is 110, which sign-extends to -2. Matched as plain 6
  // it would miss "minus".
  EXPECT_EQ(text(0b110u << 2, 2, engine.addType(b)), "-2  /* minus */");
  b.declared_type = engine.addType(named);
  EXPECT_EQ(text(0b110u << 2, 2, engine.addType(b)), "-2  /* minus */");
  EXPECT_EQ(text(0b011u << 2, 2, engine.addType(b)), "3") << "no enumerator of 3";
  b.declared_type = primitiveType(130);
  EXPECT_EQ(text(0b010u << 2, 2, engine.addType(b)), "2");
}

} // namespace
} // namespace orx::cx
