// Every message number the macro preprocessor issues has a text in its catalog: a number
// without one is printed bare, with its inserts only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The code of a source without its comments and string literals.
std::string codeOf(const std::string &source) {
  static const std::regex block(R"(/\*[\s\S]*?\*/)"), line(R"(//[^\n]*)"),
      literal(R"("(\\.|[^"\\\n])*")");
  return std::regex_replace(std::regex_replace(std::regex_replace(source, block, " "), line, " "),
                            literal, "\"\"");
}

// The numbers of the message range (8000 to 9999) in the code, by the sources they are in.
std::map<int, std::set<std::string>> issuedNumbers(const fs::path &root) {
  // Numbers in that range that are no message: a storage block's size, and the bounds of
  // the severity ranges.
  static const std::set<int> kNotMessages = {8180, 8300, 8600, 9000, 9300};
  static const std::regex number(R"((^|[^\w.])([89]\d{3})(?![\w.]))");
  std::map<int, std::set<std::string>> found;
  for (const char *folder : {"src", "include"})
    for (const auto &entry : fs::directory_iterator(root / folder)) {
      const std::string code = codeOf(readAll(entry.path()));
      for (std::sregex_iterator it(code.begin(), code.end(), number), end; it != end; ++it) {
        const int n = std::stoi((*it)[2]);
        if (!kNotMessages.count(n))
          found[n].insert(entry.path().filename().string());
      }
    }
  return found;
}

std::set<int> catalogNumbers(const fs::path &catalog) {
  std::set<int> numbers;
  std::istringstream lines(readAll(catalog));
  static const std::regex entry(R"(^(\d+) \S)");
  std::smatch m;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, m, entry))
      numbers.insert(std::stoi(m[1]));
  return numbers;
}

TEST(MessageTexts, EveryIssuedNumberHasAText) {
  const fs::path root = fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc" / "macro";
  const std::map<int, std::set<std::string>> issued = issuedNumbers(root);
  const std::set<int> texts = catalogNumbers(root / "messages" / "orxmf.msg");
  // The scan sees the messages at all: the run's own ones are there.
  ASSERT_GT(issued.size(), 150u);
  ASSERT_TRUE(issued.count(8003) && issued.count(9301));
  for (const auto &[n, files] : issued)
    EXPECT_TRUE(texts.count(n)) << "message " << n << " (issued in " << *files.begin()
                                << ") has no text in orxmf.msg";
}

// The catalog the programs read is the one in the source tree.
TEST(MessageTexts, TheProgramsCatalogIsTheSourceTreesOne) {
  const fs::path source =
      fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc" / "macro" / "messages" / "orxmf.msg";
  EXPECT_EQ(readAll(fs::path(std::getenv("ORX_BIN_DIR")) / "orxmf.msg"), readAll(source));
}

} // namespace
