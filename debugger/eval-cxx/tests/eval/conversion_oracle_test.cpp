// Conversions between the arithmetic types against what a 32-bit program built by g++ and run
// under qemu-i386 computes for the same values.
#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval/value_conversion.h"
#include "eval_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orx::cx {
namespace {

// Checks convertValue against real compiled code. The table below drives both sides: oracleProgram
// writes a C++ program from it, and the first test builds that program, runs it and reads one line
// per conversion, with table positions for the types and hex bytes for the values. Each source is
// rebuilt from those bytes, converted by the evaluator and compared byte for byte with the
// program's result. The second test covers classes, pointers, arrays, enumerations and items
// without a value, and the last two check type texts on their own.
struct Arithmetic {
  const char *cxx;
  const char *text;
  uint32_t code;
  uint32_t bytes; // of the value
};

// The position in this table is the type number printed by the program, so both sides must use the
// same order. A long double counts 10 bytes because the other two of its 12 on i386 are padding
// with no defined content.
const Arithmetic types[] = {
    {"signed char", "c", 128, 1},
    {"short", "s", 129, 2},
    {"int", "i", 130, 4},
    {"unsigned char", "Uc", 132, 1},
    {"unsigned short", "Us", 133, 2},
    {"unsigned int", "Ui", 134, 4},
    {"float", "f", 136, 4},
    {"double", "d", 137, 8},
    {"long double", "r", 138, 10},
    {"long long", "L", 155, 8},
    {"unsigned long long", "UL", 156, 8},
};
constexpr int typeCount = sizeof types / sizeof types[0];

// The program: every value of the table per source type, converted to every target type, with
// the conversions the language leaves undefined (a floating value beyond the target) left out.
std::string oracleProgram() {
  std::ostringstream s;
  // dump prints bytes in memory order, so an int 1 reads 01000000. fits truncates before
  // comparing, as the cast does: 2.7 passes for an unsigned char, while -2.7 becomes -2 and is
  // skipped. The volatile copy makes the conversion happen at run time instead of being folded by
  // the compiler.
  s << "#include <cstdio>\n#include <cmath>\n#include <limits>\n"
       "template <class T> void dump(const T &v, int n) {\n"
       "  const unsigned char *p = (const unsigned char *)&v;\n"
       "  for (int i = 0; i < n; ++i) std::printf(\"%02x\", p[i]);\n}\n"
       "template <class T> bool fits(long double x) {\n"
       "  if (!std::numeric_limits<T>::is_integer)\n"
       "    return std::isinf(x) || std::fabs(x) <= (long double)std::numeric_limits<T>::max();\n"
       "  long double t = std::trunc(x);\n"
       "  return t >= (long double)std::numeric_limits<T>::min() &&\n"
       "         t <= (long double)std::numeric_limits<T>::max();\n}\n"
       "template <class S, class T> void one(int si, int ti, int vi, S value, int sn, int tn) {\n"
       "  volatile S s = value;\n"
       "  if (!std::numeric_limits<S>::is_integer && !fits<T>((long double)s)) return;\n"
       "  T t = (T)s;\n"
       "  std::printf(\"%d %d %d \", si, ti, vi); dump(value, sn); std::printf(\" \");\n"
       "  dump(t, tn); std::printf(\"\\n\");\n}\n"
       "template <class S> void values(int si, int sn);\n";
  s << "template <class S> void all(int si, int vi, S v, int sn) {\n";
  // Writes one call per target type into all, with S left as the template parameter, so the body
  // serves every source type.
  for (int t = 0; t < typeCount; ++t)
    s << "  one<S, " << types[t].cxx << ">(si, " << t << ", vi, v, sn, " << types[t].bytes
      << ");\n";
  // The lowest floating value is written as -max because numeric_limits::min is the smallest
  // positive one there. Among the floating extras, 9.3e18 is past the largest long long but within
  // unsigned long long, and 1.8446744073709552e19 is 2 to the 64th, one past the largest unsigned
  // long long.
  s << "}\n"
       "template <class S> void values(int si, int sn) {\n"
       "  typedef std::numeric_limits<S> L;\n"
       "  all<S>(si, 0, (S)0, sn); all<S>(si, 1, (S)1, sn); all<S>(si, 2, (S)-1, sn);\n"
       "  all<S>(si, 3, L::is_integer ? L::min() : -L::max(), sn); all<S>(si, 4, L::max(), sn);\n"
       "  if (!L::is_integer) {\n"
       "    all<S>(si, 5, (S)2.7, sn); all<S>(si, 6, (S)-2.7, sn); all<S>(si, 7, (S)1e10, sn);\n"
       "    all<S>(si, 8, (S)1.5, sn); all<S>(si, 9, (S)-3.9, sn);\n"
       "    all<S>(si, 10, (S)1.8446744073709552e19, sn); all<S>(si, 11, (S)9.3e18, sn);\n"
       "  }\n}\n"
       "int main() {\n";
  for (int t = 0; t < typeCount; ++t)
    s << "  values<" << types[t].cxx << ">(" << t << ", " << types[t].bytes << ");\n";
  s << "  return 0;\n}\n";
  return s.str();
}

// Takes two digits at a time, so "0100ff" gives 1, 0, 255; a single digit left at the end is
// ignored.
std::vector<unsigned char> oracleHexBytes(const std::string &hex) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string hexOf(const unsigned char *p, uint32_t n) {
  std::string out;
  // Two digits and the NUL that snprintf writes.
  char two[3];
  for (uint32_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", p[i]);
    out += two;
  }
  return out;
}

class CxConversionOracle : public EvalTest {};

TEST_F(CxConversionOracle, EveryArithmeticPairAsTheProgramConverts) {
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "cxconvXXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before g++ reads it.
  std::ofstream(folder / "conv.cpp") << oracleProgram();
  const std::string build = "g++ -m32 -O0 -o " + (folder / "conv").string() + " " +
                            (folder / "conv.cpp").string() + " 2>&1";
  // Needs a g++ able to build 32-bit programs, and qemu-i386 for the run; without them the test
  // fails here or at the next command and is not skipped.
  ASSERT_EQ(std::system(build.c_str()), 0) << build;
  const std::string run =
      "qemu-i386 " + (folder / "conv").string() + " > " + (folder / "out.txt").string();
  ASSERT_EQ(std::system(run.c_str()), 0);
  std::ifstream in(folder / "out.txt");
  std::string line;
  int checked = 0;
  bool seen[typeCount][typeCount] = {};
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int si = 0, ti = 0, vi = 0;
    std::string sourceHex, targetHex;
    // The line "2 0 2 ffffffff ff" is an int (2) to a signed char (0) for value number 2, which is
    // -1.
    fields >> si >> ti >> vi >> sourceHex >> targetHex;
    // Checked before use, because both numbers index the type table and seen.
    ASSERT_TRUE(si >= 0 && si < typeCount && ti >= 0 && ti < typeCount) << line;
    const Arithmetic &s = types[si];
    const Arithmetic &t = types[ti];
    const std::vector<unsigned char> bytes = oracleHexBytes(sourceHex);
    ItemPtr source = held(s.code, bytes.data(), static_cast<uint32_t>(bytes.size()));
    source->setTypeText(s.text);
    ItemPtr result;
    ASSERT_EQ(convertValue(*source, &result, t.text), 0) << line;
    ASSERT_TRUE(result && result->value) << line;
    EXPECT_EQ(result->typeId.index, t.code) << line;
    // Compares just the target's value bytes, which leaves out the padding of a long double.
    EXPECT_EQ(hexOf(result->value.get(), t.bytes), targetHex)
        << s.cxx << " " << sourceHex << " to " << t.cxx;
    seen[si][ti] = true;
    ++checked;
  }
  // Zero fits every target, so each pair has at least one line; a gap here means that output was
  // lost or cut short.
  for (int a = 0; a < typeCount; ++a)
    for (int b = 0; b < typeCount; ++b)
      EXPECT_TRUE(seen[a][b]) << types[a].cxx << " to " << types[b].cxx;
  std::filesystem::remove_all(folder);
}

