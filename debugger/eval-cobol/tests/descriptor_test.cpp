// Item descriptors, working forms and value conversions.
#include "cob_fixture.hpp"

#include <cmath>

namespace {

// One descriptor and what decoding it must give. A nonzero override_length replaces the
// descriptor's own length: "@j1;Ca10" with 4 has length 4, and its type is 10 instead of 15.
struct DescRow {
  const char *desc;
  uint32_t override_length;
  uint16_t status;
  uint16_t type;
  int32_t start;
  int32_t length;
  uint32_t working;
  uint32_t offset;
  int cls;
};

// A condition name's value list: literals as written, ranges, quotes that hold the list's own
// separators; the item's descriptor after it, as for any item.
TEST(CobConditionValues, ListsTheValuesAndSkipsToTheItem) {
  using Values = std::vector<std::pair<std::string, std::string>>;
  // Each value is a pair of bounds, and an empty second bound marks a single value: "1:5,9" is the
  // range 1 to 5 followed by 9 alone. Quotes stay part of the text, and a semicolon inside them
  // does not end the list.
  const struct {
    const char *desc;
    Values values;
    const char *item;
  } rows[] = {
      {"@v'R','U';Ca1", {{"'R'", ""}, {"'U'", ""}}, "Ca1"},
      {"@v1:5,9;Ce2,0", {{"1", "5"}, {"9", ""}}, "Ce2,0"},
      {"@Hv'A;B','C''D':'Z';Ca3", {{"'A;B'", ""}, {"'C''D'", "'Z'"}}, "Ca3"},
      {"@vj1;Ca2", {{"j1", ""}}, "Ca2"},
  };
  for (const auto &r : rows) {
    const CobAttributes a = cob_desc_attributes(r.desc);
    EXPECT_EQ(a.condition, !r.values.empty()) << r.desc;
    EXPECT_EQ(a.values, r.values) << r.desc;
    // Matters for "@vj1;Ca2": after "v" the "j1" is a value, although in "@j1;" the same letters
    // state justification.
    EXPECT_FALSE(a.justified) << r.desc;
    EXPECT_STREQ(cob_skip_attributes(r.desc), r.item) << r.desc;
  }
}

class CobDescriptor : public ::testing::TestWithParam<DescRow> {};

// The form is examined only when decoding succeeds, so the refused rows carry zeros for it. The
// class is checked before that return and must be right for them too: "Kis" is refused with 16 yet
// has class 8.
TEST_P(CobDescriptor, Decodes) {
  const DescRow &r = GetParam();
  CobItemForm form;
  EXPECT_EQ(cob_make_item_desc(r.desc, r.override_length, form), r.status) << r.desc;
  EXPECT_EQ(cob_desc_class(r.desc), r.cls) << r.desc;
  if (r.status != 0)
    return;
  EXPECT_EQ(form.desc.type, r.type) << r.desc;
  EXPECT_EQ(form.desc.start, r.start) << r.desc;
  EXPECT_EQ(form.desc.length, r.length) << r.desc;
  EXPECT_EQ(form.working_size, r.working) << r.desc;
  EXPECT_EQ(form.value_offset, r.offset) << r.desc;
}

// Columns follow the fields of DescRow. Character rows start at 1 and work in their own length.
// Numeric rows have start and length 0 and a fixed working size: 19 for display digits, 8 for
// binary, 10 for packed and 23 for "w". The scale is added to the type, so "Ck3,2" gives 202 where
// "Cl2" gives 200.
const DescRow desc_rows[] = {
    {"Ca10", 0, 0, 10, 1, 10, 10, 0, 1},       {"@j1;Ca10", 0, 0, 15, 1, 10, 10, 0, 1},
    {"@j1;Ca10", 4, 0, 10, 1, 4, 4, 0, 1},     {"@H;Ca10", 0, 0, 1010, 1, 10, 10, 0, 1},
    {"Cc3", 0, 0, 10, 1, 3, 3, 0, 1},          {"Cd3", 0, 0, 10, 1, 3, 3, 0, 1},
    {"Cp3", 0, 0, 10, 1, 3, 3, 0, 1},          {"Cx3", 0, 0, 10, 1, 3, 3, 0, 2},
    {"Cy4", 0, 0, 10, 1, 4, 4, 0, 1},          {"@H;Cz4", 0, 0, 1035, 1, 4, 4, 0, 1},
    {"@Hj1;Cy4", 0, 0, 1040, 1, 4, 4, 0, 1},   {"Ce5,2", 0, 0, 52, 0, 0, 19, 0, 16},
    {"@H;Ce5,2", 0, 0, 1052, 0, 0, 19, 0, 16}, {"Cq3", 0, 0, 50, 0, 0, 19, 0, 16},
    {"Cg4,1", 0, 0, 51, 0, 0, 19, 0, 16},      {"Cf4,1", 0, 0, 51, 0, 0, 19, 0, 16},
    {"Ch4,3", 0, 0, 53, 0, 0, 19, 1, 16},      {"@H;Ci4,2", 0, 0, 1152, 0, 0, 8, 0, 16},
    {"Co2", 0, 0, 150, 0, 0, 8, 0, 16},        {"Cj4,1", 0, 0, 101, 0, 0, 8, 0, 16},
    {"Cn8", 0, 0, 100, 0, 0, 8, 0, 16},        {"Ck3,2", 0, 0, 202, 0, 0, 10, 0, 16},
    {"@H;Ck3,2", 0, 0, 202, 0, 0, 10, 0, 16},  {"Cl2", 0, 0, 200, 0, 0, 10, 0, 16},
    {"Cw4", 0, 0, 20, 0, 0, 23, 0, 2},         {"Cw8", 0, 0, 30, 0, 0, 23, 0, 2},
    {"@H;Cw8", 0, 0, 1030, 0, 0, 23, 0, 2},    {"Ct4", 0, 0, 100, 0, 0, 8, 0, 17},
    {"@H;Ct4", 0, 0, 100, 0, 0, 8, 0, 17},     {"Kis", 0, 16, 0, 0, 0, 0, 0, 8},
    {"Cb4", 0, 1, 0, 0, 0, 0, 0, 0},           {"Q4", 0, 1, 0, 0, 0, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Letters, CobDescriptor, ::testing::ValuesIn(desc_rows));

TEST(CobDescNumbers, NumbersAndAttributes) {
  // Numbers count from 1 and begin after the attributes, so the 1 of "j1" is not among them.
  EXPECT_EQ(cob_desc_number("@j1;Ck5,2,9", 1), 5u);
  EXPECT_EQ(cob_desc_number("@j1;Ck5,2,9", 2), 2u);
  EXPECT_EQ(cob_desc_number("@j1;Ck5,2,9", 3), 9u);
  EXPECT_EQ(cob_desc_number("Kls12", 1), 12u);
  // A descriptor with an unknown first letter yields 0 even though a digit follows.
  EXPECT_EQ(cob_desc_number("Z5", 1), 0u);
  // The unknown "x" does not hide the attributes after it. "j0" states the justification and
  // denies it, which differs from leaving it out.
  const CobAttributes a = cob_desc_attributes("@xj0H;Ca1");
  EXPECT_TRUE(a.justification_stated);
  EXPECT_TRUE(a.not_justified);
  EXPECT_FALSE(a.justified);
  EXPECT_TRUE(a.host);
}

TEST(CobBytes, PackedCheckAndWidening) {
  // Each half byte but the last must be a digit, and the last must be a sign. So 12 3C and 12 3D
  // pass, 1A 3C and A2 3C fail on a digit, and 12 39 fails because 9 is no sign.
  EXPECT_EQ(cob_check_packed(bytes_of({0x12, 0x3C}).data(), 2), 0);
  EXPECT_EQ(cob_check_packed(bytes_of({0x12, 0x3D}).data(), 2), 0);
  EXPECT_EQ(cob_check_packed(bytes_of({0x1A, 0x3C}).data(), 2), 15);
  EXPECT_EQ(cob_check_packed(bytes_of({0x12, 0x39}).data(), 2), 15);
  EXPECT_EQ(cob_check_packed(bytes_of({0xA2, 0x3C}).data(), 2), 15);
  unsigned char out[8];
  // The fourth argument asks for sign extension and the fifth says that the high byte comes first.
  // FF FE is then filled with FF on the left. With the low byte first, filling goes on the right
  // and the sign is in the last byte, as 01 80 shows.
  cob_widen_binary(bytes_of({0xFF, 0xFE}).data(), 2, out, true, true);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 8),
            bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
  cob_widen_binary(bytes_of({0xFE, 0xFF}).data(), 2, out, false, false);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 8), bytes_of({0xFE, 0xFF, 0, 0, 0, 0, 0, 0}));
  cob_widen_binary(bytes_of({0x01, 0x80}).data(), 2, out, true, false);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 8),
            bytes_of({0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

class CobWorking : public CobFixture {};

TEST_F(CobWorking, ItemsReadIntoWorkingForms) {
  struct Case {
    const char *desc;
    std::vector<unsigned char> stored;
    uint16_t status;
    std::vector<unsigned char> work;
  } cases[] = {
      {"Cf4", bytes_of({'1', '2', '3', '-'}), 0,
       [] {
         // Display digits are right-aligned in 18 places. A negative sign is folded into the last
         // digit wherever it was stored: '3' is 0x33, and 0x33 with 0x40 gives 0x73.
         std::vector<unsigned char> w(18, '0');
         w[15] = '1', w[16] = '2', w[17] = '3' | 0x40;
         return w;
       }()},
      {"Ch4", bytes_of({'+', '1', '2', '3'}), 0,
       [] {
         // A plus sign leaves the last digit plain.
         std::vector<unsigned char> w(18, '0');
         w[15] = '1', w[16] = '2', w[17] = '3';
         return w;
       }()},
      {"Cg3", bytes_of({0x71, '2', '3'}), 0,
       [] {
         // The sign sits on the first digit here, 0x71 being '1' with 0x40. It has to move to the
         // last digit and leave a plain '1' behind.
         std::vector<unsigned char> w(18, '0');
         w[15] = '1', w[16] = '2', w[17] = 0x73;
         return w;
       }()},
      {"Ck2", bytes_of({0x12, 0x3C}), 0, bytes_of({0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x3C})},
      {"Ck2", bytes_of({0x1A, 0x3C}), 15, {}},
      {"@H;Ci2", bytes_of({0xFF, 0xFE}), 0,
       bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE})},
      {"Ca2", bytes_of({'A', 'B'}), 0, bytes_of({'A', 'B'})},
  };
  for (const Case &c : cases) {
    // All cases share one address, so each must be stored just before it is read.
    engine.poke(engine.base + 0x100, c.stored);
    const unsigned char *data = nullptr;
    EXPECT_EQ(cob_read_item_for_compare(c.desc, 0, engine.base + 0x100, &data), c.status) << c.desc;
    if (c.status == 0) {
      // Compares only as many bytes as the case lists. For display items that is the 18 digits,
      // although their working size is 19.
      EXPECT_EQ(std::vector<unsigned char>(data, data + c.work.size()), c.work) << c.desc;
    }
  }
  // A short read is a failure, not the bytes that came.
  engine.short_reads = true;
  const unsigned char *data = nullptr;
  EXPECT_EQ(cob_read_item_for_compare("Ca2", 0, engine.base + 0x100, &data), 7);
}

