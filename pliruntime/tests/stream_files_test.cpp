// Stream files end to end: PUT LIST and GET LIST on PRINT and plain files and
// on strings; SKIP, LINE, PAGE and ENDPAGE; judged on the bytes of the files.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_files.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using plitest::characterItem;
using plitest::fixedBin;
using plitest::fixedDec;
using plitest::getList;
using plitest::PliFile;
using plitest::PliTestFrame;
using plitest::putList;
using plitest::readFile;
using plitest::ScopedEnv;
using plitest::StreamItem;
using plitest::tempPath;
using plitest::writeFile;

constexpr uint32_t kPrint = PLI_ATTR_STREAM | PLI_ATTR_OUTPUT | PLI_ATTR_PRINT_DECLARED;
constexpr uint32_t kOut = PLI_ATTR_STREAM | PLI_ATTR_OUTPUT;
constexpr uint32_t kIn = PLI_ATTR_STREAM | PLI_ATTR_INPUT;

std::vector<std::string> lines(const std::string &bytes) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(bytes);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    out.push_back(line);
  }
  return out;
}

void putText(PliFile &f, const std::string &text, uint16_t flags = 0, int32_t count = 0) {
  std::string copy = text;
  putList(f.dcl(), {characterItem(copy)}, flags, count);
}

TEST(StreamFiles, PrintItemsStartAtTheTabs) {
  const std::string path = tempPath("tabs.txt");
  ScopedEnv dd("DD:P", path + ",asa(y)");
  PliFile f("P", kPrint);
  for (const char *t : {"A", "B", "C", "D", "E", "F"})
    putText(f, t);
  ASSERT_NE(f.fcb(), nullptr);
  EXPECT_EQ(f.fcb()->line_size, 120);
  f.close();
  std::string first = "1A";
  first.resize(121, ' ');
  for (auto [column, letter] : {std::pair{25, 'B'}, {49, 'C'}, {73, 'D'}, {97, 'E'}})
    first[static_cast<size_t>(column)] = letter;
  EXPECT_EQ(lines(readFile(path)), (std::vector<std::string>{first, " F "}));
}

TEST(StreamFiles, SkipGivesTheCarriageControlCharacters) {
  const std::string path = tempPath("skip.txt");
  ScopedEnv dd("DD:P", path + ",asa(y),autopage(n)");
  PliFile f("P", kPrint);
  putText(f, "A");
  putText(f, "B", PLI_STREAM_SKIP, 0);
  putText(f, "C", PLI_STREAM_SKIP, 5);
  putText(f, "D", PLI_STREAM_SKIP, 1);
  f.close();
  // Without AUTOPAGE the first line does not advance.
  EXPECT_EQ(lines(readFile(path)), (std::vector<std::string>{"+A ", "+B ", "-", "0C ", " D "}));
}

TEST(StreamFiles, AsaCharactersBecomeLineEndsWithoutAsa) {
  const std::string path = tempPath("asa.txt");
  ScopedEnv dd("DD:P", path);
  PliFile f("P", kPrint);
  putText(f, "A");
  putText(f, "B", PLI_STREAM_SKIP, 1);
  putText(f, "C", PLI_STREAM_SKIP, 3);
  putText(f, "D", PLI_STREAM_PAGE);
  f.close();
  EXPECT_EQ(readFile(path), "\fA \r\nB \r\n\n\nC \fD ");
}

TEST(StreamFiles, EndpageOncePerPage) {
  for (bool unit : {false, true}) {
    const std::string path = tempPath(unit ? "pages_unit.txt" : "pages.txt");
    ScopedEnv dd("DD:P", path + ",asa(y)");
    PliFile f("P", kPrint);
    PliTestFrame frame;
    int endpages = 0;
    if (unit)
      frame.onQualified(PLI_ENDPAGE, f.dcl(), [&] { ++endpages; });
    frame.run([&] {
      for (int i = 1; i <= 63; ++i)
        putText(f, "L" + std::to_string(i), PLI_STREAM_SKIP, 1);
      f.close();
    });
    const std::vector<std::string> got = lines(readFile(path));
    ASSERT_EQ(got.size(), 63u) << unit;
    EXPECT_EQ(got[0], "1L1 ");
    EXPECT_EQ(got[59], " L60 ");
    if (unit) {
      EXPECT_EQ(endpages, 1);
      EXPECT_EQ(got[60], " L61 "); // the ON-unit started no page
      EXPECT_EQ(got[62], " L63 ");
    } else {
      EXPECT_EQ(got[60], "1L61 "); // page 2
      EXPECT_EQ(got[61], " L62 ");
    }
  }
}

TEST(StreamFiles, LineMovesDownOrRaisesEndpage) {
  const std::string path = tempPath("line.txt");
  ScopedEnv dd("DD:P", path + ",asa(y),autopage(n)");
  PliFile f("P", kPrint);
  PliTestFrame frame;
  int endpages = 0;
  frame.onQualified(PLI_ENDPAGE, f.dcl(), [&] { ++endpages; });
  frame.run([&] {
    putText(f, "A");
    putText(f, "B", PLI_STREAM_LINE, 5); // three lines, then one
    EXPECT_EQ(f.fcb()->line_number, 5);
    putText(f, "C", PLI_STREAM_LINE, 3); // backwards: to line 61, which raises ENDPAGE
    EXPECT_EQ(endpages, 1);
    putText(f, "D", PLI_STREAM_LINE, 2); // ENDPAGE pending: a new page
    EXPECT_EQ(f.fcb()->page_number, 2);
    f.close();
  });
  EXPECT_EQ(
      lines(readFile(path)),
      (std::vector<std::string>{"+A ", "-", " B ", "-", "-", "-", "-", "-", "-", "-",   "-",  "-",
                                "-",   "-", "-",   "-", "-", "-", "-", "-", "-", " C ", "1D "}));
}

TEST(StreamFiles, ListWidthsAndDecorationsOnAPlainFile) {
  const std::string path = tempPath("plain.txt");
  ScopedEnv dd("DD:N", path + ",type(lf)");
  PliFile f("N", kOut);
  plitest::Bytes dec = plitest::pack("-123.45", 5, 2);
  int32_t bin = 7;
  std::string quote = "IT'S";
  uint8_t bits = 0xA0;
  putList(f.dcl(), {plitest::arithmeticItem(dec.data(), fixedDec(5, 2)),
                    plitest::arithmeticItem(&bin, fixedBin(31)), characterItem(quote),
                    plitest::bitItem(&bits, 3)});
  f.close();
  EXPECT_EQ(readFile(path), " -123.45              7 'IT''S' '101'B \n");
}

