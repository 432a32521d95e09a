// The output record writer: line ends, indentation, the right margin and the OUTSOURCE listing.
#include "sql_fixture.hpp"

#include <cstring>

namespace sqlpp::test {
namespace {

// Runs WRITE on a state over the test compiler; the records it handed over, one a line.
std::string written(void (*write)(SQLPP_STATE &), bool outsource = false,
                    std::string *listing = nullptr) {
  // The lambda given to the compiler captures nothing, so the writer and the listing flag reach it
  // through statics. They are set again on each call, and calls must not be nested.
  static void (*current)(SQLPP_STATE &) = nullptr;
  static bool listed = false;
  current = write;
  listed = outsource;
  pp::test::PpTestCompiler compiler;
  compiler.setProfile(pp::test::Profile::Strict);
  compiler.run([](PP_CONTROL_BLOCK *control) {
    auto s = std::make_unique<SQLPP_STATE>();
    s->control = control;
    s->left_less_one = 1;
    s->right_margin = 72;
    s->options.outsource = listed;
    s->print.length = PP_LEN_PRINT;
    s->get.length = s->release.length = PP_LEN_STORAGE;
    std::memset(s->buffer, ' ', sizeof s->buffer);
    current(*s);
    // The output storage is released inside the run, while the control block is in use and before
    // the state is destroyed.
    freeOutput(*s);
  });
  EXPECT_TRUE(compiler.findings().empty()) << compiler.findings().front();
  if (listing)
    *listing = compiler.listingStream();
  std::string out;
  std::istringstream lines(compiler.outputStream());
  std::string line;
  while (std::getline(lines, line)) {
    // A stream line is a prefix, " |", the record and a closing bar. For "x |AB|" bar is 1 and the
    // size 6, so two characters from offset 3 are taken. Trailing blanks survive, which the
    // indentation test needs.
    const size_t bar = line.find(" |");
    out += line.substr(bar + 2, line.size() - bar - 3) + "\n";
  }
  return out;
}

TEST(Writer, IndentationStartsEveryFollowingLine) {
  // The first record is not indented, because the indentation is applied to lines that follow a
  // line end. An empty line therefore becomes a record of four blanks.
  EXPECT_EQ(written([](SQLPP_STATE &s) {
              s.indentation = 4;
              writeText(s, "AB\r\nCD\r\n\r\n");
            }),
            "AB\n    CD\n    \n");
}

TEST(Writer, LineFeedAloneEndsNothingAndAnUnendedLineStaysBehind) {
  // Only the pair \r\n completes a record. The single line feed disappears and joins A and B, and
  // C is never handed over, not even by freeOutput.
  EXPECT_EQ(written([](SQLPP_STATE &s) { writeText(s, "A\nB\r\nC"); }), "AB\n");
}

TEST(Writer, LongLineContinuesAtTheLeftMargin) {
  // Four blanks and 68 characters fill the 72 columns. The remaining 70 - 68 = 2 characters
  // continue after one blank, which is left_less_one, and not after the indentation.
  EXPECT_EQ(written([](SQLPP_STATE &s) {
              s.indentation = 4;
              writeText(s, "\r\n" + std::string(70, 'X') + "\r\n");
            }),
            "\n    " + std::string(68, 'X') + "\n " + std::string(2, 'X') + "\n");
}

TEST(Writer, OutsourceListsTheRecordWithItsPosition) {
  std::string listing;
  written(
      [](SQLPP_STATE &s) {
        const char text[] = " X = 1;";
        // The length 7 leaves out the terminator of the array. The arguments 12 and 0 appear in
        // the listing as position 12.1.
        putRecord(s, text, 7, 12, 0);
      },
      true, &listing);
  EXPECT_NE(listing.find("   12.1   | X = 1;"), std::string::npos) << listing;
}

} // namespace
} // namespace sqlpp::test
