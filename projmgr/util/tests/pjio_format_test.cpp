// The section-key format, byte for byte, against cmp.
#include "test_files.h"

#include <gtest/gtest.h>

#include "iphexcpt.hpp"
#include "iphmsg.hpp"
#include "iphpjio.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Any non-zero exit of cmp, for a difference or an unreadable file, gives false. The paths are put
// in single quotes, so they must not contain one.
bool sameBytes(const std::string &a, const std::string &b) {
  return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

// The fixture: every kind of line, built line by line.
std::string fixture(const char *end) {
  const std::string value = std::string("v\n\\") + '\0' + "\x1A" + "x\r";
  // The value as it stands in the file: line feed, backslash, NUL and 0x1A are written as
  // two-character escapes, while the final CR stays raw.
  std::string escaped = "v\\n\\\\\\0\\ex\r";
  std::string lines[] = {"* top comment",
                         "",
                         "+early=out of sequence",
                         "garbage line",
                         "-Sect A",
                         "",
                         "+a=b=c",
                         "+=x",
                         "+a=",
                         "bad line",
                         "+nodelimiter",
                         "* inner comment",
                         "   ",
                         "-Sect A",
                         "+dup=1",
                         "-Last",
                         "+val=" + escaped};
  std::string out;
  for (const std::string &line : lines)
    out += line + end;
  (void)value;
  return out + "\x1A";
}

// What a rewrite gives for the fixture.
std::string rewritten() {
  // Before the first section only the comment survives; the blank line and the early key are
  // dropped. Inside a section, lines that are neither key, comment nor blank go, and so does a key
  // without "=". Blank lines, repeated keys and the second "Sect A" are kept in order. The last
  // value ends in its own CR, hence two CRs before the line feed.
  return std::string("* top comment\r\n") + "-Sect A\r\n" + "\r\n" + "+a=b=c\r\n" + "+=x\r\n" +
         "+a=\r\n" + "* inner comment\r\n" + "   \r\n" + "-Sect A\r\n" + "+dup=1\r\n" +
         "-Last\r\n" + "+val=v\\n\\\\\\0\\ex\r\r\n" + "\x1A";
}

void rewrite(const std::string &file) {
  // Mode 2 opens for writing. Nothing is changed here, so the explicit writeOutFile is what causes
  // the rewrite.
  IPHPjio store(file.c_str(), 2, 100, 100);
  store.writeOutFile();
}

TEST(SectionKeyFormat, RewriteGivesThePredictedBytes) {
  const std::string dir = folder();
  const std::string file = dir + "/p.pxp", expected = dir + "/expected.pxp";
  writeBytes(file, fixture("\r\n"));
  writeBytes(expected, rewritten());
  rewrite(file);
  EXPECT_TRUE(sameBytes(file, expected));

  // The LF-only variant made by tr. With LF ends the value's final CR is the
  // line's last byte, so it is dropped as a line end; all else is the same.
  const std::string lf = dir + "/lf.pxp";
  writeBytes(dir + "/crlf.pxp", fixture("\r\n"));
  ASSERT_EQ(std::system(("tr -d '\\r' < '" + dir + "/crlf.pxp' > '" + lf + "'").c_str()), 0);
  std::string content = rewritten();
  // Deleting every CR also takes the one that belonged to the value, so the expected line has a
  // single CR, that of the new line end.
  content.replace(content.find("x\r\r\n"), 4, "x\r\n");
  writeBytes(dir + "/expected_lf.pxp", content);
  rewrite(lf);
  EXPECT_TRUE(sameBytes(lf, dir + "/expected_lf.pxp"));
  const std::string written = readBytes(lf);
  // The last byte of the expected content is the end byte, so it is cut off before comparing with
  // what was written ahead of the first 0x1A.
  EXPECT_EQ(written.substr(0, written.find('\x1A')), content.substr(0, content.size() - 1));
}

TEST(SectionKeyFormat, ValuesReadBackUnchanged) {
  const std::string file = folder() + "/v.slx";
  writeBytes(file, fixture("\r\n"));
  IPHPjio store(file.c_str(), 0, 100, 100);
  IString value;
  store.queryProjectData(const_cast<char *>("Last"), const_cast<char *>("val"), value);
  // Only the CR of the line end is taken off when reading; the one before it still belongs to the
  // value.
  EXPECT_EQ(value.str(), std::string("v\n\\") + '\0' + "\x1A" + "x\r");
  // An empty key name is a real key, the one stored as "+=x", unlike a null key, which asks for
  // the list of names.
  store.queryProjectData(const_cast<char *>("Sect A"), const_cast<char *>(""), value);
  EXPECT_EQ(value, "x");
  store.queryProjectData(const_cast<char *>("Sect A"), const_cast<char *>("a"), value);
  // The line is split at its first "=", so the rest, "b=c", is the value. The later "+a=" is not
  // seen by the query.
  EXPECT_EQ(value, "b=c"); // the first key of that name
}

TEST(SectionKeyFormat, EscapesBothWays) {
  _IPHPJIORecord record{2, "+k", ""};
  const std::string raw = std::string("a\nb\\c") + '\0' + "d\x1A\r";
  // The size is passed because the data holds a NUL. 0x1A has to be escaped too, since a raw one
  // would end the file for the reader.
  IPHPjio::binToASCII(&record, raw.data(), raw.size());
  EXPECT_EQ(record.value, "a\\nb\\\\c\\0d\\e\r");
  IString back;
  IPHPjio::ASCIIToBin(&record, back);
  EXPECT_EQ(back.str(), raw);
  // An unknown escape gives the character after the backslash, and a lone backslash at the end
  // gives a NUL.
  const std::pair<std::string, std::string> rows[] = {
      {"\\q", "q"}, {"ab\\", std::string("ab") + '\0'}, {"", ""}};
  for (const auto &[text, want] : rows) {
    record.value = text;
    IPHPjio::ASCIIToBin(&record, back);
    EXPECT_EQ(back.str(), want) << text;
  }
}

TEST(SectionKeyFormat, AShorterRewriteLeavesNothingBehindItsEnd) {
  const std::string file = folder() + "/s.pxp";
  writeBytes(file, "-A\r\n+k=a long value that will go\r\n-B\r\n+x=y\r\n\x1A");
  {
    IPHPjio store(file.c_str(), 2, 100, 100);
    // Null data removes the key, and the final 1 defers the write. The 0 in the next call writes
    // at once and takes this pending removal along, which leaves section B without keys.
    store.writeProjectData(const_cast<char *>("B"), const_cast<char *>("x"), nullptr, 0, 1);
    store.writeProjectData(const_cast<char *>("A"), const_cast<char *>("k"),
                           const_cast<char *>("s"), 1, 0);
    // Written once now; the destructor, with nothing new, does not write again.
    EXPECT_EQ(readBytes(file), "-A\r\n+k=s\r\n-B\r\n\x1A");
    // Replacing the file while the store is open makes an unwanted second write visible once the
    // block ends.
    writeBytes(file, "changed behind the store's back");
  }
  EXPECT_EQ(readBytes(file), "changed behind the store's back");
  // A file that holds older records behind its end byte (written before the rewrite was cut)
  // reads up to the end byte and is written back without them.
  writeBytes(file, "-A\r\n+date=1\r\n\x1A+date=2\r\n+time=3\r\n\x1A");
  {
    IPHPjio again(file.c_str(), 2, 100, 100);
    IString keys;
    again.queryProjectData(const_cast<char *>("A"), nullptr, keys);
    // Each name ends with a NUL, and "time" is missing because it lies behind the first end byte.
    EXPECT_EQ(keys.str(), std::string("date\0", 5));
    // This change is deferred, so it reaches the file only when the store is destroyed at the end
    // of the block.
    again.writeProjectData(const_cast<char *>("A"), const_cast<char *>("date"),
                           const_cast<char *>("4"), 1, 1);
  }
  EXPECT_EQ(readBytes(file), "-A\r\n+date=4\r\n\x1A");
}

TEST(SectionKeyFormat, EmptyFilesAndEmptyModels) {
  const std::string dir = folder();
  // An empty file, one whose first byte is the end byte, and one with only blank lines all load as
  // a model without sections.
  for (const std::string &content :
       {std::string(), std::string("\x1A-A\r\n+k=v\r\n"), std::string("\r\n\r\n\x1A")}) {
    writeBytes(dir + "/e.pxp", content);
    {
      IPHPjio store((dir + "/e.pxp").c_str(), 2, 100, 100);
      // Starts at a wrong value to prove that the query sets it. The result 1 is just the NUL that
      // closes an empty name list.
      IPH_ULONG length = 99;
      store.queryProjectDataLen(nullptr, nullptr, &length);
      EXPECT_EQ(length, 1u);
      store.writeOutFile();
    }
    const std::string bytes = readBytes(dir + "/e.pxp");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, "\x1A");
  }
}

