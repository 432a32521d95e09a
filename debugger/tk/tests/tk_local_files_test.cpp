// Source files read on the front end for a remote engine: the lookup,
// line counts, rebuilt lines, the front-end search and set-file-name.
#include "codec/epdc_return_codes.hpp"
#include "tk_cache_fixtures.hpp"
#include "tk_private.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using namespace tk_test;

namespace {

// ORX_TEST_TMPDIR must be set, since a std::string cannot be built from a null pointer. Only the
// last level is created, so a nested directory needs its parent made first. A directory that
// already exists is simply used again.
std::string temp_dir(const std::string &leaf) {
  const std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" + leaf;
  ::mkdir(dir.c_str(), 0755);
  return dir;
}

// Binary mode keeps "\r\n" and a missing final newline exactly as given. The stream closes on
// return, so the text is on disk before a lookup opens the file.
void write_file(const std::string &name, const std::string &text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

// An independent count to hold against the client: the number of lines and the longest line plus
// one for its end, in bytes. Carriage returns are dropped first, so "a\r\nbbbb\r\n" gives "2 5",
// and an unterminated last line counts, so "one\ntwo" gives "2 4". Adding 0 makes an empty file
// print "0 0". The name is put in single quotes and must not contain one.
std::string awk_counts(const std::string &file) {
  const std::string command =
      "tr -d '\\r' < '" + file +
      "' | LC_ALL=C awk '{n=length($0)+1; if(n>m)m=n} END{print NR+0, m+0}'";
  FILE *pipe = ::popen(command.c_str(), "r");
  char buffer[64] = {};
  if (pipe == nullptr || std::fgets(buffer, sizeof buffer, pipe) == nullptr)
    return "";
  ::pclose(pipe);
  std::string out = buffer;
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// Compares device and inode, because the lookup may spell the path differently from the test, for
// instance after joining a directory and a file name.
bool same_file(const std::string &a, const std::string &b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_ino == sb.st_ino &&
         sa.st_dev == sb.st_dev;
}

Bytes search_info_reply(const std::vector<std::string> &entries) {
  Packet p;
  // Eight words make a 32-byte header: the total size at offset 20, filled in at the end, the
  // entry count at 24, and at 28 the offset of the first entry, which is 32.
  p.u32(227).u32(0).u32(0).u32(0).u32(0).u32(0).u32(uint32_t(entries.size())).u32(32);
  for (const std::string &e : entries)
    p.text(e);
  p.set_u32(20, p.size());
  return p.bytes;
}

std::string counted_at(const Bytes &b, uint32_t at) {
  const uint32_t n = uint32_t(b[at]) << 8 | b[at + 1];
  return std::string(b.begin() + at + 2, b.begin() + at + 2 + n);
}

class TkLocalFiles : public ::testing::Test {
protected:
  void open(std::optional<std::string> file_name, const std::vector<std::string> &path = {},
            uint32_t options = 0x200000, uint8_t file_flags = 0x40) {
    s.open(true, 2, 6, "ORXDFER1");
    s.initialize({"Source"}, 6, path, options);
    View_Record view;
    view.prefix = 6;
    view.files[0].name = std::move(file_name);
    view.files[0].search = "prog.c";
    view.files[0].flags = file_flags;
    view.files[0].first = 1;
    view.files[0].last = 3;
    ASSERT_EQ(deliver(s, 1, 0x80000000,
                      {item_packet(1, 1, {part_item(2, 0, "prog.c", "prog.c", "p", 1, {view})})}),
              0);
    uint16_t id = 0;
    uint8_t flags = 0;
    uint32_t debug = 0;
    ASSERT_EQ(dbs_part_get_next_changed(0, 0, &id, &flags, &debug), 0);
  }
  const char *stored_name() {
    const char *name = nullptr, *search = nullptr;
    // EXPECT rather than ASSERT, because the fatal form cannot be used in a function that returns
    // a value. On failure the name stays null.
    EXPECT_EQ(dbs_view_get_filename(0, 2, 0, 1, &name, &search), 0);
    return name;
  }
  uint8_t flags() {
    uint8_t f = 0;
    EXPECT_EQ(dbs_get_view_attrs(0, 2, 0, 1, &f), 0);
    return f;
  }
  Session s;
};

TEST_F(TkLocalFiles, WithoutTheCapabilityNothingIsSent) {
  open("/nowhere/prog.c", {}, 0);
  const uint32_t sent = s.fake.request_count();
  // Without the capability the request still completes with 0, but the flags keep their 0x40 and
  // the engine is not asked.
  ASSERT_EQ(dba_view_get_info(0, 5, 2, 0, 1), 0);
  EXPECT_EQ(s.complete(5), 0);
  EXPECT_EQ(s.fake.request_count(), sent);
  EXPECT_EQ(flags(), 0x40);
}

struct Place {
  const char *name;
  int where; // 1 entry name, 2 search path, 3 engine list (directory), 4 engine list (file), 5
             // PATH, 6 "%"
};

class TkLookup : public TkLocalFiles, public ::testing::WithParamInterface<Place> {};

// Each run puts the file in one place only and fills the others with directories that do not
// exist, so a hit proves that this place was tried. Finding it sets flags 0x98 and reports the
// file to the engine.
TEST_P(TkLookup, FoundOnlyWhereThePlaceHoldsIt) {
  const Place &place = GetParam();
  const std::string root = temp_dir(std::string("lookup_") + place.name);
  const std::string dir = temp_dir(std::string("lookup_") + place.name + "/src");
  const std::string file = dir + "/prog.c";
  write_file(file, "int main()\n{\n  return 0;\n}\n");
  std::vector<std::string> path = {root + "/empty1", root + "/empty2"};
  std::vector<std::string> engine = {root + "/empty3"};
  std::optional<std::string> entry_name = root + "/missing/prog.c";
  ::setenv("ORX_DBG_PATH", (root + "/empty4;" + root + "/empty5").c_str(), 1);
  switch (place.where) {
  case 1:
    entry_name = file;
    break;
  case 2:
    path.push_back(root + "/x " + dir); // directories split on blanks too
    break;
  case 3:
    // The trailing backslash checks that a directory entry may already end in a separator.
    engine.push_back(dir + "\\");
    break;
  case 4:
    engine.push_back(file);
    break;
  case 5:
    ::setenv("ORX_DBG_PATH", (root + "/empty4;" + dir).c_str(), 1);
    break;
  case 6:
    // The "%" entry stands for the working directory, so the process moves there first.
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    engine.push_back("%");
    break;
  }
  open(entry_name, path);
  // The engine is asked for its list only when the entry name and the search path have failed. The
  // environment path comes later still, so that case needs this reply too.
  if (place.where >= 3)
    s.fake.push(search_info_reply(engine));
  s.fake.push(reply(226, 0, 0));
  const uint32_t sent = s.fake.request_count();
  ASSERT_EQ(dba_view_get_info(0, 5, 2, 0, 1), 0);
  ASSERT_EQ(s.complete(5), 0);
  ASSERT_TRUE(same_file(stored_name(), file)) << stored_name();
  EXPECT_EQ(flags(), 0x40 | 0x98);
  ASSERT_EQ(s.fake.request_count(), sent + (place.where >= 3 ? 2 : 1));
  if (place.where >= 3) {
    const Bytes info = s.fake.request_at(sent);
    // Command 227 with length 16, then part 2, view 1 and file 1. Views count from 0 in the calls
    // and from 1 in the packet.
    EXPECT_EQ(hex(info), "00 00 00 E3 00 00 00 10 00 02 00 01 00 00 00 01");
  }
  const Bytes fe = s.fake.last_request();
  EXPECT_EQ(get_u32(fe, 0), 226u);
  EXPECT_EQ(fe[8] << 8 | fe[9], 2);
  EXPECT_EQ(fe[10] << 8 | fe[11], 1);
  EXPECT_EQ(get_u32(fe, 12), 1u);
  EXPECT_EQ(get_u32(fe, 16), 12u); // "  return 0;" and its line end
  EXPECT_EQ(get_u32(fe, 20), 1u);
  // Four lines come from the file just read, not from the engine's earlier range of 1 to 3.
  EXPECT_EQ(get_u32(fe, 24), 4u);
  EXPECT_EQ(counted_at(fe, get_u32(fe, 28)), stored_name());
  EXPECT_EQ(counted_at(fe, get_u32(fe, 32)), "prog.c");
  EXPECT_EQ(fe[36], 0x40 | 0x98);
  EXPECT_EQ(get_u32(fe, 4), fe.size());
}

INSTANTIATE_TEST_SUITE_P(Places, TkLookup,
                         ::testing::Values(Place{"entry", 1}, Place{"search_path", 2},
                                           Place{"engine_directory", 3}, Place{"engine_file", 4},
                                           Place{"path", 5}, Place{"percent", 6}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TkLocalFiles, NotFoundAnywhere) {
  const std::string root = temp_dir("nowhere");
  ::setenv("ORX_DBG_PATH", root.c_str(), 1);
  // The root exists but holds no prog.c, so each place is tried and misses. That is no error: the
  // request completes with 0 and the flags stay as they were.
  open(root + "/prog.c");
  s.fake.push(search_info_reply({root}));
  ASSERT_EQ(dba_view_get_info(0, 5, 2, 0, 1), 0);
  EXPECT_EQ(s.complete(5), 0);
  EXPECT_EQ(flags(), 0x40);
  EXPECT_EQ(get_u32(s.fake.last_request(), 0), 227u) << "no VALIDITY_FE";
}

TEST_F(TkLocalFiles, SearchListPastTheReplyIsRefused) {
  const std::string root = temp_dir("hostile_list");
  ::setenv("ORX_DBG_PATH", root.c_str(), 1);
  open(root + "/prog.c");
  // The list holds one entry, so 2 is the smallest count that runs past the reply and 0x7FFFFFFF
  // is a very large one. Both must end with 21, and the second round shows that the session still
  // works after a refusal.
  for (uint32_t count : {2u, 0x7FFFFFFFu}) {
    Bytes list = search_info_reply({root});
    list[24] = uint8_t(count >> 24);
    list[25] = uint8_t(count >> 16);
    list[26] = uint8_t(count >> 8);
    list[27] = uint8_t(count);
    s.fake.push(list);
    ASSERT_EQ(dba_view_get_info(0, 5, 2, 0, 1), 0);
    EXPECT_EQ(s.complete(5), 21) << count;
  }
  EXPECT_EQ(flags(), 0x40);
}

TEST_F(TkLocalFiles, LineCountsMatchAwk) {
  const std::string dir = temp_dir("counts");
  // Plain line ends, carriage returns, no final newline, an empty file, and a line of 10000
  // characters that a small fixed buffer could not hold at once.
  const std::string files[] = {"a\nbb\nccc\n", "a\r\nbbbb\r\n", "one\ntwo", "",
                               std::string(10000, 'x') + "\n"};
  open(std::nullopt);
  uint16_t token = 5;
  for (size_t i = 0; i < std::size(files); ++i) {
    const std::string name = dir + "/f" + std::to_string(i);
    write_file(name, files[i]);
    // The engine names another file each time: set-file-name runs the lookup.
    s.fake.push(reply(36, EPDC_RC_NOT_FOUND, 0, {}, "not accepted"));
    // Refused by the engine but found locally, the name counts as accepted: the completion is 0
    // and the new counts go out in request 226, which needs this second reply.
    s.fake.push(reply(226, 0, 0));
    ASSERT_EQ(dba_view_set_filename(0, token, 2, 0, 1, name.c_str()), 0);
    ASSERT_EQ(s.complete(token), 0) << i;
    uint32_t lines = 0, longest = 0;
    ASSERT_EQ(dbs_view_get_no_lines(0, 2, 0, 1, &lines), 0);
    ASSERT_EQ(dbs_view_get_lrecl(0, 2, 0, 1, &longest), 0);
    EXPECT_EQ(std::to_string(lines) + " " + std::to_string(longest), awk_counts(name)) << i;
    const char *message = "x";
    ASSERT_EQ(dbs_get_msg(0, token, 1, &message), 0);
    EXPECT_EQ(message, nullptr) << "found: the engine's message is dropped";
    ++token;
  }
}

TEST_F(TkLocalFiles, SetFileNameNotFoundRestoresTheFlags) {
  // Flags 0xC0 include 0x80, one of the bits a successful lookup sets. The check below therefore
  // catches both a lost 0x80 and a stray 0x18.
  open("x", {}, 0x200000, 0xC0);
  s.fake.push(reply(36, EPDC_RC_NOT_FOUND, 0, {}, "not accepted"));
  s.fake.push(search_info_reply({}));
  ASSERT_EQ(dba_view_set_filename(0, 5, 2, 0, 1, "/no/such/file.c"), 0);
  ASSERT_EQ(s.complete(5), 0);
  EXPECT_EQ(flags(), 0xC0);
  const char *message = nullptr;
  ASSERT_EQ(dbs_get_msg(0, 5, 1, &message), 0);
  EXPECT_STREQ(message, "not accepted");
  // The name request is the last but one, because the lookup that followed it asked for the
  // engine's search list.
  const Bytes request = s.fake.request_at(s.fake.request_count() - 2);
  EXPECT_EQ(get_u32(request, 0), 36u);
  EXPECT_EQ(counted_at(request, get_u32(request, 8)), "/no/such/file.c");
  EXPECT_EQ(get_u32(request, 16), 1u);
}

class TkLocalLines : public TkLocalFiles {
protected:
  void SetUp() override {
    const std::string dir = temp_dir("lines");
    file = dir + "/prog.c";
    write_file(file, "alpha\nBeta beta\ngamma\n");
    open(file);
    // The entry name leads straight to the file, so one reply is enough and no search list is
    // queued.
    s.fake.push(reply(226, 0, 0));
    ASSERT_EQ(dba_view_get_info(0, 5, 2, 0, 1), 0);
    ASSERT_EQ(s.complete(5), 0);
    // Bit 0x10 shows that the file was found; without it the tests built on this fixture would see
    // only the engine's text.
    ASSERT_EQ(flags() & 0x10, 0x10);
    ASSERT_EQ(dbs_view_open_conduit(0, 2, 0, 1, &conduit), 0);
  }
  std::string file;
  uint16_t conduit = 0;
  uint16_t token = 10;
};

TEST_F(TkLocalLines, MarkedLinesAreReadLocally) {
  s.fake.push(lines_reply(
      {{0x40, "     1 "}, {0x00, std::string("     2 ") + "\xFF"}, {0x00, "     3 engine"}}));
  ASSERT_EQ(dba_view_get_text(0, token, conduit, 1, 3), 0);
  ASSERT_EQ(s.complete(token), 0);
  ASSERT_EQ(dbs_view_get_changed(0, conduit), 0);
  uint8_t attribute = 0;
  const char *text = nullptr;
  ASSERT_EQ(dbs_view_get_line(0, conduit, 1, &attribute, &text), 0);
  EXPECT_STREQ(text, "     1 alpha");
  ASSERT_EQ(dbs_view_get_line(0, conduit, 2, &attribute, &text), 0);
  EXPECT_STREQ(text, "     2 Beta beta");
  ASSERT_EQ(dbs_view_get_line(0, conduit, 3, &attribute, &text), 0);
  EXPECT_STREQ(text, "     3 engine") << "an unmarked line keeps the engine's text";
}

struct Search_Case {
  const char *name;
  uint32_t start_line, start_column;
  const char *pattern;
  uint32_t exact;
  uint32_t line, column;                              // 0: not found
  std::vector<std::pair<uint32_t, uint32_t>> fetches; // first line and count of each window
};

// Lines FIRST.. left for the front end to read.
Bytes marked_lines(uint32_t first, uint32_t count) {
  std::vector<std::pair<uint8_t, std::string>> lines = numbered(first, count);
  for (auto &line : lines)
    line = {0x40, line.second.substr(0, 7)};
  return lines_reply(lines);
}

class TkFrontEndSearch : public TkLocalLines, public ::testing::WithParamInterface<Search_Case> {};

TEST_P(TkFrontEndSearch, SearchesThroughTheConduit) {
  const Search_Case &c = GetParam();
  for (const auto &[first, count] : c.fetches)
    s.fake.push(marked_lines(first, count));
  // The result is written back into this record, so it must live until the completion.
  tk_search_record record{c.start_line, c.start_column, 3, c.pattern, 0, 0, c.exact};
  const uint32_t sent = s.fake.request_count();
  ASSERT_EQ(dba_view_search_via_conduit(0, token, conduit, &record, 0, 2), 0);
  ASSERT_EQ(s.complete(token), 0);
  EXPECT_EQ(record.found_line, c.line);
  EXPECT_EQ(record.found_column, c.column);
  ASSERT_EQ(s.fake.request_count(), sent + c.fetches.size());
  // Each window goes out as command 8 with its first line at offset 16 and its line count at 20,
  // so the order of reading is checked as well as the result.
  for (size_t i = 0; i < c.fetches.size(); ++i) {
    const Bytes fetch = s.fake.request_at(sent + uint32_t(i));
    EXPECT_EQ(get_u32(fetch, 0), 8u);
    EXPECT_EQ(get_u32(fetch, 16), c.fetches[i].first) << i;
    EXPECT_EQ(get_u32(fetch, 20), c.fetches[i].second) << i;
  }
  const char *message = nullptr;
  ASSERT_EQ(dbs_get_msg(0, token, 1, &message), 0);
  if (c.line == 0)
    EXPECT_STREQ(message, "Text not found.");
  else
    EXPECT_EQ(message, nullptr);
}

// The file holds "alpha", "Beta beta", "gamma"; the window after a hit
// (none before, two after) is clipped to the file's three lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, TkFrontEndSearch,
    ::testing::Values(
        Search_Case{"forward", 1, 1, "gamma", 1, 3, 1, {{1, 3}, {3, 1}}},
        Search_Case{"wraps", 3, 1, "alpha", 1, 1, 1, {{3, 1}, {1, 2}, {1, 3}}},
        Search_Case{"exact_case", 1, 1, "beta", 1, 2, 6, {{1, 3}, {2, 2}}},
        Search_Case{"any_case", 1, 1, "beta", 0, 2, 1, {{1, 3}, {2, 2}}},
        Search_Case{"from_the_column", 2, 3, "beta", 0, 2, 6, {{2, 2}, {2, 2}}},
        Search_Case{"start_line_again", 2, 7, "Beta", 1, 2, 1, {{2, 2}, {1, 1}, {2, 1}, {2, 2}}},
        Search_Case{"nothing", 1, 1, "delta", 0, 0, 0, {{1, 3}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
