// PLIDUMP written to a file: the heading, title, trace, file information and
// I/O buffer lines at their columns; TS ends the program.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_files.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plitest::CapturedStdout;
using plitest::PliFile;
using plitest::readFile;
using plitest::ScopedEnv;
using plitest::tempPath;
using plitest::writeFile;

// The dump's lines without their carriage-control character.
std::vector<std::string> dump_lines(const std::string &path) {
  std::vector<std::string> out;
  std::istringstream in(readFile(path));
  std::string line;
  while (std::getline(in, line)) {
    // getline splits at LF only, so the CR of a CRLF line end is still there and would spoil the
    // comparisons of whole lines.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // An empty line has no control character to drop, and substr(1) on it would throw.
    out.push_back(line.empty() ? line : line.substr(1));
  }
  return out;
}

void dump(const std::string &options, const std::string &title) {
  PLI_DESCRIPTOR od = plitest::stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(options.size()));
  PLI_DESCRIPTOR td = plitest::stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(title.size()));
  ORXPDUMP(options.data(), title.data(), &od, &td);
}

TEST(Plidump, NoTraceWithAFileAndItsBuffer) {
  const std::string path = tempPath("dump1.txt");
  // asa(y) keeps the control character that dump_lines strips; append(n) starts the file afresh,
  // so lines of an earlier run cannot satisfy the checks.
  ScopedEnv dd("DD:PLIDUMP", path + ",asa(y),append(n)");
  const std::string data = tempPath("dumped.txt");
  writeFile(data, "ABCDEFGHIJKLMNOPQRST\r\n");
  ScopedEnv ddr("DD:R", data + ",recsize(80)");
  // The read leaves a record in the buffer, and the file stays open until after the dump, so that
  // its attributes and buffer can be printed.
  PliFile r("R", PLI_ATTR_RECORD | PLI_ATTR_INPUT);
  EXPECT_EQ(r.read(), "ABCDEFGHIJKLMNOPQRST");
  dump("nt", "MYDUMP");
  const std::vector<std::string> lines = dump_lines(path);
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[0].substr(0, 28), "* * * PLIDUMP * * *  Date = ");
  // The text up to the date is 28 characters long. The six characters of the date, and the time
  // further on, are skipped because they change from run to run.
  EXPECT_EQ(lines[0].substr(34, 9), "  Time = ");
  EXPECT_EQ(lines[0].substr(71), "Page 0001");
  EXPECT_EQ(lines[1], "     User identifier: MYDUMP");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], std::string(36, ' ') + "* * * File Information * * *");
  EXPECT_EQ(lines[4], std::string(20, ' ') + "Attributes of file R");
  EXPECT_EQ(lines[5], " RECORD INPUT SEQUENTIAL INTERNAL BUFFERED");
  EXPECT_EQ(lines[6], "ENVIRONMENT( RECSIZE(80) CONSECUTIVE SCALARVARYING )");
  EXPECT_EQ(lines[7], "I/O Built-in functions:  ENDFILE(0)");
  // 20 bytes: 16 with 35 hexadecimal columns, then 4; characters from column 61.
  EXPECT_EQ(lines[8].substr(0, 13), "I/O Buffer:  ");
  // Sixteen bytes print as four groups of eight hexadecimal digits with three blanks between, 4 *
  // 8 + 3 = 35 columns. The columns between the label and offset 23 are not compared.
  EXPECT_EQ(lines[8].substr(23, 35), "41424344 45464748 494A4B4C 4D4E4F50");
  EXPECT_EQ(lines[8].substr(60), "'ABCDEFGHIJKLMNOP'");
  EXPECT_EQ(lines[9].substr(0, 13), std::string(13, ' '));
  EXPECT_EQ(lines[9].substr(23, 8), "51525354");
  EXPECT_EQ(lines[9].substr(60), "'QRST'");
  EXPECT_EQ(lines[10], std::string(32, ' ') + "* * * End of File Information * * *");
  EXPECT_EQ(lines.back(), std::string(38, ' ') + "* * * End of Dump * * *");
  EXPECT_EQ(readFile(path).find("Calling trace"), std::string::npos);
  r.close(true);
}