TEST(StreamFiles, PageOnAPlainFileIsAnError) {
  ScopedEnv dd("DD:N", tempPath("plain2.txt"));
  PliFile f("N", kOut);
  PliTestFrame frame;
  int32_t oncode = 0;
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame.goTo(2);
  });
  frame.run([&] { putText(f, "X", PLI_STREAM_PAGE); });
  EXPECT_EQ(oncode, 1004);
  f.close(true);
}

TEST(StreamFiles, GetListItemsAcrossRecordsNullItemsAndEndfile) {
  const std::string path = tempPath("in.txt");
  writeFile(path, "1,,3\n  12\n34 'A''B' , '0F'B4\n");
  ScopedEnv dd("DD:I", path);
  PliFile f("I", kIn);
  int32_t a = 0, b = 77, c = 0, d = 0;
  getList(f.dcl(),
          {plitest::arithmeticItem(&a, fixedBin(31)), plitest::arithmeticItem(&b, fixedBin(31)),
           plitest::arithmeticItem(&c, fixedBin(31))});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 77); // the null item leaves it
  EXPECT_EQ(c, 3);
  std::string text(4, '#');
  uint8_t bits[2] = {0xFF, 0xFF};
  StreamItem bitTarget = plitest::bitItem(bits, 8);
  getList(f.dcl(), {plitest::arithmeticItem(&d, fixedBin(31)), characterItem(text), bitTarget});
  EXPECT_EQ(d, 1234); // the record end is not a separator
  EXPECT_EQ(text, "A'B ");
  EXPECT_EQ(bits[0], 0x0F);
  EXPECT_EQ(f.fcb()->count, 3);

  PliTestFrame frame;
  int32_t oncode = 0;
  frame.onQualified(PLI_ENDFILE, f.dcl(), [&] { oncode = ORXPEOCD(); });
  frame.run([&] { getList(f.dcl(), {plitest::arithmeticItem(&d, fixedBin(31))}); });
  EXPECT_EQ(oncode, 70);
  f.close();
}

TEST(StreamFiles, PutAndGetString) {
  // VARYING target: the length counts the blank after each item.
  char varying[2 + 20] = {};
  PLI_DESCRIPTOR v = plitest::stringDesc(PLI_FORM_CHAR_VARYING, 20);
  std::string a = "AB", b = "C";
  plitest::putString(varying, v, {characterItem(a), characterItem(b)});
  EXPECT_EQ(varying[0], 9);
  EXPECT_EQ(std::string(varying + 2, 9), "'AB' 'C' ");
  // Nonvarying: padded with blanks.
  std::string fixed(10, '#');
  PLI_DESCRIPTOR n = plitest::stringDesc(PLI_FORM_CHAR, 10);
  int32_t value = 42;
  plitest::putString(fixed.data(), n, {plitest::arithmeticItem(&value, fixedBin(15))});
  EXPECT_EQ(fixed, "       42 "); // FIXED BIN(15): 9 characters
  // Past the end: ERROR 1002.
  {
    PliTestFrame frame;
    int32_t oncode = 0;
    frame.on(PLI_ERROR, [&] {
      oncode = ORXPEOCD();
      frame.goTo(2);
    });
    std::string small(3, '#');
    PLI_DESCRIPTOR s = plitest::stringDesc(PLI_FORM_CHAR, 3);
    std::string long_text = "ABCDEF";
    frame.run([&] { plitest::putString(small.data(), s, {characterItem(long_text)}); });
    EXPECT_EQ(oncode, 1002);
  }
  // GET STRING from a NUL-terminated string stops at the NUL.
  char source[12] = "5 6";
  source[4] = '7';
  PLI_DESCRIPTOR z = plitest::stringDesc(PLI_FORM_CHAR_VARYINGZ, 11);
  int32_t x = 0, y = 0;
  plitest::getString(
      source, z,
      {plitest::arithmeticItem(&x, fixedBin(31)), plitest::arithmeticItem(&y, fixedBin(31))});
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

TEST(StreamFiles, PutListThenGetListGivesTheValuesBack) {
  const std::string path = tempPath("round.txt");
  std::mt19937 rng(plitest::testSeed(2024));
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) {
    const int p = 1 + static_cast<int>(rng() % 15);
    const int q = static_cast<int>(rng() % static_cast<unsigned>(p + 1));
    std::string digits;
    for (int k = 0; k < p; ++k)
      digits += static_cast<char>('0' + rng() % 10);
    // A negative zero is written as 0 and reads back positive.
    const bool negative = rng() % 2 && digits.find_first_not_of('0') != std::string::npos;
    std::string text = (negative ? "-" : "") + digits.substr(0, static_cast<size_t>(p - q)) +
                       (q > 0 ? "." + digits.substr(static_cast<size_t>(p - q)) : "");
    if (text.front() == '.' || text.substr(0, 2) == "-.")
      text.insert(text.find('.'), "0");
    texts.push_back(text + "/" + std::to_string(p) + "/" + std::to_string(q));
  }
  {
    ScopedEnv dd("DD:R", path);
    PliFile out("R", kOut);
    for (const std::string &t : texts) {
      const auto a = t.find('/'), b = t.rfind('/');
      const int p = std::stoi(t.substr(a + 1, b - a - 1)), q = std::stoi(t.substr(b + 1));
      plitest::Bytes v = plitest::pack(t.substr(0, a), p, q);
      putList(out.dcl(), {plitest::arithmeticItem(v.data(), fixedDec(p, q))});
    }
    out.close(true);
  }
  ScopedEnv dd("DD:R", path);
  PliFile in("R", kIn);
  for (const std::string &t : texts) {
    const auto a = t.find('/'), b = t.rfind('/');
    const int p = std::stoi(t.substr(a + 1, b - a - 1)), q = std::stoi(t.substr(b + 1));
    plitest::Bytes expected = plitest::pack(t.substr(0, a), p, q);
    plitest::Bytes got(expected.size(), 0xEE);
    getList(in.dcl(), {plitest::arithmeticItem(got.data(), fixedDec(p, q))});
    ASSERT_EQ(plitest::hex(got), plitest::hex(expected)) << t;
  }
  in.close(true);
}

} // namespace

