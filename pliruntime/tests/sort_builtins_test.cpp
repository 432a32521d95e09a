// The sort built-ins: the command built from the SORT and RECORD statements,
// their errors, and PLISRTA sorting a file with the real sort library,
// judged by a Python reference sort.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_sort.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using plitest::PliTestFrame;
using plitest::ScopedEnv;
using plitest::tempPath;

// The descriptor carries form and length but not the text, so it must be passed together with the
// same string it was made from.
PLI_DESCRIPTOR character(const std::string &text) {
  return plitest::stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(text.size()));
}

std::string command_for(const std::string &sort, char record_type, int32_t size, int32_t type,
                        int32_t delimited) {
  // Sixteen is the most keys a statement may have; the seventeenth is refused with 9215 before it
  // could be stored.
  PLI_SORT_KEY keys[16];
  int32_t count = 0;
  const PLI_DESCRIPTOR d = character(sort);
  EXPECT_EQ(pliSortParseSortStatement(sort.data(), &d, keys, &count), 0) << sort;
  std::string command;
  pliSortBuildCommand(&command, keys, count, record_type, size, type, delimited);
  return command;
}

// The format lists the fields by position in the record, with bin fields filling the gaps, while
// the -k options number those fields in statement order. For keys (5,4,CH,A) and (1,2,PD,D) in 80
// bytes: packed 2, gap 2, char 4 and a rest of 72 add up to 80, so the first key is field 3 and
// the second is field 1, reversed.
TEST(SortBuiltins, CommandsOfTheKeys) {
  struct Case {
    std::string sort;
    // For V the format opens with a length field that counts as field 1, so a key after a 2-byte
    // gap becomes field 3. Size 0 means no rest is added at the end.
    char record_type;
    // With delimited set there is no format and the key's start serves as the field number. Types
    // 1 and 3 insert a char field of 1 or 2 bytes that is not part of the size: 4 and 6 already
    // make the 10.
    int32_t size, type, delimited;
    std::string command;
  } cases[] = {
      {" SORT FIELDS=(5,4,CH,A,1,2,PD,D)", 'F', 80, 5, 0,
       "-s sort -x 'format packed 2 bin 2 char 4 bin 72' -k 3,3 -k 1,1r "},
      {" SORT FIELDS=(1,1,CH,A)", 'F', 1, 5, 0, "-s sort -x 'format char 1' -k 1,1 "},
      {"  SORT   FIELDS=(3,2,ZD,D)", 'F', 10, 5, 0,
       "-s sort -x 'format bin 2 zoned 2 bin 6' -k 2,2r "},
      {" SORT FIELDS=(1,2,BI,A,3,4,FI,D)", 'F', 6, 5, 0,
       "-s sort -x 'format bin 2 fixed 4' -k 1,1 -k 2,2r "},
      {" SORT FIELDS=(1,4,CH,A)", 'F', 10, 3, 0, "-s sort -x 'format char 4 char 2 bin 6' -k 1,1 "},
      {" SORT FIELDS=(1,4,CH,A)", 'F', 10, 1, 0, "-s sort -x 'format char 4 char 1 bin 6' -k 1,1 "},
      {" SORT FIELDS=(3,2,CH,A)", 'V', 0, 7, 0,
       "-s sort -x 'format rlength2x  bin 2 char 2' -k 3,3 "},
      {" SORT FIELDS=(3,2,CH,A,1,1,CH,D)", 'F', 0, 5, 1, "-s sort -k 3,3 -k 1,1r "},
      // Equal starts keep statement order; the -k options follow the statement.
      {" SORT FIELDS=(2,1,CH,A,2,3,CH,D)", 'F', 0, 5, 0,
       "-s sort -x 'format bin 1 char 1 bin -1 char 3' -k 2,2 -k 4,4r "}, // overlapping
  };
  // In the overlapping case the first key ends before position 3 and the second starts at 2 again,
  // so the gap between them is -1.
  for (const Case &c : cases)
    EXPECT_EQ(command_for(c.sort, c.record_type, c.size, c.type, c.delimited), c.command) << c.sort;
}

