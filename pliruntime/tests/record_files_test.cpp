// Record files end to end: titles and DD variables, the native opener, CLOSE
// and CONSECUTIVE transmission, judged on the bytes of real files.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_files.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using plitest::PliEnvironment;
using plitest::PliFile;
using plitest::PliTestFrame;
using plitest::readFile;
using plitest::ScopedEnv;
using plitest::tempPath;
using plitest::writeFile;

// No direction is set here, so OPEN or the first statement has to supply it: a WRITE opens the
// file for output, a READ for input.
constexpr uint32_t kRecord = PLI_ATTR_RECORD;
constexpr uint32_t kInput = PLI_ATTR_RECORD | PLI_ATTR_INPUT;
constexpr uint32_t kOutput = PLI_ATTR_RECORD | PLI_ATTR_OUTPUT;
constexpr uint32_t kUpdate = PLI_ATTR_RECORD | PLI_ATTR_UPDATE;

using Watch = plitest::FileWatch;

// Compares through cmp, whose exit status 0 means that both files are equal in length and content.
// The reference is written beside the file under test and stays there. The path goes to the shell
// in single quotes, so it may hold blanks but no single quote.
bool same_bytes(const std::string &path, const std::string &expected) {
  const std::string reference = path + ".expected";
  writeFile(reference, expected);
  const std::string command = "cmp -s '" + path + "' '" + reference + "'";
  return std::system(command.c_str()) == 0;
}

// The parse of one option string given as DD:T. The options point file_name into their own
// field, so a copy re-points it at the copy's field.
struct Parsed {
  // The parser's own result: 1 for an accepted string, 0 for a rejected one. The options are worth
  // checking only after a 1.
  int32_t ok;
  PLI_TITLE_OPTIONS o;
  // Takes the options as they are, pointer included. The caller sets file_name once the object
  // exists, as parse does.
  Parsed(int32_t result, const PLI_TITLE_OPTIONS &options) : ok(result), o(options) {}
  Parsed(const Parsed &other) : ok(other.ok), o(other.o) { repoint(other); }
  // The tests assign one parse after another to the same variable. Without the repointing,
  // file_name would still point into the temporary on the right, which is gone when the statement
  // ends.
  Parsed &operator=(const Parsed &other) {
    ok = other.ok;
    o = other.o;
    repoint(other);
    return *this;
  }

private:
  void repoint(const Parsed &other) {
    // The test is made on the source's pointer, because after the plain copy both pointers are
    // equal and refer to the source's field. A pointer to anywhere else is kept as copied.
    if (other.o.file_name == other.o.file_name_field)
      o.file_name = o.file_name_field;
  }
};
// Sets DD:T, prepares the output area and runs the parser on it. The structure starts empty for
// each call, so no option carries over from an earlier string.
Parsed parse(const std::string &value) {
  ScopedEnv dd("DD:T", value);
  Parsed p{0, {}};
  p.o.file_name = p.o.file_name_field;
  // One byte less than the field, which leaves room for the terminating null that the string
  // comparisons need.
  p.o.capacity = sizeof p.o.file_name_field - 1;
  p.ok = pliParseFileOptions("DD:T", &p.o);
  return p;
}

TEST(FileTitles, OptionStrings) {
  Parsed p = parse("pay.dat,type(fixed),recsize(80)");
  ASSERT_EQ(p.ok, 1);
  EXPECT_STREQ(p.o.file_name, "pay.dat");
  EXPECT_EQ(p.o.type, 5);
  EXPECT_EQ(p.o.lrecl, 80);
  EXPECT_EQ(p.o.option3 & 0x10, 0x10);
  // Both low bits are set when a file name was given. The string type(crlf) below has no name and
  // yields 0x01 alone, so 0x02 goes with the name.
  EXPECT_EQ(p.o.f1, 0x03);

  // The colon marks the device and is not kept in the name.
  p = parse("con:");
  EXPECT_EQ(p.o.device, 4);
  EXPECT_STREQ(p.o.file_name, "con");
  // Keywords are accepted in either case, blanks around the comma are skipped, and a blank alone
  // also separates two options.
  p = parse("Data.Txt , Type(LF) BUFSIZE(100)");
  ASSERT_EQ(p.ok, 1);
  EXPECT_STREQ(p.o.file_name, "Data.Txt"); // the file name keeps its case
  EXPECT_EQ(p.o.type, 1);
  EXPECT_EQ(p.o.bufsize, 100);
  p = parse("x,share(all),share(read)");
  EXPECT_EQ(p.o.option5 & 0x07, 0x02); // a second SHARE replaces the first
  p = parse("'my file',keyloc(3),asa(y),charset(ebcdic)");
  EXPECT_STREQ(p.o.file_name, "my file");
  // KEYLOC counts from 1 in the option string and from 0 in the field, so 3 is stored as 2.
  EXPECT_EQ(p.o.keyloc, 2);
  EXPECT_EQ(p.o.option4 & 0x04, 0x04);
  EXPECT_EQ(p.o.option5 & 0x38, 0x10);
  // Inside a quoted name two quotes stand for one.
  p = parse("'it''s'");
  EXPECT_STREQ(p.o.file_name, "it's");
  p = parse("x,amthd(isam),amthd(btrieve),skip0(yes)");
  EXPECT_EQ(p.o.option1 & 0x52, 0x50); // BTRIEVE replaced ISAM; SKIP0 reads one character
  p = parse("type(crlf)");
  EXPECT_EQ(p.ok, 1);
  EXPECT_EQ(p.o.f1 & 0x03, 0x01); // parsed, but no file name

  // The strings break one rule each: a signed number, a blank inside a number, a number of eleven
  // digits, a value or keyword that is not in the tables, a missing parenthesis or value, an
  // unclosed quote, and text directly after the closing quote. APPEND refuses the word yes,
  // although SKIP0 above accepts it.
  for (const char *bad :
       {"x,recsize(+80)", "x,recsize(8 0)", "x,recsize(12345678901)", "x,append(yes)",
        "x,nosuch(1)", "x,type(fix)", "x,recsize(80", "x,type", "'open", "'a'b"})
    EXPECT_EQ(parse(bad).ok, 0) << bad;
}

