// Edit-directed stream I/O: the format list walk and the A, B, F, E, X and
// COLUMN items, on files and strings; F output judged by Python's decimal.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_files.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plitest::characterItem;
using plitest::fixedBin;
using plitest::fixedDec;
using plitest::PliFile;
using plitest::PliTestFrame;
using plitest::readFile;
using plitest::ScopedEnv;
using plitest::StreamItem;
using plitest::tempPath;
using plitest::writeFile;

constexpr uint32_t kOut = PLI_ATTR_STREAM | PLI_ATTR_OUTPUT;
constexpr uint32_t kIn = PLI_ATTR_STREAM | PLI_ATTR_INPUT;

// A compiled format list: its elements and the pointer array ending in null.
struct FormatList {
  std::vector<PLI_FORMAT_ELEMENT> elements;
  // Elements longer than the structure (P items), by index.
  std::map<size_t, std::vector<uint64_t>> long_elements;
  std::vector<const PLI_FORMAT_ELEMENT *> pointers;
  // P'picture': the compiled picture follows the item.
  FormatList &P(const std::string &picture) {
    std::vector<uint64_t> storage(16 + 256 / 8, 0);
    auto *e = reinterpret_cast<PLI_FORMAT_ELEMENT *>(storage.data());
    e->kind = 1;
    e->flags = 0x80;
    auto *item = reinterpret_cast<uint8_t *>(&e->item);
    ORXPBPIC(picture.data(), static_cast<int32_t>(picture.size()), item + 12, 31);
    item[0] = 84;
    item[8] = item[12 + 5];
    e->size = static_cast<uint16_t>(item[8] + 12);
    elements.push_back(*e);
    long_elements[elements.size() - 1] = std::move(storage);
    return *this;
  }
  // The fourth kind of code 88: a character picture of 'A', '9' and 'X'
  // positions, its codes (0, 4, 8) from offset 6 of the item.
  FormatList &characterPicture(const std::string &picture) {
    std::vector<uint64_t> storage(16 + 256 / 8, 0);
    auto *e = reinterpret_cast<PLI_FORMAT_ELEMENT *>(storage.data());
    e->kind = 1;
    e->flags = 0x80;
    auto *item = reinterpret_cast<uint8_t *>(&e->item);
    const auto w = static_cast<int16_t>(picture.size());
    item[0] = 88;
    item[1] = 0x80;
    std::memcpy(item + 2, &w, 2);
    std::memcpy(item + 4, &w, 2);
    for (size_t k = 0; k < picture.size(); ++k)
      item[6 + k] = picture[k] == 'A' ? 0 : picture[k] == '9' ? 4 : 8;
    e->size = static_cast<uint16_t>(w + 6);
    elements.push_back(*e);
    long_elements[elements.size() - 1] = std::move(storage);
    return *this;
  }
  FormatList &item(uint8_t kind, uint8_t code, int16_t w, uint8_t d = 0, uint8_t s = 128,
                   uint8_t flags = 0) {
    PLI_FORMAT_ELEMENT e{};
    e.size = 6;
    e.kind = kind;
    e.flags = 0x80;
    e.item = {code, flags, w, d, s};
    elements.push_back(e);
    return *this;
  }
  FormatList &F(int16_t w, uint8_t d = 0) { return item(1, 80, w, d); }
  FormatList &A(int16_t w) { return item(1, 88, w); }
  FormatList &B(int16_t w) { return item(1, 88, w, 0, 128, 0x40); }
  FormatList &G(int16_t w) { return item(1, 88, w, 0, 128, 0xC0); }
  FormatList &line() { return item(1, 116, 0); }
  // C(F(w,d)): the real item after the complex item's 4-byte head.
  FormatList &complexF(int16_t w, uint8_t d) {
    PLI_FORMAT_ELEMENT e{};
    e.size = 16;
    e.kind = 1;
    e.flags = 0x80;
    auto *bytes = reinterpret_cast<uint8_t *>(&e.item);
    bytes[0] = 92;
    const PLI_FORMAT_ITEM real{80, 0, w, d, 128};
    static_assert(sizeof e - offsetof(PLI_FORMAT_ELEMENT, item) >= 4 + sizeof real);
    std::memcpy(bytes + 4, &real, sizeof real);
    elements.push_back(e);
    return *this;
  }
  FormatList &X(int16_t w) { return item(2, 96, w); }
  FormatList &column(int16_t n) { return item(2, 100, n); }
  FormatList &skip(int16_t n) { return item(2, 104, n); }
  FormatList &repeat(int32_t count) {
    PLI_FORMAT_ELEMENT e{};
    e.kind = 3;
    e.flags = 0x80;
    e.count = count;
    elements.push_back(e);
    return *this;
  }
  // R: the remote closure sits at `offset` in the environment.
  FormatList &remote(int32_t offset) {
    PLI_FORMAT_ELEMENT e{};
    e.kind = 4;
    e.count = offset;
    elements.push_back(e);
    return *this;
  }
  FormatList &end() {
    PLI_FORMAT_ELEMENT e{};
    e.kind = 5;
    elements.push_back(e);
    return *this;
  }
  const PLI_FORMAT_ELEMENT *const *list() {
    pointers.clear();
    for (size_t i = 0; i < elements.size(); ++i) {
      const auto found = long_elements.find(i);
      pointers.push_back(found != long_elements.end()
                             ? reinterpret_cast<const PLI_FORMAT_ELEMENT *>(found->second.data())
                             : &elements[i]);
    }
    pointers.push_back(nullptr);
    return pointers.data();
  }
};

