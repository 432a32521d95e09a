// Version exchange, start-up requests and the engine description.
#include "tk_private.hpp"
#include "tk_test_support.hpp"

#include "orxdunf1.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace tk_test;

namespace {

// Builds a version reply of five words, 20 bytes, followed by the message if there is one. The
// last word is the message offset: 20 with a message, 0 without.
Bytes startup_version_reply(uint32_t code, uint32_t refused, uint32_t level,
                            std::string_view message = {}) {
  Packet p;
  p.u32(code).u32(20).u32(refused).u32(level).u32(0);
  if (!message.empty()) {
    p.set_u32(16, p.size());
    p.text(message);
  }
  return p.bytes;
}

// A file that cannot be opened gives an empty string, so a missing trace shows up as a failed
// search.
std::string startup_read_file(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs each test in its own folder so that "toolkit.dta" is its own.
void enter_startup_temp_dir() {
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  ASSERT_NE(tmp, nullptr);
  ASSERT_EQ(::chdir(tmp), 0);
}

TEST(TkVersion, RequestAndReplies) {
  // The folder change holds for the whole process and comes before the session is opened, so that
  // the trace is written to the place it is read from below.
  enter_startup_temp_dir();
  ::setenv("TKDUMP", "1", 1);
  Session s;
  s.open();
  struct Row {
    Bytes reply;
    uint16_t rc;
    uint32_t level;
    const char *message;
  };
  // The request carries level 305, sent as 0x131. A reply of 304 gives 243, yet its level is
  // stored; 306 is accepted; a set refusal word gives 244 and a message. The last row has reply
  // code 29 instead of 66, so its 305 is not taken and 306 remains.
  const Row rows[] = {
      {startup_version_reply(66, 0, 305), 0, 305, nullptr},
      {startup_version_reply(66, 0, 304), 243, 304, nullptr},
      {startup_version_reply(66, 0, 306), 0, 306, nullptr},
      {startup_version_reply(66, 1, 306, "too new"), 244, 306, "too new"},
      {startup_version_reply(29, 0, 305), 29, 306, nullptr}, // level of the row before
  };
  uint16_t token = 10;
  for (const Row &row : rows) {
    s.fake.push(row.reply);
    ASSERT_EQ(dba_determine_EPDC_level(0, token), 0);
    EXPECT_EQ(s.complete(token), row.rc) << token;
    EXPECT_EQ(s.fake.last_request(), (Bytes{0, 0, 0, 0x42, 0, 0, 0, 0x0C, 0, 0, 1, 0x31}));
    uint32_t level = 0;
    ASSERT_EQ(dbs_get_debug_engine_version(0, &level), 0);
    EXPECT_EQ(level, row.level) << token;
    const char *text = nullptr;
    ASSERT_EQ(dbs_get_msg(0, token, 1, &text), 0);
    if (row.message != nullptr)
      EXPECT_STREQ(text, row.message);
    else
      EXPECT_EQ(text, nullptr);
    ++token;
  }
  const std::string trace = startup_read_file("toolkit.dta");
  EXPECT_EQ(trace.find("remote_version 4 - rc = 29\n") != std::string::npos, true) << trace;
  EXPECT_EQ(trace.find("remote_version") == trace.rfind("remote_version"), true)
      << "243 and 244 are not traced by the version builder:\n"
      << trace;
}

TEST(TkRequests, InitializeRequestBytes) {
  // The code set in the request follows the locale, so UTF-8 must be selected before the call. The
  // setting is process-wide and is put back at the end.
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  ::unsetenv("REMOTE_SEARCH_PATH");
  ::unsetenv("ORX_DBG_REMOTE_SEARCH_PATH");
  const std::string prefix = getFilenamePrefix(0);
  ASSERT_GT(prefix.size(), 0u);
  Session s;
  s.open();
  s.fake.push(reply(29, 0, 0));
  ASSERT_EQ(dba_initialize_debug_engine(0, 4, "PROG", "", 6), 0);
  EXPECT_EQ(s.complete(4), 0);
  // The prefix length varies, so sizes are computed from p. The fixed part is 35 bytes; UTF-8 with
  // its two-byte length ends at 42, the prefix at 44 + p, PROG at 50 + p, and the closing u16
  // makes 52 + p.
  const uint32_t p = uint32_t(prefix.size());
  Packet want;
  want.u32(0x1D).u32(52 + p).u8(0x80).u8(0).u16(0).u16(6).u8(6);
  want.u32(35).u32(0).u32(42).u32(44 + p).u32(0);
  want.text("UTF-8").text(prefix).text("PROG").u16(0);
  EXPECT_EQ(hex(s.fake.last_request()), hex(want.bytes));
  std::setlocale(LC_ALL, "C");
}

TEST(TkRequests, CodeSetNames) {
  // Two of the names are replaced by orx-1252; the others, the empty one included, pass through
  // unchanged.
  const struct {
    const char *current;
    const char *sent;
  } rows[] = {{"orx-850", "orx-1252"},
              {"ORX-437", "orx-1252"},
              {"UTF-8", "UTF-8"},
              {"orx-1252", "orx-1252"},
              {"", ""}};
  for (const auto &row : rows)
    EXPECT_STREQ(tk_code_set_name(row.current), row.sent) << row.current;
}

TEST(TkRequests, ExceptionStatusAndJobs) {
  Session s;
  s.open();
  const uint32_t actions[] = {0, 1};
  s.fake.push(reply(213, 0, 0));
  ASSERT_EQ(dbd_change_exception_status(0, 5, 2, actions), 0);
  EXPECT_EQ(s.complete(5), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 D5 00 00 00 18 00 00 00 02 "
                                        "00 00 00 00 00 00 00 01 00 00 00 00");
  Packet jobs;
  // The names start at 32, after 24 bytes of reply head and these two words, and follow one
  // another as length-prefixed texts.
  jobs.u32(2).u32(32).text("JOB1").text("J2");
  s.fake.push(reply(215, 0, 0, jobs.bytes));
  ASSERT_EQ(dbd_jobs_list_get(0, 6, "AB"), 0);
  EXPECT_EQ(s.complete(6), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 D7 00 00 00 10 00 00 00 0C 00 02 41 42");
  uint32_t count = 0;
  char **names = nullptr;
  ASSERT_EQ(dbs_jobs_list_sync(0, &count, &names), 0);
  ASSERT_EQ(count, 2u);
  EXPECT_STREQ(names[0], "JOB1");
  EXPECT_STREQ(names[1], "J2");
}

// An initialize reply laid out from the table of its fields.
struct Init_Reply {
  uint32_t rc = 0;
  // This bit announces that a capability packet follows the reply. The last test clears it and
  // then sees a single receive.
  uint32_t changed = 0x00008000;
  uint16_t id = 4, platform = 6;
  uint32_t settings = 0x40000000;
  uint32_t modes[3] = {1, 2, 3};
  uint32_t detach = 1;
  struct View {
    uint16_t view_class;
    const char *name;
    uint8_t attrs;
  };
  std::vector<View> views = {{1, "Source", 0x80}, {2, "Disassembly", 0x40}, {3, "Mixed", 0x21}};
  std::vector<std::string> reps = {"Hex", "Decimal", "String"};
  std::vector<std::pair<uint32_t, std::string>> languages = {{3, "C++"}, {9, "PL/I"}};
  // The number in each pair is the default action, not an id, so a fresh description has the
  // actions 1 and 0.
  std::vector<std::pair<uint32_t, std::string>> exceptions = {{1, "Access"}, {0, "Divide"}};
  std::vector<std::string> env = {"A=1", "B=2"};
  std::vector<std::string> paths = {"/src", "/inc"};
  std::string help = "help.hlp", tutorial = "tut.inf";

  // Writes the fixed part with zero offsets first, then appends the tables and patches each offset
  // once its position is known.
  Bytes encode() const {
    Packet p;
    p.u32(29).u32(rc).u32(changed).u32(0).u32(0).u32(0).u32(0);
    p.u16(id).u16(platform).u32(settings).u32(modes[0]).u32(modes[1]).u32(modes[2]).u32(detach);
    p.u16(uint16_t(views.size())).u16(uint16_t(reps.size()));
    p.u32(uint32_t(languages.size())).u32(uint32_t(exceptions.size()));
    p.u32(uint32_t(env.size())).u32(uint32_t(paths.size()));
    // The fields so far take 72 bytes, and eight offsets end at 104, where the view table begins.
    // An offset left at 0 stands for a part not sent, as with an empty tutorial.
    for (int i = 0; i < 8; ++i)
      p.u32(0); // offsets 72..100, patched below
    // View table, names after it.
    p.set_u32(72, p.size());
    // View rows are 10 bytes with the name offset at 4. Three rows run from 104 to 134, so the
    // first name starts at 134, and the second row is patched at 104 + 10 + 4 = 118.
    const uint32_t view_table = p.size();
    for (size_t i = 0; i < views.size(); ++i)
      p.u16(0).u16(views[i].view_class).u32(0).u8(views[i].attrs).u8(0);
    for (size_t i = 0; i < views.size(); ++i) {
      p.set_u32(view_table + 10 * i + 4, p.size());
      p.text(views[i].name);
    }
    p.set_u32(76, p.size());
    for (const auto &r : reps)
      p.text(r);
    // Languages and exceptions share a row of 8 bytes, a number and a name offset. The names come
    // after the last row, so the offsets are filled in by a second pass.
    auto table = [&](size_t field, const auto &rows) {
      p.set_u32(field, p.size());
      const uint32_t at = p.size();
      for (const auto &row : rows)
        p.u32(row.first).u32(0);
      for (size_t i = 0; i < rows.size(); ++i) {
        p.set_u32(at + 8 * i + 4, p.size());
        p.text(rows[i].second);
      }
    };
    table(80, languages);
    table(84, exceptions);
    p.set_u32(88, p.size());
    for (const auto &e : env)
      p.text(e);
    p.set_u32(92, p.size());
    for (const auto &e : paths)
      p.text(e);
    p.set_u32(96, p.size());
    p.text(help);
    if (!tutorial.empty()) {
      p.set_u32(100, p.size());
      p.text(tutorial);
    }
    // The total length has to go in last, when nothing more is appended.
    p.set_u32(20, p.size());
    return p.bytes;
  }
};

// The ten values differ, so a reader that returned another one's word would be caught.
constexpr uint32_t fct_words[10] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};

uint32_t fct(int i) {
  using reader = uint32_t (*)();
  // Must stay in the order of the words in the packet, as the same index is used for both.
  static const reader readers[10] = {
      cms_fct_startup,         cms_fct_general_functions,  cms_fct_file_options,
      cms_fct_storage_options, cms_fct_breakpoint_options, cms_fct_monitor_options,
      cms_fct_windows_options, cms_fct_run_options,        cms_fct_exception_options,
      cms_fct_stack_options};
  return readers[i]();
}

// Compares the held description with the reply it came from. It runs after initialization and
// again after a restore, so it checks the default exception actions and leaves out the current
// ones, which differ between the two.
void expect_description(const Init_Reply &r) {
  tk_connection *context;
  dbp *data;
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  uint16_t u16v = 0;
  uint32_t u32v = 0;
  uint8_t u8v = 0;
  EXPECT_EQ((dbs_get_debug_engine_id(0, &u16v), u16v), r.id);
  EXPECT_EQ((dbs_get_debug_engine_platform(0, &u16v), u16v), r.platform);
  EXPECT_EQ((dbs_get_default_settings(0, &u32v), u32v), r.settings);
  // The flags from here on are compared with constants, not with r, so a reply with other settings
  // may need other expectations.
  EXPECT_EQ((dbs_get_debuggerbusybox_status(0, &u8v), u8v), 0);
  EXPECT_EQ((dbs_get_runminimized_status(0, &u8v), u8v), 1);
  EXPECT_EQ(data->heap_check, 1);
  EXPECT_EQ(data->auto_entry_bkpt, 1);
  EXPECT_EQ(data->deferred_bkpt, 1);
  EXPECT_EQ(data->detach_default, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(data->mode_default[i], r.modes[i]);
    EXPECT_EQ(data->mode_current[i], r.modes[i]);
  }
  ASSERT_EQ((dbs_view_query_number(0, &u16v), u16v), r.views.size());
  // Views and representations are numbered from 1: one past the last view gives 205, and slot 0 of
  // rep_names stays null.
  for (uint16_t v = 1; v <= r.views.size(); ++v) {
    const char *name = nullptr;
    ASSERT_EQ(dbs_view_get_name(0, v, &name), 0);
    EXPECT_STREQ(name, r.views[v - 1].name);
    EXPECT_EQ((dbs_view_get_class(0, v, &u8v), u8v), r.views[v - 1].view_class);
    EXPECT_EQ((dbs_view_get_attrs(0, v, &u8v), u8v), r.views[v - 1].attrs);
  }
  const char *name = nullptr;
  EXPECT_EQ(dbs_view_get_name(0, uint16_t(r.views.size() + 1), &name), 205);
  EXPECT_EQ(data->rep_names[0], nullptr);
  for (uint32_t i = 1; i <= r.reps.size(); ++i)
    EXPECT_STREQ((dbs_mon_get_rep_name(0, i, &name), name), r.reps[i - 1].c_str());
  tk_language_record *languages = nullptr;
  ASSERT_EQ(dbs_mon_get_languages(0, &u32v, &languages), 0);
  ASSERT_EQ(u32v, r.languages.size());
  // Languages are held twice, as an array and as a linked list in the same order. The texts must
  // match while the name pointers differ.
  const tk_language_entry *entry = data->language_head;
  for (size_t i = 0; i < r.languages.size(); ++i) {
    EXPECT_EQ(languages[i].id, r.languages[i].first);
    EXPECT_EQ(languages[i].name, r.languages[i].second);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->id, r.languages[i].first);
    EXPECT_EQ(entry->name, r.languages[i].second);
    EXPECT_NE(entry->name, languages[i].name) << "two copies of the name";
    entry = entry->next;
  }
  EXPECT_EQ(entry, nullptr);
  uint32_t *defaults = nullptr;
  ASSERT_EQ(dbs_exception_query_defaults(0, &u32v, &defaults), 0);
  ASSERT_EQ(u32v, r.exceptions.size());
  for (size_t i = 0; i < r.exceptions.size(); ++i)
    EXPECT_EQ(defaults[i], r.exceptions[i].first);
  char **texts = nullptr;
  ASSERT_EQ(dbs_environment_get_defaults(0, &u32v, &texts), 0);
  ASSERT_EQ(u32v, r.env.size());
  for (size_t i = 0; i < r.env.size(); ++i)
    EXPECT_EQ(texts[i], r.env[i]);
  ASSERT_EQ(dbs_environment_get_currents(0, &u32v, &texts), 0);
  for (size_t i = 0; i < r.env.size(); ++i)
    EXPECT_EQ(texts[i], r.env[i]);
  ASSERT_EQ(dbs_filepath_get_defaults(0, &u32v, &texts), 0);
  ASSERT_EQ(u32v, r.paths.size());
  for (size_t i = 0; i < r.paths.size(); ++i)
    EXPECT_EQ(texts[i], r.paths[i]);
  ASSERT_EQ(dbs_filepath_get_current(0, &u32v, &texts), 0);
  for (size_t i = 0; i < r.paths.size(); ++i)
    EXPECT_EQ(texts[i], r.paths[i]);
  EXPECT_STREQ((dbs_get_help_filename(0, &name), name), r.help.c_str());
  EXPECT_STREQ((dbs_get_tutorial_filename(0, &name), name), r.tutorial.c_str());
}

void expect_exception_actions(std::vector<uint32_t> want) {
  uint32_t count = 0;
  tk_exception_record *records = nullptr;
  ASSERT_EQ(dbs_get_exceptions(0, &count, &records), 0);
  ASSERT_EQ(count, want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(records[i].action, want[i]) << i;
}

TEST(TkInitialize, ReplyFillsTheDescription) {
  Session s;
  s.open();
  Init_Reply r;
  // Both packets are queued before the call, because initialization reads the second one itself
  // once the reply has announced it.
  s.fake.push(r.encode());
  s.fake.push(fct_packet(fct_words));
  ASSERT_EQ(dba_initialize_debug_engine(0, 8, "", "", 3), 0);
  ASSERT_EQ(s.complete(8), 0);
  expect_description(r);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(fct(i), fct_words[i]) << i;
  expect_exception_actions({1, 0});
  EXPECT_EQ(tk_context()->change_head[17], nullptr) << "load_fct consumed the packet";

  // Restart keeps the exception actions the front end set.
  const uint32_t actions[] = {0, 1};
  s.fake.push(reply(213, 0, 0));
  ASSERT_EQ(dbd_change_exception_status(0, 9, 2, actions), 0);
  ASSERT_EQ(s.complete(9), 0);
  expect_exception_actions({0, 1});
  // Leaves a fresh description with id 0, no exceptions and no view names, so the data pointer has
  // to be fetched again through dbpcheck.
  ASSERT_EQ(dbs_start(0), 0);
  tk_connection *context;
  dbp *fresh;
  ASSERT_EQ(dbpcheck(0, &context, &fresh), 0);
  EXPECT_EQ(fresh->why_value, 1u);
  EXPECT_NE(fresh->part_table, nullptr);
  uint16_t id = 99;
  EXPECT_EQ((dbs_get_debug_engine_id(0, &id), id), 0);
  expect_exception_actions({});
  const char *name = nullptr;
  EXPECT_EQ(dbs_view_get_name(0, 1, &name), 99);

  // A later capability packet changes the words; the restore puts the first
  // back.
  constexpr uint32_t later[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // This packet goes straight to the handler without a request, and load_fct then takes over its
  // words. The stack options are the tenth, hence 10.
  const Bytes packet = fct_packet(later);
  ASSERT_EQ(process_change_packet(tk_context(), packet.data(), uint32_t(packet.size())), 0);
  ASSERT_EQ(load_fct(tk_context()), 0);
  EXPECT_EQ(cms_fct_stack_options(), 10u);
  ASSERT_EQ(dbs_restore_de_initialization(0), 0);
  // The defaults come back from the first reply as 1 and 0, while the current actions stay 0 and 1
  // as set before the restart.
  expect_description(r);
  expect_exception_actions({0, 1});
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(fct(i), fct_words[i]) << i;
}

TEST(TkInitialize, WithoutCapabilitiesNothingIsDecoded) {
  Session s;
  s.open();
  Init_Reply r;
  // With no changed bit and rc 1, completion gives 261 and the reply's fields are not taken over:
  // the id reads 0, not the 4 that was sent.
  r.changed = 0;
  r.rc = 1;
  s.fake.push(r.encode());
  ASSERT_EQ(dba_initialize_debug_engine(0, 8, "", "", 3), 0);
  EXPECT_EQ(s.complete(8), 261);
  uint16_t id = 99;
  EXPECT_EQ((dbs_get_debug_engine_id(0, &id), id), 0);
  expect_exception_actions({});
  EXPECT_EQ(fct(0), 0u);
  EXPECT_EQ(s.fake.receives(), 1);
}

} // namespace