TEST(SortBuiltins, StatementErrors) {
  struct Case {
    std::string text;
    // Chooses the parser for the text: RECORD when true, SORT when false.
    bool record;
    // An expected code of 0 means the statement is accepted. Both kinds of statement need a blank
    // before the keyword, as the first row of each shows.
    int32_t oncode;
  } cases[] = {
      {"SORT FIELDS=(1,1,CH,A)", false, 9214},    {" SORT FIELD=(1,1,CH,A)", false, 9214},
      {" SORT FIELDS=(1,1,XX,A)", false, 9218},   {" SORT FIELDS=(1,1,CH,X)", false, 9219},
      {" SORT FIELDS=(1;1,CH,A)", false, 9216},   {" SORT FIELDS=(1,1,CH,A;", false, 9216},
      {" RECORD TYPE=F,LENGTH=(80)", true, 0},    {"RECORD TYPE=F", true, 9202},
      {" RECORD TYPE=X,LENGTH=(80)", true, 9203}, {" RECORD TYPE=F;", true, 9204},
      {" RECORD TYPE=F,LENGTH=(X0)", true, 9205},
  };
  for (const Case &c : cases) {
    const PLI_DESCRIPTOR d = character(c.text);
    EXPECT_EQ(plitest::errorOncode([&] {
                PLI_SORT_KEY keys[16];
                int32_t count = 0, length = 0;
                char type = 0;
                if (c.record)
                  pliSortParseRecordStatement(c.text.data(), &d, &type, &length);
                else
                  pliSortParseSortStatement(c.text.data(), &d, keys, &count);
              }),
              c.oncode)
        << c.text;
  }
  std::string seventeen = " SORT FIELDS=(";
  for (int i = 0; i < 17; ++i)
    seventeen += std::string(i ? "," : "") + "1,1,CH,A";
  seventeen += ")";
  const PLI_DESCRIPTOR d = character(seventeen);
  EXPECT_EQ(plitest::errorOncode([&] {
              PLI_SORT_KEY keys[16];
              int32_t count = 0;
              pliSortParseSortStatement(seventeen.data(), &d, keys, &count);
            }),
            9215);
  // Four characters and the null. Names of 3 and 5 characters are both replaced by SORT; a later
  // test uses the four-character NONE.
  char prefix[5];
  for (const char *p : {"ABC", "ABCDE"}) {
    const PLI_DESCRIPTOR pd =
        plitest::stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(std::strlen(p)));
    pliSortPrefix(p, &pd, prefix);
    EXPECT_STREQ(prefix, "SORT");
  }
}