namespace {

TEST(StreamFiles, AMessageEndsThePendingSysprintLine) {
  const std::string path = tempPath("sysprint.txt");
  ScopedEnv dd("DD:SYSPRINT", path + ",asa(y),append(n)");
  PliFile f("SYSPRINT", kPrint);
  putText(f, "PART");
  EXPECT_EQ(readFile(path), "");
  pliEndSysprintLine();
  EXPECT_EQ(readFile(path), "1PART \r\n");
  pliEndSysprintLine(); // nothing pending
  f.close(true);
  EXPECT_EQ(readFile(path), "1PART \r\n");
}

// Without ASA characters a line's end goes in front of the next line: a
// message ends the last line at once, and the next line does without it.
TEST(StreamFiles, AMessageEndsTheLastLineOfASysprintWithoutAsa) {
  const std::string path = tempPath("sysprint_lines.txt");
  ScopedEnv dd("DD:SYSPRINT", path + ",append(n)");
  PliFile f("SYSPRINT", kPrint);
  putText(f, "PART");
  pliEndSysprintLine();
  EXPECT_EQ(readFile(path), "\fPART \r\n");
  pliEndSysprintLine(); // the line is ended already
  EXPECT_EQ(readFile(path), "\fPART \r\n");
  putText(f, "NEXT");
  f.close(true);
  EXPECT_EQ(readFile(path), "\fPART \r\nNEXT ");
}

} // namespace

namespace {

TEST(StreamFiles, FlushWritesThePendingLine) {
  const std::string path = tempPath("flush.txt");
  ScopedEnv dd("DD:FL", path + ",type(lf),append(n)");
  PliFile f("FL", kOut | PLI_ATTR_EXTERNAL);
  putText(f, "X");
  EXPECT_EQ(readFile(path), "");
  // FLUSH through another constant of the name that was never opened.
  PliFile other("FL", kOut | PLI_ATTR_EXTERNAL);
  PLI_STATEMENT_REQUEST request{0, other.dcl(), nullptr};
  pliFileCall(other.block(), PLI_OP_FLUSH, &request);
  EXPECT_EQ(readFile(path), "'X' \n");
  putText(f, "Y");
  ORXPFSHA();
  EXPECT_EQ(readFile(path), "'X' \n'Y' \n");
  f.close(true);
  EXPECT_EQ(readFile(path), "'X' \n'Y' \n");
}

} // namespace

namespace {

// A name table entry of static storage (the data at `address`).
struct Symbol {
  PLI_SYMBOL_DESCRIPTOR descriptor{};
  plitest::Bytes name;
  PLI_SYMBOL_ENTRY entry{};
  Symbol(const std::string &n, void *address, const PLI_DESCRIPTOR &type,
         const PLI_DESCRIPTOR &string = {}, int32_t extent = 0, int32_t stride = 0)
      : name(plitest::varying(n)) {
    descriptor.type = type;
    descriptor.string = string;
    entry.mode = 2;
    entry.address = address;
    entry.descriptor = &descriptor;
    entry.name = name.data();
    if (extent > 0) {
      entry.dimensions = 1;
      descriptor.bounds[0] = {1, extent, stride};
    }
  }
};

void dataStatement(PLI_FILE_DCL *file, std::vector<const PLI_SYMBOL_ENTRY *> table, bool get,
                   uint16_t flags = 0) {
  table.push_back(nullptr);
  table.push_back(nullptr); // no further table
  PLI_STREAM_REQUEST request{};
  request.flags = static_cast<uint16_t>(PLI_STREAM_DATA | (get ? PLI_STREAM_GET : 0) | flags);
  request.name_tables = table.data();
  // One call handles the tables, then the ending call.
  plitest::runStream(file, request, {StreamItem{nullptr, {}, {}}});
}

TEST(StreamFiles, PutDataWritesAssignmentsEndedBySemicolon) {
  const std::string path = tempPath("putdata.txt");
  ScopedEnv dd("DD:D", path + ",type(lf),append(n)");
  PliFile f("D", kOut);
  plitest::Bytes x = plitest::pack("12", 3);
  int16_t a[2] = {1, -2};
  std::string s = "IT'S";
  PLI_DESCRIPTOR chars{};
  chars.bytes[0] = 8;
  Symbol sx("X", x.data(), fixedDec(3)), sa("A", a, fixedBin(15), {}, 2, 2),
      ss("S", s.data(), chars, plitest::stringDesc(PLI_FORM_CHAR, 4));
  dataStatement(f.dcl(), {&sx.entry, &sa.entry, &ss.entry}, false);
  f.close(true);
  EXPECT_EQ(readFile(path), "X=    12 A(1)=        1 A(2)=       -2 S='IT''S';\n");
}

// Automatic variables are found in the frame of the block whose level the
// entry names: at an offset, through a frame word (also stored big-endian),
// through a pointer to a pointer, and through a control block.
TEST(StreamFiles, DataDirectedNamesInTheFramesOfActiveBlocks) {
  int32_t x = 0, y = 2, z = 3, w = 4, c = 5, g = 0;
  int32_t *z_pointer = &z;
  int32_t *control[1] = {&c};
  alignas(8) char frame[64] = {};
  x = 1;
  std::memcpy(frame + 8, &x, 4);
  int32_t *y_address = &y, *const *z_address = &z_pointer, **control_address = control;
  std::memcpy(frame + 16, &y_address, sizeof y_address);
  std::memcpy(frame + 24, &z_address, sizeof z_address);
  uintptr_t big = reinterpret_cast<uintptr_t>(&w);
  std::reverse(reinterpret_cast<char *>(&big), reinterpret_cast<char *>(&big) + sizeof big);
  std::memcpy(frame + 32, &big, sizeof big);
  std::memcpy(frame + 40, &control_address, sizeof control_address);
  const PLI_STREAM_BLOCK outer{1, nullptr, nullptr, nullptr};
  const PLI_STREAM_BLOCK inner{2, frame, &outer, nullptr};
  auto at = [](Symbol &s, uint8_t mode, intptr_t offset) {
    s.entry.mode = mode;
    s.entry.level = 2;
    s.entry.address = reinterpret_cast<void *>(offset);
  };
  Symbol sx("X", nullptr, fixedBin(31)), sy("Y", nullptr, fixedBin(31)),
      sz("Z", nullptr, fixedBin(31)), sw("W", nullptr, fixedBin(31)),
      sc("C", nullptr, fixedBin(31)), sg("G", &g, fixedBin(31));
  at(sx, 4, 8);
  at(sy, 7, 16);
  at(sz, 8, 24);
  at(sw, 12, 32);
  at(sc, 10, 40);
  std::vector<const PLI_SYMBOL_ENTRY *> table = {&sx.entry, &sy.entry, &sz.entry, &sw.entry,
                                                 &sc.entry, &sg.entry, nullptr,   nullptr};
  char out[2 + 120] = {};
  PLI_DESCRIPTOR v = plitest::stringDesc(PLI_FORM_CHAR_VARYING, 120);
  PLI_STREAM_REQUEST request{};
  request.flags = PLI_STREAM_DATA | PLI_STREAM_STRING;
  request.string = out;
  request.string_descriptor = &v;
  request.name_tables = table.data();
  request.blocks = const_cast<PLI_STREAM_BLOCK *>(&inner);
  plitest::runStream(nullptr, request, {StreamItem{nullptr, {}, {}}});
  const std::string value(13, ' '); // FIXED BINARY(31): 14 characters
  EXPECT_EQ(std::string(out + 2, static_cast<uint8_t>(out[0])),
            "X=" + value + "1 Y=" + value + "2 Z=" + value + "3 W=" + value + "4 C=" + value +
                "5 G=" + value + "0;");
  // Nothing allocated behind the control block: ERROR 4003 for PUT STRING.
  control[0] = nullptr;
  PliTestFrame frame_unit;
  int32_t oncode = 0;
  frame_unit.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame_unit.goTo(3);
  });
  frame_unit.run([&] {
    PLI_STREAM_REQUEST again = request;
    again.flags = PLI_STREAM_DATA | PLI_STREAM_STRING; // the end of a statement clears STRING
    plitest::runStream(nullptr, again, {StreamItem{nullptr, {}, {}}});
  });
  EXPECT_EQ(oncode, 4003);
  // GET DATA finds the automatic variables too; the module's table maps
  // the input names (here '#' stands for 'Y').
  control[0] = &c;
  uint8_t names[256];
  for (int i = 0; i < 256; ++i)
    names[i] = static_cast<uint8_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
  names['#'] = 'Y';
  const PLI_STREAM_BLOCK translated{2, frame, &outer, names};
  char in[] = "x=7 #=8 c=9;";
  const PLI_DESCRIPTOR id = plitest::stringDesc(PLI_FORM_CHAR, sizeof in - 1);
  PLI_STREAM_REQUEST get{};
  get.flags = PLI_STREAM_DATA | PLI_STREAM_STRING | PLI_STREAM_GET;
  get.string = in;
  get.string_descriptor = &id;
  get.name_tables = table.data();
  get.blocks = const_cast<PLI_STREAM_BLOCK *>(&translated);
  plitest::runStream(nullptr, get, {StreamItem{nullptr, {}, {}}});
  std::memcpy(&x, frame + 8, 4);
  EXPECT_EQ(x * 100 + y * 10 + c, 789);
}

