// wcasm and wcdump: byte layouts against hand-written bytes, round trips,
// and malformed input named by file and offset.
#include "cgtest/support.h"

#include "wctools/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using cgtest::run_program;

// One line of wcasm text and the bytes it must assemble to. Blanks in hex are free, since squeeze
// removes them before the comparison.
struct FormCase {
  const char *line;
  const char *hex; // written by hand from the profile's tables
};

// One record of every form.
const FormCase kForms[] = {
    {"nop/plain", "04 00 00 01"},
    {"load/imm v1=0x11223344", "08 00 1e 02 44 33 22 11"},
    {"region/imm2 v1=21 v2=-1", "0c 00 3e 03 15 00 00 00 ff ff ff ff"},
    {"mark/typed dtype=5", "08 00 20 04 05 00 00 00"},
    {"cvt/convert word=8 byte=6", "0c 00 41 05 08 00 00 00 06 00 00 00"},
    {"const/value v1=1 v2=2 dtype=5 size=4", "10 00 1b 06 01 00 00 00 02 00 00 00 05 00 04 00"},
    {"jmp/labelref label=3 kind=2", "0c 00 0a 07 03 00 00 00 02 00 00 00"},
    {"ijmp/jump v1=7 v2=1", "0c 00 50 08 07 00 00 00 01 00 00 00"},
    {"pseudo/imm3 v1=14 v2=0 v3=16", "10 00 24 09 0e 00 00 00 00 00 00 00 10 00 00 00"},
    {"index/imm5 v1=1 v2=2 v3=3 attach=4 size=5",
     "18 00 18 0a 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"},
    {"op56/descr d4=1 text=2 textlen=3 text2=4 text2len=5",
     "28 00 38 0b 01 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 "
     "05 00 03 00 00 00 00 00 04 00 00 00"},
    {"control sub=3 block=8 blen=4", "10 00 00 0c 03 00 00 00 08 00 00 00 04 00 00 00"},
    {"load/ref sym=1 type=2 offset=-4", "10 00 1e 0d 01 00 00 00 02 00 00 00 fc ff ff ff"},
    {"load/refb sym=1 byte=-1", "14 00 1e 0e 01 00 00 00 00 00 00 00 00 00 00 00 ff 00 00 00"},
    {"declare sym=1 size=4 class=4 dtype=5 namelen=1 name=0",
     "24 00 00 0f 01 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05 04 00 00 "
     "00 00 01 00 00 00 00 00"},
    {"type type=2 size=8 dtype=13 flags=0x40000000",
     "28 00 00 10 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 08 00 00 00 00 00 00 40 "
     "00 00 00 00 00 00 00 00 0d 00 00 00"},
    {"alias op=87 index=3 tail=[1,2]",
     "14 00 57 11 03 00 00 00 02 00 00 00 01 00 00 00 02 00 00 00"},
    {"load/sym sym=9", "08 00 1e 12 09 00 00 00"},
    {"load/symb sym=9 byte=2", "0c 00 1e 13 09 00 00 00 02 00 00 00"},
    {"call/call callee=2 args=3 h10=1 v1=5", "10 00 27 15 02 00 00 00 03 00 01 00 05 00 00 00"},
    {"initial sym=1 length=4 item=1 dtype=5 tail=x\"01020304\"",
     "20 00 00 16 01 00 00 00 04 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 05 00 00 00 "
     "01 02 03 04"},
    {"constant sym=1 length=2 count=1 dtype=6 flag=1 tail=x\"0a0b\"",
     "16 00 00 17 01 00 00 00 02 00 00 00 01 00 00 00 06 01 00 00 0a 0b"},
    {"constant_short sym=1 dtype=5 tail=x\"07000000\"",
     "10 00 00 18 01 00 00 00 05 00 00 00 07 00 00 00"},
    {"nop/bare", "04 00 00 19"},
    {"op82/hbb h4=0x102 b6=-2 b7=3", "08 00 52 1a 02 01 fe 03"},
    {"source file=1 namelen=3 name=5", "10 00 49 1b 01 00 00 00 00 00 03 00 05 00 00 00"},
    {"entry sym=1 type=2 alias=3 linkage=7 level=1 parms=2 ralias=4",
     "20 00 00 1d 01 00 00 00 02 00 00 00 03 00 00 00 07 01 02 00 00 00 00 00 00 00 00 00 "
     "04 00 00 00"},
    {"op99/imm4 v1=1 v2=2 v3=3 attach=4",
     "14 00 63 1e 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
    {"initial_label sym=1 tail=x\"05000000\"", "0c 00 00 1f 01 00 00 00 05 00 00 00"},
    {"member sym=2 size=4 owner=1 offset=8 dtype=5 namelen=1 name=1",
     "24 00 00 20 02 00 00 00 04 00 00 00 01 00 00 00 08 00 00 00 00 00 00 00 00 00 00 00 "
     "05 00 01 00 01 00 00 00"},
    {"op70/halves v1=1 v2=2", "08 00 46 21 01 00 02 00"},
    {"op71/text v1=1 v2=2 size=3 text=4", "10 00 47 22 01 00 02 00 00 00 03 00 04 00 00 00"},
    {"op72/text3 v1=1 v2=2 v3=3 size=4 text=5",
     "18 00 48 23 01 00 00 00 02 00 00 00 03 00 00 00 00 00 04 00 05 00 00 00"},
    {"addr/symoff sym=1 offset=8", "0c 00 1d 24 01 00 00 00 08 00 00 00"},
    {"extname sym=1 namelen=2 name=3", "10 00 00 25 01 00 00 00 00 00 02 00 03 00 00 00"},
    {"op100/textd v1=1 v2=2 v3=3 w16=4 textlen=5 text=6",
     "1c 00 64 26 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 00 00 05 00 06 00 00 00"},
    {"op101/imm6 v1=1 v2=2 v3=3 attach=4 v4=5 size=6",
     "1c 00 65 28 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00"},
    {"op104/text2 v1=1 v2=2 size=3 text=4",
     "14 00 68 29 01 00 00 00 02 00 00 00 00 00 03 00 04 00 00 00"},
    {"op110/descr5 w4=1 w8=2 w12=3 w16=4 w20=5 textlen=6 text=7",
     "20 00 6e 2a 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 00 00 06 00 "
     "07 00 00 00"},
    {"op82/small v1=1 dtype=5 v2=-1 size=4", "0c 00 52 2b 01 00 00 00 05 ff 04 00"},
    {"jump3/branch3 below=1 equal=2 above=3 kequal=2",
     "18 00 4e 2c 01 00 00 00 02 00 00 00 03 00 00 00 00 00 02 00 00 00 00 00"},
    {"op99/skip tail=x\"aabb\"", "06 00 63 2d aa bb"},
    {"call/callx callee=2 args=1 written=3 read=4",
     "18 00 27 2e 02 00 00 00 01 00 00 00 00 00 00 00 03 00 00 00 04 00 00 00"},
};

// Lets the hand-written bytes and the output of od be compared although they break their lines in
// different places.
std::string squeeze(const std::string &s) {
  std::string out;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += c;
  return out;
}

// Gives each test a directory named after it, so that tests can reuse short file names without
// meeting each other's output.
class Tools : public ::testing::Test {
protected:
  void SetUp() override {
    dir =
        cgtest::temp_dir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
  }
  // Binary mode keeps the newlines as they are. The stream is a temporary, so the file is closed
  // before the program under test opens it.
  void write(const std::string &name, const std::string &text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  std::string dir;
};

// Runs the list twice: first as one file through the wcasm program, comparing all bytes at once,
// then row by row in this process to collect the form numbers that were covered.
TEST_F(Tools, EachFormMatchesTheProfileBytes) {
  // Without "auto off" the assembler could add records of its own, and the output would no longer
  // be just the rows joined together.
  std::string text = "auto off\nfile wh\n";
  std::string want;
  for (const FormCase &c : kForms) {
    text += std::string(c.line) + "\n";
    want += c.hex;
  }
  write("forms.txt", text);
  auto r = run_program({cgtest::bin_dir() + "/wcasm", "forms.txt", "f"}, dir);
  ASSERT_EQ(r.exit_code, 0);
  // -v matters: without it od prints a single * in place of repeated lines. -An leaves out the
  // offsets, so only the bytes remain.
  r = run_program({"od", "-An", "-tx1", "-v", "f.wh"}, dir);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(squeeze(r.out), squeeze(want));
  // Every form of the profile is in the list.
  std::set<int> seen;
  for (const FormCase &c : kForms) {
    wcb::UnitFiles files;
    std::string error;
    ASSERT_TRUE(wcb::assemble(std::string("auto off\n") + c.line, files, error)) << error;
    // Byte 3 of a record is its form number. With no "file" line the record goes to .wh, where it
    // is the first one.
    seen.insert(files.wh[3]);
  }
  // A form added to the profile fails here until kForms has a row for it.
  for (int f = 0; f < 256; ++f) {
    if (wcp::form_desc(static_cast<uint8_t>(f)) != nullptr) {
      EXPECT_TRUE(seen.count(f)) << "form " << f;
    }
  }
}

// The directive lines: each a control record whose block in ".ws" is
// written by hand from the profile; the options carry both prefixes.
TEST_F(Tools, DirectiveLinesMatchTheProfileBytes) {
  // The blocks show their lengths: "Pay roll" has 8 characters and "LIB" has 3, given in the
  // second word before the text. In the dataseg row, 1 is the index, 0x10 the align of 16, and the
  // two 16-bit values of 3 are the lengths of TAB and FAR, whose characters follow without a gap.
  const struct {
    const char *line;
    uint8_t sub;
    const char *block;
  } rows[] = {
      {"title \"Pay roll\"", 7, "08 00 00 00 08 00 00 00 50 61 79 20 72 6f 6c 6c"},
      {"library \"LIB\"", 7, "05 00 00 00 03 00 00 00 4c 49 42"},
      {"codeseg index=2 name=\"HOT\"", 9,
       "03 00 00 00 02 00 00 00 00 00 00 00 03 00 00 00 48 4f 54"},
      {"dataseg index=1 name=\"TAB\" class=\"FAR\" align=16", 9,
       "02 00 00 00 01 00 00 00 10 00 00 00 03 00 03 00 54 41 42 46 41 52"},
  };
  for (const auto &r : rows) {
    wcb::UnitFiles files;
    std::string error;
    ASSERT_TRUE(wcb::assemble(std::string("auto off\nfile wh\n") + r.line, files, error)) << error;
    // 16 bytes is a single control record, so this also shows that the directive wrote nothing
    // else to .wh.
    ASSERT_EQ(files.wh.size(), 16u) << r.line;
    EXPECT_EQ(files.wh[3], wcp::WC_CONTROL);
    EXPECT_EQ(files.wh[4], r.sub) << r.line;
    // The record gives the offset of its block at byte 8 and the length at byte 12. The low two
    // bytes are enough for blocks this small.
    uint32_t off = files.wh[8] | (files.wh[9] << 8);
    uint32_t len = files.wh[12] | (files.wh[13] << 8);
    // Stops the test before the loop below could read past the end of .ws.
    ASSERT_LE(off + len, files.ws.size());
    std::string got;
    for (uint32_t i = 0; i < len; ++i) {
      // Two digits, a blank and the closing zero fill the four characters exactly.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x ", files.ws[off + i]);
      got += hex;
    }
    EXPECT_EQ(squeeze(got), squeeze(r.block)) << r.line;
  }
  // Segment counts lead ".wh" with automatic layout: pseudo-operations 15 and 16.
  wcb::UnitFiles files;
  std::string error;
  // "auto off" is left out on purpose, as the counts come from the automatic layout. One segment
  // of each kind is declared, yet the counts expected are 3 and 2: they follow the index and not
  // the number of lines.
  ASSERT_TRUE(
      wcb::assemble("dataseg index=3 name=\"D\"\ncodeseg index=2 name=\"C\"\n", files, error))
      << error;
  std::vector<std::pair<uint32_t, uint32_t>> counts;
  // Steps from record to record by the length field. The 16 bytes asked for cover the reads up to
  // rec[8], and a length below 4 ends the walk, since a length of 0 would repeat it forever.
  for (size_t p = 0; p + 16 <= files.wh.size();) {
    const uint8_t *rec = files.wh.data() + p;
    if (rec[2] == wcp::OP_PSEUDO && rec[3] == 9 && (rec[4] == 15 || rec[4] == 16))
      counts.push_back({rec[4], rec[8]});
    uint32_t n = rec[0] | (rec[1] << 8);
    if (n < 4 || rec[2] == wcp::OP_END)
      break;
    p += n;
  }
  EXPECT_EQ(counts, (std::vector<std::pair<uint32_t, uint32_t>>{{15, 3}, {16, 2}}));
  // The prefixes: code at 18 and 20, data at 36 and 40 of a 44-byte block.
  ASSERT_TRUE(wcb::assemble("auto off\nfile wh\noptions codeprefix=\"CP\" dataprefix=\"DPX\"",
                            files, error))
      << error;
  uint32_t off = files.wh[8] | (files.wh[9] << 8);
  // The fixed offsets below hold only for an options block of this size.
  ASSERT_EQ(files.wh[12], 44);
  const uint8_t *b = files.ws.data() + off;
  EXPECT_EQ(b[18], 2);
  // The block holds the prefix's length and offset, not its characters. The offset counts from the
  // start of .ws and not from the block.
  EXPECT_EQ(
      std::string(reinterpret_cast<const char *>(files.ws.data()) + (b[20] | (b[21] << 8)), 2),
      "CP");
  EXPECT_EQ(b[36], 3);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char *>(files.ws.data()) + (b[40] | (b[41] << 8)), 3),
      "DPX");
}

