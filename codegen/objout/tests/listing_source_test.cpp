// The source lines of the listing: each new line item's text from its source
// file, with rewinding, include files, missing files and long lines.
#include "cgtest/support.h"

#include "driver/options.h"
#include "objout/listing.h"
#include "select/insn.h"
#include "select/source_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Line {
  uint32_t number;
  uint16_t file = 0;
};

std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

class ListingSource : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    lst_reset();
    line_items_reset();
    source_files_reset();
    dir_ = cgtest::temp_dir() + "/listing_source";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    lst_reset();
    line_items_reset();
    source_files_reset();
    cgtest::reset_all();
  }

  std::string path(const std::string &name) const { return dir_ + "/" + name; }

  // Names file `index` of the unit's file table.
  void name_file(int32_t index, const std::string &name) {
    cg_record_source_file(index, name.data(), static_cast<uint16_t>(name.size()));
  }

  // Lists one instruction per line, in order, into both listings; answers
  // the assembler listing and checks that the code listing holds the same.
  std::string list(const std::vector<Line> &lines) {
    std::string asm_name = path("u.asm"), cod_name = path("u.cod");
    lst_open_secondary(asm_name.c_str());
    lst_open_primary(cod_name.c_str());
    lst_select_writers();
    for (const Line &l : lines) {
      MachInsn m{};
      m.op = I_NOP;
      m.line = cg_note_source_line(0, l.number, 0, l.file);
      lst_source_lines(&m);
    }
    lst_close_sources();
    lst_append_temp_secondary();
    lst_append_temp_primary();
    std::string text = file_text(asm_name);
    EXPECT_EQ(file_text(cod_name), text);
    return text;
  }

  std::string dir_;
};

std::string comment(uint32_t number, const std::string &text) {
  return "\r\n; " + std::to_string(number) + " " + text + "\r\n";
}

TEST_F(ListingSource, LinesForwardBackwardAndRepeated) {
  struct Case {
    const char *what;
    std::string source;
    std::vector<Line> lines;
    std::vector<std::pair<uint32_t, std::string>> shown;
  };
  const std::string lf = "one\ntwo\nthree\nfour\nfive\n";
  const std::string crlf = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
  const std::vector<Case> cases = {
      {"forward, LF", lf, {{1}, {3}, {5}}, {{1, "one"}, {3, "three"}, {5, "five"}}},
      {"forward, CRLF", crlf, {{2}, {4}}, {{2, "two"}, {4, "four"}}},
      {"backward rewinds",
       lf,
       {{4}, {2}, {5}, {1}},
       {{4, "four"}, {2, "two"}, {5, "five"}, {1, "one"}}},
      {"backward rewinds, CRLF", crlf, {{3}, {1}}, {{3, "three"}, {1, "one"}}},
      // Two instructions of one item show its line once.
      {"same item once", lf, {{2}, {2}, {3}}, {{2, "two"}, {3, "three"}}},
      {"last line without line feed", "a\nlast", {{1}, {2}}, {{1, "a"}, {2, "last"}}},
      {"last line CRLF without line feed", "a\r\nlast\r", {{2}}, {{2, "last"}}},
      {"lines past the end are empty", "a\n", {{1}, {3}}, {{1, "a"}, {3, ""}}},
      {"empty lines and a lone carriage return",
       "\n\r\nx\ry\n",
       {{1}, {2}, {3}},
       {{1, ""}, {2, ""}, {3, "x\ry"}}},
  };
  for (const Case &c : cases) {
    lst_reset();
    line_items_reset();
    source_files_reset();
    put_file(path("u.pli"), c.source);
    name_file(0, path("u.pli"));
    std::string want;
    for (const auto &[number, text] : c.shown)
      want += comment(number, text);
    EXPECT_EQ(list(c.lines), want) << c.what;
  }
}

TEST_F(ListingSource, MissingFileShowsLineNumbers) {
  name_file(0, path("absent.pli"));
  name_file(1, path("absent.inc"));
  EXPECT_EQ(list({{7}, {3}, {9, 1}, {4}}), "\r\n; Source Line: 7\r\n"
                                           "\r\n; Source Line: 3\r\n"
                                           "\r\n; Source File: " +
                                               path("absent.inc") +
                                               " -- Source Line: 9\r\n"
                                               "\r\n; Source Line: 4\r\n");
}

TEST_F(ListingSource, NameTriedAfterItsDrivePrefix) {
  put_file(path("u.pli"), "alpha\nbeta\n");
  name_file(0, "C:" + path("u.pli"));
  EXPECT_EQ(list({{2}}), comment(2, "beta"));
}