TEST(FileTitles, KeywordAndDeviceTables) {
  // The lookups take a length and a text and return the entry's number, or 0 if there is none.
  // RECSIZE and LRECL are two spellings of one option and share the number 10.
  EXPECT_EQ(pliFindOptionKeyword(7, "RECSIZE"), 10);
  EXPECT_EQ(pliFindOptionKeyword(5, "LRECL"), 10);
  EXPECT_EQ(pliFindOptionKeyword(8, "AUTOPAGE"), 33);
  EXPECT_EQ(pliFindOptionKeyword(4, "TYPO"), 0);
  EXPECT_EQ(pliFindDeviceName(4, "LPT2"), 3);
  EXPECT_EQ(pliFindDeviceName(2, "1:"), 7);
  EXPECT_EQ(pliFindDeviceName(8, "SCREEN$:"), 9);
  EXPECT_EQ(pliFindDeviceName(4, "LPT4"), 0);
  char out[6];
  // The length 6 includes the terminating null, so the result can be compared as a string. The
  // brace directly follows z in ASCII and shows that the range ends at z.
  pliUppercase(out, "aZ9{z", 6);
  EXPECT_STREQ(out, "AZ9{Z");
}

struct OpenCase {
  std::string dd;    // value of DD:F ("-": none)
  std::string title; // TITLE, or empty
  // Given on the OPEN itself; the file constant is declared with RECORD alone.
  uint32_t attributes;
  int32_t oncode;
};

TEST(RecordFiles, OpenFailures) {
  const std::string missing = tempPath("no/such/folder/x.txt");
  const OpenCase cases[] = {
      {"-", "PAY", kInput, 84},                                   // no DD:PAY
      {"type(crlf)", "", kInput, 96},                             // no file name
      {"x,bad(1)", "", kInput, 96},                               // invalid option string
      {tempPath("fixed.dat") + ",type(fixed)", "", kOutput, 83},  // FIXED without RECSIZE
      {tempPath("no_file.txt"), "", kInput, 92},                  // does not exist
      {missing + ",append(n)", "", kOutput, 93},                  // cannot be created
      {missing, "", kOutput, 92},                                 // APPEND(Y) is preset
      {"stdout:", "", kInput, 82},                                // STDOUT needs OUTPUT
      {tempPath("big.txt") + ",recsize(40000)", "", kOutput, 87}, // record too long
  };
  // A new file constant per case keeps one failure from influencing the next. The first case
  // relies on DD:PAY not being set in the environment of the test run.
  for (const OpenCase &c : cases) {
    // Held by pointer so that the variable lives until the end of the pass, and is not created at
    // all for the "-" case.
    std::unique_ptr<ScopedEnv> dd;
    if (c.dd != "-")
      dd = std::make_unique<ScopedEnv>("DD:F", c.dd);
    PliFile f("F", kRecord);
    Watch watch(f);
    // Comparing the whole vector also proves that the failure raises exactly one condition, with
    // no second one following it.
    EXPECT_EQ(watch.run([&] { f.open(c.attributes, c.title); }), (std::vector<int32_t>{c.oncode}))
        << c.dd;
    // A failed OPEN must leave no control block behind, or later statements would take the file
    // for open.
    EXPECT_EQ(f.fcb(), nullptr);
    if (c.oncode == 93) {
      EXPECT_EQ(watch.subcode_value, 53);
    }
  }
}

// There is no OPEN in this test. The first WRITE opens the file for output, and after CLOSE the
// first READ opens the same constant again for input.
TEST(RecordFiles, WriteCloseReadThroughImplicitOpenThenEndfile) {
  const std::string path = tempPath("out.txt");
  ScopedEnv dd("DD:F", path + ",type(crlf),recsize(80)");
  PliFile f("F", kRecord);
  Watch watch(f);
  EXPECT_TRUE(watch
                  .run([&] {
                    f.write("A");
                    f.write("BB");
                    f.write("CCC");
                    f.close();
                  })
                  .empty());
  EXPECT_TRUE(same_bytes(path, "A\r\nBB\r\nCCC\r\n"));
  // ORXBOFC1 is the block of a file that has no record of its own. A plain CLOSE keeps the file's
  // own record, and the state query then answers closed.
  ASSERT_NE(f.block(), &ORXBOFC1);
  EXPECT_EQ(pliFileCall(f.block(), PLI_OP_STATE, nullptr), PLI_STATE_CLOSED);

  std::vector<std::string> got;
  EXPECT_TRUE(watch
                  .run([&] {
                    for (int i = 0; i < 3; ++i)
                      got.push_back(f.read());
                  })
                  .empty());
  EXPECT_EQ(got, (std::vector<std::string>{"A", "BB", "CCC"}));
  // The fourth READ: ENDFILE after the statement, with the node free again so
  // that a READ in the ON-unit runs (and meets the end of file once more).
  PliTestFrame inner;
  // Limits the ON-unit to one further READ. That READ raises ENDFILE again and enters the unit a
  // second time; without the count the nesting would never end.
  int entries = 0;
  std::vector<int32_t> seen;
  inner.onQualified(PLI_ENDFILE, f.dcl(), [&] {
    seen.push_back(ORXPEOCD());
    if (++entries == 1)
      f.read();
  });
  // Catches what the test does not expect: the code is added to the list, which then no longer
  // equals 70, 70, and the GOTO leaves the statement.
  inner.on(PLI_ERROR, [&] {
    seen.push_back(ORXPEOCD());
    inner.goTo(9);
  });
  inner.run([&] { f.read(); });
  EXPECT_EQ(seen, (std::vector<int32_t>{70, 70}));
  // Starts at 0, so the 1 checked below can only come from the query.
  intptr_t eof = 0;
  PLI_QUERY_REQUEST q{0, f.dcl(), &eof, 1};
  pliFileCall(f.block(), PLI_OP_QUERY, &q);
  EXPECT_EQ(eof, 1);
  // Released: the record must not outlive this file constant.
  f.close(true);
}