// Judges types alone, without any stored bytes, as validation does: 0 means comparable and 3 means
// not.
TEST_F(CobWorking, CompatibilityWhileValidating) {
  const DbgTypeId text = engine.item("Ca3");
  const DbgTypeId number = engine.item("Ck3,2");
  const DbgTypeId dbcs = engine.item("Cy4");
  const DbgTypeId object = engine.item("Ct4");
  const DbgTypeId file = engine.item("Kis");
  EXPECT_EQ(cob_check_compare(text, prim(0x51)), 0);
  EXPECT_EQ(cob_check_compare(text, prim(0x82)), 3);
  EXPECT_EQ(cob_check_compare(number, prim(0x53)), 0);
  EXPECT_EQ(cob_check_compare(number, prim(0x51)), 3);
  EXPECT_EQ(cob_check_compare(dbcs, prim(0x50)), 0);
  EXPECT_EQ(cob_check_compare(object, prim(0x52)), 0);
  EXPECT_EQ(cob_check_compare(file, prim(0x52)), 3);
  EXPECT_EQ(cob_check_compare(prim(0x82), prim(0x89)), 0);
  EXPECT_EQ(cob_check_compare(prim(0x81), prim(0x51)), 3);
  EXPECT_EQ(cob_check_compare(prim(0x97), prim(0x51)), 1);
}