// Include files: entering one keeps the place in the including file, leaving
// it returns there; after the including file was rewound, a second visit to
// the include file still returns to the right place.
TEST_F(ListingSource, IncludeEnteredAndLeft) {
  put_file(path("main.pli"), "m1\nm2\nm3\nm4\nm5\nm6\n");
  put_file(path("inc.pli"), "i1\ni2\ni3\n");
  name_file(0, path("main.pli"));
  name_file(1, path("inc.pli"));
  std::string got = list({{2}, {1, 1}, {3, 1}, {3}, {1}, {2}, {2, 1}, {5}, {6}});
  EXPECT_EQ(got, comment(2, "m2") + comment(1, "i1") + comment(3, "i3") + comment(3, "m3") +
                     comment(1, "m1") + comment(2, "m2") + comment(2, "i2") + comment(5, "m5") +
                     comment(6, "m6"));
}

TEST_F(ListingSource, MissingIncludeBetweenReadableLines) {
  put_file(path("main.pli"), "m1\nm2\nm3\n");
  name_file(0, path("main.pli"));
  name_file(1, "gone.inc");
  EXPECT_EQ(list({{1}, {4, 1}, {3}}), comment(1, "m1") +
                                          "\r\n; Source File: gone.inc -- Source Line: 4\r\n" +
                                          comment(3, "m3"));
}

// Lines longer than the stream's slack, and lines that cross the 8192-byte
// reads, including a CRLF split between two reads.
TEST_F(ListingSource, LongLinesAndReadBoundaries) {
  for (size_t first : {550u, 552u, 553u, 600u, 8190u, 8191u, 8192u, 20000u}) {
    lst_reset();
    line_items_reset();
    source_files_reset();
    std::string a(first, 'a'), b(700, 'b');
    put_file(path("u.pli"), a + "\r\n" + b + "\r\nshort\r\n");
    name_file(0, path("u.pli"));
    EXPECT_EQ(list({{1}, {2}, {3}, {1}}),
              comment(1, a) + comment(2, b) + comment(3, "short") + comment(1, a))
        << first;
  }
}

// Source-language code 5 numbers its comments by the line statement's datum,
// and an unreadable include file's lines by the statement's constant.
TEST_F(ListingSource, LanguageFiveShowsTheStatementsNumbers) {
  backend_options.source_language = 5;
  put_file(path("u.pli"), "one\ntwo\n");
  name_file(0, path("u.pli"));
  name_file(1, "gone.inc");
  std::string asm_name = path("u.asm");
  lst_open_secondary(asm_name.c_str());
  lst_select_writers();
  MachInsn m{};
  m.op = I_NOP;
  m.line = cg_note_source_line(77, 2, 1234, 0);
  lst_source_lines(&m);
  m.line = cg_note_source_line(88, 5, 4321, 1);
  lst_source_lines(&m);
  lst_close_sources();
  lst_append_temp_secondary();
  EXPECT_EQ(file_text(asm_name),
            comment(1234, "two") + "\r\n; Source File: gone.inc -- Source Line: 88\r\n");
}

TEST_F(ListingSource, PlabAndNoItemListNothing) {
  put_file(path("u.pli"), "x\n");
  name_file(0, path("u.pli"));
  std::string asm_name = path("p.asm");
  lst_open_secondary(asm_name.c_str());
  lst_select_writers();
  MachInsn m{};
  m.op = I_PLAB;
  m.line = cg_note_source_line(0, 1, 0, 0);
  lst_source_lines(&m);
  m.op = I_NOP;
  m.line = 0;
  lst_source_lines(&m);
  lst_close_sources();
  lst_append_temp_secondary();
  EXPECT_EQ(file_text(asm_name), "");
}

// A source file that cannot be sought (a pipe) ends the run with message 9
// when a backward line needs a rewind.
TEST_F(ListingSource, SeekFailureEndsTheRun) {
  EXPECT_EXIT(
      {
        ::dup2(2, 1); // messages go to standard output
        int fds[2];
        if (::pipe(fds) != 0)
          std::_Exit(1);
        if (::write(fds[1], "a\nb\n", 4) != 4)
          std::_Exit(1);
        name_file(0, "/proc/self/fd/" + std::to_string(fds[0]));
        list({{2}, {1}});
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(16), "4009");
}

// A failed close names the file (message 16).
TEST_F(ListingSource, CloseFailureEndsTheRun) {
  put_file(path("u.pli"), "x\n");
  name_file(0, path("u.pli"));
  EXPECT_EXIT(
      {
        ::dup2(2, 1); // messages go to standard output
        std::string asm_name = path("c.asm");
        lst_open_secondary(asm_name.c_str());
        lst_select_writers();
        MachInsn m{};
        m.op = I_NOP;
        m.line = cg_note_source_line(0, 1, 0, 0);
        lst_source_lines(&m);
        // Close the source file behind the listing's back.
        for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
          std::error_code ec;
          if (std::filesystem::read_symlink(e.path(), ec) == std::filesystem::path(path("u.pli")))
            ::close(std::stoi(e.path().filename().string()));
        }
        lst_close_sources();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(16), "4016");
}

} // namespace