void edit(PLI_FILE_DCL *file, FormatList &format, std::vector<StreamItem> items,
          uint16_t flags = 0) {
  PLI_STREAM_REQUEST request{};
  request.flags = flags;
  request.format_list = format.list();
  plitest::runStream(file, request, std::move(items));
}

std::string putEdit(FormatList &format, std::vector<StreamItem> items, int32_t size = 40) {
  std::string target(static_cast<size_t>(size), '#');
  PLI_DESCRIPTOR d = plitest::stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(size));
  PLI_STREAM_REQUEST request{};
  request.flags = PLI_STREAM_STRING;
  request.string = target.data();
  request.string_descriptor = &d;
  request.format_list = format.list();
  plitest::runStream(nullptr, request, std::move(items));
  return target;
}

TEST(EditFiles, TheFormatListIsReusedAndGroupsRepeat) {
  int32_t one = 1, two = 2, three = 3;
  FormatList f3;
  f3.F(3);
  EXPECT_EQ(putEdit(f3,
                    {plitest::arithmeticItem(&one, fixedBin(15)),
                     plitest::arithmeticItem(&two, fixedBin(15)),
                     plitest::arithmeticItem(&three, fixedBin(15))},
                    10),
            "  1  2  3 ");
  FormatList skipped;
  skipped.repeat(0).A(5).end().F(2);
  EXPECT_EQ(putEdit(skipped, {plitest::arithmeticItem(&one, fixedBin(15))}, 4), " 1  ");
  FormatList group;
  group.repeat(2).F(2).X(1).end().A(2);
  std::string ab = "AB";
  EXPECT_EQ(putEdit(group,
                    {plitest::arithmeticItem(&one, fixedBin(15)),
                     plitest::arithmeticItem(&two, fixedBin(15)), characterItem(ab),
                     plitest::arithmeticItem(&three, fixedBin(15))},
                    12),
            " 1  2 AB 3  ");
}

TEST(EditFiles, AGoToOutOfAnItemFreesTheStatementsFormatFrames) {
  const std::string path = tempPath("edit_goto.txt");
  writeFile(path, " 1XX 3 4\n");
  ScopedEnv dd("DD:EG", path);
  PliFile f("EG", kIn);
  int32_t a = 0, b = 0;
  FormatList group;
  group.repeat(2).repeat(2).F(2).end().end();
  PLI_STREAM_REQUEST request{};
  request.flags = PLI_STREAM_GET;
  request.format_list = group.list();
  PliTestFrame frame;
  int32_t code = 0;
  frame.on(PLI_CONVERSION, [&] {
    code = ORXPEOCD();
    frame.goTo(2);
  });
  const std::vector<StreamItem> items = {plitest::arithmeticItem(&a, fixedBin(31)),
                                         plitest::arithmeticItem(&b, fixedBin(31))};
  frame.run([&] { plitest::runStream(f.dcl(), request, items); });
  EXPECT_NE(code, 0);
  EXPECT_EQ(a, 1);
  // The two group frames went with the statement (the sanitizer build sees the blocks).
  EXPECT_EQ(request.format_stack, nullptr);
  // The statement runs again to its end from a fresh format list.
  plitest::runStream(f.dcl(), request, items);
  EXPECT_EQ(a * 10 + b, 34);
  f.close(true);
}