// ORDINAL values: the name from the table the descriptor's handle names, or
// the stored bytes in hexadecimal (the value has no name, or no table).
TEST(StreamFiles, PutListOfOrdinalValues) {
  struct Table {
    PLI_ORDINAL_TABLE head{3, 6};
    int32_t values[3] = {1, 2, 300};
    struct Name {
      uint16_t length;
      char text[6];
    } names[3] = {{3, {'R', 'E', 'D'}},
                  {5, {'Y', 'E', 'L', 'L', 'O', 'W'}},
                  {6, {'V', 'I', 'O', 'L', 'E', 'T'}}};
  };
  static_assert(sizeof(Table::Name) == 8);
  static const Table table;
  const uint32_t handle = pliRegisterOrdinalTable(&table.head);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(pliRegisterOrdinalTable(&table.head), handle);
  EXPECT_EQ(pliOrdinalTable(handle), &table.head);
  const auto ordinal = [](uint8_t flags, uint8_t precision, uint32_t h) {
    PLI_DESCRIPTOR d{};
    d.arith = {40, flags, precision, 128};
    std::memcpy(d.bytes + 4, &h, 4);
    return d;
  };
  uint8_t red = 1, unnamed = 9;
  int16_t violet = 300;
  const uint8_t violet_big[2] = {0x01, 0x2C};
  std::string text(60, '#');
  PLI_DESCRIPTOR target = plitest::stringDesc(PLI_FORM_CHAR, 60);
  plitest::putString(
      text.data(), target,
      {StreamItem{&red, ordinal(0, 7, handle), {}}, StreamItem{&violet, ordinal(0, 15, handle), {}},
       StreamItem{const_cast<uint8_t *>(violet_big), ordinal(PLI_FLAG_REVERSED, 15, handle), {}},
       StreamItem{&unnamed, ordinal(PLI_FLAG_UNSIGNED, 8, handle), {}},
       StreamItem{&red, ordinal(0, 7, 0x7FFFFFFF), {}}});
  const std::string expected = "RED VIOLET VIOLET '09'bx '01'bx";
  EXPECT_EQ(text, expected + std::string(60 - expected.size(), ' '));
}

TEST(StreamFiles, GetDataAssignsNamedVariablesAndRaisesName) {
  const std::string path = tempPath("getdata.txt");
  writeFile(path, "B=1, Z=1 C(3)=7;\nC=5;\nB=2");
  ScopedEnv dd("DD:G", path);
  PliFile f("G", kIn);
  int32_t b = 0, c[5] = {0, 0, 0, 0, 0};
  Symbol sb("B", &b, fixedBin(31)), sc("C", c, fixedBin(31), {}, 5, 4);
  PliTestFrame frame;
  std::vector<std::string> names;
  std::vector<int32_t> oncodes;
  frame.onQualified(PLI_NAME, f.dcl(), [&] {
    void *address;
    PLI_DESCRIPTOR *d;
    uint8_t index = 5;
    ORXPEOST(&index, &address, &d);
    names.emplace_back(static_cast<char *>(address), d->str.length);
  });
  frame.onQualified(PLI_ENDFILE, f.dcl(), [&] { oncodes.push_back(ORXPEOCD()); });
  frame.run([&] {
    dataStatement(f.dcl(), {&sb.entry, &sc.entry}, true);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c[2], 7);
    EXPECT_EQ(c[0] + c[1] + c[3] + c[4], 0);
    dataStatement(f.dcl(), {&sb.entry, &sc.entry}, true); // C without subscripts
    dataStatement(f.dcl(), {&sb.entry, &sc.entry}, true); // no semicolon
  });
  EXPECT_EQ(names, (std::vector<std::string>{"Z=1", "C=5"}));
  EXPECT_EQ(b, 2);
  EXPECT_EQ(oncodes, (std::vector<int32_t>{70}));
  f.close(true);
}

} // namespace