struct ReadCase {
  const char *name;
  std::string options; // after the file name
  std::string bytes;
  std::vector<std::string> records;
  std::vector<int32_t> oncodes; // after the records
  // The default is longer than the records of variable length, which is no error for them. FIXED
  // needs a variable of exactly RECSIZE: length 3 against RECSIZE 2 raises 22. A record that does
  // not fit the variable raises 21.
  int32_t length = 200;         // of the variable read into
};

TEST(RecordFiles, ReadingTheFormats) {
  // VARMS and VARLS count the data alone, high or low byte first. LL, LLLS and LLZZ count their
  // header too: LL 4 is 2 bytes of header and 2 of data, LLZZ 5 is 4 and 1. The 4X4 forms repeat
  // the four-byte length after the data. With BUFSIZE(5) the last case is read as "AB\r\nC" and
  // "DE\r\nF", so its second line has to be joined from two blocks.
  const ReadCase cases[] = {
      {"last CRLF line without line end", "type(crlf)", "A\r\nB", {"A", "B"}, {70}},
      {"lone CR", "type(crlf)", "A\rB\r\n", {"A", "B"}, {70}},
      {"CRLFEOF with 0x1A", "type(crlfeof)", "A\r\nB\r\n\x1AXY", {"A", "B"}, {70}},
      {"a file of one 0x1A", "type(crlfeof)", "\x1A", {}, {70}},
      {"empty file", "type(lf)", "", {}, {70}},
      {"LF lines", "type(lf)", "one\n\ntwo\n", {"one", "", "two"}, {70}},
      {"FIXED", "type(fixed),recsize(4)", "ABCDEFGH", {"ABCD", "EFGH"}, {70}, 4},
      {"FIXED cut short", "type(fixed),recsize(4)", "ABCDEF", {"ABCD"}, {22}, 4},
      {"FIXED into a longer variable", "type(fixed),recsize(2)", "AB", {}, {22}, 3},
      {"record longer than the variable", "type(lf)", "ABC\n", {}, {21}, 2},
      {"VARMS", "type(varms),recsize(10)", std::string("\0\2AB\0\0", 6), {"AB", ""}, {70}},
      {"VARLS", "type(varls),recsize(10)", std::string("\3\0XYZ", 5), {"XYZ"}, {70}},
      {"LL", "type(ll),recsize(10)", std::string("\0\4AB", 4), {"AB"}, {70}},
      {"LL below its header", "type(ll),recsize(10)", std::string("\0\1AB", 4), {}, {70}},
      {"LLZZ", "type(llzz),recsize(10)", std::string("\0\5\0\0A", 5), {"A"}, {70}},
      {"LLZZ with ZZ set", "type(llzz),recsize(10)", std::string("\0\5\0\1A", 5), {}, {70}},
      {"LLLS", "type(llls),recsize(10)", std::string("\4\0AB", 4), {"AB"}, {70}},
      {"VARLS4X4", "type(varls4x4),recsize(10)", std::string("\1\0\0\0A\1\0\0\0", 9), {"A"}, {70}},
      {"VARLS4X4 without trailer",
       "type(varls4x4),recsize(10)",
       std::string("\1\0\0\0A", 5),
       {},
       {70}},
      {"VARMS4X4",
       "type(varms4x4),recsize(10)",
       std::string("\0\0\0\2AB\0\0\0\2", 10),
       {"AB"},
       {70}},
      {"record longer than RECSIZE",
       "type(varms),recsize(2)",
       std::string("\0\3ABC", 5),
       {},
       {1042}},
      {"line longer than the block", "type(lf),bufsize(4)", "ABCDEFG\n", {}, {1042}},
      {"lines across blocks", "type(crlf),bufsize(5)", "AB\r\nCDE\r\nF", {"AB", "CDE", "F"}, {70}},
  };
  for (const ReadCase &c : cases) {
    const std::string path = tempPath("read.dat");
    writeFile(path, c.bytes);
    ScopedEnv dd("DD:R", path + "," + c.options);
    PliFile f("R", kInput);
    Watch watch(f);
    std::vector<std::string> got;
    const std::vector<int32_t> codes = watch.run([&] {
      // The expected records must arrive without a condition; one more READ must then raise the
      // expected code. For "FIXED cut short" the first READ returns ABCD, and the extra one finds
      // only two of four bytes and raises 22.
      for (size_t i = 0; i < c.records.size(); ++i)
        got.push_back(f.read(c.length));
      EXPECT_TRUE(watch.codes.empty()) << c.name;
      f.read(c.length);
    });
    EXPECT_EQ(got, c.records) << c.name;
    EXPECT_EQ(codes, c.oncodes) << c.name;
    f.close();
  }
}