TEST(EditFiles, ControlItemsAfterTheLastDataItemAreNotRun) {
  const std::string path = tempPath("edit.txt");
  ScopedEnv dd("DD:E", path + ",type(lf),append(n)");
  PliFile f("E", kOut);
  std::string xy = "XY";
  FormatList a3x2;
  a3x2.A(3).X(2);
  edit(f.dcl(), a3x2, {characterItem(xy)});
  ASSERT_NE(f.fcb(), nullptr);
  EXPECT_EQ(f.fcb()->position, 3);
  std::string z = "Z";
  FormatList col;
  col.column(6).A(1).column(2000).A(1);
  edit(f.dcl(), col, {characterItem(z), characterItem(z)});
  uint8_t bits = 0xA0;
  FormatList b;
  b.skip(1).B(4);
  edit(f.dcl(), b, {plitest::bitItem(&bits, 3)});
  f.close(true);
  EXPECT_EQ(readFile(path), "XY   Z\nZ\n101 \n");
}

TEST(EditFiles, GetEditFieldsAcrossRecords) {
  const std::string path = tempPath("edit_in.txt");
  writeFile(path, "12345A\nBC\n  101\n");
  ScopedEnv dd("DD:G", path);
  PliFile f("G", kIn);
  int32_t a = 0;
  plitest::Bytes b(2, 0);
  std::string text(3, '#');
  uint8_t bits = 0;
  FormatList format;
  format.F(2).X(1).F(2, 1).A(3).skip(1).B(5);
  edit(f.dcl(), format,
       {plitest::arithmeticItem(&a, fixedBin(31)),
        plitest::arithmeticItem(b.data(), fixedDec(3, 1)), characterItem(text),
        plitest::bitItem(&bits, 3)},
       PLI_STREAM_GET);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(plitest::hex(b), plitest::hex(plitest::pack("4.5", 3, 1)));
  EXPECT_EQ(text, "ABC"); // the field crosses the record end
  EXPECT_EQ(bits, 0xA0);

  // End of file: before a field ENDFILE, inside one ERROR 1018.
  PliTestFrame frame;
  std::vector<int32_t> seen;
  frame.onQualified(PLI_ENDFILE, f.dcl(), [&] { seen.push_back(ORXPEOCD()); });
  frame.on(PLI_ERROR, [&] {
    seen.push_back(ORXPEOCD());
    frame.goTo(2);
  });
  FormatList a9;
  a9.A(9);
  frame.run([&] { edit(f.dcl(), a9, {characterItem(text)}, PLI_STREAM_GET); });
  EXPECT_EQ(seen, (std::vector<int32_t>{70}));
  f.close(true);

  writeFile(path, "AB");
  PliFile g("G", kIn);
  seen.clear();
  frame.run([&] { edit(g.dcl(), a9, {characterItem(text)}, PLI_STREAM_GET); });
  EXPECT_EQ(seen, (std::vector<int32_t>{1018}));
  g.close(true);
}

TEST(EditFiles, FFormatMatchesPythonDecimal) {
  const std::string path = tempPath("f_format.txt");
  std::mt19937 rng(plitest::testSeed(77));
  struct Case {
    std::string value;
    int p, q, w, d;
  };
  std::vector<Case> cases;
  std::string input;
  for (int i = 0; i < 2000; ++i) {
    const int p = 1 + static_cast<int>(rng() % 15);
    const int q = static_cast<int>(rng() % static_cast<unsigned>(p + 1));
    std::string digits;
    for (int k = 0; k < p; ++k)
      digits += static_cast<char>('0' + rng() % 10);
    const bool negative = rng() % 2 && digits.find_first_not_of('0') != std::string::npos;
    std::string value =
        (negative ? "-" : "") + ("0" + digits.substr(0, static_cast<size_t>(p - q)));
    if (q > 0)
      value += "." + digits.substr(static_cast<size_t>(p - q));
    const int d = static_cast<int>(rng() % static_cast<unsigned>(q + 3));
    const int w = p - q + d + 3 + static_cast<int>(rng() % 3);
    cases.push_back({value, p, q, w, d});
    input += value + " " + std::to_string(w) + " " + std::to_string(d) + "\n";
  }
  const std::vector<std::string> expected = plitest::runOracle("f_format_cases.py", input);
  ASSERT_EQ(expected.size(), cases.size());
  {
    ScopedEnv dd("DD:F", path + ",type(lf),append(n)");
    PliFile f("F", kOut);
    for (const Case &c : cases) {
      plitest::Bytes v = plitest::pack(c.value, c.p, c.q);
      FormatList format;
      format.skip(1).F(static_cast<int16_t>(c.w), static_cast<uint8_t>(c.d));
      edit(f.dcl(), format, {plitest::arithmeticItem(v.data(), fixedDec(c.p, c.q))});
    }
    f.close(true);
  }
  std::istringstream in(readFile(path));
  std::string line;
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(std::getline(in, line));
    ASSERT_EQ(line, expected[i]) << cases[i].value << " F(" << cases[i].w << "," << cases[i].d
                                 << ")";
  }
}

} // namespace

