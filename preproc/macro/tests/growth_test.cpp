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

} // namespace macro_growth
