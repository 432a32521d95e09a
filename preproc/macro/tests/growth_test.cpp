// ppdrive runs macro.so on sources of a shape at two sizes: the larger writes about twice the
// listing, never the square (macro_growth_bench times the two).
#include "doubling.h"
#include "growth_shapes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace macro_growth {

namespace fs = std::filesystem;

std::string textOfFile(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MacroGrowth, TwiceTheInputWritesAboutTwiceTheListing) {
  const fs::path dir = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "macro_growth";
  fs::create_directories(dir);
  const std::string bin = std::getenv("ORX_BIN_DIR");
  for (const Shape &shape : kGrowthShapes) {
    doubling::Run size[2];
    for (int i = 0; i < 2; ++i) {
      const std::string index = std::to_string(i);
      std::ofstream(dir / ("s" + index + ".pli"), std::ios::binary)
          << shape.source(shape.pieces << i);
      size[i] = doubling::run(ppdriveCommand(bin, shape, index), "/dev/null",
                              (dir / ("out" + index + ".txt")).string(), dir.string());
    }
    uintmax_t listed[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const int n = shape.pieces << i;
      const std::string index = std::to_string(i);
      // ppdrive ends with the preprocessor's return code, which it prints.
      const std::string printed = textOfFile(dir / ("out" + index + ".txt"));
      const size_t at = printed.find("return code ");
      ASSERT_NE(at, std::string::npos) << shape.name << " " << n << ": " << printed;
      ASSERT_EQ(size[i].status, std::atoi(printed.c_str() + at + 12)) << shape.name << " " << n;
      const std::string listing = textOfFile(dir / ("list" + index + ".txt"));
      EXPECT_NE(listing.find(shape.listed), std::string::npos) << shape.name << " " << n;
      listed[i] = listing.size();
    }
    EXPECT_LE(listed[1], 5 * listed[0] / 2)
        << shape.name << ": " << listed[0] << " bytes listed, then " << listed[1];
  }
}

// Many variables declared one a line, as the benchmark's declared variables, each given its own
// value and referred to in another order: each reference is replaced by its variable's value.
TEST(MacroGrowth, ManyDeclaredVariablesKeepTheirValues) {
  const fs::path dir = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "macro_declared";
  fs::create_directories(dir);
  const std::string bin = std::getenv("ORX_BIN_DIR");
  constexpr int kCount = 3000;
  std::string source;
  for (int i = 0; i < kCount; ++i)
    source += " %DCL V" + std::to_string(i) + " CHAR;\n";
  for (int i = 0; i < kCount; ++i) {
    const int k = (i * 7) % kCount; // every variable once, in another order
    source += " %V" + std::to_string(k) + " = 'C" + std::to_string(k) + "';\n";
  }
  for (int i = kCount - 1; i >= 0; --i)
    source += " R = V" + std::to_string(i) + ";\n";
  std::ofstream(dir / "s0.pli", std::ios::binary) << source;
  const Shape shape{"declared", "", 0, nullptr, ""};
  std::vector<std::string> command = ppdriveCommand(bin, shape, "0");
  command.push_back("--output");
  command.push_back("out.txt");
  const doubling::Run run =
      doubling::run(command, "/dev/null", (dir / "printed.txt").string(), dir.string());
  ASSERT_EQ(run.status, 0) << textOfFile(dir / "printed.txt");
  std::istringstream output(textOfFile(dir / "out.txt"));
  std::vector<std::string> texts;
  for (std::string line; std::getline(output, line);) {
    const size_t from = line.find("| ");
    const size_t to = line.rfind(" |");
    if (from != std::string::npos && to != std::string::npos && to > from)
      texts.push_back(line.substr(from + 2, line.find_last_not_of(' ', to) - from - 1));
  }
  ASSERT_EQ(texts.size(), static_cast<size_t>(kCount))
      << textOfFile(dir / "out.txt").substr(0, 400);
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(texts[static_cast<size_t>(i)], "R = C" + std::to_string(kCount - 1 - i) + ";") << i;
  fs::remove_all(dir);
}

} // namespace macro_growth