namespace {

TEST(StreamFiles, NumbersIntoCharacterAndBitTargetsKeepTheirConstantAttributes) {
  char source[] = "12.5 1.5E2 101B 5";
  PLI_DESCRIPTOR s = plitest::stringDesc(PLI_FORM_CHAR, sizeof source - 1);
  std::string a(8, '#'), b(10, '#'), c(8, '#');
  uint8_t bits = 0xFF;
  plitest::getString(
      source, s,
      {characterItem(a), characterItem(b), characterItem(c), plitest::bitItem(&bits, 8)});
  EXPECT_EQ(a, "  12.5  ");   // FIXED DECIMAL(3,1)
  EXPECT_EQ(b, " 1.5E+0002"); // FLOAT DECIMAL(2)
  EXPECT_EQ(c, "    5   ");   // FIXED BINARY(3)
  EXPECT_EQ(bits, 0x50);      // FIXED DECIMAL(1) as BIT(4), padded
  // A character that cannot belong to a constant: CONVERSION 612.
  char bad[] = "12X";
  PLI_DESCRIPTOR bd = plitest::stringDesc(PLI_FORM_CHAR, 3);
  PliTestFrame frame;
  int32_t oncode = 0;
  frame.on(PLI_CONVERSION, [&] {
    oncode = ORXPEOCD();
    frame.goTo(2);
  });
  frame.run([&] { plitest::getString(bad, bd, {characterItem(a)}); });
  EXPECT_EQ(oncode, 612);
}

// Scale factors move the point: 12.5F1 is FIXED DECIMAL(3,0), 12.5F-2 FIXED
// DECIMAL(3,3); a hexadecimal string with a character that is no digit raises
// CONVERSION 633, and the text corrected by the ON-unit is read again.
TEST(StreamFiles, ScaleFactorsAndHexadecimalStrings) {
  char source[] = "12.5F1 12.5F-2 'C1G2'X";
  PLI_DESCRIPTOR s = plitest::stringDesc(PLI_FORM_CHAR, sizeof source - 1);
  std::string a(6, '#'), b(6, '#'), hex(2, '#');
  PliTestFrame frame;
  std::vector<int32_t> oncodes;
  frame.on(PLI_CONVERSION, [&] {
    oncodes.push_back(ORXPEOCD());
    *ORXPEOCA() = 'C';
    ORXPEOUC();
  });
  frame.run([&] {
    plitest::getString(source, s, {characterItem(a), characterItem(b), characterItem(hex)});
  });
  EXPECT_EQ(a, "   125");
  EXPECT_EQ(b, " 0.125");
  EXPECT_EQ(hex, "\xC1\xC2");
  EXPECT_EQ(oncodes, (std::vector<int32_t>{633}));
}

// PUT LIST of the other item types: a numeric picture at its length, VARYING
// character and bit strings, GRAPHIC quoted with G, and program-control
// values in hexadecimal.
TEST(StreamFiles, ListItemsOfPicturesGraphicAndProgramControlValues) {
  char picture[] = "012.5";
  PLI_DESCRIPTOR pic{};
  pic.bytes[0] = 4;
  pic.bytes[5] = 5;
  char varying[2 + 4] = {2, 0, 'A', 'B'};
  PLI_DESCRIPTOR vtype{};
  vtype.bytes[0] = 10;
  const PLI_DESCRIPTOR vstring = plitest::stringDesc(PLI_FORM_CHAR_VARYING, 4);
  char graphic[] = "\x82\x60\x82\x61";
  PLI_DESCRIPTOR gtype{};
  gtype.bytes[0] = 13;
  const PLI_DESCRIPTOR gstring = plitest::stringDesc(PLI_FORM_GRAPHIC, 2);
  uint32_t handle = 0x12345678;
  PLI_DESCRIPTOR htype{};
  htype.bytes[0] = 36;
  char out[2 + 80] = {};
  const PLI_DESCRIPTOR v = plitest::stringDesc(PLI_FORM_CHAR_VARYING, 80);
  plitest::putString(out, v,
                     {StreamItem{picture, pic, {}}, StreamItem{varying, vtype, vstring},
                      StreamItem{graphic, gtype, gstring}, StreamItem{&handle, htype, {}}});
  EXPECT_EQ(std::string(out + 2, static_cast<uint8_t>(out[0])),
            "012.5 'AB' '\x82\x60\x82\x61'G '78563412'bx ");
  // A file without double-byte support takes no GRAPHIC: ERROR 3797.
  const std::string path = tempPath("graphic_out.txt");
  ScopedEnv dd("DD:NG", path);
  PliFile f("NG", kOut);
  PliTestFrame frame;
  int32_t oncode = 0;
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame.goTo(6);
  });
  frame.run([&] { putList(f.dcl(), {StreamItem{graphic, gtype, gstring}}); });
  EXPECT_EQ(oncode, 3797);
  f.close(true);
}

// GET LIST of graphic constants ('...'G and '...'GX) and of a character
// string into a GRAPHIC target.
TEST(StreamFiles, GraphicConstantsInListInput) {
  char source[] = "'\x82\x60\x82\x61'G '8260'GX 'AB' '826'GX";
  const PLI_DESCRIPTOR s = plitest::stringDesc(PLI_FORM_CHAR, sizeof source - 1);
  std::string c(2, '#');
  char g1[2] = {}, g2[4] = {};
  PLI_DESCRIPTOR gtype{};
  gtype.bytes[0] = 13;
  const PLI_DESCRIPTOR gs1 = plitest::stringDesc(PLI_FORM_GRAPHIC, 1),
                       gs2 = plitest::stringDesc(PLI_FORM_GRAPHIC, 2);
  PliTestFrame frame;
  int32_t oncode = 0;
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame.goTo(7);
  });
  frame.run([&] {
    plitest::getString(source, s,
                       {characterItem(c), StreamItem{g1, gtype, gs1}, StreamItem{g2, gtype, gs2},
                        StreamItem{g1, gtype, gs1}});
  });
  EXPECT_EQ(c, "AB");
  EXPECT_EQ(std::string(g1, 2), "\x82\x60");
  EXPECT_EQ(std::string(g2, 4), "\x82\x60\x82\x61");
  EXPECT_EQ(oncode, 3015); // an odd number of hexadecimal digits
}

// CONVERSION during a list item: the ON-unit corrects ONCHAR and the item is
// converted again from the corrected text.
TEST(StreamFiles, AListItemCorrectedByTheConversionUnitIsReadAgain) {
  char source[] = "1X3,4Y";
  const PLI_DESCRIPTOR s = plitest::stringDesc(PLI_FORM_CHAR, sizeof source - 1);
  int32_t a = 0;
  std::string b(8, '#');
  PliTestFrame frame;
  std::vector<int32_t> oncodes;
  frame.on(PLI_CONVERSION, [&] {
    oncodes.push_back(ORXPEOCD());
    *ORXPEOCA() = '2';
    ORXPEOUC();
  });
  frame.run([&] {
    plitest::getString(source, s, {plitest::arithmeticItem(&a, fixedBin(31)), characterItem(b)});
  });
  EXPECT_EQ(a, 123);
  EXPECT_EQ(b, "   42   "); // through FIXED DECIMAL(2): 5 characters
  EXPECT_EQ(oncodes, (std::vector<int32_t>{612, 612}));
}