struct WriteCase {
  const char *name;
  std::string options;
  std::vector<std::string> records;
  std::string bytes;
  // Conditions of all the WRITEs and of the CLOSE, in the order raised. A condition does not imply
  // that nothing was written; the expected bytes show what was.
  std::vector<int32_t> oncodes;
  PliEnvironment environment;
};

// Makes the first character of each record a print control that is not written itself. It acts
// before its record: 1 gives a form feed, a blank a new line, 0 and - one and two more line feeds,
// + a carriage return alone. The last record is therefore left without a line end.
PliEnvironment ctlasa() {
  PliEnvironment e;
  e.flags[0] = 0x04;
  return e;
}

TEST(RecordFiles, WritingTheFormats) {
  // Records of a wrong length are adapted and reported: ABCDE under RECSIZE(3) is cut to ABC with
  // 22, and AB under FIXED RECSIZE(4) is filled with two nulls with 21. An empty record for FIXED
  // raises 23 and writes nothing. For CRLF the pair CR LF inside a record raises 1041, while a
  // lone CR passes.
  const WriteCase cases[] = {
      {"0 bytes to CRLF", "type(crlf)", {""}, "\r\n", {}, {}},
      {"0 bytes to FIXED", "type(fixed),recsize(3)", {""}, "", {23}, {}},
      {"line end inside", "type(lf)", {"A\nB"}, "A\nB\n", {1041}, {}},
      {"CR LF inside", "type(crlf)", {"A\r\nB", "A\rB"}, "A\r\nB\r\nA\rB\r\n", {1041}, {}},
      {"FIXED short variable",
       "type(fixed),recsize(4)",
       {"AB"},
       std::string("AB\0\0", 4),
       {21},
       {}},
      {"longer than RECSIZE", "type(lf),recsize(3)", {"ABCDE"}, "ABC\n", {22}, {}},
      {"VARMS and VARLS", "type(varms),recsize(9)", {"AB"}, std::string("\0\2AB", 4), {}, {}},
      {"VARLS", "type(varls),recsize(9)", {"AB"}, std::string("\2\0AB", 4), {}, {}},
      {"LL", "type(ll),recsize(9)", {"AB"}, std::string("\0\4AB", 4), {}, {}},
      {"LLZZ", "type(llzz),recsize(9)", {"A"}, std::string("\0\5\0\0A", 5), {}, {}},
      {"LLLS", "type(llls),recsize(9)", {"A"}, std::string("\3\0A", 3), {}, {}},
      {"VARMS4X4", "type(varms4x4),recsize(9)", {"A"}, std::string("\0\0\0\1A\0\0\0\1", 9), {}, {}},
      {"print control",
       "type(crlf)",
       {"1TITLE", " LINE", "0GAP", "+OVER", "-X"},
       "\fTITLE\r\nLINE\r\n\nGAP\rOVER\r\n\n\nX",
       {},
       ctlasa()},
      {"print control, PUTPAGE(CR)",
       "type(crlf),putpage(cr)",
       {"1T"},
       "\f"
       "T",
       {},
       ctlasa()},
  };
  for (const WriteCase &c : cases) {
    const std::string path = tempPath("write.dat");
    // APPEND(Y) is the preset, so the bytes of the previous case would otherwise stay in front of
    // the new ones.
    std::remove(path.c_str());
    ScopedEnv dd("DD:W", path + "," + c.options);
    PliFile f("W", kOutput, c.environment);
    Watch watch(f);
    const std::vector<int32_t> codes = watch.run([&] {
      for (const std::string &r : c.records)
        f.write(r);
      // Closing inside the watched run records conditions raised by CLOSE as well, and completes
      // the file before its bytes are compared.
      f.close();
    });
    EXPECT_EQ(codes, c.oncodes) << c.name;
    EXPECT_TRUE(same_bytes(path, c.bytes)) << c.name << ": " << plitest::hexText(readFile(path));
  }
}

TEST(RecordFiles, AppendKeepsOrReplacesTheFile) {
  const std::string path = tempPath("append.txt");
  // Without options the new record goes behind the old one with CR LF as line end. For CRLFEOF the
  // old 0x1A is overwritten and a new one ends the file; left in place, it would hide NEW from a
  // reader.
  for (auto [options, before, after] :
       {std::tuple<std::string, std::string, std::string>{"", "OLD\r\n", "OLD\r\nNEW\r\n"},
        {",append(n)", "OLD\r\n", "NEW\r\n"},
        {",type(crlfeof)", "OLD\r\n\x1A", "OLD\r\nNEW\r\n\x1A"}}) {
    writeFile(path, before);
    ScopedEnv dd("DD:A", path + options);
    PliFile f("A", kOutput);
    f.write("NEW");
    f.close();
    EXPECT_TRUE(same_bytes(path, after)) << options;
  }
}