TEST(SortBuiltins, PlisrtaSortsLikeTheReference) {
  std::mt19937 rng(plitest::testSeed(9));
  // No pair of key and number occurs twice, so no two records tie and the expected order does not
  // depend on how the sort treats equal keys.
  std::set<std::string> seen;
  // The reference script gets the record length on the first line and then one record per line in
  // hexadecimal, since packed bytes are not text.
  std::string data, hexes = "80\n";
  while (seen.size() < 300) {
    std::string key(4, ' ');
    // Six letters leave few enough keys that some repeat among 300 records, which brings the
    // second, descending key into play.
    for (char &c : key)
      c = static_cast<char>('A' + rng() % 6);
    const int value = static_cast<int>(rng() % 999) - 499;
    if (!seen.insert(key + std::to_string(value)).second)
      continue;
    // Values from -499 to 499 need three digits, which with the sign fill two packed bytes. They
    // go to offset 0 and the letters to offset 4, matching the starts 1 and 5 of the SORT
    // statement.
    plitest::Bytes packed = plitest::pack(std::to_string(value), 3);
    std::string record(80, '.');
    record[0] = static_cast<char>(packed[0]);
    record[1] = static_cast<char>(packed[1]);
    record.replace(4, 4, key);
    std::string number = std::to_string(seen.size());
    number.resize(6, '.');
    record.replace(10, 6, number);
    data += record;
    hexes += plitest::hexText(record) + "\n";
  }
  // The blank in the input name is why the DD values below put the path in quotes.
  const std::string in = tempPath("sort in.dat"), out = tempPath("-sorted.dat");
  plitest::writeFile(in, data);
  ScopedEnv din("DD:SORTIN", "'" + in + "',type(fixed),recsize(80)");
  ScopedEnv dout("DD:SORTOUT", "'" + out + "',type(fixed),recsize(80)");
  const std::string sort = " SORT FIELDS=(5,4,CH,A,1,2,PD,D)",
                    record = " RECORD TYPE=F,LENGTH=(80)";
  // One descriptor per argument before it, in the same order. The entries for arguments passed as
  // null stay zero.
  PLI_DESCRIPTOR d[7] = {character(sort), character(record)};
  int32_t rc = -1;
  ORXPBSRA(sort.data(), record.data(), nullptr, &rc, nullptr, nullptr, nullptr, d);
  ASSERT_EQ(rc, 0);
  const std::vector<std::string> expected = plitest::runOracle("sort_reference.py", hexes);
  const std::string got = plitest::readFile(out);
  ASSERT_EQ(got.size(), data.size());
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(plitest::hexText(got.substr(i * 80, 80)), expected[i]) << i;
}

TEST(SortBuiltins, MissingFileDefinitionsAndSetEnvironment) {
  const std::string sort = " SORT FIELDS=(1,1,CH,A)", record = " RECORD TYPE=F, ";
  PLI_DESCRIPTOR d[7] = {character(sort), character(record)};
  // Index 4 belongs to the fifth argument, the prefix NONE, which turns the DD name SORTIN into
  // NONEIN.
  d[4] = plitest::stringDesc(PLI_FORM_CHAR, 4);
  int32_t rc = -1;
  EXPECT_EQ(plitest::errorOncode([&] {
              ORXPBSRA(sort.data(), record.data(), nullptr, &rc, "NONE", nullptr, nullptr, d);
            }),
            9210);
  // The return code is stored even though the call ended in ERROR.
  EXPECT_EQ(rc, 16);
  // Must come after the first call, which relies on NONEIN being undefined. With the definition in
  // place the check gets as far as the missing TYPE.
  ScopedEnv in("DD:NONEIN", tempPath("x.dat") + ",recsize(4)");
  EXPECT_EQ(plitest::errorOncode([&] {
              ORXPBSRA(sort.data(), record.data(), nullptr, &rc, "NONE", nullptr, nullptr, d);
            }),
            9213); // no TYPE
  // The text is split at its first equal sign, so B=C survives as a value. A name with no value,
  // with or without the sign, is set to an empty string and not removed.
  for (auto [text, name, value] :
       {std::tuple<const char *, const char *, const char *>{"ORXT_A=", "ORXT_A", ""},
        {"ORXT_B", "ORXT_B", ""},
        {"ORXT_C=B=C", "ORXT_C", "B=C"}}) {
    EXPECT_EQ(ORXPBPTE(text), 0);
    const char *v = std::getenv(name);
    ASSERT_NE(v, nullptr) << text;
    EXPECT_STREQ(v, value);
  }
}

} // namespace