// A constant with the imaginary suffix is complex, its parts with common
// attributes.
TEST(StreamFiles, ComplexConstantsIntoCharacterTargets) {
  char source[] = "3+4I 2.5-1.25I -7I";
  const PLI_DESCRIPTOR s = plitest::stringDesc(PLI_FORM_CHAR, sizeof source - 1);
  std::string a(16, '#'), b(16, '#'), c(16, '#');
  plitest::getString(source, s, {characterItem(a), characterItem(b), characterItem(c)});
  EXPECT_EQ(a, "    3+4I        "); // COMPLEX FIXED DECIMAL(2)
  EXPECT_EQ(b, "   2.50-1.25I   "); // the larger scale for both parts: (4,2)
  EXPECT_EQ(c, "    0-7I        "); // an imaginary constant: real part 0
}

// String statements run inside an ON-unit of another one: an inner statement that completes, and
// one a GO TO abandons, leave the outer statement's block alone; the outer one is then abandoned
// too. The sanitizer build checks that each block is freed exactly once.
TEST(StreamFiles, NestedStringStatementsInsideAnOnUnit) {
  char bad[] = "12X";
  PLI_DESCRIPTOR bd = plitest::stringDesc(PLI_FORM_CHAR, 3);
  std::string target(4, '#'), inner(6, '#'), small(2, '#');
  PLI_DESCRIPTOR id = plitest::stringDesc(PLI_FORM_CHAR, 6);
  PLI_DESCRIPTOR sd = plitest::stringDesc(PLI_FORM_CHAR, 2);
  std::string text = "ABC", long_text = "ABCDEF";
  int32_t outer_code = 0, inner_code = 0;
  PliTestFrame outer;
  outer.on(PLI_CONVERSION, [&] {
    outer_code = ORXPEOCD();
    plitest::putString(inner.data(), id, {characterItem(text)});
    PliTestFrame nested;
    nested.on(PLI_ERROR, [&] {
      inner_code = ORXPEOCD();
      nested.goTo(3);
    });
    nested.run([&] { plitest::putString(small.data(), sd, {characterItem(long_text)}); });
    outer.goTo(2);
  });
  outer.run([&] { plitest::getString(bad, bd, {characterItem(target)}); });
  EXPECT_EQ(outer_code, 612);
  EXPECT_EQ(inner, "'ABC' ");
  EXPECT_EQ(inner_code, 1002);
  // The same statement runs again to its end after being abandoned.
  char good[] = "7";
  PLI_DESCRIPTOR gd = plitest::stringDesc(PLI_FORM_CHAR, 1);
  int32_t value = 0;
  plitest::getString(good, gd, {plitest::arithmeticItem(&value, fixedBin(31))});
  EXPECT_EQ(value, 7);
}

} // namespace

namespace {

TEST(StreamFiles, GetCopyEchoesTheConsumedCharacters) {
  const std::string in = tempPath("copy_in.txt"), out = tempPath("copy_out.txt");
  writeFile(in, "1,2 \n3\n");
  ScopedEnv di("DD:CI", in);
  ScopedEnv dout("DD:CO", out + ",type(lf),append(n)");
  PliFile f("CI", kIn);
  PliFile copy("CO", kOut);
  int32_t a = 0, b = 0, c = 0;
  PLI_STREAM_REQUEST request{};
  request.flags = PLI_STREAM_LIST | PLI_STREAM_GET | PLI_STREAM_COPY;
  request.copy_file = copy.dcl();
  plitest::runStream(
      f.dcl(), request,
      {plitest::arithmeticItem(&a, fixedBin(31)), plitest::arithmeticItem(&b, fixedBin(31))});
  PLI_STREAM_REQUEST second{};
  second.flags = PLI_STREAM_LIST | PLI_STREAM_GET | PLI_STREAM_COPY;
  second.copy_file = copy.dcl();
  plitest::runStream(f.dcl(), second, {plitest::arithmeticItem(&c, fixedBin(31))});
  EXPECT_EQ(a + b * 10 + c * 100, 321);
  copy.close(true);
  f.close(true);
  EXPECT_EQ(readFile(out), "1,2 \n3\n");
}

std::string ebcdic(const std::string &ascii) {
  std::string out(ascii.size(), '\0');
  pliAsciiToEbcdic(out.data(), ascii.data(), static_cast<int32_t>(ascii.size()));
  return out;
}

// On an EBCDIC file the items are scanned in the run time's code page while
// quoted strings keep the file's bytes in the scanning copy (a string running
// past the record end goes on unchanged in the next record) and reach a
// program whose data are ASCII translated once.
TEST(StreamFiles, EbcdicInputIsScannedThroughItsCopy) {
  const std::string path = tempPath("ebcdic_in.txt");
  writeFile(path, ebcdic("12 'C1C2'X 'AB' '101'B,") + "\n" + ebcdic("'AB") + "\n" +
                      ebcdic("CD' 5") + "\n");
  ScopedEnv dd("DD:E", path + ",charset(ebcdic)");
  PliFile f("E", kIn);
  int32_t n = 0, m = 0;
  std::string hex(2, '#'), text(2, '#'), joined(4, '#');
  uint8_t bits[1] = {0};
  getList(f.dcl(), {plitest::arithmeticItem(&n, fixedBin(31)), characterItem(hex),
                    characterItem(text), plitest::bitItem(bits, 3)});
  EXPECT_EQ(n, 12);
  EXPECT_EQ(hex, "\xC1\xC2");
  EXPECT_EQ(text, "AB"); // the program's data are ASCII
  EXPECT_EQ(bits[0] & 0xE0, 0xA0);
  getList(f.dcl(), {characterItem(joined), plitest::arithmeticItem(&m, fixedBin(31))});
  EXPECT_EQ(joined, "ABCD");
  EXPECT_EQ(m, 5);
  f.close(true);
}

// A GRAPHIC file: double-byte characters outside quotes that have a
// single-byte form are scanned as it (full-width digits make a number);
// inside quotes they stay as they are.
TEST(StreamFiles, DoubleByteCharactersOnAGraphicFile) {
  const std::string path = tempPath("graphic_in.txt");
  writeFile(path, "\x82\x50\x82\x51 '\x82\x50'\n");
  ScopedEnv dd("DD:G", path);
  plitest::PliEnvironment graphic;
  graphic.flags[0] = 0x01;
  PliFile f("G", kIn, graphic);
  int32_t n = 0;
  std::string text(2, '#');
  getList(f.dcl(), {plitest::arithmeticItem(&n, fixedBin(31)), characterItem(text)});
  EXPECT_EQ(n, 12);
  EXPECT_EQ(text, "\x82\x50");
  f.close(true);
}

// PUT LIST to an EBCDIC file writes the same text as to an ASCII file, in
// EBCDIC.
TEST(StreamFiles, ListOutputIsTranslatedForAnEbcdicFile) {
  const std::string ascii = tempPath("list_ascii.txt"), e = tempPath("list_ebcdic.txt");
  ScopedEnv da("DD:LA", ascii + ",type(lf),append(n)");
  ScopedEnv de("DD:LE", e + ",type(lf),append(n),charset(ebcdic)");
  PliFile fa("LA", kOut), fe("LE", kOut);
  int32_t n = -12;
  std::string text = "AB";
  for (PliFile *f : {&fa, &fe})
    putList(f->dcl(), {plitest::arithmeticItem(&n, fixedBin(31)), characterItem(text)});
  fa.close(true);
  fe.close(true);
  std::string expected = readFile(ascii);
  ASSERT_EQ(expected, "           -12 'AB' \n");
  expected.pop_back();
  EXPECT_EQ(readFile(e), ebcdic(expected) + "\n");
}

// The EBCDIC twin reads EBCDIC text and writes EBCDIC characters; a bad
// character raises CONVERSION with the EBCDIC character as ONCHAR.
TEST(StreamFiles, TheEbcdicTwinOfTheConstantConversion) {
  std::string text = ebcdic("12.5");
  const PLI_DESCRIPTOR td = plitest::stringDesc(PLI_FORM_CHAR, 4);
  std::string target(8, '#');
  PLI_DESCRIPTOR type{};
  type.bytes[0] = 8;
  const PLI_DESCRIPTOR ts = plitest::stringDesc(PLI_FORM_CHAR, 8, PLI_STR_EBCDIC);
  pliConstantToTargetE(text.data(), &td, target.data(), &type, &ts);
  EXPECT_EQ(target, ebcdic("  12.5  "));
  std::string bad = ebcdic("1?");
  PliTestFrame frame;
  std::string source;
  frame.on(PLI_CONVERSION, [&] {
    void *address;
    PLI_DESCRIPTOR *d;
    uint8_t index = 2;
    ORXPEOST(&index, &address, &d);
    source.assign(static_cast<char *>(address), d->str.length);
    frame.goTo(8);
  });
  const PLI_DESCRIPTOR bd = plitest::stringDesc(PLI_FORM_CHAR, 2);
  frame.run([&] { pliConstantToTargetE(bad.data(), &bd, target.data(), &type, &ts); });
  EXPECT_EQ(source, ebcdic("?")); // ONCHAR: the EBCDIC character
}

TEST(StreamFiles, GetStringFromAnEbcdicString) {
  std::string source = ebcdic("7,'X' 8");
  const PLI_DESCRIPTOR d =
      plitest::stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(source.size()), PLI_STR_EBCDIC);
  int32_t x = 0, y = 0;
  std::string c(1, '#');
  plitest::getString(source.data(), d,
                     {plitest::arithmeticItem(&x, fixedBin(31)), characterItem(c),
                      plitest::arithmeticItem(&y, fixedBin(31))});
  EXPECT_EQ(x, 7);
  EXPECT_EQ(c, "X"); // the program's data are ASCII
  EXPECT_EQ(y, 8);
  EXPECT_EQ(source, ebcdic("7,'X' 8")); // GET STRING leaves the string
}

} // namespace

