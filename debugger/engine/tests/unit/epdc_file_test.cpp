// Source files of a part, read from temporary folders through the session's
// own search and file services.
#include "engine_fakes.hpp"
#include "model_fakes.hpp"

#include "epdc/session/engine_session.hpp"
#include "model/views/epdc_file.hpp"
#include "transport/engine_packets.hpp"
#include "transport/engine_transport.h"

#include "source_file_fakes.hpp"
#include "test_files.h"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Writes small source files into a temporary folder and checks what a file object reports about
// them: flags, counts, widths, line texts and search results. The object is built from scripted
// facts that give its name and folder, a fake part that logs calls, and a session. That session is
// connected on first use, which lets a test set environment variables beforehand. After prepare(),
// lines are fetched by number from 1, and a front end may then impose its own width and line
// range.
std::string dos_form(std::string path) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values. For
  // example, /src/a.c becomes \SRC\A.C.
  for (char &c : path)
    c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return path;
}

class EPDC_File_Test : public ::testing::Test {
protected:
  void SetUp() override {
    // Puts the shared fakes back to their defaults, so nothing set by an earlier test carries
    // over.
    fake_layers() = Fake_Layers();
    tmp = fresh_source_folder("files");
    fs::create_directories(tmp / "src");
    fs::create_directories(tmp / "obj");
  }
  void TearDown() override { remote_disconnect(); }