TEST(Plidump, DefaultOptionsTraceWithoutOpenFiles) {
  const std::string path = tempPath("dump2.txt");
  ScopedEnv dd("DD:PLIDUMP", path + ",asa(y),append(n)");
  plitest::PliTestFrame frame("DUMPER");
  frame.run([] { dump("", ""); });
  const std::vector<std::string> lines = dump_lines(path);
  ASSERT_GE(lines.size(), 4u);
  // Without a title there is no user identifier line, so the trace follows the heading directly.
  EXPECT_EQ(lines[1], std::string(38, ' ') + "* * * Calling trace * * *");
  // The number of trace lines is not fixed here, so the whole dump is searched; a flag stays true
  // once a line has set it.
  bool named = false, ended = false, files = false;
  for (const std::string &l : lines) {
    named = named || l.find("DUMPER") != std::string::npos;
    ended = ended || l == std::string(34, ' ') + "* * * End of calling trace * * *";
    files = files || l.find("File Information") != std::string::npos;
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(files); // the dump file itself is not listed
}

TEST(Plidump, ANewPageStartsWithTheDumpHeading) {
  const std::string path = tempPath("dump_pages.txt");
  ScopedEnv dd("DD:PLIDUMP", path + ",asa(y),append(n)");
  const std::string data = tempPath("dumped_long.txt");
  // At 16 bytes a line, 1500 bytes need 94 lines. With the few lines around them that is more than
  // one page of 60 but less than two, so exactly one new page is expected.
  writeFile(data, std::string(1500, 'x') + "\r\n"); // about 94 buffer lines
  ScopedEnv ddr("DD:R", data + ",recsize(2000)");
  PliFile r("R", PLI_ATTR_RECORD | PLI_ATTR_INPUT);
  EXPECT_EQ(r.read(2000).size(), 1500u);
  dump("nt", "");
  r.close(true);
  std::vector<std::string> raw;
  std::istringstream in(readFile(path));
  // The control character stays in place here, unlike in dump_lines, because the page eject in
  // column one is checked.
  for (std::string line; std::getline(in, line);)
    raw.push_back(line.substr(0, line.size() - 1)); // without CR
  std::vector<size_t> headings;
  // The first page's heading says PLIDUMP in place of Dump and does not match, so the first page
  // is not collected.
  for (size_t i = 0; i < raw.size(); ++i)
    if (raw[i].compare(1, 16, "* * * Dump * * *") == 0)
      headings.push_back(i);
  ASSERT_EQ(headings.size(), 1u);
  const std::string &heading = raw[headings[0]];
  EXPECT_EQ(heading[0], '1'); // a page eject
  // This is offset 71 of the first test plus one for the control character kept here.
  EXPECT_EQ(heading.substr(72), "Page 0002");
  EXPECT_EQ(headings[0], 60u); // after the 60 lines of the first page
  // The buffer line the page end interrupted follows the heading.
  EXPECT_EQ(raw[headings[0] + 1][0], ' ');
  EXPECT_NE(raw[headings[0] + 1].find("78787878"), std::string::npos);
  EXPECT_EQ(raw.back().substr(1), std::string(38, ' ') + "* * * End of Dump * * *");
}

TEST(Plidump, ADumpOnADeviceSaysItCanBeViewed) {
  plitest::PliTestFrame frame("DUMPER");
  {
    CapturedStdout out(tempPath("dump_stdout.txt"));
    ScopedEnv dd("DD:PLIDUMP", "STDOUT:,asa(y)");
    frame.run([] { dump("NT", "ON A DEVICE"); });
    const std::string text = out.text();
    EXPECT_NE(text.find("User identifier: ON A DEVICE"), std::string::npos) << text;
    const std::string shown = "Dump is available for viewing\n";
    // The size is checked first, since the unsigned subtraction below would wrap on a shorter
    // text.
    ASSERT_GE(text.size(), shown.size());
    EXPECT_EQ(text.substr(text.size() - shown.size()), shown) << text;
  }
  CapturedStdout out(tempPath("dump_stdout2.txt"));
  const std::string path = tempPath("dump_file.txt");
  ScopedEnv dd("DD:PLIDUMP", path + ",asa(y),append(n)");
  frame.run([] { dump("NT", "ON A FILE"); });
  EXPECT_EQ(out.text(), ""); // a dump file needs no notice
}

TEST(PlidumpDeathTest, StopEndsTheProgramWithTheReturnCode) {
  const std::string path = tempPath("dump3.txt");
  ScopedEnv dd("DD:PLIDUMP", path + ",asa(y),append(n)");
  // EXPECT_EXIT runs the block in a child process. The child ends with the 5 set before the dump,
  // and the parent can then read the file the child wrote.
  EXPECT_EXIT(
      {
        ORXPBRCS(5);
        dump("TS", "");
      },
      ::testing::ExitedWithCode(5), "");
  EXPECT_NE(readFile(path).find("End of Dump"), std::string::npos);
}

// The default is 0xC0: 0x80 for the trace and 0x40 for the files. N turns off the letter after it,
// so NT leaves 0x40 and nf leaves 0x80. S adds 0x20 and E adds 0x10, while a C after the S takes
// the 0x20 off again. In NXT the N is spent on the X, and T stays on.
TEST(Plidump, OptionLetters) {
  struct Case {
    const char *text;
    uint8_t flags;
  } cases[] = {{"TFCANHNB", 0xC0}, {"NT", 0x40}, {"nf", 0x80}, {"TS", 0xE0},
               {"SC", 0xC0},       {"E", 0xD0},  {"NXT", 0xC0}};
  for (const Case &c : cases) {
    uint8_t flags = 0;
    pliDumpOptions(c.text, static_cast<int32_t>(std::strlen(c.text)), &flags);
    EXPECT_EQ(flags, c.flags) << c.text;
  }
}

} // namespace

namespace {

// An error inside the dump is the dump's own: the program's ERROR ON-unit,
// which would leave the dump half written with a GO TO, never sees it.
TEST(PlidumpDeathTest, AnErrorInsideTheDumpEndsTheProgram) {
  // On Linux /dev/full can be opened but fails writes for lack of space, so the error arises while
  // the dump is being written.
  ScopedEnv dd("DD:PLIDUMP", "/dev/full,asa(y),append(n)");
  // An exit status keeps eight bits: 2000 is 0x7D0, so the parent sees 0xD0, which is 208.
  EXPECT_EXIT(
      {
        plitest::PliTestFrame frame("MAIN");
        frame.on(PLI_ERROR, [&] {
          std::fprintf(stderr, "program unit\n");
          frame.goTo(1);
        });
        frame.run([] { dump("NT", "FULL"); });
        std::_Exit(0); // the program's unit left the dump, or the dump returned
      },
      ::testing::ExitedWithCode(2000 & 0xFF), "TRANSMIT condition was raised on file PLIDUMP");
}

} // namespace