TEST(RecordFiles, DpathFindsAnInputFileAndTheFullNameIsTheFoundPath) {
  const std::string folder = tempPath("dpath_dir");
  // The result is not checked, since a folder left by an earlier run serves as well.
  mkdir(folder.c_str(), 0755);
  writeFile(folder + "/found.txt", "HELLO\r\n");
  // DPATH lists folders separated by semicolons. The first one does not hold the file, so the
  // search has to go on to the second.
  ScopedEnv path("DPATH", tempPath("nowhere") + ";" + folder);
  ScopedEnv dd("DD:D", "found.txt");
  PliFile f("D", kInput);
  f.open();
  ASSERT_NE(f.fcb(), nullptr);
  EXPECT_EQ(f.read(), "HELLO");
  // PLI_OP_FULL_NAME is a byte offset into the block. The table starts at offset 12 with four
  // bytes to an entry, hence the index. This entry is read as the address of a text.
  auto *full =
      reinterpret_cast<const char *>(f.fcb()->head.operations[(PLI_OP_FULL_NAME - 12) / 4]);
  // The name fills 256 characters with trailing blanks, so it is taken by length and trimmed.
  const std::string name(full, 256);
  EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), folder + "/found.txt");
  f.close();
}

TEST(RecordFiles, UpdateRewritesTheRecordRead) {
  const std::string path = tempPath("update.txt");
  writeFile(path, "AAA\r\nBBB\r\nCCC\r\n");
  ScopedEnv dd("DD:U", path);
  PliFile f("U", kUpdate);
  Watch watch(f);
  // REWRITE as the first statement: ERROR 1007.
  EXPECT_EQ(watch.run([&] { f.rewrite("XXX"); }), (std::vector<int32_t>{1007}));
  EXPECT_TRUE(watch
                  .run([&] {
                    // AAA is replaced by the REWRITE that follows its READ. BBB is read but not
                    // rewritten and must stay as it was.
                    EXPECT_EQ(f.read(), "AAA");
                    f.rewrite("XYZ");
                    EXPECT_EQ(f.read(), "BBB");
                    // Yields the address of the record in the file's buffer, so the change to p[1]
                    // is made in place and turns CCC into CqC.
                    char *p = f.readSet();
                    ASSERT_NE(p, nullptr);
                    EXPECT_EQ(std::string(p, 3), "CCC");
                    p[1] = 'q';
                    f.rewrite("", 0x400); // without FROM: the buffer in place
                    f.close();
                  })
                  .empty());
  EXPECT_TRUE(same_bytes(path, "XYZ\r\nBBB\r\nCqC\r\n"));
}

TEST(RecordFiles, LocatedRecordIsWrittenByTheNextStatementOrByClose) {
  const std::string path = tempPath("locate.txt");
  std::remove(path.c_str());
  ScopedEnv dd("DD:L", path + ",type(lf),recsize(10)");
  PliFile f("L", kOutput | PLI_ATTR_SEQUENTIAL | PLI_ATTR_BUFFERED);
  f.open();
  // LOCATE hands out buffer space, and the record is written only when the next statement for the
  // file runs. The WRITE of W therefore puts out L1 first, and CLOSE puts out L2x, which no later
  // statement follows.
  char *p = f.locate(2);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "L1", 2);
  f.write("W");
  p = f.locate(3);
  std::memcpy(p, "L2x", 3);
  f.close();
  EXPECT_TRUE(same_bytes(path, "L1\nW\nL2x\n"));
}

TEST(RecordFiles, OpenAndCloseKeepTheFileRecord) {
  const std::string path = tempPath("reopen.txt");
  writeFile(path, "R1\r\n");
  ScopedEnv dd("DD:K", path);
  ScopedEnv dd2("DD:M", tempPath("m.txt"));
  PliFile f("K", kRecord);
  PliFile m("M", kRecord);
  f.open(PLI_ATTR_INPUT);
  PLI_FCB *first = f.fcb();
  ASSERT_NE(first, nullptr);
  f.open(PLI_ATTR_INPUT); // already open: nothing happens
  EXPECT_EQ(f.fcb(), first);
  // The file is found by its name, not by the address of the constant. The READ through this
  // constant returns the first record of the shared file.
  PliFile same("K", kRecord);
  same.open(PLI_ATTR_INPUT); // another constant of the name shares the open file
  EXPECT_EQ(same.fcb(), first);
  EXPECT_EQ(same.read(), "R1");

  // CLOSE FILE(K), FILE(K), FILE(M not open): K closed once.
  m.open(PLI_ATTR_OUTPUT);
  m.close();
  // Built from the last request to the first, because each one points to its successor. The chain
  // names K twice and M after its CLOSE, and neither may do harm.
  PLI_OPEN_REQUEST third{nullptr, m.dcl(), nullptr};
  PLI_OPEN_REQUEST second{&third, f.dcl(), nullptr};
  PLI_OPEN_REQUEST firstClose{&second, f.dcl(), nullptr};
  pliFileCall(f.block(), PLI_OP_CLOSE, &firstClose);
  EXPECT_EQ(pliFileCall(f.block(), PLI_OP_STATE, nullptr), PLI_STATE_CLOSED);
  PLI_FILE_BLOCK *record = f.block();

  // A failed OPEN leaves it closed with its record; the next one reuses it.
  {
    // The inner scope ends the wrong DD:K before the next OPEN, which has to find the original
    // path again. The final check for R1 and R2 in that file depends on it.
    ScopedEnv bad("DD:K", tempPath("missing_dir/x"));
    Watch watch(f);
    EXPECT_EQ(watch.run([&] { f.open(PLI_ATTR_INPUT); }), (std::vector<int32_t>{92}));
  }
  EXPECT_EQ(f.block(), record);
  f.open(PLI_ATTR_OUTPUT);
  ASSERT_NE(f.fcb(), nullptr);
  EXPECT_EQ(f.fcb()->head.owner, record);
  f.write("R2");
  // CLOSE with release: the file is as if never opened.
  f.close(true);
  EXPECT_EQ(f.block(), &ORXBOFC1);
  // After the release the saved pointer may no longer be followed; it is only compared as an
  // address with the records still in the chain.
  for (PLI_FILE_RECORD *r = pliFileRecords(); r != nullptr; r = r->head.link)
    EXPECT_NE(&r->head, record);
  EXPECT_EQ(readFile(path), "R1\r\nR2\r\n");
  m.close(true);
  EXPECT_EQ(m.block(), &ORXBOFC1);
}