TEST_F(CobWorking, TypeSizes) {
  EXPECT_EQ(cob_type_size(prim(0x80)), 1u);
  EXPECT_EQ(cob_type_size(prim(0x85)), 2u);
  EXPECT_EQ(cob_type_size(prim(0x88)), 4u);
  EXPECT_EQ(cob_type_size(prim(0x89)), 8u);
  EXPECT_EQ(cob_type_size(prim(0x8A)), 16u);
  EXPECT_EQ(cob_type_size(prim(0xA0)), 4u);
  EXPECT_EQ(cob_type_size(prim(0xC0)), 6u);
  // The mode is state shared through cob(), and pointer sizes follow it: 0xA0 shrinks from 4 bytes
  // to 2 and 0xC0 from 6 to 4. It must go back to 2 before the checks below.
  cob().mode = 1;
  EXPECT_EQ(cob_type_size(prim(0xA0)), 2u);
  EXPECT_EQ(cob_type_size(prim(0xC0)), 4u);
  cob().mode = 2;
  const DbgTypeId item = engine.item("Ce7,2");
  // Seven bytes for seven digits; the two decimals take no room. An alias has the size of what it
  // names, while an array reports its own total.
  EXPECT_EQ(cob_type_size(item), 7u);
  EXPECT_EQ(cob_type_size(engine.alias(item)), 7u);
  EXPECT_EQ(cob_type_size(engine.array(item, 70)), 70u);
  EXPECT_EQ(cob_type_size(engine.pointer(1)), 4u);
  EXPECT_EQ(cob_type_size(engine.pointer(0)), 2u);
  // A type from a table the engine did not make has size 0.
  EXPECT_EQ(cob_type_size(DbgTypeId{reinterpret_cast<Reader_Type_Table *>(1), 7}), 0u);
}

