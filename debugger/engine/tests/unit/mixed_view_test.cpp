// Mixed views over real source files read through the session's services
// and a listing of scripted code bytes.
#include "engine_fakes.hpp"
#include "listing_fakes.hpp"
#include "model_fakes.hpp"
#include "source_file_fakes.hpp"

#include "epdc/session/engine_session.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"
#include "model/views/part_listing.hpp"
#include "model/views/part_sources.hpp"
#include "transport/engine_packets.hpp"
#include "transport/engine_transport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// One-byte instructions at 0x1000: listing line n is offset n - 1.
struct Scripted_Code : View_Code {
  std::vector<Line_Block_Map::Segment> segments() override {
    Line_Block_Map::Segment s{1, 1, 0, instructions, std::vector<uint32_t>(instructions)};
    std::iota(s.offsets.begin(), s.offsets.end(), 0u);
    return {s};
  }
  // Looking up a line without ranges adds an empty entry to the map. Code lines are therefore
  // copied from the map's keys before a view is prepared; copied afterwards, they could include
  // lines without code.
  std::vector<Line_Block_Map::Code_Range> ranges_of(const EPDC_File &, uint32_t line) override {
    return ranges[line];
  }
  bool is_ambiguous(const EPDC_File &, uint32_t) override {
    // The count lets a test check that a view asks about ambiguity no more often than it needs to.
    ++ambiguity_asked;
    return ambiguous;
  }
  std::vector<uint32_t> function_starts() override { return starts; }
  void note_prepared() override { ++prepared; }

  uint32_t instructions = 0;
  std::map<uint32_t, std::vector<Line_Block_Map::Code_Range>> ranges;
  bool ambiguous = false;
  uint32_t ambiguity_asked = 0;
  std::vector<uint32_t> starts;
  uint32_t prepared = 0;
};

class Mixed_View_Test : public ::testing::Test {
protected:
  void SetUp() override {
    fake_layers() = Fake_Layers();
    tmp = fresh_source_folder("views");
  }
  void TearDown() override {
    // Reverse order of building: the view was made over the file and the listing, and the file was
    // given the session, so the connection ends last.
    view.reset();
    file.reset();
    listing.reset();
    remote_disconnect();
  }

  // A view of TEXT over INSTRUCTIONS nops; code lines are those with ranges.
  Mixed_View &make(const std::string &text, uint32_t instructions) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read. Binary mode keeps the bytes as the test wrote them.
    std::ofstream(tmp / "prog.c", std::ios::binary) << text;
    facts.name = "prog.c";
    facts.second = IString(tmp.string() + "/");
    // The map yields its keys in ascending order, so the code lines are sorted whatever order a
    // test sets them in.
    for (const auto &[line, ranges] : code.ranges)
      facts.code.push_back(line);
    code.instructions = instructions;
    // 0x90 is the one-byte x86 nop, which keeps one listing line for each byte, as segments()
    // claims.
    source.add_code(0x1000, std::vector<uint8_t>(instructions, 0x90));
    listing = std::make_unique<Part_Listing>(source);
    file = std::make_unique<EPDC_File>(&facts, &part, 0, session(), 2, "prog.obj");
    view = std::make_unique<Mixed_View>(*file, *listing, code, 0);
    view->prepare();
    return *view;
  }
  Engine_Session *session() {
    // Connects on first use and keeps the session for later calls in the same test; TearDown
    // disconnects it.
    if (session_ == nullptr) {
      EXPECT_EQ(remote_connect("", "", 1, nullptr), 0);
      session_ = connected_session();
    }
    return session_;
  }
  // Reads the expected text from the file with the view's own prefix width, so that comparisons
  // cover the prefix columns as well as the source text.
  IString source_line(uint32_t line) {
    IString text;
    EXPECT_TRUE(file->line_text(text, Mixed_View::prefix_width, line));
    return text;
  }
  IString listing_line(uint32_t line) { return *listing->line_text(line, true); }
  static Line_Block_Map::Code_Range at(uint32_t offset, uint32_t length) {
    return {1, offset, length};
  }

  fs::path tmp;
  Scripted_Facts facts;
  Scripted_Code code;
  Scripted_Listing_Source source;
  Call_Log log;
  Fake_Part part{7, nullptr, &log};
  std::unique_ptr<Part_Listing> listing;
  std::unique_ptr<EPDC_File> file;
  std::unique_ptr<Mixed_View> view;
  Engine_Session *session_ = nullptr;
};

