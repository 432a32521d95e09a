// Return codes, the trace file, the message and status readers, and the packet
// dump.
#include "codec/epdc_return_codes.hpp"
#include "tk_private.hpp"
#include "tk_test_support.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tk_test;

namespace {

// Reads a whole file as raw bytes, which the dump records need as much as the trace text. A file
// that cannot be opened gives an empty string, so the comparison in the caller fails and not the
// read.
std::string trace_read_file(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the test directory the current one, because the toolkit writes toolkit.dta under a bare
// name. The path is returned for callers that need full names.
std::string enter_trace_temp_dir() {
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  EXPECT_NE(tmp, nullptr);
  EXPECT_EQ(::chdir(tmp), 0);
  return tmp;
}

// Runs every table row through trans_execrc with tracing off. Codes without an entry, negative
// ones included, must come out as 299.
TEST(TkCodes, EngineCodesMapByTheTable) {
  enter_trace_temp_dir();
  ::unsetenv("TKDUMP");
  // The engine codes without a name are ones this system's engine never sends.
  const struct {
    // Signed, since the rows include -1.
    int32_t engine;
    uint16_t toolkit;
  } rows[] = {{EPDC_RC_OK, 0},
              {EPDC_RC_FAILED, 261},
              {2, 262},
              {EPDC_RC_BAD_DISPLAY_STYLE, 263},
              {EPDC_RC_NO_PART, 257},
              {EPDC_RC_BAD_VIEW, 283},
              {EPDC_RC_NOT_READABLE, 282},
              {28, 284},
              {29, 285},
              {126, 277},
              {127, 275},
              {EPDC_RC_PROCESS_FAILED, 264},
              {129, 265},
              {EPDC_RC_REFUSED, 266},
              {EPDC_RC_VALUE_REFUSED, 267},
              {132, 268},
              {EPDC_RC_NO_TYPES, 269},
              {134, 270},
              {EPDC_RC_STOPPED, 276},
              {EPDC_RC_NOT_RUNNABLE, 279},
              {EPDC_RC_NOT_ACCEPTED, 256},
              {EPDC_RC_NO_EVENT, 258},
              {EPDC_RC_NO_BREAKPOINT, 260},
              {EPDC_RC_NOT_SUPPORTED, 281},
              {EPDC_RC_ZERO_FREQUENCY, 259},
              {EPDC_RC_NOT_EVALUATED, 271},
              {317, 255},
              {EPDC_RC_NO_DEFAULT_ENTRIES, 278},
              {EPDC_RC_NOT_CHANGED, 272},
              {EPDC_RC_AMBIGUOUS, 273},
              {EPDC_RC_IN_STACK_FRAME, 274},
              {EPDC_RC_WALK_FAILED, 280},
              // Codes outside the table.
              {4, 299},
              {-1, 299},
              {304, 299}};
  for (const auto &row : rows)
    EXPECT_EQ(trans_execrc(row.engine), row.toolkit) << row.engine;
  // Even the three unknown codes may leave no trace while TKDUMP is unset. This needs a directory
  // without an earlier toolkit.dta, and the next test leaves one behind.
  EXPECT_FALSE(std::filesystem::exists("toolkit.dta"));
}

TEST(TkCodes, TraceLineWithTkdump) {
  enter_trace_temp_dir();
  {
    // The inner scope closes the stream, so the old text is on disk before the toolkit opens the
    // same file.
    std::ofstream old("toolkit.dta");
    old << "left from an earlier run\n";
  }
  ::setenv("TKDUMP", "1", 1);
  EXPECT_EQ(trans_execrc(4), 299);
  // Comparing the whole file shows that the first trace line replaced the old content. The second
  // comparison shows that later lines are appended, each with a newline added by tk_trace.
  EXPECT_EQ(trace_read_file("toolkit.dta"), "trans_execrc 1 - rc = 4\n");
  tk_trace(nullptr, 0, "second");
  EXPECT_EQ(trace_read_file("toolkit.dta"), "trans_execrc 1 - rc = 4\nsecond\n");
}

// After engine code 126 the status reader keeps answering 277, while new commands are still sent
// and complete with their own code.
TEST(TkCodes, Code126SticksForTracedChecksOnly) {
  Session s;
  s.open();
  const uint32_t actions[] = {1};
  s.fake.push(reply(213, 126, 0));
  ASSERT_EQ(dbd_change_exception_status(0, 1, 1, actions), 0);
  EXPECT_EQ(s.complete(1), 277);
  uint16_t flag = 0;
  uint32_t changed = 0;
  // Token 77 was never issued and would otherwise give 201, as the next test shows for a foreign
  // token. The kept 277 is answered before the token is looked at.
  EXPECT_EQ(dbs_get_status(0, 77, &flag, &changed), 277);
  s.fake.push(reply(213, EPDC_RC_NO_PART, 0));
  ASSERT_EQ(dbd_change_exception_status(0, 2, 1, actions), 0);
  EXPECT_EQ(s.complete(2), 257);
}

// The readers answer for the token of the last completed command only: after token 3, both 2 and 4
// give 201. The flag tells whether that command left a message.
TEST(TkCodes, StatusAndMessageReaders) {
  Session s;
  s.open();
  const uint32_t actions[] = {1};
  s.fake.push(reply(213, 0, 0, {}, "first"));
  ASSERT_EQ(dbd_change_exception_status(0, 3, 1, actions), 0);
  EXPECT_EQ(s.complete(3), 0);
  uint16_t flag = 0;
  uint32_t changed = 1;
  EXPECT_EQ(dbs_get_status(0, 2, &flag, &changed), 201);
  ASSERT_EQ(dbs_get_status(0, 3, &flag, &changed), 0);
  EXPECT_EQ(flag, 1);
  const char *text = nullptr;
  // One message is held, so number 2 is out of range and gives 99. Messages are numbered from 1.
  EXPECT_EQ(dbs_get_msg(0, 3, 2, &text), 99);
  EXPECT_EQ(dbs_get_msg(0, 4, 1, &text), 201);
  ASSERT_EQ(dbs_get_msg(0, 3, 1, &text), 0);
  EXPECT_STREQ(text, "first");
  tk_connection *context;
  dbp *data;
  ASSERT_EQ(dbpcheck(0, &context, &data), 0);
  // The call reports success but leaves the text alone: while a message is held, the first one
  // wins.
  EXPECT_EQ(update_msg_with_br(data, "second", 6), 0);
  EXPECT_STREQ(data->message_text, "first");
  // The next command starts without a message.
  s.fake.push(reply(213, 0, 0));
  ASSERT_EQ(dbd_change_exception_status(0, 4, 1, actions), 0);
  EXPECT_EQ(s.complete(4), 0);
  ASSERT_EQ(dbs_get_status(0, 4, &flag, &changed), 0);
  EXPECT_EQ(flag, 0);
}

// A sound initialize reply without tables (every count 0).
Bytes empty_initialize_reply(uint32_t changed) {
  Packet p;
  // The sixth word, at offset 20, is a placeholder until the size is known. After padding to 104
  // bytes it receives 104.
  p.u32(29).u32(0).u32(changed).u32(0).u32(0).u32(0);
  while (p.size() < 104)
    p.u32(0);
  p.set_u32(20, p.size());
  return p.bytes;
}

// One record of the dump file. As the exchange test below shows, kind 0 is a request, 1 its reply
// and 2 a change packet that follows the reply.
struct Record {
  uint32_t kind;
  Bytes bytes;
};

std::vector<Record> read_records(const std::string &name) {
  const std::string text = trace_read_file(name);
  const Bytes b(text.begin(), text.end());
  std::vector<Record> out;
  size_t at = 0;
  // A header is read only when all 8 of its bytes are there, and a body only when its stated
  // length fits in the rest of the file.
  while (at + 8 <= b.size()) {
    const uint32_t kind = get_u32(b, at);
    const uint32_t length = get_u32(b, at + 4);
    at += 8;
    if (at + length > b.size())
      break;
    out.push_back({kind, Bytes(b.begin() + at, b.begin() + at + length)});
    at += length;
  }
  EXPECT_EQ(at, b.size()) << "trailing bytes in " << name;
  return out;
}

// One initialize command must leave four records in the order of the traffic: request, reply and
// two change packets, each byte for byte what passed over the connection. The external checker
// then has to accept the same file.
TEST(TkDump, InitializeExchangeIsRecorded) {
  const std::string dir = enter_trace_temp_dir();
  ::setenv("SUIDUMP", (dir + "/d").c_str(), 1);
  suiOpenDumpFile();
  Session s;
  s.open();
  const uint32_t words[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The changed word has two bits set, one for each change packet queued behind the reply. With 0,
  // as in run_one_exchange, no packet follows.
  const Bytes init = empty_initialize_reply(0x80008000);
  const Bytes parts = change_packet(1, 2, {Bytes(12, 1), Bytes(8, 2)});
  const Bytes fct = fct_packet(words);
  s.fake.push(init);
  s.fake.push(parts);
  s.fake.push(fct);
  ASSERT_EQ(dba_initialize_debug_engine(0, 1, "PROG", "", 3), 0);
  ASSERT_EQ(s.complete(1), 0);
  const auto records = read_records(dir + "/d.hex");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].kind, 0u);
  EXPECT_EQ(records[0].bytes, s.fake.request_at(0));
  EXPECT_EQ(records[1].kind, 1u);
  EXPECT_EQ(records[1].bytes, init);
  EXPECT_EQ(records[2].kind, 2u);
  EXPECT_EQ(records[2].bytes, parts);
  EXPECT_EQ(records[3].kind, 2u);
  EXPECT_EQ(records[3].bytes, fct);
  const std::string command = std::string("python3 ") + std::getenv("ORX_SOURCE_DIR") +
                              "/tools/epdc/epdc_check.py " + dir + "/d.hex";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Runs a complete initialize exchange and then requires that the directory holds no dump file. A
// .hex file left there earlier would fail it too, so the directory must start without one.
void run_one_exchange(const std::string &dir) {
  Session s;
  s.open();
  s.fake.push(empty_initialize_reply(0));
  ASSERT_EQ(dba_initialize_debug_engine(0, 1, "", "", 3), 0);
  ASSERT_EQ(s.complete(1), 0);
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    EXPECT_NE(entry.path().extension(), ".hex") << entry.path();
}

TEST(TkDump, EmptyCommandLineNameSuppressesSuidump) {
  const std::string dir = enter_trace_temp_dir();
  ::setenv("SUIDUMP", (dir + "/d").c_str(), 1);
  // An empty name from the command line overrides the SUIDUMP value, which is set here to show
  // that. It has to be given before the dump file is opened.
  suiCommandLine("");
  suiOpenDumpFile();
  run_one_exchange(dir);
}

TEST(TkDump, NoNameNoFile) {
  const std::string dir = enter_trace_temp_dir();
  ::unsetenv("SUIDUMP");
  suiOpenDumpFile();
  run_one_exchange(dir);
}

} // namespace