TEST(RecordFiles, TitleDdAttributesReachTheBlock) {
  const std::string path = tempPath("pay.dat");
  ScopedEnv dd("DD:PAY", path + ",type(fixed),recsize(80)");
  PliFile f("F", kRecord);
  // The title replaces the file name in the search for the DD variable: DD:PAY is used, not DD:F.
  f.open(PLI_ATTR_OUTPUT, "PAY");
  ASSERT_NE(f.fcb(), nullptr);
  EXPECT_EQ(f.fcb()->type, 5);
  EXPECT_EQ(f.fcb()->logical_length, 80);
  EXPECT_EQ(f.fcb()->access_method, 0x20);
  // Neither the declaration nor the OPEN names these two attributes; opening adds them.
  EXPECT_EQ(f.fcb()->attributes & (PLI_ATTR_SEQUENTIAL | PLI_ATTR_BUFFERED),
            PLI_ATTR_SEQUENTIAL | PLI_ATTR_BUFFERED);
  f.close(true);

  // A '/' title is the file name itself.
  PliFile g("G", kRecord);
  // After the slash comes the path itself, so no DD variable is needed for G.
  g.open(PLI_ATTR_OUTPUT, "/" + tempPath("slash.txt"));
  ASSERT_NE(g.fcb(), nullptr);
  g.write("S");
  g.close(true);
  EXPECT_EQ(readFile(tempPath("slash.txt")), "S\r\n");
}

TEST(RecordFiles, ShareAllAndNoneGoThroughNumberedDdVariables) {
  const std::string path = tempPath("shared.txt");
  writeFile(path, "X\r\n");
  std::vector<std::string> values;
  for (const char *share : {"all", "none", "read"}) {
    ScopedEnv dd("DD:S", path + ",share(" + share + ")");
    PliFile f("S", kInput);
    f.open();
    ASSERT_NE(f.fcb(), nullptr) << share;
    f.close(true);
  }
  // The variables hold the file name and the sharing; their numbers rise.
  int found = 0;
  // The test does not know which numbers were given out, so it searches upwards and takes the
  // first two that exist.
  for (int n = 1; n < 1000 && found < 2; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "DD:_ORX%03d", n);
    if (const char *v = std::getenv(name)) {
      values.push_back(v);
      ++found;
    }
  }
  EXPECT_EQ(values, (std::vector<std::string>{path + ",share(all)", path + ",share(none)"}));
}

TEST(RecordFiles, RegionalOutputIsPreformatted) {
  const std::string path = tempPath("regional.dat");
  std::remove(path.c_str());
  ScopedEnv dd("DD:G", path + ",reccount(10),recsize(20)");
  PliEnvironment regional;
  regional.organization = 16;
  PliFile f("G", kOutput | PLI_ATTR_DIRECT | PLI_ATTR_KEYED, regional);
  f.open();
  ASSERT_NE(f.fcb(), nullptr);
  f.close(true);
  const std::string bytes = readFile(path);
  // RECCOUNT(10) times RECSIZE(20) gives 200 bytes, although no record was written: OPEN and CLOSE
  // alone fill the file with dummy regions, marked at 0, 20, 40 and so on.
  ASSERT_EQ(bytes.size(), 200u);
  // SCALARVARYING is set without ENVIRONMENT byte 4 bit 3: the mark is the first byte.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(static_cast<uint8_t>(bytes[20]), 0xFF);
}

TEST(RecordFiles, EbcdicFileTranslatesRecords) {
  const std::string path = tempPath("ebcdic.dat");
  std::remove(path.c_str());
  ScopedEnv dd("DD:E", path + ",type(fixed),recsize(2),charset(ebcdic)");
  PliFile f("E", kRecord);
  f.write("AB");
  f.close();
  // 0xC1 and 0xC2 are A and B in EBCDIC. The file holds the translated bytes, and the READ below
  // translates them back.
  EXPECT_TRUE(same_bytes(path, "\xC1\xC2"));
  EXPECT_EQ(f.read(2), "AB");
  f.close(true);
}

} // namespace