namespace {

// The exits are plain functions that find their data in these globals: e15 hands out g_feed by way
// of g_next and e35 collects into g_received.
std::vector<std::string> g_feed;
size_t g_next = 0;
std::vector<std::string> g_received;
// 12 lets e15 deliver its records. Another value is answered at the first call, with no record
// stored.
int32_t g_first_rc = 12;

// E15 with a CHARACTER(8) result: the next record (return code 12), then 8.
void e15(void *result, void *) {
  if (g_first_rc != 12 || g_next == g_feed.size()) {
    ORXPBRCS(g_first_rc != 12 ? g_first_rc : 8);
    return;
  }
  // The result field is exactly 8 characters without a null, so each string in g_feed must have at
  // least 8.
  std::memcpy(result, g_feed[g_next++].data(), 8);
  ORXPBRCS(12);
}

// The length comes from the descriptor, as the record has no terminator. The text is copied out,
// and return code 4 asks for the next record.
void e35(const void *record, const PLI_DESCRIPTOR *d, void *) {
  g_received.emplace_back(static_cast<const char *>(record), d->str.length);
  ORXPBRCS(4);
}

class SortExits : public ::testing::Test {
protected:
  void SetUp() override {
    // The work files are written in the current folder.
    ASSERT_EQ(chdir(tempPath("").c_str()), 0);
    // The globals outlive a fixture, so records left by an earlier test would otherwise be fed or
    // compared again.
    g_feed.clear();
    g_next = 0;
    g_received.clear();
    g_first_rc = 12;
  }
  PLI_DESCRIPTOR result_ = plitest::stringDesc(PLI_FORM_CHAR, 8);
  // The exit keeps the address of result_, which describes what e15 returns. The E35 exit has no
  // result and passes null there.
  PLI_SORT_EXIT in_{reinterpret_cast<void *>(&e15), nullptr, {&result_}};
  PLI_SORT_EXIT out_{reinterpret_cast<void *>(&e35), nullptr, {nullptr}};
  const std::string sort_ = " SORT FIELDS=(1,8,CH,A)", record_ = " RECORD TYPE=F,LENGTH=(8) ";
  // Built from sort_ and record_, so those two must stay declared above it: members are
  // initialized in the order of declaration.
  PLI_DESCRIPTOR d_[10] = {character(sort_), character(record_)};
};

TEST_F(SortExits, E15ToE35RoundTrip) {
  std::mt19937 rng(plitest::testSeed(15));
  for (int i = 0; i < 50; ++i) {
    std::string r(8, ' ');
    for (char &c : r)
      c = static_cast<char>('A' + rng() % 26);
    g_feed.push_back(r);
  }
  int32_t rc = -1;
  // Neither SORTIN nor SORTOUT is defined in this test: e15 supplies the input and e35 takes the
  // output.
  ORXPBSRD(sort_.data(), record_.data(), nullptr, &rc, in_, out_, nullptr, nullptr, nullptr, d_);
  EXPECT_EQ(rc, 0);
  std::vector<std::string> expected = g_feed;
  // The key covers the whole record of capital letters, so plain string order is the expected
  // order and equal records cannot be told apart.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(g_received, expected);
}

TEST_F(SortExits, E15EndingAtOnce) {
  const std::string out = tempPath("e15_out.dat");
  ScopedEnv dout("DD:SORTOUT", out + ",type(fixed),recsize(8)");
  // A file left from an earlier run would defeat the check below that the ended sort created no
  // output.
  std::remove(out.c_str());
  int32_t rc = -1;
  g_first_rc = 16; // ends the sort: no call of the sort library
  ORXPBSRB(sort_.data(), record_.data(), nullptr, &rc, in_, nullptr, nullptr, nullptr, d_);
  EXPECT_EQ(rc, 16);
  EXPECT_NE(access(out.c_str(), F_OK), 0);
  g_first_rc = 8; // no records: an empty file is sorted
  ORXPBSRB(sort_.data(), record_.data(), nullptr, &rc, in_, nullptr, nullptr, nullptr, d_);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(plitest::readFile(out), "");
}

TEST_F(SortExits, InputFileToE35) {
  const std::string in = tempPath("e35_in.dat");
  // Fixed records have no separators: recsize(8) alone divides these 32 characters into four
  // records.
  plitest::writeFile(in, "DDDDDDDDBBBBBBBBCCCCCCCCAAAAAAAA");
  ScopedEnv din("DD:SORTIN", in + ",type(fixed),recsize(8)");
  int32_t rc = -1;
  ORXPBSRC(sort_.data(), record_.data(), nullptr, &rc, out_, nullptr, nullptr, nullptr, d_);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(g_received, (std::vector<std::string>{"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD"}));
}

} // namespace