namespace {

struct RemoteEnvironment {
  int64_t unused = 0;
  PLI_FORMAT_REMOTE remote{};
  FormatList *list = nullptr;
  int calls = 0;
};

const PLI_FORMAT_ELEMENT *const *remoteList(const PLI_FORMAT_REMOTE *, void *data,
                                            void **environment) {
  auto *env = static_cast<RemoteEnvironment *>(data);
  ++env->calls;
  *environment = env;
  return env->list->list();
}

// PUT EDIT (1, 2, 3) (A(1), R(G)) with G: (F(2), X(1)): each data item after the
// first runs the remote list, which returns to the outer list; the list is
// reused; the X after the last data item is not executed.
TEST(EditFiles, RemoteFormatsRunTheirListAndReturn) {
  RemoteEnvironment env;
  FormatList g;
  g.F(2).X(1);
  env.list = &g;
  env.remote = {remoteList, &env};
  FormatList format;
  format.A(1).remote(static_cast<int32_t>(offsetof(RemoteEnvironment, remote)));
  std::string a = "a", b = "b";
  int32_t one = 1, two = 2;
  PLI_STREAM_REQUEST request{};
  std::string target(12, '#');
  PLI_DESCRIPTOR d = plitest::stringDesc(PLI_FORM_CHAR_VARYINGZ, 11);
  request.flags = PLI_STREAM_STRING;
  request.string = target.data();
  request.string_descriptor = &d;
  request.format_list = format.list();
  request.format_environment = &env;
  plitest::runStream(nullptr, request,
                     {characterItem(a), plitest::arithmeticItem(&one, fixedBin(31)),
                      characterItem(b), plitest::arithmeticItem(&two, fixedBin(31))});
  EXPECT_STREQ(target.c_str(), "a 1 b 2");
  EXPECT_EQ(env.calls, 2);
}

} // namespace

namespace {

// GET EDIT from a string through the format list; answers the item count.
int32_t getEdit(std::string text, FormatList &format, std::vector<StreamItem> items) {
  PLI_DESCRIPTOR d = plitest::stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(text.size()));
  PLI_STREAM_REQUEST request{};
  request.flags = PLI_STREAM_STRING | PLI_STREAM_GET;
  request.string = text.data();
  request.string_descriptor = &d;
  request.format_list = format.list();
  plitest::runStream(nullptr, request, std::move(items));
  return request.item_count;
}

// F and E fields read into CHARACTER targets are arithmetic constants whose
// scale is the field's d; a blank F field is 0, a blank E field and a bad
// character raise CONVERSION with the field's subcode.
TEST(EditFiles, FixedAndFloatFieldsAsConstants) {
  std::string a(8, '#'), b(8, '#');
  FormatList f52;
  f52.F(5, 2).F(3, 0);
  getEdit("12345   ", f52, {characterItem(a), characterItem(b)});
  EXPECT_EQ(a, "  123.45");
  EXPECT_EQ(b, "   0    "); // FIXED DECIMAL(1): 4 characters
  struct Case {
    const char *text;
    bool e_form;
    int32_t oncode;
  } cases[] = {{"1X3", false, 603}, {"   ", true, 606}, {"1X3", true, 606}};
  for (const Case &c : cases) {
    FormatList format;
    format.item(1, 80, 3, 0, 3, c.e_form ? 0x08 : 0);
    PliTestFrame frame;
    int32_t oncode = 0;
    frame.on(PLI_CONVERSION, [&] {
      oncode = ORXPEOCD();
      frame.goTo(5);
    });
    std::string target(8, '#');
    frame.run([&] { getEdit(c.text, format, {characterItem(target)}); });
    EXPECT_EQ(oncode, c.oncode) << c.text;
  }
}

