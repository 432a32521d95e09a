// cxxpp --listing: the source lines it reads, diagnostics under their lines, the include table
// and the summary.
#include "cxxpp_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using cxxpptest::capture;
using cxxpptest::cxxpp;
using cxxpptest::env;

namespace fs = std::filesystem;

// A fresh folder for one case.
fs::path folder(const std::string &name) {
  fs::path dir = fs::path(env("ORX_TEST_TMPDIR")) / name;
  fs::create_directories(dir);
  return dir;
}

void write(const fs::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> linesOf(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

std::string longLine() {
  std::string text = "int long_one = 0";
  while (text.size() < 199)
    text += " + 1";
  text.resize(199);
  return text + ";";
}

// The text after a source line's prefix (13 columns) without the closing marker.
std::string sourceText(const std::string &line) {
  if (line.size() < 14)
    return "";
  std::string t = line.substr(13);
  if (!t.empty() && t.back() == '|')
    t.pop_back();
  while (!t.empty() && t.back() == ' ')
    t.pop_back();
  return t;
}

struct Listed {
  int status;
  std::vector<std::string> lines;
};

Listed run(const fs::path &dir, const std::string &switches = "") {
  const fs::path out = dir / "out.lst";
  const auto o = capture("cd " + dir.string() + " && " + cxxpp() + " --listing " + out.string() +
                         switches + " f.c >/dev/null 2>&1");
  return {o.status, linesOf(out)};
}

// The lines from the cross reference's caption to its end (none without one).
// The cross-reference block expected for ROWS of (name, where declared), in order: a name of
// 20 characters or more stands on its own line.
std::vector<std::string> xrefBlock(const std::vector<std::pair<std::string, std::string>> &rows) {
  std::vector<std::string> block = {"Cross reference", "Identifier          File:Line(kind)",
                                    "                    D declared, R referenced, M modified", ""};
  for (const auto &[name, where] : rows) {
    if (name.size() >= 20) {
      block.push_back(name);
      block.push_back(std::string(36, ' ') + where);
    } else {
      std::string line = name;
      line.resize(20, ' ');
      block.push_back(line + where);
    }
    block.push_back(std::string(20, ' '));
    block.push_back("");
  }
  block.push_back("End of cross reference");
  return block;
}

std::vector<std::string> crossReference(const std::vector<std::string> &lines) {
  auto begin = std::find(lines.begin(), lines.end(), "Cross reference");
  auto end = std::find(begin, lines.end(), "End of cross reference");
  if (begin == lines.end() || end == lines.end())
    return {};
  return {begin, end + 1};
}

TEST(CxxppListing, SourceLinesIncludeTableAndSummary) {
  const fs::path dir = folder("listing");
  write(dir / "a.h", "int from_a;\n");
  const std::string text = longLine();
  write(dir / "f.c", "#include \"a.h\"\nint first;\n" + text + "\n#include \"a.h\"\nint last;\n");
  const Listed l = run(dir);
  ASSERT_EQ(l.status, 0);
  ASSERT_FALSE(l.lines.empty());
  EXPECT_EQ(l.lines[0].rfind("\f", 0), 0u); // the first page header

  // The lines in the order read: each include line before the included file's lines.
  std::vector<std::string> listed;
  for (const std::string &line : l.lines)
    if (std::regex_search(line, std::regex(R"(^( {5}| {3}\d) +\d+ [|+])")))
      listed.push_back(sourceText(line));
  const std::vector<std::string> expected = {"#include \"a.h\"",
                                             "int from_a;",
                                             "int first;",
                                             text.substr(0, 96) + "\\",
                                             text.substr(96, 96) + "\\",
                                             text.substr(192),
                                             "#include \"a.h\"",
                                             "int from_a;",
                                             "int last;"};
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(text.substr(192).size(), 8u);

  // The include table names a.h once.
  auto begin = std::find(l.lines.begin(), l.lines.end(), "Include files");
  auto end = std::find(l.lines.begin(), l.lines.end(), "End of include files");
  ASSERT_NE(begin, l.lines.end());
  ASSERT_NE(end, l.lines.end());
  const auto entries = std::count_if(begin, end, [](const std::string &line) {
    return std::regex_match(line, std::regex(R"( {19} {3}1 {7}a\.h)"));
  });
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(std::distance(begin, end), 3); // its caption, its heading and one file

  // The summary comes last.
  EXPECT_NE(std::find(end, l.lines.end(), "Message summary"), l.lines.end());
  EXPECT_EQ(l.lines.back(), "End of message summary");
}

TEST(CxxppListing, ADiagnosticStandsUnderItsLineWithAMarkerAtItsColumn) {
  const fs::path dir = folder("diagnostic");
  write(dir / "f.c", "int a;\n#bogus thing\nint b;\n");
  const Listed l = run(dir);
  auto at = std::find_if(l.lines.begin(), l.lines.end(), [](const std::string &line) {
    return sourceText(line) == "#bogus thing";
  });
  ASSERT_NE(at, l.lines.end());
  ASSERT_GE(std::distance(at, l.lines.end()), 3);
  const std::string marker = *(at + 1);
  EXPECT_TRUE(std::regex_match(marker, std::regex(R"( {12}\|=*\^)"))) << marker;
  EXPECT_NE((at + 2)->find("f.c(2:"), std::string::npos) << *(at + 2);
  // The marker's caret stands under the column the message names.
  std::smatch m;
  const std::string message = *(at + 2);
  ASSERT_TRUE(std::regex_search(message, m, std::regex(R"(\(2:(\d+)\))")));
  EXPECT_EQ(marker.size() - 13, static_cast<size_t>(std::stoi(m[1])));
  EXPECT_EQ(sourceText(*(at + 3)), "int b;");
  // The message is counted in the summary's list.
  const auto listedInSummary = std::count_if(l.lines.begin(), l.lines.end(), [](const auto &s) {
    return s.find("( 0:2 )") != std::string::npos;
  });
  EXPECT_EQ(listedInSummary, 1);
}

TEST(CxxppListing, EveryFullPageIsFollowedByTheNextPageHeader) {
  const fs::path dir = folder("pages");
  std::string text;
  for (int i = 0; i < 150; ++i)
    text += "int v" + std::to_string(i) + ";\n";
  write(dir / "f.c", text);
  const Listed l = run(dir);
  std::vector<size_t> headers;
  for (size_t i = 0; i < l.lines.size(); ++i)
    if (l.lines[i].rfind("\f", 0) == 0)
      headers.push_back(i);
  ASSERT_GE(headers.size(), 3u); // two full pages of source, then the summary's page
  for (size_t i = 0; i + 1 < headers.size(); ++i) {
    const size_t page = headers[i + 1] - headers[i];
    if (i + 2 < headers.size())
      EXPECT_EQ(page, 60u) << "page " << i + 1;
    else
      EXPECT_LE(page, 60u);
  }
  // The source headings repeat on each page of source lines.
  EXPECT_EQ(l.lines[headers[1] + 1], "Source");
}

TEST(CxxppListing, TheCrossReferenceListsTheDeclaredNames) {
  const fs::path dir = folder("xref");
  write(dir / "a.h", "int from_header;\n");
  write(dir / "f.c", "#include \"a.h\"\nint name_of_twenty_chars;\nlong shorter, *second;\n"
                     "char nineteen_characters;\n");
  const Listed full = run(dir, " --xref-full");
  ASSERT_EQ(full.status, 0);
  // By name; a name of 20 characters or more stands on its own line.
  const std::vector<std::string> expected = xrefBlock({{"from_header", "  1:1   (D)"},
                                                       {"name_of_twenty_chars", "  0:2   (D)"},
                                                       {"nineteen_characters", "  0:4   (D)"},
                                                       {"second", "  0:3   (D)"},
                                                       {"shorter", "  0:3   (D)"}});
  EXPECT_EQ(crossReference(full.lines), expected);
  // The source lines are listed before it, the summary after it.
  auto xref = std::find(full.lines.begin(), full.lines.end(), "Cross reference");
  auto source = std::find_if(full.lines.begin(), full.lines.end(), [](const std::string &line) {
    return sourceText(line) == "char nineteen_characters;";
  });
  EXPECT_LT(source, xref);
  EXPECT_NE(std::find(xref, full.lines.end(), "Message summary"), full.lines.end());

  // Only referenced names: a declaration alone is not a reference.
  const Listed referenced = run(dir, " --xref");
  ASSERT_EQ(referenced.status, 0);
  EXPECT_EQ(crossReference(referenced.lines), xrefBlock({}));
  // Without the switch the listing has no cross reference.
  EXPECT_TRUE(crossReference(run(dir).lines).empty());
}

TEST(CxxppListing, FunctionsAndTypedefNamesStandInTheFullCrossReference) {
  const fs::path dir = folder("xref-decls");
  write(dir / "hello.h", "int greet(const char *who, int version);\n");
  write(dir / "f.c", "#include \"hello.h\"\ntypedef unsigned long count_t;\ncount_t total;\n"
                     "extern int counter;\n");
  const Listed full = run(dir, " --xref-full");
  ASSERT_EQ(full.status, 0);
  // A function declaration that is no definition is a redeclaration: listed as referenced.
  const std::vector<std::string> expected = xrefBlock({{"count_t", "  0:2   (D) typedef"},
                                                       {"counter", "  0:4   (D)"},
                                                       {"greet", "  1:1   (R)"},
                                                       {"total", "  0:3   (D)"}});
  EXPECT_EQ(crossReference(full.lines), expected);
}

// A missing catalog is reported once, and the listing is written without its captions: the
// report of the first missing caption, which itself lists source lines under captions, once
// waited for ever on the captions' lock.
TEST(CxxppListing, WithoutItsCatalogTheRunReportsItAndEnds) {
  const fs::path dir = folder("no-catalog");
  write(dir / "f.c", "int first;\nint second;\n");
  fs::copy_file(cxxpp(), dir / "cxxpp", fs::copy_options::overwrite_existing);
  const auto o =
      capture("cd " + dir.string() + " && ./cxxpp --listing out.lst --xref-full f.c 2>&1");
  EXPECT_EQ(o.status, 1) << o.text;
  EXPECT_NE(o.text.find("cxxpp: 3000 [zkpwmsg.dll]"), std::string::npos) << o.text;
  const std::vector<std::string> lines = linesOf(dir / "out.lst");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "                      0:2   ()"), lines.end());
}

TEST(CxxppListing, WithoutTheSwitchNoListingIsMade) {
  const fs::path dir = folder("none");
  write(dir / "f.c", "#include \"b.h\"\nint x;\n#bogus\n");
  write(dir / "b.h", "int y;\n");
  const auto o = capture("cd " + dir.string() + " && " + cxxpp() + " f.c 2>/dev/null");
  EXPECT_NE(o.text.find("int x;"), std::string::npos);
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b.h", "f.c"}));
}

} // namespace