namespace {

// Standard input replaced by a pipe holding `text` while alive.
struct PipedStdin {
  int saved = dup(0);
  explicit PipedStdin(const std::string &text) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    dup2(fds[0], 0);
    close(fds[0]);
  }
  ~PipedStdin() {
    dup2(saved, 0);
    close(saved);
  }
};

TEST(StreamFiles, ConsoleLinesEndItemsAndSlashStarEndsTheFile) {
  PipedStdin in("1 2\n3\n\n12-\n34\n/*\n4\n");
  PliFile sysin("SYSIN", kIn);
  int32_t a = 0, b = 0, c = 0;
  std::string blank(2, '#');
  int32_t joined = 0;
  getList(sysin.dcl(),
          {plitest::arithmeticItem(&a, fixedBin(31)), plitest::arithmeticItem(&b, fixedBin(31)),
           plitest::arithmeticItem(&c, fixedBin(31))});
  EXPECT_EQ(a * 100 + b * 10 + c, 123);
  ASSERT_NE(sysin.fcb(), nullptr);
  EXPECT_EQ(sysin.fcb()->reader_selector, 64);
  // The empty line is one blank record; "12-" goes on in "34".
  getList(sysin.dcl(), {plitest::arithmeticItem(&joined, fixedBin(31))});
  EXPECT_EQ(joined, 1234);
  PliTestFrame frame;
  int32_t oncode = 0;
  frame.onQualified(PLI_ENDFILE, sysin.dcl(), [&] { oncode = ORXPEOCD(); });
  frame.run([&] { getList(sysin.dcl(), {characterItem(blank)}); });
  EXPECT_EQ(oncode, 70); // "/*" ended the file before the line "4"
  sysin.close(true);
}

// Compiled console input: the line end ends a data-directed item, unless the
// line ends in '-'.
TEST(StreamFiles, CompiledConsoleInputEndsItemsAtTheLineEnd) {
  const auto read = [](const std::string &input, uint16_t flags) {
    PipedStdin in(input);
    PliFile sysin("SYSIN", kIn);
    int32_t x = 0, y = 0;
    Symbol sx("X", &x, fixedBin(31)), sy("Y", &y, fixedBin(31));
    dataStatement(sysin.dcl(), {&sx.entry, &sy.entry}, true, flags);
    sysin.close(true);
    return x * 1000 + y;
  };
  EXPECT_EQ(read("X=12\nY=34;\n", PLI_STREAM_COMPILED), 12034);
  EXPECT_EQ(read("X=12-\n3 Y=4;\n", PLI_STREAM_COMPILED), 123004);
}

// A 600-character string item is read whole; a compiled statement takes its
// first 512-character piece, and the next item follows the string.
TEST(StreamFiles, LongListItemsAndTheirFirstPiece) {
  const std::string path = tempPath("long_item.txt");
  writeFile(path, "'" + std::string(600, 'A') + "' 'B'\n");
  ScopedEnv dd("DD:L", path);
  for (const uint16_t flags : {uint16_t{0}, uint16_t{PLI_STREAM_COMPILED}}) {
    PliFile f("L", kIn);
    std::string item(600, '#'), next(1, '#');
    getList(f.dcl(), {characterItem(item), characterItem(next)}, flags);
    const size_t kept = flags ? 512 : 600;
    EXPECT_EQ(item, std::string(kept, 'A') + std::string(600 - kept, ' '));
    EXPECT_EQ(next, "B");
    f.close(true);
  }
}