  // Connects once and keeps the pointer. After a remote_disconnect() the caller must null
  // session_, or the old pointer is handed out again. EXPECT is used since ASSERT cannot appear in
  // a function that returns a value.
  Engine_Session *session() {
    if (!session_) {
      EXPECT_EQ(remote_connect("", "", 1, nullptr), 0);
      session_ = connected_session();
    }
    return session_;
  }
  std::string write(const std::string &relative, const std::string &text) {
    fs::path path = tmp / relative;
    // Binary mode keeps each byte as given, and the temporary stream closes at the end of this
    // statement, so the text is on disk before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // A prepared file of the given text, named "name" in src/.
  std::unique_ptr<EPDC_File> prepared(const std::string &text, const char *name = "prog.c",
                                      uint8_t language = 2) {
    write(std::string("src/") + name, text);
    // The file object gets the address of facts, so facts must outlive it; as a fixture member it
    // outlives a file held by the test body.
    facts.name = name;
    facts.second = IString((tmp / "src").string() + "/");
    auto file = std::make_unique<EPDC_File>(&facts, &part, 0, session(), language, "prog.obj");
    file->prepare();
    return file;
  }
  // Drops the result of lines(); a test that needs the status calls lines() itself.
  std::vector<IString> texts_of(EPDC_File &file, uint32_t prefix, uint32_t first, uint32_t count) {
    std::vector<IString> texts;
    file.lines(texts, prefix, first, count);
    return texts;
  }

  fs::path tmp;
  Scripted_Facts facts;
  Call_Log log;
  Fake_Part part{7, nullptr, &log};
  Engine_Session *session_ = nullptr;
};

TEST_F(EPDC_File_Test, found_missing_and_substitute_hint) {
  write("src/found.c", "a\nb\n");
  write("obj/other.c", "x\ny\nz\n");
  struct {
    const char *name;
    const char *hint;      // under tmp, or none
    const char *part_name; // under tmp
    // 0xC0 is expected when the source is found and 0x40 when it is not.
    uint8_t flags;
    uint32_t lines;
  } cases[] = {
      {"found.c", "src/", "obj/found.obj", 0xC0, 2},
      {"missing.c", "src/", "obj/found.obj", 0x40, 0},
      {"other.c", nullptr, "obj/found.obj", 0xC0, 3}, // only the part's folder has it
      {"other.c", "src/", "src/found.obj", 0x40, 0},
  };
  for (const auto &c : cases) {
    // The cases share one part and one log, so each starts with an empty log.
    log.clear();
    facts.name = c.name;
    facts.second = c.hint ? IString((tmp / c.hint).string() + "/") : IString();
    EPDC_File file(&facts, &part, 2, session(), 2, IString((tmp / c.part_name).string()));
    // The constructor was given index 2; numbers start at 1, so this is file 3.
    EXPECT_EQ(file.number(), 3u);
    EXPECT_EQ(file.path().str(), c.name);
    file.prepare();
    EXPECT_EQ(file.flags(), c.flags) << c.name;
    EXPECT_EQ(file.line_count(), c.lines) << c.name;
    EXPECT_EQ(texts_of(file, 0, 1, 10).size(), c.lines) << c.name;
    // The part is told flag 8 only when the source was found; a missing source leaves the log
    // empty.
    EXPECT_EQ(log, c.flags == 0xC0 ? Call_Log{"part 7 flags 8"} : Call_Log{}) << c.name;
    EXPECT_EQ(file.recorded_name().str(), c.name);
    if (c.flags == 0xC0) {
      // The search answers the canonical form of the path.
      EXPECT_EQ(dos_form(file.path().str()),
                dos_form((tmp / (c.hint ? "src" : "obj") / c.name).string()));
    }
    // A second prepare does nothing.
    file.prepare();
    EXPECT_EQ(log.size(), c.flags == 0xC0 ? 1u : 0u);
  }
}

TEST_F(EPDC_File_Test, width_and_count_agree_with_wc) {
  std::string text = "int main(void)\n{\n  return 0;\n}\n\nstatic int a_rather_longer_line = 1;\n";
  auto file = prepared(text);
  ASSERT_EQ(file->flags(), 0xC0);
  std::string path = (tmp / "src" / "prog.c").string();
  // Redirecting the file into wc makes it print the bare number without a name. The longest line
  // has 36 characters, so the width must be 49.
  uint32_t longest = std::stoul(tool_output("wc -L < '" + path + "'"));
  uint32_t lines = std::stoul(tool_output("wc -l < '" + path + "'"));
  EXPECT_EQ(file->line_width(), longest + 13);
  EXPECT_EQ(file->line_count(), lines);
  IString line;
  // Prefix 5 puts the number right-aligned in five columns, then come a blank, the line with its
  // own two leading blanks, and a closing blank.
  ASSERT_TRUE(file->line_text(line, 5, 3));
  EXPECT_EQ(line.str(), "    3   return 0; ");
  EXPECT_FALSE(file->line_text(line, 5, lines + 1));
}

// A grid of 4 moves b to column 5, the next stop after a, so three blanks replace the tab.
// ORX_DBG_TAB of 8 puts in eight blanks here.
TEST_F(EPDC_File_Test, tab_settings_widen_and_expand) {
  struct {
    const char *variable;
    const char *value;
    uint32_t width;
    const char *expanded;
  } cases[] = {{"ORX_DBG_TABGRID", "4", 4 + 4 + 12, " a   b "},
               {"ORX_DBG_TAB", "8", 4 + 8 + 12, " a        b "}};
  for (const auto &c : cases) {
    remote_disconnect();
    // The cached pointer belongs to the session just disconnected. With it nulled, prepared()
    // connects again, after the variables below are set, so each case gets a session of its own.
    session_ = nullptr;
    unsetenv("ORX_DBG_TAB");
    unsetenv("ORX_DBG_TABGRID");
    setenv(c.variable, c.value, 1);
    auto file = prepared("a\tb\nno tab\n");
    EXPECT_EQ(file->line_width(), c.width) << c.variable;
    std::vector<IString> texts = texts_of(*file, 0, 1, 2);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].str(), c.expanded) << c.variable;
    EXPECT_EQ(texts[1].str(), " no tab ");
  }
}

// With language 5, a 60-character line is filled with 20 blanks to 80 columns, and the width is 80
// + 12 = 92.
TEST_F(EPDC_File_Test, fixed_form_lines_are_eighty_columns) {
  std::string line(60, 'c');
  auto file = prepared(line + "\n" + line + "\n", "prog.cbl", 5);
  EXPECT_EQ(file->line_width(), 92u);
  std::vector<IString> texts = texts_of(*file, 0, 1, 5);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].str(), " " + line + std::string(20, ' ') + " ");
}