TEST_F(Mixed_View_Test, ALineWithThreeInstructions) {
  code.ranges[1] = {at(0, 3)};
  Mixed_View &v = make("int a = f();\nreturn a;\n", 3);
  EXPECT_EQ(v.line_count(), 5u);
  EXPECT_EQ(v.view_line_of(2), 3u);
  EXPECT_EQ(v.line_width(), 90u) << "a narrow file";
  EXPECT_EQ(v.flags(), file->flags() | Mixed_View::prepared);
  EXPECT_EQ(code.prepared, 1u);
  v.prepare();
  EXPECT_EQ(code.prepared, 1u) << "prepared once";

  std::vector<IString> texts;
  std::vector<uint8_t> flags;
  // Nine lines are asked of a view of five, and the result stops at the last one. Flag 0x80 marks
  // the lines that come from the listing.
  v.lines(texts, flags, 1, 9);
  EXPECT_EQ(texts, (std::vector<IString>{source_line(1), listing_line(1), listing_line(2),
                                         listing_line(3), source_line(2)}));
  EXPECT_EQ(flags, (std::vector<uint8_t>{0, 0x80, 0x80, 0x80, 0}));
  texts.clear();
  flags.clear();
  v.lines(texts, flags, 3, 2);
  EXPECT_EQ(texts, (std::vector<IString>{listing_line(2), listing_line(3)}));
  // View lines count from 1, so 0 and 6 both lie outside. Lines are appended to the vectors, hence
  // the two entries of the call before must still be there, and no more.
  for (uint32_t first : {0u, 6u}) {
    v.lines(texts, flags, first, 3);
    EXPECT_TRUE(texts.size() == 2 && flags.size() == 2) << first;
  }

  uint32_t address = 0;
  EXPECT_TRUE(v.address_of_view_line(3, address));
  EXPECT_EQ(address, 0x1001u);
  EXPECT_FALSE(v.address_of_view_line(1, address)) << "a source line";
  EXPECT_FALSE(v.address_of_view_line(5, address));
  EXPECT_EQ(v.place_of(5), (Line_Block_Map::Place{2, 0, false})) << "a line without code";
  EXPECT_EQ(v.view_line_of_exact(0x1002), 4u);
  EXPECT_EQ(v.view_line_of_exact(0x2000), 0u);
  EXPECT_EQ(v.view_line_of_following(0x1000), 2u);
}

TEST_F(Mixed_View_Test, ALineWithTwoBlocksShowsTwice) {
  code.ranges[5] = {at(9, 3), at(0, 2)};
  std::string text;
  for (int i = 1; i <= 6; ++i)
    text += "line " + std::to_string(i) + "\n";
  Mixed_View &v = make(text, 12);
  EXPECT_EQ(v.line_count(), 12u);
  EXPECT_EQ(code.ambiguity_asked, 1u);
  std::vector<IString> texts;
  std::vector<uint8_t> flags;
  v.lines(texts, flags, 1, 12);
  ASSERT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts[4], source_line(5));
  EXPECT_EQ(texts[7], source_line(5));
  EXPECT_EQ(texts[5], listing_line(1));
  EXPECT_EQ(texts[8], listing_line(10));
  EXPECT_EQ(texts[11], source_line(6)) << "the trailing line";

  std::vector<uint32_t> listed;
  v.listing_lines_in(listed, 1, 12, false);
  EXPECT_EQ(listed, (std::vector<uint32_t>{6, 7, 9, 10, 11}));
  listed.clear();
  v.listing_lines_in(listed, 7, 6, true);
  EXPECT_EQ(listed, (std::vector<uint32_t>{7, 9}));
}