TEST(StreamFiles, TheConsolePromptIsLeftOutAfterALineEndingInAColon) {
  std::string text, sameline_text;
  int32_t a = 0, b = 0, c = 0;
  {
    // Failures are reported once standard output is back.
    plitest::CapturedStdout out(tempPath("prompt_stdout.txt"));
    PipedStdin in("7\n8\n9\n");
    ScopedEnv dd_out("DD:ASK", "STDOUT:,asa(y)");
    ScopedEnv dd_in("DD:SYSIN", "STDIN:,prompt(y)");
    PliFile ask("ASK", kPrint);
    PliFile sysin("SYSIN", kIn);
    putText(ask, "Number:");
    putList(ask.dcl(), {}, PLI_STREAM_SKIP, 1); // ends the line "Number: "
    getList(sysin.dcl(), {plitest::arithmeticItem(&a, fixedBin(31))});
    getList(sysin.dcl(), {plitest::arithmeticItem(&b, fixedBin(31))});
    text = out.text();
    // SAMELINE: the prompt stays on the reply's line.
    ScopedEnv dd_same("DD:SYSIN", "STDIN:,prompt(y),sameline(y)");
    sysin.close(true);
    getList(sysin.dcl(), {plitest::arithmeticItem(&c, fixedBin(31))});
    sameline_text = out.text().substr(text.size());
    ORXPPTCA[1] &= static_cast<uint8_t>(~0x02); // the setting is process-wide
    sysin.close(true);
    ask.close(true);
  }
  EXPECT_EQ(a * 100 + b * 10 + c, 789);
  // The line ending in ':' stood for the first prompt; the second was shown.
  EXPECT_NE(text.find("Number:"), std::string::npos) << text;
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.find(":\n"), text.size() - 2) << text;
  EXPECT_EQ(sameline_text, ":");
}

} // namespace

namespace {

// What a console dialogue writes to standard output: PUT LIST('NAME?') on a
// console file, GET LIST from the console, then PUT SKIP LIST('X').
std::string consoleDialogue(bool same_line, int32_t &reply) {
  std::string text;
  {
    plitest::CapturedStdout out(tempPath(same_line ? "same_stdout.txt" : "dialogue_stdout.txt"));
    PipedStdin in("42\n");
    ScopedEnv dd_out("DD:TALK", "STDOUT:");
    ScopedEnv dd_in("DD:SYSIN", same_line ? "STDIN:,sameline(y)" : "STDIN:");
    PliFile talk("TALK", kOut);
    PliFile sysin("SYSIN", kIn);
    putText(talk, "NAME?");
    getList(sysin.dcl(), {plitest::arithmeticItem(&reply, fixedBin(31))});
    const std::string shown = out.text();
    putText(talk, "X", PLI_STREAM_SKIP, 1);
    talk.close(true);
    sysin.close(true);
    ORXPPTCA[1] &= static_cast<uint8_t>(~0x02); // the setting is process-wide
    text = shown + "|" + out.text().substr(shown.size());
  }
  return text;
}

// The GET shows the pending prompt line before it reads; the SKIP that later
// ends that line writes nothing more. With SAMELINE the line end goes in
// front of the next line, so the reply is typed on the prompt's line.
TEST(StreamFiles, AConsoleGetShowsThePendingLineFirst) {
  int32_t a = 0, b = 0;
  EXPECT_EQ(consoleDialogue(false, a), "'NAME?' \n|'X' \n");
  EXPECT_EQ(consoleDialogue(true, b), "'NAME?' |\r\n'X' ");
  EXPECT_EQ(a + b, 84);
}

} // namespace

namespace {

// Runs body on a console output file TERM (standard output with the given
// options); answers what reached standard output.
std::string onConsole(const std::string &name, const std::string &options, uint32_t attributes,
                      const std::function<void(PliFile &)> &body) {
  std::string text;
  {
    plitest::CapturedStdout out(tempPath(name));
    ScopedEnv dd("DD:TERM", "STDOUT:" + options);
    PliFile term("TERM", attributes);
    body(term);
    term.close(true);
    text = out.text();
  }
  return text;
}

// A terminal without pages: SKIP writes at most three line ends, the first
// SKIP after OPEN ends the empty first line unless LRMSKIP is given.
TEST(StreamFiles, ConsoleSkipAndPage) {
  EXPECT_EQ(onConsole("console_skip5.txt", "", kOut,
                      [](PliFile &t) {
                        putText(t, "A");
                        putList(t.dcl(), {}, PLI_STREAM_SKIP, 5);
                        putText(t, "B");
                      }),
            "'A' \n\n\n'B' \n");
  EXPECT_EQ(onConsole("console_first.txt", "", kOut,
                      [](PliFile &t) { putText(t, "A", PLI_STREAM_SKIP, 1); }),
            "\n'A' \n");
  EXPECT_EQ(onConsole("console_lrmskip.txt", ",lrmskip(y)", kOut,
                      [](PliFile &t) {
                        putText(t, "A", PLI_STREAM_SKIP | PLI_STREAM_COMPILED, 1);
                        putText(t, "B", PLI_STREAM_SKIP | PLI_STREAM_COMPILED, 1);
                      }),
            "'A' \n'B' \n");
  // PAGE on a terminal without pages: three line ends.
  EXPECT_EQ(onConsole("console_page.txt", ",asa(y)", kPrint,
                      [](PliFile &t) {
                        putText(t, "A");
                        putText(t, "X", PLI_STREAM_PAGE);
                      }),
            "1A \n \n \n X \n");
}

// A terminal page of 5 lines holding 3 lines of text: at the end of the text
// ENDPAGE without an ON-unit fills the terminal page with empty lines.
TEST(StreamFiles, ConsolePagesAreFilledToThePageLength) {
  static const uint16_t kTabs[] = {14, 60, 120, 5, 0, 0, 0, 5, 25, 49, 73, 97, 121};
  int32_t page = 0;
  EXPECT_EQ(onConsole("console_pages.txt", ",asa(y)", kPrint,
                      [&](PliFile &t) {
                        t.open(PLI_ATTR_PAGESIZE_GIVEN, "", 0, 3);
                        ASSERT_NE(t.fcb(), nullptr);
                        t.fcb()->tab_table = const_cast<uint16_t *>(kTabs);
                        putText(t, "A");
                        for (const char *text : {"B", "C", "D"})
                          putText(t, text, PLI_STREAM_SKIP, 1);
                        page = t.fcb()->page_number;
                      }),
            "1A \n B \n C \n \n \n1D \n");
  EXPECT_EQ(page, 2);
}

} // namespace