// Goes from text to unit a, to a dump, to unit b. The first text leaves the automatic layout on
// while the dump turns it off, so the dump must also spell out whatever the layout added to a.
TEST_F(Tools, AssembleDumpAssembleIsByteIdentical) {
  std::string text = "options lang=4 level=2 out=3 inline=7\n";
  for (int kind : {1, 2, 5, 7, 11, 12, 13, 14, 15, 16})
    text += "pseudo/imm3 v1=" + std::to_string(kind) + " v2=3 v3=1\n";
  for (const FormCase &c : kForms)
    text += std::string(c.line) + "\n";
  // Adds a named symbol and a quoted text to the rows, which use numbers throughout; the dump has
  // to bring back the number and the offset they were given.
  text += "declare sym=$x class=4 dtype=5 size=4 name=\"xname\"\nfile wi\n";
  for (const FormCase &c : kForms)
    text += std::string(c.line) + "\n";
  text += "file w\n";
  for (const FormCase &c : kForms)
    text += std::string(c.line) + "\n";
  write("corpus.txt", text);
  auto r = run_program({cgtest::bin_dir() + "/wcasm", "corpus.txt", "a"}, dir);
  ASSERT_EQ(r.exit_code, 0);
  // The dump is all that is wanted here. The rows are a list of forms and not a program for the
  // back end's reader to accept.
  r = run_program({cgtest::bin_dir() + "/wcdump", "--no-check", "a"}, dir);
  ASSERT_EQ(r.exit_code, 0);
  write("dump.txt", r.out);
  r = run_program({cgtest::bin_dir() + "/wcasm", "dump.txt", "b"}, dir);
  ASSERT_EQ(r.exit_code, 0);
  for (const char *suffix : {".wh", ".wi", ".w", ".ws"}) {
    auto read = [&](const std::string &base) {
      std::ifstream in(dir + "/" + base + suffix, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read("a"), read("b")) << suffix;
    // A file that cannot be opened reads as empty, so two missing files would compare equal above.
    // This catches that case; .wi is let off.
    EXPECT_FALSE(read("a").empty() && std::string(suffix) != ".wi") << suffix;
  }
}

// A record fits in one 32 KB block with the block's end record: the largest
// alias list that does is written and read back whole; a longer one, up to
// and past what its 16-bit count holds, is refused and no file is written.
TEST_F(Tools, RecordsAtTheEdgeOfTheirBlock) {
  // An alias record takes 12 bytes and 4 for each word. 8186 words make 32756 bytes, the most that
  // fits, and 8187 make 32760. 65535 is the largest 16-bit count, and 65536 would wrap to 0 in
  // such a field.
  for (const int words : {8186, 8187, 65535, 65536}) {
    SCOPED_TRACE(words);
    std::string list;
    for (int i = 0; i < words; ++i)
      list += (i ? "," : "") + std::to_string(i % 50 + 1);
    write("big.txt", "file w\nalias op=87 index=3 tail=[" + list + "]\n");
    // The rounds share one base name, so files from the round that succeeds must go before a later
    // round checks that none was written.
    for (const char *suffix : {".wh", ".wi", ".w", ".ws"})
      std::remove((dir + "/big" + suffix).c_str());
    auto r = run_program({cgtest::bin_dir() + "/wcasm", "big.txt", "big"}, dir, {}, true, 20, true);
    if (words == 8186) {
      ASSERT_EQ(r.exit_code, 0) << r.out;
      // Runs without --no-check, so the back end's reader has to accept the largest record too.
      r = run_program({cgtest::bin_dir() + "/wcdump", "big"}, dir);
      ASSERT_EQ(r.exit_code, 0) << r.out;
      // The blank after 8186 keeps a longer number from matching.
      EXPECT_NE(r.out.find("alias op=87 index=3 count=8186 "), std::string::npos);
    } else {
      EXPECT_EQ(r.exit_code, 1);
      const std::string size = std::to_string(12 + 4 * words);
      // The whole output is compared, so a second message or a changed line number fails as well.
      EXPECT_EQ(r.out, "wcasm: big.txt: line 2: a record of " + size +
                           " bytes does not fit in a block (32756)\n");
      EXPECT_FALSE(std::ifstream(dir + "/big.w").good());
    }
  }
}

TEST_F(Tools, DumpNamesFileAndOffsetOfMalformedInput) {
  // h, w and e together make the frame that most cases use: declarations, the start of the code in
  // .w, and its end. A case puts its bad record into the frame, so that the record is what gets
  // reported.
  const std::string h = "options lang=4\ndeclare sym=$main class=10 dtype=14 name=\"main\"\n"
                        "declare sym=$a class=4 dtype=5 size=4 name=\"a\"\n";
  const std::string w = "file w\nentry/sym sym=$main\n";
  const std::string e = "ret/plain\nexit/plain\n";
  // The first seven cases break the record layout and stop dump_stream: lengths of 0, -1 and 3, a
  // load/sym cut to 4 of its 8 bytes, a length of 100 on the last record, operator 127 and form
  // 20. The others are well-formed records that dump_stream prints, so their error has to come
  // from the back end's reader.
  const std::pair<std::string, std::string> cases[] = {
      {h + w + "raw x\"00001e01\"\n" + e, "u.w"},
      {h + w + "raw x\"ffff1e01\"\n" + e, "u.w"},
      {h + w + "raw x\"03001e01\"\n" + e, "u.w"},
      {h + w + "load/sym sym=$a len=4\n" + e, "u.w"},
      {h + w + e + "load/sym sym=$a len=100\n", "u.w"},
      {h + w + "raw x\"04007f01\"\n" + e, "u.w"},
      {h + w + "raw x\"04001e14\"\n" + e, "u.w"},
      {h + "declare sym=$x class=4 dtype=5 size=4 namelen=3 name=9999\n", "u.wh"},
      {"auto off\nfile wh\ndeclare sym=1 class=4 dtype=5 size=4 name=\"x\"\n", "u.wh"},
      {"auto off\nfile wh\npseudo/imm3 v1=14 v2=0 v3=100000\n", "u.wh"},
      {h + w + "load/sym sym=77\n" + e, "u.w"},
      {h + "declare sym=4194304 class=4 dtype=5 size=4\n", "u.wh"},
      {h + w + "load/sym sym=0xFFFFFFFF\n" + e, "u.w"},
      {h + "alias op=membership index=1 tail=[1] count=5\n", "u.wh"},
      {h + w + "add/plain\n" + e, "u.w"},
      {h + w + "load/sym sym=$a\ndupn/imm2 v1=3 v2=1\n" + e, "u.w"},
      {"options proc=2\n", "u.wh"},
      {"options fp=6\n", "u.wh"},
      {"options lang=3\n", "u.wh"},
      {h + w + "op59/plain\n" + e, "u.w"},
  };
  for (const auto &[text, file] : cases) {
    SCOPED_TRACE(text);
    // The assembler must accept these texts, as it writes raw data and given numbers without
    // judging them. A failure here would mean that the case never reached wcdump.
    wcb::UnitFiles files = cgtest::assemble_or_fail(text);
    ASSERT_TRUE(wcb::write_files(dir + "/u", files));
    // Run in dir with the bare base "u", so that messages begin with the short file name. The
    // shell joins the error stream to the output that is searched.
    auto r = run_program({"sh", "-c", cgtest::bin_dir() + "/wcdump u 2>&1"}, dir);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_LT(r.exit_code, 124); // not a time-out or a crash
    // Accepts both ways of giving the place: "u.w: offset 12", as dump_stream writes it, and a
    // message with ", offset 12" after the file name.
    std::regex where(file + "(: offset |, offset )[0-9]+");
    // On failure only the last 300 characters are shown, because the error comes after the printed
    // unit.
    EXPECT_TRUE(std::regex_search(r.out, where))
        << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
  }
}

// The debug operators in their own forms name their fields by meaning; the
// form's plain names still reach the same bytes, and wcdump writes the
// meaningful names back.
TEST_F(Tools, DebugOperatorsNameTheirFields) {
  // The first two rows must give the same bytes. d8=0x12340801 is stored low byte first as 01 08
  // 34 12, which is class=1, flags=8 and backlink=0x1234 in their own fields.
  const FormCase cases[] = {
      {"dbgdecl/descr type=7 class=1 flags=8 backlink=0x1234 sym=3 name=5 classtype=9 namelen=3",
       "28 00 44 0b 07 00 00 00 01 08 34 12 03 00 00 00 05 00 00 00 09 00 00 00 00 00 00 00 "
       "00 00 03 00 00 00 00 00 00 00 00 00"},
      {"dbgdecl/descr d4=7 d8=0x12340801 d12=3 text=5 d20=9 textlen=3",
       "28 00 44 0b 07 00 00 00 01 08 34 12 03 00 00 00 05 00 00 00 09 00 00 00 00 00 00 00 "
       "00 00 03 00 00 00 00 00 00 00 00 00"},
      {"dbgstruct/descr type=4 size=8 name=3 namelen=2 exta=1 extb=2 extlen=4 extname=5 attr=6",
       "28 00 38 0b 04 00 00 00 00 00 00 00 08 00 00 00 03 00 00 00 01 00 00 00 06 00 00 00 "
       "04 00 02 00 02 00 00 00 05 00 00 00"},
      {"dbgmember/textd ref=2 attr=0x40000000 offset=-4 bits=0x0305 name=6 namelen=1",
       "1c 00 64 26 02 00 00 00 00 00 00 40 fc ff ff ff 05 03 00 00 00 00 01 00 06 00 00 00"},
      {"dbgbegin/imm3 key=1 level=2 count=3", "10 00 42 09 01 00 00 00 02 00 00 00 03 00 00 00"},
      {"dbgend/imm2 key=1 level=2", "0c 00 43 03 01 00 00 00 02 00 00 00"},
      {"dbgtypesend/imm phase=2", "08 00 36 02 02 00 00 00"},
  };
  std::string text = "auto off\nfile wh\n";
  std::string want;
  for (const FormCase &c : cases) {
    text += std::string(c.line) + "\n";
    want += c.hex;
  }
  write("debug.txt", text);
  auto r = run_program({cgtest::bin_dir() + "/wcasm", "debug.txt", "d"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  r = run_program({"od", "-An", "-tx1", "-v", "d.wh"}, dir);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(squeeze(r.out), squeeze(want));
  r = run_program({cgtest::bin_dir() + "/wcdump", "--no-check", "d"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The dump prints numbers in decimal, so 0x1234 comes back as 4660, 0x40000000 as 1073741824 and
  // 0x0305 as 773. Fields that the line left out are printed as well, such as d8=0. Each string is
  // only the start of its line, or a part of it.
  for (const char *named : {"dbgdecl/descr type=7 class=1 flags=8 backlink=4660 sym=3 name=5 "
                            "classtype=9",
                            "dbgstruct/descr type=4 d8=0 size=8 name=3 exta=1 attr=6 extlen=4",
                            "dbgmember/textd ref=2 attr=1073741824 offset=-4 bits=773",
                            "dbgbegin/imm3 key=1 level=2 count=3", "dbgend/imm2 key=1 level=2",
                            "dbgtypesend/imm phase=2"})
    EXPECT_NE(r.out.find(named), std::string::npos) << named << "\n" << r.out;
}

} // namespace

// --help prints the usage and succeeds; no base name, or an option the tool
// lacks, prints it as an error without opening a file.
TEST_F(Tools, WcdumpUsage) {
  // args goes into a shell command without quotes, so "a b" arrives as two arguments, one base
  // name too many.
  struct Case {
    const char *args;
    int code;
    bool on_stdout;
    const char *said; // what comes before the usage
  };
  const Case cases[] = {{"--help", 0, true, ""},
                        {"", 2, false, ""},
                        {"--no-check", 2, false, ""},
                        {"-x", 2, false, "wcdump: unknown option -x\n"},
                        {"a b", 2, false, ""}};
  // In the error case the order of the redirections counts: the error stream is first tied to the
  // captured output, and only then is standard output thrown away. The other way round both would
  // be lost.
  for (const Case &c : cases) {
    // One stream at a time: the other one goes nowhere.
    std::string command = cgtest::bin_dir() + "/wcdump " + c.args +
                          (c.on_stdout ? " 2>/dev/null" : " 2>&1 >/dev/null");
    auto r = run_program({"sh", "-c", command}, dir);
    EXPECT_EQ(r.exit_code, c.code) << c.args;
    // rfind with position 0 matches only at the very start, so nothing may be printed before the
    // expected text.
    EXPECT_EQ(r.out.rfind(std::string(c.said) + "usage: wcdump [--no-check] BASE\n", 0), 0u)
        << c.args << ": " << r.out;
    // wcdump says "cannot read" once it has tried the unit's files, so its absence shows that the
    // run ended at the arguments.
    EXPECT_EQ(r.out.find("cannot read"), std::string::npos) << r.out;
  }
}