TEST_F(Mixed_View_Test, AmbiguousLinesRegroupByFunction) {
  // Line 2 has code in both functions (listing lines 1 and 5), line 1 only
  // in the second.
  code.ranges[1] = {at(6, 1)};
  code.ranges[2] = {at(0, 1), at(4, 1)};
  code.ambiguous = true;
  code.starts = {5, 1};
  Mixed_View &v = make("a\nb\nc\n", 8);
  using Blocks = std::vector<Line_Block_Map::Block>;
  EXPECT_EQ(v.blocks().blocks(), (Blocks{{1, 7, 1}, {2, 5, 1}, {2, 1, 1}}));
  EXPECT_EQ(code.ambiguity_asked, 1u);
  EXPECT_EQ(v.line_count(), 7u);
  EXPECT_EQ(v.view_line_of(1), 6u);

  Scripted_Code plain = code;
  plain.ambiguous = false;
  Mixed_View unchanged(*file, *listing, plain, 1);
  unchanged.prepare();
  EXPECT_EQ(unchanged.blocks().blocks(), (Blocks{{1, 7, 1}, {2, 1, 1}, {2, 5, 1}}));
}

TEST_F(Mixed_View_Test, SearchGoesThroughBatchesAndWraps) {
  code.ranges[3] = {at(0, 10)};
  std::string text;
  for (int i = 1; i <= 440; ++i)
    text += (i == 420 ? std::string("x = NEEDLE;") : "line " + std::to_string(i)) + "\n";
  Mixed_View &v = make(text, 10);
  ASSERT_EQ(v.line_count(), 450u);
  uint32_t column = 3;
  EXPECT_EQ(v.search("needle", column, 5, 450, false), 430u);
  EXPECT_EQ(column, 5u);
  column = 1;
  EXPECT_EQ(v.search("needle", column, 431, 450, false), 430u) << "wrapped";
  column = 1;
  EXPECT_EQ(v.search("needle", column, 431, 20, false), 0u) << "no wrap for part of the view";
  column = 1;
  EXPECT_EQ(v.search("needle", column, 1, 450, true), 0u) << "case";
  column = 6;
  EXPECT_EQ(v.search("NEEDLE", column, 430, 450, true), 430u) << "past the hit, then 1 ... 430";
  EXPECT_EQ(column, 5u);
  column = 1;
  EXPECT_EQ(v.search("line 1", column, 1, 450, true), 1u);
  EXPECT_EQ(column, 1u);
  column = 1;
  EXPECT_EQ(v.search("NOP", column, 1, 450, false), 4u) << "a listing line";
  EXPECT_EQ(column, 1u) << "counted from the listing's text";
  column = 1;
  EXPECT_EQ(v.search("", column, 1, 450, false), 0u);
}

// A part's files and views: which sources get them, and which are prepared.
class Part_Sources_Test : public Mixed_View_Test {
protected:
  std::vector<Part_Sources::Source> sources(std::initializer_list<std::pair<bool, bool>> tests) {
    std::vector<Part_Sources::Source> out;
    for (const auto &[test, like_base] : tests) {
      // The facts are held by pointer because each Source keeps their address, which must stay
      // valid while the vector grows. File names count on over all calls in a test: s1.c, s2.c and
      // so on.
      auto &f = made_facts.emplace_back(std::make_unique<Scripted_Facts>());
      f->name = IString("s" + std::to_string(made_facts.size()) + ".c");
      f->second = IString(tmp.string() + "/");
      std::ofstream(tmp / f->name.str(), std::ios::binary) << "x\n";
      out.push_back({f.get(), test, like_base});
    }
    return out;
  }
  void make_sources(Part_Sources &made, const std::vector<Part_Sources::Source> &list,
                    uint8_t language) {
    made.make(list, language, &part, session(), "prog.obj", *listing, code);
  }
  void SetUp() override {
    Mixed_View_Test::SetUp();
    // These tests do not call make(), which otherwise creates the listing that make_sources()
    // passes on.
    listing = std::make_unique<Part_Listing>(source);
  }
  std::vector<std::unique_ptr<Scripted_Facts>> made_facts;
};