TEST_F(CxConversionOracle, NonArithmeticSourcesAndPointerTargets) {
  Class_Type c;
  c.name = engine.text("K");
  c.byte_size = 4;
  // A class object has no conversion to int: the answer is 99 and the result stays null.
  ItemPtr object = heldOf<uint32_t>(0, 7);
  object->typeId = engine.addType(c);
  object->setTypeText("1K");
  ItemPtr result;
  EXPECT_EQ(convertValue(*object, &result, "i"), 99);
  EXPECT_EQ(result, nullptr);

  Pointer_Type p;
  p.flags = 1;
  p.target_type = primitiveType(128);
  ItemPtr pointer = heldOf<uint32_t>(0, 0x1234);
  pointer->typeId = engine.addType(p);
  pointer->setTypeText("Pc");
  ASSERT_EQ(convertValue(*pointer, &result, "i"), 0);
  EXPECT_EQ(valueOf<int32_t>(*result), 0x1234);
  // The bits stay 0x1234, but the item is now marked as an address and carries the code 151 for
  // its type.
  ASSERT_EQ(convertValue(*pointer, &result, "Pv"), 0);
  EXPECT_EQ(valueOf<uint32_t>(*result), 0x1234u);
  EXPECT_EQ(result->isAddressValue, 1u);
  EXPECT_EQ(result->typeId.index, 151u);

  // The sign is extended to the pointer's 32 bits, so the byte 0xff becomes 0xffffffff and not
  // 0xff.
  ItemPtr number = heldOf<int8_t>(128, -1);
  number->setTypeText("c");
  ASSERT_EQ(convertValue(*number, &result, "PUs"), 0);
  EXPECT_EQ(valueOf<uint32_t>(*result), 0xffffffffu);
  // A floating value is truncated on its way to a pointer: 3.9 gives 3.
  ItemPtr real = heldOf<double>(137, 3.9);
  real->setTypeText("d");
  ASSERT_EQ(convertValue(*real, &result, "Pc"), 0);
  EXPECT_EQ(valueOf<uint32_t>(*result), 3u);

  // Without a value (validation) the result is typed only.
  ItemPtr unread = stackItemNew(0);
  unread->typeId = primitiveType(137);
  unread->setTypeText("d");
  ASSERT_EQ(convertValue(*unread, &result, "s"), 0);
  EXPECT_EQ(result->value, nullptr);
  EXPECT_EQ(result->size, 2u);
  EXPECT_EQ(convertValue(*unread, &result, "3Foo"), 99);

  // An array object in memory converts as its address, not as its first bytes.
  ItemPtr array = heldOf<uint32_t>(0, 1);
  // The held value is 1 and the address 0x4000, so the expected number shows which of the two was
  // used.
  array->setTypeText("A3_i");
  array->valueClass = 1;
  array->address = 0x4000;
  for (const char *target : {"Pc", "Pi", "i"}) {
    ASSERT_EQ(convertValue(*array, &result, target), 0) << target;
    EXPECT_EQ(valueOf<uint32_t>(*result), 0x4000u) << target;
  }

  // A cast to an enumeration: the value in its underlying type, the item of the enumeration.
  Enumeration_Type e;
  e.name = engine.text("color");
  e.element_type = primitiveType(codeULong);
  const DbgTypeId color = engine.addType(e);
  EvalScope *start = nullptr;
  // The enumeration is found by its text in the file scope, so a scope must exist before the type
  // is declared in it.
  ASSERT_EQ(makeStartScope(context(), &start), 0);
  ASSERT_EQ(declareFileType("color", "E5color", color), 0);
  ItemPtr four = heldOf<uint32_t>(codeULong, 4);
  four->setTypeText("Ui");
  ASSERT_EQ(convertValue(*four, &result, "E5color"), 0);
  EXPECT_EQ(result->typeId.index, color.index);
  EXPECT_EQ(result->size, 4u);
  EXPECT_EQ(valueOf<uint32_t>(*result), 4u);
  EXPECT_EQ(convertValue(*four, &result, "E5shade"), 99) << "no such type";
  // The scope chain and its state outlive the test body and would otherwise be seen by the next
  // test.
  freeScopeChain();
  scopeState() = ScopeState{};

  std::unique_ptr<unsigned char[]> bytes;
  uint32_t size = 0;
  // The -1 from above, as an unsigned short: two bytes holding 65535.
  ASSERT_EQ(convertToTypeId(primitiveType(133), *number, &bytes, &size), 0);
  EXPECT_EQ(size, 2u);
  uint16_t u = 0;
  std::memcpy(&u, bytes.get(), 2);
  EXPECT_EQ(u, 65535);
}

} // namespace
} // namespace orx::cx