TEST_F(EPDC_File_Test, lines_are_cut_at_the_front_end_width) {
  std::string line(200, 'x');
  auto file = prepared(line + "\n");
  IString path = file->path();
  struct {
    uint32_t width;
    std::string text;
  } cases[] = {
      {100, "         1 " + std::string(88, 'x') + " "},
      {13, "         1 " + std::string(1, 'x') + " "},
      {12, "         1  "}, // no room: the prefix only
      {5, "         1  "},
  };
  for (const auto &c : cases) {
    // With prefix 10, the number and two blanks take 12 columns. Width 100 leaves 88 for text and
    // width 13 leaves one; at 12 or below no text fits, and the 12 columns are still given in
    // full.
    file->set_from_front_end(c.width, 1, 1, path, "prog.c", 0xC0);
    std::vector<IString> texts = texts_of(*file, 10, 1, 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].str(), c.text) << c.width;
  }
}

TEST_F(EPDC_File_Test, flags_of_lines) {
  facts.code = {2, 4};
  auto file = prepared("one\ntwo\nthree\nfour\n");
  std::vector<IString> texts;
  std::vector<uint8_t> flags;
  EXPECT_EQ(file->lines_with_flags(texts, flags, 2, 3), 0u);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].str(), "    2 two ");
  EXPECT_EQ(flags, (std::vector<uint8_t>{0x80, 0, 0x80}));
  std::vector<uint32_t> code;
  file->code_lines_in(code, 3, 2);
  EXPECT_EQ(code, std::vector<uint32_t>{4});
  texts.clear();
  flags.clear();
  EXPECT_EQ(file->lines_with_flags(texts, flags, 1, 0), 0u);
  EXPECT_TRUE(texts.empty());

  // The front end supplies the text: numbers and two blanks.
  file->set_from_front_end(40, 1, 3, file->path(), "prog.c", 0x10);
  EXPECT_EQ(file->line_count(), 3u);
  file->lines_with_flags(texts, flags, 1, 10);
  EXPECT_EQ(texts, (std::vector<IString>{"    1  ", "    2  ", "    3  "}));
  EXPECT_EQ(flags, (std::vector<uint8_t>{0x40, 0xC0, 0x40}));
}

TEST_F(EPDC_File_Test, expected_and_changed_counts) {
  std::string forty;
  for (int i = 1; i <= 40; ++i)
    forty += "line " + std::to_string(i) + "\n";
  facts.expected = 50;
  auto file = prepared(forty);
  ASSERT_EQ(file->line_count(), 50u);
  std::vector<IString> texts = texts_of(*file, 0, 39, 20);
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts[0].str(), " line 39 ");
  EXPECT_EQ(texts[1].str(), " line 40 ");
  for (size_t k = 2; k < texts.size(); ++k)
    EXPECT_EQ(texts[k].str(), "  ") << k;

  // The file grows past the known count: blank lines and 9.
  write("src/prog.c", forty + forty + forty);
  file->forget_text();
  texts.clear();
  EXPECT_EQ(file->lines(texts, 0, 1, 100), EPDC_File::count_changed);
  EXPECT_EQ(texts.size(), 50u);
  EXPECT_EQ(texts, std::vector<IString>(50, IString("  ")));
}

TEST_F(EPDC_File_Test, search_folds_case_and_wraps) {
  auto file = prepared("int main(void)\n{\n  RETURN 0;\n}\n");
  struct {
    const char *text;
    uint32_t column, first, count;
    bool case_sensitive;
    uint32_t line, column_after;
  } cases[] = {
      {"return", 1, 1, 4, false, 3, 4}, {"return", 1, 1, 4, true, 0, 0},
      {"RETURN", 5, 3, 4, true, 3, 4}, // wraps to lines 1-3 from column 1
      {"RETURN", 5, 3, 2, true, 0, 0}, // not the whole file: no wrap
      {"main", 1, 2, 4, false, 1, 6},   {"}", 1, 1, 4, true, 4, 2},
      {"", 1, 1, 4, true, 0, 0},        {"x", 1, 1, 0, true, 0, 0},
  };
  for (const auto &c : cases) {
    // search() writes the new column through its argument, so it gets a copy.
    uint32_t column = c.column;
    EXPECT_EQ(file->search(c.text, column, c.first, c.count, c.case_sensitive), c.line) << c.text;
    if (c.line) {
      EXPECT_EQ(column, c.column_after) << c.text;
    }
  }
}