// PUT EDIT of a character value through F(w,d): the value is read as a
// constant and laid out by the item.
TEST(EditFiles, CharacterValuesThroughAnFItem) {
  std::string value = " 12.5";
  FormatList format;
  format.F(7, 2);
  EXPECT_EQ(putEdit(format, {characterItem(value)}, 7), "  12.50");
}

} // namespace

namespace {

// P items: PUT EDIT lays the value out by the picture; GET EDIT reads a
// field of the picture's length and converts it to the target.
TEST(EditFiles, PictureItems) {
  plitest::Bytes value = plitest::pack("1250", 5); // 12.50 as FIXED DECIMAL(5,2)
  int32_t whole = 7;
  FormatList put;
  put.P("ZZ9V.99").P("ZZ9V.99");
  EXPECT_EQ(putEdit(put,
                    {plitest::arithmeticItem(value.data(), fixedDec(5, 2)),
                     plitest::arithmeticItem(&whole, fixedBin(31))},
                    12),
            " 12.50  7.00");
  plitest::Bytes read(3, 0);
  int32_t bin = 0;
  FormatList get;
  get.P("ZZ9V.99").P("ZZ9V.99");
  getEdit("  3.25 41.00", get,
          {plitest::arithmeticItem(read.data(), fixedDec(5, 2)),
           plitest::arithmeticItem(&bin, fixedBin(31))});
  EXPECT_EQ(plitest::hex(read), "00 32 5C");
  EXPECT_EQ(bin, 41);
}

} // namespace

namespace {

// B items write the value as a bit string (an arithmetic value with its
// integer bits when no width is given); with STRINGSIZE enabled a longer bit
// string raises STRINGSIZE. G items move double-byte characters both ways.
TEST(EditFiles, BitAndGraphicItems) {
  int16_t five = 5;
  FormatList natural;
  natural.item(1, 88, 0, 0, 128, 0x41); // B without a width
  EXPECT_EQ(putEdit(natural, {plitest::arithmeticItem(&five, fixedBin(7))}, 7), "0000101");
  FormatList narrow;
  narrow.B(4);
  PliTestFrame frame;
  int32_t oncode = 0;
  frame.on(PLI_STRINGSIZE, [&] { oncode = ORXPEOCD(); });
  std::string target(4, '#');
  PLI_DESCRIPTOR d = plitest::stringDesc(PLI_FORM_CHAR, 4);
  PLI_STREAM_REQUEST request{};
  request.flags = PLI_STREAM_STRING | PLI_STREAM_STRINGSIZE;
  request.string = target.data();
  request.string_descriptor = &d;
  request.format_list = narrow.list();
  frame.run(
      [&] { plitest::runStream(nullptr, request, {plitest::arithmeticItem(&five, fixedBin(7))}); });
  EXPECT_EQ(oncode, 150);
  EXPECT_EQ(target, "0000");

  std::string ab = "AB";
  FormatList g;
  g.G(2);
  EXPECT_EQ(putEdit(g, {characterItem(ab)}, 4), "\x82\x60\x82\x61");
  std::string back(2, '#');
  getEdit("\x82\x60\x82\x61", g, {characterItem(back)});
  EXPECT_EQ(back, "AB");
}

} // namespace

namespace {

// The fourth kind of code 88: input is checked against its character picture
// (a misfit raises CONVERSION), output takes the B item's path.
TEST(EditFiles, CharacterPictureItems) {
  std::string fits(6, '#');
  FormatList get;
  get.characterPicture("AA99X");
  EXPECT_EQ(getEdit("AB12%", get, {characterItem(fits)}), 1);
  EXPECT_EQ(fits, "AB12% ");
  PliTestFrame frame;
  int32_t oncode = 0;
  std::string misfit(5, '#');
  frame.on(PLI_CONVERSION, [&] {
    oncode = ORXPEOCD();
    frame.goTo(5);
  });
  frame.run([&] { getEdit("A1234", get, {characterItem(misfit)}); });
  EXPECT_EQ(oncode, 618);
  EXPECT_EQ(misfit, "#####");

  uint8_t bits = 0xA0; // '101'B
  FormatList put, b;
  put.characterPicture("XXX");
  b.B(3);
  const std::string as_b = putEdit(b, {plitest::bitItem(&bits, 3)}, 3);
  EXPECT_EQ(as_b, "101");
  EXPECT_EQ(putEdit(put, {plitest::bitItem(&bits, 3)}, 3), as_b);
}

} // namespace