TEST_F(Part_Sources_Test, KeptSourcesByLanguage) {
  struct Case {
    uint8_t language;
    std::vector<Part_Sources::Source> list;
    std::vector<uint32_t> kept; // positions in the list
  };
  std::vector<Case> cases;
  // Language 2 keeps only sources whose test is true, while 4 keeps both although neither passes.
  // For 6, the first of two like-base sources gives way to the second, and with no flag set at all
  // both stay.
  cases.push_back({2, sources({{true, false}, {false, false}, {true, true}}), {0, 2}});
  cases.push_back({4, sources({{false, true}, {false, false}}), {0, 1}});
  cases.push_back({6, sources({{false, true}, {false, true}, {true, false}}), {1, 2}});
  cases.push_back({6, sources({{false, false}, {false, false}}), {0, 1}});
  cases.push_back({2, sources({}), {}});
  for (const Case &c : cases) {
    Part_Sources made;
    make_sources(made, c.list, c.language);
    ASSERT_EQ(made.count(), c.kept.size()) << int(c.language);
    // Kept sources are numbered from 1 without gaps: in the first case the source at position 2
    // becomes file 2. Numbers 0 and count + 1 give null.
    for (uint32_t n = 1; n <= made.count(); ++n) {
      EXPECT_EQ(made.files()[n - 1]->source(), c.list[c.kept[n - 1]].facts);
      EXPECT_EQ(made.files()[n - 1]->number(), n);
      EXPECT_EQ(made.views()[n - 1], made.view(n));
      EXPECT_EQ(made.file_number_of(c.list[c.kept[n - 1]].facts), n);
    }
    EXPECT_EQ(made.file(0), nullptr);
    EXPECT_EQ(made.view(0), nullptr);
    EXPECT_EQ(made.file(made.count() + 1), nullptr);
    EXPECT_EQ(made.view(made.count() + 1), nullptr);
  }
}

TEST_F(Part_Sources_Test, WhichElementsArePrepared) {
  const std::vector<Part_Sources::Source> list =
      sources({{true, false}, {true, false}, {true, false}});
  Part_Sources second;
  make_sources(second, list, 2);
  ASSERT_NE(second.view(2), nullptr);
  // views() and files() hand out elements without preparing them, so flags of 0 show that nothing
  // has prepared an element yet. Looking up through view() is what prepares.
  EXPECT_NE(second.views()[1]->flags(), 0);
  EXPECT_NE(second.views()[0]->flags(), 0) << "view 2 prepares view 1 too";
  EXPECT_EQ(second.views()[2]->flags(), 0);

  Part_Sources first;
  make_sources(first, list, 2);
  ASSERT_NE(first.view(1), nullptr);
  EXPECT_NE(first.views()[0]->flags(), 0);
  EXPECT_EQ(first.views()[1]->flags(), 0) << "view 1 prepares only itself";
  EXPECT_EQ(first.files()[1]->flags(), 0);
  // Asking for the number of a source prepares that file alone; file 2 was still untouched just
  // before.
  EXPECT_EQ(first.file_number_of(list[2].facts), 3u);
  EXPECT_NE(first.files()[2]->flags(), 0) << "the numbered file is prepared";
  EXPECT_EQ(first.file_number_of(&facts), 0u);

  EXPECT_EQ(first.view_number_of("s2.c"), 2u);
  EXPECT_NE(first.views()[1]->flags(), 0);
  EXPECT_EQ(first.view_number_of("none.c"), 0u);
  EXPECT_EQ(first.find_file_by_name("s3.c"), first.files()[2]);
  EXPECT_EQ(first.find_file_by_name("s9.c"), nullptr);

  // The file takes the new path and name and its view loses its prepared state, since the old view
  // was made from the other source.
  first.set_source_file(list[1].facts, "/elsewhere/new.c", "new.c");
  EXPECT_EQ(first.files()[1]->path(), "/elsewhere/new.c");
  EXPECT_EQ(first.views()[1]->flags(), 0) << "the view is reset";
  EXPECT_EQ(first.find_file_by_name("new.c"), first.files()[1]);

  make_sources(first, sources({{true, false}}), 2);
  EXPECT_EQ(first.count(), 3u) << "made once";
}