TEST(SectionKeyFormat, CommentBeforeNextSectionBelongsToTheSection) {
  const std::string file = folder() + "/c.pxp";
  writeBytes(file, "-A\r\n+k=v\r\n* note\r\n-B\r\n\x1A");
  {
    IPHPjio store(file.c_str(), 2, 100, 100);
    // The new key goes behind the note, at the end of section A, and not between "+k" and its
    // comment.
    store.writeProjectData(const_cast<char *>("A"), const_cast<char *>("n"),
                           const_cast<char *>("1"), 1, 1);
  }
  EXPECT_EQ(readBytes(file), "-A\r\n+k=v\r\n* note\r\n+n=1\r\n-B\r\n\x1A");
}

TEST(SectionKeyFormat, ProductFileStopsTheReading) {
  const std::string dir = folder();
  // The file name is found in any case, within a longer value and under a key that merely begins
  // with "type". The message shows the whole value in upper case.
  const std::pair<std::string, std::string> rows[] = {
      {"+TYPE=c:\\x\\drcpp.slx", "C:\\X\\DRCPP.SLX"},
      {"+types=pre DrCpp.Slx post", "PRE DRCPP.SLX POST"},
  };
  for (const auto &[line, insert] : rows) {
    writeBytes(dir + "/cpp.pxp", "-Project\r\n" + line + "\r\n+after=1\r\n\x1A");
    // Reader and writer must both stop in the constructor, so neither mode gives the caller a
    // store.
    for (IPH_ULONG mode : {0u, 2u}) {
      try {
        IPHPjio store((dir + "/cpp.pxp").c_str(), mode, 100, 100);
        ADD_FAILURE() << line;
      } catch (const IPHFoundCPPSLX &e) {
        EXPECT_EQ(IString(e.text()), IPHMessageText(16386, insert.c_str()));
        EXPECT_EQ(e.errorId(), 0u);
      }
    }
    // Nothing was held: a writer opens at once.
    writeBytes(dir + "/cpp.pxp", "-Project\r\n\x1A");
    IPHPjio writer((dir + "/cpp.pxp").c_str(), 2, 100, 100);
  }
}

} // namespace
