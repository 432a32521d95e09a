// The parameter formats against an independent rendering in Python.
#include "msg_format.hpp"
#include "msg_shared.hpp"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

class Formats : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    HINSTANCE library = LoadLibraryA("ORXDRQ1");
    ASSERT_NE(library, nullptr);
    setResourceLibrary(library);
  }

  static std::string text(unsigned number) {
    char buffer[256];
    loadText(number, buffer);
    return buffer;
  }

  static std::string format(int index, uint32_t value) {
    char *out = nullptr;
    MsgFmtQueryEntry(index)->formatter(value, &out);
    std::string text = out;
    MsgFree(out);
    return text;
  }
};

std::string json_string(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

} // namespace

TEST_F(Formats, EveryFormatMatchesTheOracle) {
  const char *values[] = {"0",          "1",          "0x7FFF",     "0x8000",
                          "0xFFFF0001", "0xFFFFFFFF", "0x12345678", "0x00410009",
                          "0x0041000D", "0x00880041", "0x80010000"};
  std::string json = "{";
  for (unsigned n : {11313u, 11314u, 11315u, 11317u, 11318u, 11319u, 12002u, 12003u})
    json += "\"" + std::to_string(n) + "\": " + json_string(text(n)) + ", ";
  for (unsigned n = 12020; n <= 12074; ++n)
    json += "\"" + std::to_string(n) + "\": " + json_string(text(n)) + (n < 12074 ? ", " : "");
  json += "}";
  std::string input = ::testing::TempDir() + "/formats_texts.json";
  std::ofstream(input) << json;
  std::string command = std::string("/usr/bin/python3 ") + std::getenv("FORMATS_ORACLE");
  for (const char *v : values)
    command += std::string(" ") + v;
  int status = 0;
  std::istringstream oracle(tool_output(command + " < " + input, &status));
  ASSERT_EQ(status, 0);
  int lines = 0;
  std::string line;
  while (std::getline(oracle, line)) {
    std::istringstream fields(line);
    int index;
    std::string value;
    fields >> index >> value;
    size_t text_at = line.find(' ', line.find(' ') + 1) + 1;
    std::string expected = line.substr(text_at);
    EXPECT_EQ(format(index, static_cast<uint32_t>(std::stoul(value, nullptr, 0))), expected)
        << "format " << index << " of " << value;
    ++lines;
  }
  EXPECT_EQ(lines, 38 * static_cast<int>(std::size(values)));
}

TEST_F(Formats, PartsThatCallersRelyOn) {
  std::string prefix = text(11313), sep = text(11314), sep2 = text(11315);
  EXPECT_EQ(format(4, 0xFFFF0001), "-1" + sep + sep2 + "1");
  EXPECT_EQ(format(3, 0x1A2B), prefix + "00001A2B");
  EXPECT_EQ(format(3, 0xFFFFFFFF), prefix + "FFFFFFFF");
  EXPECT_EQ(format(5, 0x00418000), "65.500000");
  EXPECT_EQ(format(5, 0xFFFF4000), "-0.750000");
  EXPECT_EQ(format(7, 0x8001FFFF), "-1" + sep + "-32767");
  EXPECT_EQ(format(36, 0x12345678), "");
  EXPECT_EQ(MsgFmtQueryCount(), 38);
}

TEST_F(Formats, GivenTextIsReusedAndCut) {
  char *out = static_cast<char *>(MsgAlloc(256, 1));
  char *given = out;
  MsgFmtQueryEntry(0)->formatter(0x12345678, &out);
  EXPECT_EQ(out, given);
  EXPECT_EQ(std::string(out), text(11313) + "12345678");
  MsgFree(out);
}

TEST_F(Formats, NamesComeFromTheirTexts) {
  MsgFmtLoadNames();
  struct Case {
    int index;
    unsigned text;
  } cases[] = {{0, 11900}, {5, 11905}, {6, 11908}, {35, 11937}, {36, 11906}, {37, 11907}};
  for (auto c : cases) {
    EXPECT_EQ(MsgFmtQueryEntry(c.index)->nameTextId, c.text);
    EXPECT_EQ(std::string(MsgFmtQueryEntry(c.index)->name), text(c.text));
    EXPECT_FALSE(text(c.text).empty());
  }
}