// A value of TYPE holding BYTES.
CobValue held(uint32_t type, std::vector<unsigned char> bytes) {
  // The holds_bytes flag is kept apart from the vector, so a test can build a value that has no
  // bytes at all by clearing it.
  CobValue v;
  v.kind = cob_bytes;
  v.type = prim(type);
  v.bytes = std::move(bytes);
  v.holds_bytes = true;
  return v;
}

// Gives the bytes in the machine's own order. The template argument fixes the width, so
// raw<int16_t>(0x2345) is two bytes whatever the type of the constant.
template <typename T> std::vector<unsigned char> raw(T value) {
  std::vector<unsigned char> b(sizeof(T));
  std::memcpy(b.data(), &value, sizeof(T));
  return b;
}

TEST_F(CobWorking, Conversions) {
  cob().operation = 1;
  // Fractions are cut toward zero, so -2.9 gives -2. Bytes of type 0x52 are read high byte first,
  // and a value too big for the target is refused with 11: 80 00 00 00 fits 0x86 but not 0x82.
  // Between integer types high bits are dropped without an error: 0x12345 becomes 0x2345. Widening
  // follows the source's sign, so FF FF is 65535 from 0x85 and -1 from 0x81.
  struct Case {
    CobValue source;
    uint32_t target;
    uint16_t status;
    std::vector<unsigned char> result;
  } cases[] = {
      {held(0x89, raw(2.9)), 0x82, 0, raw<int32_t>(2)},
      {held(0x89, raw(-2.9)), 0x82, 0, raw<int32_t>(-2)},
      {held(0x89, raw(-2.9)), 0xA0, 0, raw<int32_t>(-2)},
      {held(0x89, raw(1e30)), 0x82, 11, {}},
      {held(0x52, bytes_of({0x7F, 0xFF, 0xFF, 0xFF})), 0x82, 0, raw<int32_t>(2147483647)},
      {held(0x52, bytes_of({0x80, 0, 0, 0})), 0x82, 11, {}},
      {held(0x52, bytes_of({0x80, 0, 0, 0})), 0x86, 0, raw<uint32_t>(2147483648u)},
      {held(0x52, bytes_of({0xFF})), 0x80, 0, bytes_of({0xFF})},
      {held(0x52, bytes_of({1, 2, 3, 4, 5})), 0x84, 11, {}},
      {held(0x52, bytes_of({0x3F, 0x80, 0, 0})), 0x88, 0, raw(1.0f)},
      {held(0x52, bytes_of({0x3F, 0x80})), 0x88, 11, {}},
      {held(0x85, bytes_of({0xFF, 0xFF})), 0x82, 0, raw<int32_t>(65535)},
      {held(0x81, bytes_of({0xFF, 0xFF})), 0x82, 0, raw<int32_t>(-1)},
      {held(0x80, bytes_of({0xFE})), 0xA0, 0, raw<int32_t>(-2)},
      {held(0x84, bytes_of({0xFE})), 0xA0, 0, raw<int32_t>(254)},
      {held(0x82, raw<int32_t>(0x12345)), 0x81, 0, raw<int16_t>(0x2345)},
      {held(0xA0, raw<uint32_t>(0x12345678)), 0x84, 0, bytes_of({0x78})},
      {held(0x86, raw<uint32_t>(4000000000u)), 0x89, 0, raw(4000000000.0)},
      {held(0x82, raw<int32_t>(-3)), 0x89, 0, raw(-3.0)},
      {held(0x51, bytes_of({'1'})), 0x82, 1, {}},
  };
  for (const Case &c : cases) {
    CobValue result;
    EXPECT_EQ(cob_convert_value(&c.source, c.target, &result), c.status)
        << std::hex << c.source.type.index << " to " << c.target;
    // A refused conversion promises nothing about the result, so only the status is compared then.
    if (c.status == 0) {
      EXPECT_EQ(result.bytes, c.result) << std::hex << c.source.type.index << " to " << c.target;
      EXPECT_EQ(result.type.index, c.target);
      EXPECT_EQ(result.kind, cob_bytes);
    }
  }
  // No bytes, a memory item, and pointers in a 16-bit context.
  CobValue none = held(0x82, {});
  // The flag alone decides: without it the conversion answers 10.
  none.holds_bytes = false;
  CobValue result;
  EXPECT_EQ(cob_convert_value(&none, 0x82, &result), 10);
  CobValue memory;
  // A value still in memory is refused with 1; this conversion does not fetch it.
  memory.kind = cob_memory;
  memory.type = prim(0x82);
  EXPECT_EQ(cob_convert_value(&memory, 0x82, &result), 1);
  cob().mode = 1;
  const CobValue number = held(0x82, raw<int32_t>(5));
  EXPECT_EQ(cob_convert_value(&number, 0xA0, &result), 1);
  cob().mode = 2;
}

TEST(CobHex, HexToIntegerRefusesOtherTargets) {
  uint32_t out = 0;
  EXPECT_EQ(cob_hex_to_integer(bytes_of({1}).data(), 1, &out, 0x89), 1);
  // Leading zero bytes do not count toward the width, so five bytes still fit a four-byte target.
  EXPECT_EQ(cob_hex_to_integer(bytes_of({0, 0, 0, 0, 0x12}).data(), 5, &out, 0x82), 0);
  EXPECT_EQ(out, 0x12u);
  EXPECT_EQ(cob_hex_to_integer(bytes_of({0x12, 0x34}).data(), 2, &out, 0xF7), 0);
  EXPECT_EQ(out, 0x1234u);
}

} // namespace