// Seeded files of random bytes over random code and ranges: lines, search
// and conversions stay inside the view and raise nothing.
TEST_F(Mixed_View_Test, SeededHostileViews) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    // The remainder of the raw generator output is used so that a seed gives the same run
    // everywhere; the guard avoids a division by zero.
    auto below = [&random](uint32_t n) {
      return n == 0 ? 0u : static_cast<uint32_t>(random() % n);
    };
    std::string text(below(3000), '\0');
    for (char &c : text)
      c = below(8) == 0 ? '\n' : static_cast<char>(below(256));
    std::vector<uint8_t> bytes(1 + below(200));
    for (uint8_t &b : bytes)
      b = static_cast<uint8_t>(below(256));

    Scripted_Code script;
    // Ranges may overlap, be empty, name source lines beyond the file or start up to 7 bytes past
    // the code. The first number is 1 or 2, although segments() describes only 1.
    for (uint32_t k = below(30); k > 0; --k)
      script.ranges[1 + below(80)].push_back(
          {1 + below(2), below(static_cast<uint32_t>(bytes.size()) + 8), below(24)});
    script.ambiguous = below(2) == 0;
    for (uint32_t k = below(4); k > 0; --k)
      script.starts.push_back(1 + below(static_cast<uint32_t>(bytes.size())));
    Scripted_Facts seeded;
    seeded.name = "hostile.c";
    seeded.second = IString(tmp.string() + "/");
    for (const auto &[line, ranges] : script.ranges)
      seeded.code.push_back(line);
    std::ofstream(tmp / "hostile.c", std::ios::binary) << text;
    Scripted_Listing_Source code_bytes;
    code_bytes.add_code(0x1000, bytes);
    Part_Listing seeded_listing(code_bytes);
    // Random bytes need not be one-byte instructions, so the count comes from the listing rather
    // than from the number of bytes.
    script.instructions = seeded_listing.line_count();
    EPDC_File seeded_file(&seeded, &part, 0, session(), 2, "prog.obj");
    Mixed_View v(seeded_file, seeded_listing, script, 0);
    ASSERT_NO_THROW(v.prepare()) << seed;
    const uint32_t count = v.line_count();
    std::vector<IString> texts;
    std::vector<uint8_t> flags;
    ASSERT_NO_THROW(v.lines(texts, flags, 1, count + 5)) << seed;
    EXPECT_LE(texts.size(), count) << seed;
    EXPECT_EQ(texts.size(), flags.size()) << seed;
    uint32_t column = 1 + below(5);
    uint32_t found = 0;
    // The size check keeps the unsigned subtraction from wrapping: 5 bytes leave only position 0.
    // The three bytes may include a line end. The search may also start at count + 1, just outside
    // the view.
    const std::string wanted = text.size() > 4 ? text.substr(below(text.size() - 4), 3) : "x";
    ASSERT_NO_THROW(found = v.search(IString(wanted), column, 1 + below(count + 1), count, false))
        << seed;
    EXPECT_LE(found, count) << seed;
    // Both loops run from 0 to one past the last line, so the invalid numbers at either end are
    // tried too.
    for (uint32_t listing_line = 0; listing_line <= seeded_listing.line_count() + 1; ++listing_line)
      EXPECT_LE(v.view_line_of(listing_line), count) << seed;
    uint32_t address = 0;
    for (uint32_t line = 0; line <= count + 1; ++line)
      ASSERT_NO_THROW(v.address_of_view_line(line, address)) << seed;
  }
}

} // namespace