namespace {

// The line item: on input the rest of the next record (the first record right
// after OPEN), on output each value as a line of its own.
TEST(EditFiles, LineItems) {
  const std::string in = tempPath("line_in.txt"), out = tempPath("line_out.txt");
  writeFile(in, "first\nsecond line\nthird\n");
  ScopedEnv di("DD:LI", in);
  ScopedEnv dout("DD:LO", out + ",type(lf),append(n)");
  PliFile fi("LI", kIn), fo("LO", kOut);
  std::string a(8, '#'), b(3, '#'), c(8, '#');
  FormatList whole, three;
  whole.line();
  three.A(3);
  edit(fi.dcl(), whole, {characterItem(a)}, PLI_STREAM_GET);
  edit(fi.dcl(), three, {characterItem(b)}, PLI_STREAM_GET);
  edit(fi.dcl(), whole, {characterItem(c)}, PLI_STREAM_GET);
  EXPECT_EQ(a, "first   ");
  EXPECT_EQ(b, "sec");
  EXPECT_EQ(c, "third   ");
  std::string x = "X", yz = "YZ";
  edit(fo.dcl(), whole, {characterItem(x), characterItem(yz)});
  fo.close(true);
  fi.close(true);
  EXPECT_EQ(readFile(out), "X\nYZ\n");
}

} // namespace

namespace {

// C(F(5,1)): the real and the imaginary part in two fields, one item; a real
// value writes 0 as its imaginary part.
TEST(EditFiles, ComplexItems) {
  plitest::Bytes value = plitest::pack("15", 3);
  const plitest::Bytes imaginary = plitest::pack("20", 3);
  value.insert(value.end(), imaginary.begin(), imaginary.end());
  PLI_DESCRIPTOR complex = fixedDec(3, 1);
  complex.arith.flags |= PLI_FLAG_COMPLEX;
  int32_t seven = 7;
  FormatList format;
  format.complexF(5, 1);
  EXPECT_EQ(putEdit(format,
                    {plitest::arithmeticItem(value.data(), complex),
                     plitest::arithmeticItem(&seven, fixedBin(31))},
                    20),
            "  1.5  2.0  7.0  0.0");
  plitest::Bytes read(4, 0);
  EXPECT_EQ(getEdit("  1.5 -2.5", format, {plitest::arithmeticItem(read.data(), complex)}), 1);
  EXPECT_EQ(plitest::hex(read), "01 5C 02 5D");
}

} // namespace

namespace {

// On a file with double-byte support a double-byte character that would
// straddle the line end goes to the next line whole.
TEST(EditFiles, DoubleByteCharactersAreNotSplitAtTheLineEnd) {
  const std::string path = tempPath("dbcs_lines.txt");
  ScopedEnv dd("DD:DB", path + ",type(lf),append(n)");
  plitest::PliEnvironment graphic;
  graphic.flags[0] = 0x01;
  PliFile f("DB", kOut, graphic);
  f.open(PLI_ATTR_LINESIZE_GIVEN, "", 4);
  std::string text = "AB\x82\x60\x82\x61";
  FormatList format;
  format.A(6);
  edit(f.dcl(), format, {characterItem(text)});
  f.close(true);
  EXPECT_EQ(readFile(path), "AB\x82\x60\n\x82\x61\n");
  std::string odd = "A\x82\x60\x82\x61";
  PliFile g("DB", kOut, graphic);
  g.open(PLI_ATTR_LINESIZE_GIVEN, "", 4);
  FormatList five;
  five.A(5);
  edit(g.dcl(), five, {characterItem(odd)});
  g.close(true);
  EXPECT_EQ(readFile(path), "A\x82\x60\n\x82\x61\n");
}

} // namespace
