// The C89 types and values of our constants, judged by gcc for i386.
#include "pp/pp_literal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace orx::pp;

namespace {

// Converts each constant with our functions and writes the resulting size, signedness and value as
// typedefs into a C file that gcc then checks. A wrong claim gives an array of size -1, which gcc
// rejects, so exit status 0 means that all of them agree. It needs ORX_TEST_TMPDIR to be set and a
// gcc that accepts `-m32`.
TEST(PpLiteralGccTest, TypesAndValuesMatchAnI386C89Compiler) {
  const char *spellings[] = {"2147483647",
                             "2147483648",
                             "0x80000000",
                             "0x7fffffff",
                             "0777",
                             "10u",
                             "10ul",
                             "10L",
                             "3000000000L",
                             "4294967295",
                             "0xffffffff",
                             "1LL",
                             "0xffffffffffffffffULL",
                             "9223372036854775807LL",
                             "'a'",
                             "'\\377'",
                             "'ab'",
                             "'\\x7f'",
                             "'\\n'",
                             "017777777777",
                             "020000000000"};
  std::string path = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/c89_types.c";
  std::ofstream out(path);
  int n = 0;
  for (const char *s : spellings) {
    PpLiteralMessages m;
    bool isChar = s[0] == '\'';
    PpNumber v = isChar ? ppConvertChar(s, m) : ppConvertNumber(s, true, m);
    // A character constant has type int in C, whatever type the conversion left in `v`.
    if (isChar)
      v.type = PpNumType::Int;
    bool uns = ppIsUnsigned(v.type);
    int size = ppIs64(v.type) ? 8 : 4;
    std::string value = std::to_string(v.value) + (ppIs64(v.type) ? "ULL" : "UL");
    out << "typedef char size" << n << "[(sizeof(" << s << ") == " << size << ") ? 1 : -1];\n";
    // Zero minus one is above 0 only in an unsigned type: `10u * 0 - 1` is 4294967295, `10L * 0 -
    // 1` is -1.
    out << "typedef char sign" << n << "[((" << s << ") * 0 - 1 " << (uns ? ">" : "<")
        << " 0) ? 1 : -1];\n";
    out << "typedef char value" << n << "[((" << s << ") == " << value << ") ? 1 : -1];\n";
    ++n;
  }
  // Flushes the file, which gcc could otherwise read incomplete.
  out.close();
  std::string cmd =
      "gcc -m32 -std=c89 -fsyntax-only -funsigned-char -Wno-multichar -w -x c " + path;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

} // namespace