namespace {

// The answer comes with a length and is not taken as null-terminated. The area of 300 bytes holds
// the longest answer used here, the 255 characters of FILENAME.
std::string word(PliFile &f, const std::string &keyword) {
  char out[300];
  const int32_t n = ORXPBFDW(f.dcl(), keyword.data(), static_cast<int32_t>(keyword.size()), out);
  return std::string(out, static_cast<size_t>(n));
}

TEST(FileBuiltins, KeywordAnswersOfAnOpenFile) {
  const std::string path = tempPath("builtins.txt");
  writeFile(path, "0123456789");
  ScopedEnv dd("DD:B", path + ",type(text),recsize(80)");
  PliFile f("B", kInput);
  EXPECT_EQ(plitest::errorOncode([&] { ORXPBFDI(f.dcl(), "RECSIZE", 7); }), 1010); // not open
  f.open();
  // TYPE(TEXT) is reported as CRLF, and the keyword may be in lower case.
  EXPECT_EQ(word(f, "typef"), "CRLF");
  EXPECT_EQ(word(f, "ACTION"), "INPUT");
  EXPECT_EQ(word(f, "ACCESS"), "SEQUENTIAL");
  EXPECT_EQ(word(f, "ORGANIZATION"), "CONSECUTIVE");
  EXPECT_EQ(word(f, "AMTHD"), "FSYS");
  EXPECT_EQ(word(f, "RECFM"), "V");
  EXPECT_EQ(word(f, "TYPE"), "RECORD");
  const std::string name = word(f, "FILENAME");
  EXPECT_EQ(name.size(), 255u);
  EXPECT_EQ(name.substr(0, path.size()), path);
  EXPECT_EQ(ORXPBFDI(f.dcl(), "recsize", 7), 80);
  EXPECT_EQ(ORXPBFDI(f.dcl(), "FILESIZE", 8), 10);
  EXPECT_EQ(ORXPBFDT(f.dcl(), "SCALARVARYING", 13), 1);
  EXPECT_EQ(ORXPBFDT(f.dcl(), "APPEND", 6), 1);
  EXPECT_EQ(ORXPBFDI(f.dcl(), "RECSIZE             ", 20), 80); // blanks after 16
  // Here the 17th character is not a blank. The keyword is refused, not cut to its first 16
  // characters.
  EXPECT_EQ(plitest::errorOncode([&] { ORXPBFDI(f.dcl(), "RECSIZE         X", 17); }), 1010);
  EXPECT_EQ(plitest::errorOncode([&] { ORXPBFDI(f.dcl(), "RETRY", 5); }), 1010); // native file
  EXPECT_EQ(plitest::errorOncode([&] { ORXPBFDT(f.dcl(), "PRINT", 5); }),
            1010); // not STREAM OUTPUT
  EXPECT_EQ(plitest::errorOncode([&] { word(f, "PUTPAGE"); }), 1010);
  EXPECT_EQ(plitest::errorOncode([&] { ORXPBFRD(f.dcl(), nullptr, 1); }), 1010); // not TYPE(U)
  f.close(true);
}

TEST(FileBuiltins, BytesOfATypeUFile) {
  const std::string path = tempPath("bytes.dat");
  writeFile(path, "ABCDEF");
  ScopedEnv dd("DD:U", path + ",type(u),recsize(10)");
  PliFile f("U", kUpdate);
  f.open();
  ASSERT_NE(f.fcb(), nullptr);
  char buffer[8] = {};
  EXPECT_EQ(ORXPBFRD(f.dcl(), buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "AB");
  EXPECT_EQ(ORXPBFTL(f.dcl()), 2);
  // Origin 1 counts from the end of the file: 6 - 1 gives offset 5, so z replaces F. Origin -1
  // counts from the start, and offset 4 then lets the next read return E and z. Origin 2 is
  // refused with 1010.
  EXPECT_EQ(ORXPBFSK(f.dcl(), -1, 1), 0);
  EXPECT_EQ(ORXPBFWR(f.dcl(), "z", 1), 1);
  EXPECT_EQ(ORXPBFSK(f.dcl(), 4, -1), 0);
  EXPECT_EQ(ORXPBFRD(f.dcl(), buffer, 8), 2); // short at the end
  EXPECT_EQ(std::string(buffer, 2), "Ez");
  intptr_t eof = 0;
  PLI_QUERY_REQUEST q{0, f.dcl(), &eof, 1};
  pliFileCall(f.block(), PLI_OP_QUERY, &q);
  EXPECT_EQ(eof, 1);
  EXPECT_EQ(plitest::errorOncode([&] { ORXPBFSK(f.dcl(), 0, 2); }), 1010);
  // Record statements do not reach a TYPE(U) file.
  EXPECT_EQ(plitest::errorOncode([&] { f.read(); }), 1009);
  f.close(true);
  EXPECT_EQ(readFile(path), "ABCDEz");
}

// The result is 0 for equal and 1 for different. Two constants are equal if they have the same
// name and both are EXTERNAL; a constant also equals itself without being EXTERNAL. Null differs
// from a file.
TEST(FileBuiltins, FileValuesCompare) {
  PliFile a("X", kRecord | PLI_ATTR_EXTERNAL), b("X", kRecord | PLI_ATTR_EXTERNAL);
  PliFile c("X", kRecord), d("Y", kRecord | PLI_ATTR_EXTERNAL);
  EXPECT_EQ(ORXPBFCM(a.dcl(), a.dcl()), 0);
  EXPECT_EQ(ORXPBFCM(a.dcl(), b.dcl()), 0);
  EXPECT_EQ(ORXPBFCM(a.dcl(), c.dcl()), 1); // one not EXTERNAL
  EXPECT_EQ(ORXPBFCM(c.dcl(), c.dcl()), 0);
  EXPECT_EQ(ORXPBFCM(a.dcl(), d.dcl()), 1);
  EXPECT_EQ(ORXPBFCM(a.dcl(), nullptr), 1);
}

} // namespace

namespace {

// Statement codes for READ INTO and WRITE FROM; the tests add the key option, KEY, KEYFROM or
// KEYTO, to them.
constexpr uint32_t kInto = 0x2000 | PLI_STMT_INTO;
constexpr uint32_t kWriteFrom = 0x200 | PLI_STMT_FROM;

PliEnvironment regional() {
  PliEnvironment e;
  e.organization = 16;
  return e;
}

TEST(RegionalFiles, RegionsByKey) {
  const std::string path = tempPath("regions.dat");
  std::remove(path.c_str());
  ScopedEnv dd("DD:G", path + ",reccount(50),recsize(20)");
  // The direction is left open so that the same constant can first create the file and then update
  // it.
  PliFile f("G", kRecord | PLI_ATTR_DIRECT | PLI_ATTR_KEYED, regional());
  Watch watch(f);
  f.open(PLI_ATTR_OUTPUT);
  ASSERT_NE(f.fcb(), nullptr);
  std::string data = "REGION42            ", key = "42";
  EXPECT_TRUE(
      watch.run([&] { f.keyed(PLI_OP_WRITE, key, &data, kWriteFrom | PLI_STMT_KEYFROM); }).empty());
  f.close();
  const std::string bytes = readFile(path);
  ASSERT_EQ(bytes.size(), 1000u);
  // Regions count from 0, so region 42 starts at byte 42 * 20 = 840, and region 41 before it at
  // 820.
  EXPECT_EQ(bytes.substr(42 * 20, 20), data);
  EXPECT_EQ(static_cast<uint8_t>(bytes[41 * 20]), 0xFF); // its neighbour is still a dummy

  f.open(PLI_ATTR_UPDATE);
  ASSERT_NE(f.fcb(), nullptr);
  struct Read {
    std::string key;
    std::vector<int32_t> oncodes;
  } reads[] = {{"  42", {}},  {" 4 2", {54}}, {"", {55}},
               {"   ", {54}}, {"60", {56}},   {"XXXXXXXXXXXX0000000042", {}},
               {"4x", {54}}};
  for (Read &r : reads) {
    // Filled anew for each key, so data of an earlier READ cannot pass for the result of this one.
    std::string into(20, '#');
    EXPECT_EQ(watch.run([&] { f.keyed(PLI_OP_READ, r.key, &into, kInto | PLI_STMT_KEY); }),
              r.oncodes)
        << r.key;
    if (r.oncodes.empty()) {
      EXPECT_EQ(into.substr(0, 8), "REGION42") << r.key;
    }
  }
  // DELETE marks the region; a READ then returns the marker.
  std::string three = "3", into(20, '#');
  EXPECT_TRUE(watch
                  .run([&] {
                    f.keyed(PLI_OP_DELETE, three, nullptr, 0x800 | PLI_STMT_KEY);
                    f.keyed(PLI_OP_READ, three, &into, kInto | PLI_STMT_KEY);
                  })
                  .empty());
  EXPECT_EQ(static_cast<uint8_t>(into[0]), 0xFF);
  f.close(true);
}

TEST(RegionalFiles, CreatingInOrderAndKeyto) {
  const std::string path = tempPath("ordered.dat");
  std::remove(path.c_str());
  ScopedEnv dd("DD:S", path + ",reccount(10),recsize(4)");
  PliFile f("S", kRecord | PLI_ATTR_SEQUENTIAL | PLI_ATTR_KEYED, regional());
  Watch watch(f);
  f.open(PLI_ATTR_OUTPUT);
  std::string r7 = "SEV7", r5 = "FIV5", r9 = "NIN9";
  std::string k7 = "7", k5 = "5", k9 = "9";
  EXPECT_EQ(watch.run([&] {
    // Sequential output needs rising keys. After 7, the key 5 is too low and raises 53, the second
    // 7 is a duplicate and raises 52, and 9 is accepted. The two refused records leave the file
    // unchanged.
    f.keyed(PLI_OP_WRITE, k7, &r7, kWriteFrom | PLI_STMT_KEYFROM);
    f.keyed(PLI_OP_WRITE, k5, &r5, kWriteFrom | PLI_STMT_KEYFROM);
    f.keyed(PLI_OP_WRITE, k7, &r7, kWriteFrom | PLI_STMT_KEYFROM);
    f.keyed(PLI_OP_WRITE, k9, &r9, kWriteFrom | PLI_STMT_KEYFROM);
  }),
            (std::vector<int32_t>{53, 52}));
  // ONKEY of a KEY condition is the region number in 10 characters.
  EXPECT_EQ(watch.onkeys, (std::vector<std::string>{"         5", "         7"}));
  f.close();
  // Region 7 starts at 7 * 4 = 28, so these 12 bytes are regions 7 to 9. Region 8 was skipped and
  // holds a dummy: 0xFF and three nulls.
  EXPECT_EQ(readFile(path).substr(28, 12), std::string("SEV7\xFF\0\0\0NIN9", 12));

  f.open(PLI_ATTR_INPUT);
  std::vector<std::string> keys;
  EXPECT_EQ(watch.run([&] {
    // Reading in sequence also returns the dummies, so the ten regions give ten records and the
    // eleventh READ raises ENDFILE. That READ returns normally too, which is why eleven keys are
    // collected.
    for (int i = 0; i < 11; ++i) {
      std::string into(4, '#'), keyto(4, '#');
      f.keyed(PLI_OP_READ, keyto, &into, kInto | PLI_STMT_KEYTO);
      keys.push_back(keyto);
    }
  }),
            (std::vector<int32_t>{70}));
  ASSERT_EQ(keys.size(), 11u);
  // KEYTO receives the region number right-aligned in the variable, here 4 characters.
  EXPECT_EQ(keys[0], "   0");
  EXPECT_EQ(keys[9], "   9");
  f.close(true);
}

} // namespace