namespace orx::cx {
namespace {

// Several texts may share one code: i and l both give 130, and Pc and PUc both give 0xa0. Built-in
// codes come with a null table.
TEST(CxTypeTexts, BuiltInsAndPointersFromText) {
  const struct {
    const char *text;
    uint32_t code;
  } cases[] = {{"i", 130},  {"Ui", 134},  {"l", 130},   {"Uc", 132},   {"Sc", 128},  {"s", 129},
               {"Us", 133}, {"f", 136},   {"d", 137},   {"r", 138},    {"v", 151},   {"L", 155},
               {"UL", 156}, {"Pc", 0xa0}, {"Pi", 0xa5}, {"PUc", 0xa0}, {"OPc", 0xc0}};
  for (const auto &c : cases) {
    DbgTypeId type;
    ASSERT_TRUE(typeIdFromText(&type, c.text)) << c.text;
    EXPECT_EQ(type.table, nullptr);
    EXPECT_EQ(type.index, c.code) << c.text;
  }
  DbgTypeId type;
  // const and volatile are no part of a value's identity (a cast's type may carry them).
  ASSERT_TRUE(typeIdFromText(&type, "Ci"));
  EXPECT_EQ(type.index, 130u);
  ASSERT_TRUE(typeIdFromText(&type, "PCc"));
  EXPECT_EQ(type.index, 0xa0u);
  EXPECT_FALSE(typeIdFromText(&type, "3Foo")) << "no such type name";
  EXPECT_FALSE(typeIdFromText(&type, "?"));
  // Both dimensions are passed over, down to the double.
  ASSERT_TRUE(elementTypeIdFromText(&type, "A3_A4_d"));
  EXPECT_EQ(type.index, 137u);
}

// The text is edited in place and the number of removed marks is returned. An E that belongs to a
// name stays: in "TE1E_" the first E is the mark, and the second is the one-letter name announced
// by the 1.
TEST(CxTypeTexts, TemplateEnumerationMarksStripped) {
  const struct {
    const char *in, *out;
    int deleted;
  } cases[] = {
      {"3FooXTE5Color_", "3FooXT5Color_", 1},
      {"3FooXTE5ColorTE4Size_", "3FooXT5ColorT4Size_", 2},
      {"3FooXT3BarXTE1E__", "3FooXT3BarXT1E__", 1},
      {"3FooXTiA1E_", "3FooXTiA1E_", 0},
      {"3FooXTQ2_1AE1B_", "3FooXTQ2_1AE1B_", 0},
      {"4Plain", "4Plain", 0},
      // Only texts holding "TE" are walked.
      {"3FooXTPE5Color_", "3FooXTPE5Color_", 0},
      {"3FooXTE1ETPE5Color_", "3FooXT1ETP5Color_", 2},
  };
  for (const auto &c : cases) {
    std::string text = c.in;
    EXPECT_EQ(stripTemplateEnumMarks(text), c.deleted) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

} // namespace
} // namespace orx::cx