TEST_F(EPDC_File_Test, set_names_drops_what_was_read) {
  auto file = prepared("a\nb\n");
  write("src/next.c", "1\n2\n3\n");
  file->set_names(IString((tmp / "src" / "next.c").string()), "next.c");
  EXPECT_EQ(file->flags(), 0u);
  EXPECT_EQ(file->line_count(), 0u);
  EXPECT_EQ(file->line_width(), 0u);
  EXPECT_EQ(file->recorded_name().str(), "next.c");
  // No prepare() is needed after set_names(): asking for lines reads the new file.
  std::vector<IString> texts = texts_of(*file, 0, 1, 10);
  EXPECT_EQ(texts, (std::vector<IString>{" 1 ", " 2 ", " 3 "}));
}

} // namespace

namespace {

// Seeded hostile files: random bytes, NULs, lead-byte values, no final newline,
// 64 KB lines, and front-end widths below the prefix.
TEST_F(EPDC_File_Test, hostile_files_give_lines_without_faults) {
  // The fixed seed repeats the same sequence on every run, so a failing round number can be
  // reproduced.
  std::mt19937 random(24);
  auto file = prepared("seed\n");
  const std::string path = (tmp / "src" / "prog.c").string();
  for (int round = 0; round < 10000; ++round) {
    std::string text;
    const uint32_t kind = random() % 8;
    // Kind 0 makes files of 65536 to 65835 bytes, mostly x; the other kinds stay below 300 bytes
    // and may be empty.
    const uint32_t size = kind == 0 ? 65536 + random() % 300 : random() % 300;
    for (uint32_t i = 0; i < size; ++i) {
      uint32_t pick = random() % 16;
      char c = pick == 0   ? '\n'
               : pick == 1 ? '\t'
               : pick == 2 ? '\0'
               : pick == 3 ? static_cast<char>(0x81 + random() % 0x7E)
                           : static_cast<char>(kind == 0 ? 'x' : random() % 256);
      text.push_back(c);
    }
    if (kind == 1 && !text.empty())
      text.back() = static_cast<char>(0x82); // a lead-byte value last, no newline
    ASSERT_TRUE(rewrite_file(path, text));
    // About one round in four may announce a line count that has nothing to do with the file's
    // real one.
    facts.expected = random() % 4 == 0 ? random() % 20 : 0;
    facts.code = {1, 3, 7};
    // Drops what the previous round read; the same file object serves all rounds.
    file->set_names(IString(path), "prog.c");
    if (random() % 3 == 0)
      file->set_from_front_end(random() % 40, 1 + random() % 3, random() % 30, IString(path),
                               "prog.c", static_cast<uint8_t>(random() % 2 ? 0x10 : 0));
    std::vector<IString> texts;
    std::vector<uint8_t> flags;
    file->lines_with_flags(texts, flags, 1 + random() % 5, 1 + random() % 40);
    ASSERT_EQ(texts.size(), flags.size()) << round;
    uint32_t column = 1 + random() % 20;
    // Read after the lines were fetched, since fetching them may be what sets the count.
    uint32_t count = file->line_count();
    uint32_t found = file->search(IString(std::string(1, static_cast<char>('a' + random() % 26))),
                                  column, 1 + random() % 4, count, random() % 2 == 0);
    ASSERT_LE(found, count) << round;
    IString line;
    // The line number runs from 0 to count + 1, so it also falls just outside both ends.
    file->line_text(line, random() % 12, random() % (count + 2));
  }
}

} // namespace
