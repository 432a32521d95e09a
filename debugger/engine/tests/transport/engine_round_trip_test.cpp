// The engine library end to end, through its five entry points only.
#include "engine_library.hpp"
#include "epdc_client.hpp"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <windows.h>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

const char *const engine_options[] = {"ORX_DBG_OVERRIDE", "DEBUG_OVERRIDE",     "ORX_DBG_PATH",
                                      "DEBUG_PATH",       "ORX_DBG_LOCAL_PATH", "DEBUG_LOCAL_PATH",
                                      "ZEMBDUMP",         "ORX_DBG_TAB",        "DEBUG_TAB"};

// Maps message numbers to texts: a line "9 Some text" becomes texts[9] = "Some text", and empty
// lines and those starting with ';' are skipped. ORX_SOURCE_DIR must be set. If the file can't be
// opened the map stays empty, and the tests' texts.at() then throws.
std::map<uint32_t, std::string> catalog_texts() {
  std::ifstream in(std::string(std::getenv("ORX_SOURCE_DIR")) +
                   "/debugger/engine/host/messages/ORXDMG1.msg");
  std::map<uint32_t, std::string> texts;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';')
      continue;
    std::istringstream fields(line);
    uint32_t number = 0;
    fields >> number;
    std::string text;
    std::getline(fields >> std::ws, text);
    texts[number] = text;
  }
  return texts;
}

// Linux keeps one directory per thread under /proc/self/task; the names "." and ".." are left out
// of the count.
size_t thread_count() {
  size_t n = 0;
  DIR *dir = opendir("/proc/self/task");
  while (dirent *entry = readdir(dir))
    if (entry->d_name[0] != '.')
      ++n;
  closedir(dir);
  return n;
}

// The tests share one engine instance and one process environment, so state would pass from test
// to test. SetUp clears the option variables before a test connects, and TearDown disconnects even
// when an ASSERT has left the test early.
class Engine_Round_Trip : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : engine_options)
      unsetenv(name);
  }
  void TearDown() override { engine().disconnect(); }

  static Engine_Library &engine() { return Engine_Library::instance(); }

  // Sends and collects the answer: the reply and every change packet it
  // announces.
  std::vector<Bytes> round_trip(const Bytes &request) {
    // The checks here are EXPECT and ADD_FAILURE because gtest's ASSERT macros need a function
    // returning void. On a missing packet the caller gets what has arrived so far and must check
    // the size before indexing.
    EXPECT_EQ(engine().send(request), 0);
    std::vector<Bytes> packets;
    auto reply = engine().receive();
    if (!reply)
      return packets;
    EXPECT_EQ(epdc_client::check_reply(*reply), "");
    packets.push_back(*reply);
    Reader r(*reply);
    // The 20-byte version reply has its result at offset 8, not a change mask: the 1 that answers
    // level 304 would be taken as bit 0 and a packet awaited for it. In longer replies that word
    // has one bit per kind of change, so 0x00008000 announces one kind, bit 15.
    uint32_t changed = reply->size() == 20 ? 0 : r.u32(8);
    // Change packets are expected from the highest bit down. All packets announced are taken here,
    // so that the next request's reply is the first thing in the queue.
    for (int bit = 31; bit >= 0; --bit) {
      if ((changed & (1u << bit)) == 0)
        continue;
      uint32_t seen = 0;
      // Starting at 1 makes the loop read at least one packet; the packet then gives the real
      // total at offset 12 and its own share at offset 16. A total of 5 sent as 3 and 2 takes two
      // packets.
      uint32_t total = 1;
      while (seen < total) {
        auto packet = engine().receive();
        if (!packet) {
          ADD_FAILURE() << "announced change packet missing";
          return packets;
        }
        EXPECT_EQ(epdc_client::check_change_packet(*packet), "");
        Reader p(*packet);
        total = p.u32(12);
        seen += p.u32(16);
        packets.push_back(*packet);
      }
    }
    return packets;
  }

  // Receiving takes a packet off the queue, so this belongs after the packets of interest have
  // been read.
  void expect_nothing_queued() { EXPECT_FALSE(engine().receive().has_value()); }
};

TEST_F(Engine_Round_Trip, VersionRequestAgreesOnLevel305) {
  ASSERT_EQ(engine().connect(1), 0);
  // Written out as bytes so that the check does not lean on the client's own request builder:
  // three big-endian words, code 0x42, length 12 and level 0x131, which is 305.
  EXPECT_EQ(engine().send(Bytes{0, 0, 0, 0x42, 0, 0, 0, 0x0C, 0, 0, 1, 0x31}), 0);
  auto reply = engine().receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (Bytes{0, 0, 0, 0x42, 0, 0, 0, 0x14, 0, 0, 0, 0, 0, 0, 1, 0x31, 0, 0, 0, 0}));
  expect_nothing_queued();

  struct Case {
    uint32_t level;
    uint32_t length_word;
    uint32_t result;
  };
  // Result 0 means agreed. Level 304 is refused and 306 accepted, and level 305 is refused when
  // its length word says 16 instead of 12. The reply names 305 in each case.
  for (Case c : {Case{304, 12, 1}, Case{305, 16, 1}, Case{306, 12, 0}}) {
    auto packets = round_trip(epdc_client::version_request(c.level, c.length_word));
    ASSERT_EQ(packets.size(), 1u);
    Reader r(packets[0]);
    EXPECT_EQ(r.u32(8), c.result) << c.level << "/" << c.length_word;
    EXPECT_EQ(r.u32(12), 305u);
    expect_nothing_queued();
  }
}

// The first two fields are what the test sends; the others are the words expected back. word44 is
// at offset 44 of the initialize reply, and general, breakpoint and run are words 2, 5 and 8 of
// the capability packet, at offsets 24, 36 and 48.
struct Capability_Case {
  uint32_t mode;
  uint8_t client_type;
  uint32_t word44;
  uint32_t general;
  uint32_t breakpoint;
  uint32_t run;
};

class Engine_Initialize : public Engine_Round_Trip,
                          public ::testing::WithParamInterface<Capability_Case> {};

// Walks the reply from front to back, computing where each table and name must start from the
// sizes of those before it. A change in one part's length therefore moves the expected offsets of
// all that follow.
TEST_P(Engine_Initialize, WithoutTextsSendsDefaultsAndTheCapabilityPacket) {
  const Capability_Case c = GetParam();
  ASSERT_EQ(engine().connect(c.mode), 0);
  epdc_client::Initialize init;
  init.client_type = c.client_type;
  auto packets = round_trip(epdc_client::initialize_request(init));
  ASSERT_EQ(packets.size(), 2u);
  const Bytes &reply = packets[0];
  Reader r(reply);
  EXPECT_EQ(r.u32(0), 29u);
  EXPECT_EQ(r.u32(4), 0u);
  // Bit 15 alone: one kind of change, which is the capability packet checked at the end.
  EXPECT_EQ(r.u32(8), 0x00008000u);
  EXPECT_EQ(r.u32(12), 0u);
  EXPECT_EQ(r.u32(16), 0u);
  EXPECT_EQ(r.u32(20), reply.size());
  EXPECT_EQ(r.u32(24), 305u);
  EXPECT_EQ(r.u16(28), 4u);
  EXPECT_EQ(r.u16(30), 6u);
  EXPECT_EQ(r.u32(44), c.word44);
  EXPECT_EQ(r.u16(52), 3u);
  // The evaluator manager's 17 representations and its languages: the
  // engine's own first, then those whose evaluators load.
  const uint32_t representations = r.u16(54);
  EXPECT_EQ(representations, 17u);
  const uint32_t languages = r.u32(56);
  EXPECT_GE(languages, 1u);
  for (size_t at : {64, 68})
    EXPECT_EQ(r.u32(at), 0u) << at; // X, D
  // The i386 machine's debuggee services list their 54 exception kinds.
  const uint32_t exceptions = r.u32(60);
  EXPECT_EQ(exceptions, 54u);
  EXPECT_EQ(r.u32(72), 104u);
  for (size_t at : {88, 92, 96, 100})
    EXPECT_EQ(r.u32(at), 0u) << at;
  auto texts = catalog_texts();
  const uint32_t words[3][3] = {{2, 2, 0xC0}, {2, 4, 0x80}, {2, 3, 0x80}};
  // The three 10-byte rows start at 104, so the first name comes right after them at 104 + 30 =
  // 134.
  uint32_t expected_name = 134;
  for (int i = 0; i < 3; ++i) {
    size_t at = 104 + 10 * i;
    EXPECT_EQ(r.u16(at), words[i][0]);
    EXPECT_EQ(r.u16(at + 2), words[i][1]);
    EXPECT_EQ(r.u8(at + 8), words[i][2]);
    EXPECT_EQ(r.u8(at + 9), 0u);
    uint32_t name = r.u32(at + 4);
    EXPECT_EQ(name, expected_name);
    EXPECT_EQ(r.text(name), texts.at(142 + i));
    // A text is stored as a two-byte length and its characters, so the next one starts 2 + size
    // bytes further on.
    expected_name += 2 + static_cast<uint32_t>(texts.at(142 + i).size());
  }
  // The representation names have no table of offsets: they follow one another from here, and each
  // is found by the length of the one before.
  EXPECT_EQ(r.u32(76), expected_name);
  for (uint32_t i = 0; i < representations; ++i) {
    const std::string name = r.text(expected_name);
    EXPECT_FALSE(name.empty()) << "representation " << i + 1;
    expected_name += 2 + static_cast<uint32_t>(name.size());
  }
  EXPECT_EQ(r.u32(80), expected_name);
  // Eight bytes per language, a number and the offset of its name, with the names behind the whole
  // table: three languages would put the first name 24 bytes on.
  uint32_t language_text = expected_name + 8 * languages;
  for (uint32_t i = 0; i < languages; ++i) {
    const size_t at = expected_name + 8 * i;
    if (i == 0)
      EXPECT_EQ(r.u32(at), 0x80u) << "the engine's own language";
    EXPECT_NE(r.u32(at), 0u) << i;
    // An ASSERT, since the name is read at the computed place and a wrong offset would make the
    // later checks meaningless.
    ASSERT_EQ(r.u32(at + 4), language_text) << i;
    const std::string name = r.text(language_text);
    EXPECT_FALSE(name.empty()) << i;
    language_text += 2 + static_cast<uint32_t>(name.size());
  }
  // From here on this is the start of the exception table, which follows the last language name.
  expected_name = language_text;
  // Each kind: its action and its name, the names after the table.
  EXPECT_EQ(r.u32(84), expected_name);
  uint32_t expected_text = expected_name + 8 * exceptions;
  for (uint32_t i = 0; i < exceptions; ++i) {
    const size_t at = expected_name + 8 * i;
    EXPECT_LE(r.u32(at), 5u) << i;
    ASSERT_EQ(r.u32(at + 4), expected_text) << i;
    const std::string name = r.text(expected_text);
    EXPECT_FALSE(name.empty()) << i;
    expected_text += 2 + static_cast<uint32_t>(name.size());
  }
  // The table starts with the access violation, first and last chance.
  EXPECT_EQ(r.text(expected_name + 8 * exceptions), texts.at(9));
  // The second row starts at 8 and its name offset is 4 further, hence 12.
  EXPECT_EQ(r.text(r.u32(expected_name + 12)), texts.at(9) + " " + texts.at(37));
  // The last name ends exactly where the reply does, so no byte is left unaccounted for.
  EXPECT_EQ(expected_text, reply.size());
  EXPECT_FALSE(r.overrun);

  const Bytes &fct = packets[1];
  Reader f(fct);
  ASSERT_EQ(fct.size(), 60u);
  // Five header words: 0x3C is the packet's length of 60, 20 bytes of header and 40 of capability
  // words, and the two ones are the total and this packet's share that round_trip adds up.
  const uint32_t header[] = {0, 0x11, 0x3C, 1, 1};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(f.u32(4 * i), header[i]);
  const uint32_t expected[10] = {0x40000000, c.general,  0xCE600000, 0x9FF8E003, c.breakpoint,
                                 0x80000000, 0xF0000000, c.run,      0xF0000000, 0x00000000};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(f.u32(20 + 4 * i), expected[i]) << "FCT word " << i + 1;
  expect_nothing_queued();
}

// Against the first row, client type 6 adds 0x4000 to the breakpoint word and client type 1 adds
// 0x00800000 to the run word. Mode 5 sets the word at 44 to 2 and loses 0x10000000 from the
// general word and 0x01000000 from the run word.
INSTANTIATE_TEST_SUITE_P(
    ConnectModeAndClientType, Engine_Initialize,
    ::testing::Values(Capability_Case{2, 3, 0, 0x94C00000, 0xBFF70000, 0xFF000000},
                      Capability_Case{2, 6, 0, 0x94C00000, 0xBFF74000, 0xFF000000},
                      Capability_Case{2, 1, 0, 0x94C00000, 0xBFF70000, 0xFF800000},
                      Capability_Case{5, 3, 2, 0x84C00000, 0xBFF70000, 0xFE000000}),
    [](const ::testing::TestParamInfo<Capability_Case> &info) {
      // gtest wants unique names of letters, digits and underscores; the first case becomes
      // Mode2Client3.
      return "Mode" + std::to_string(info.param.mode) + "Client" +
             std::to_string(info.param.client_type);
    });

TEST_F(Engine_Round_Trip, InitializeWithTextsNamesFilesDirectoriesAndWarning) {
  // Set after SetUp has cleared the options and before connecting; the next test's SetUp removes
  // them again.
  setenv("DEBUG_OVERRIDE", "/o", 1);
  setenv("ORX_DBG_PATH", "/p", 1);
  ASSERT_EQ(engine().connect(2), 0);
  epdc_client::Initialize init;
  init.encoding = 0x20;
  init.client_type = 6;
  init.code_set = "IBM-850";
  init.locale = "de_DE";
  init.help_base = "X";
  auto packets = round_trip(epdc_client::initialize_request(init));
  ASSERT_EQ(packets.size(), 2u);
  const Bytes &reply = packets[0];
  Reader r(reply);
  EXPECT_EQ(r.u32(68), 2u);
  uint32_t directories = r.u32(92);
  ASSERT_NE(directories, 0u);
  EXPECT_EQ(r.text(directories), "/o");
  // "/o" takes 2 + 2 bytes, so "/p" lies 4 further on and the help file name 8. The two file names
  // have 10 characters each and so take 12 bytes.
  EXPECT_EQ(r.text(directories + 4), "/p");
  uint32_t help = r.u32(96);
  uint32_t info = r.u32(100);
  EXPECT_EQ(help, directories + 8);
  EXPECT_EQ(r.text(help), "Xdhbg1.hlp");
  EXPECT_EQ(info, help + 12);
  EXPECT_EQ(r.text(info), "Xdibg1.inf");
  const std::string warning = "Warning: Backend does not support front end encoding";
  uint32_t message = r.u32(12);
  EXPECT_EQ(message, info + 12);
  EXPECT_EQ(r.text(message), warning);
  // The warning is the last text, so its end must be the end of the reply.
  EXPECT_EQ(message + 2 + warning.size(), reply.size());
  EXPECT_FALSE(r.overrun);
}

TEST_F(Engine_Round_Trip, UnsupportedCodesGetTheMessageAndNoChangePacket) {
  ASSERT_EQ(engine().connect(1), 0);
  // The largest code checks that the number is printed unsigned, as 4294967295.
  for (uint32_t code : {0u, 16u, 44u, 52u, 204u, 229u, 0xFFFFFFFFu, 199u, 100u, 207u}) {
    auto packets = round_trip(epdc_client::code_request(code));
    ASSERT_EQ(packets.size(), 1u) << code;
    const Bytes &reply = packets[0];
    Reader r(reply);
    const std::string text = "Unsupported EPDC Command: " + std::to_string(code);
    EXPECT_EQ(reply.size(), 24 + 2 + text.size());
    EXPECT_EQ(r.u32(0), code);
    EXPECT_EQ(r.u32(4), 0u);
    EXPECT_EQ(r.u32(8), 0u);
    EXPECT_EQ(r.u32(12), 24u);
    EXPECT_EQ(r.u32(16), 0u);
    EXPECT_EQ(r.text(24), text);
    expect_nothing_queued();
  }
  // The same layout in fixed numbers: the text for 44 has 28 characters, 0x1C in its length bytes,
  // and 24 + 2 + 28 makes 54.
  auto packets = round_trip(epdc_client::code_request(44));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].size(), 54u);
  EXPECT_EQ(packets[0][24], 0x00);
  EXPECT_EQ(packets[0][25], 0x1C);
}

TEST_F(Engine_Round_Trip, UnsupportedCodesPendChangesUntilAReplyReportsThem) {
  ASSERT_EQ(engine().connect(1), 0);
  epdc_client::Initialize init;
  // The initialize reply reports the capability table it noted.
  auto packets = round_trip(epdc_client::initialize_request(init));
  ASSERT_EQ(packets.size(), 2u);
  // The capability change was reported with the initialize reply, so this reply must not announce
  // it a second time.
  packets = round_trip(epdc_client::code_request(44));
  EXPECT_EQ(packets.size(), 1u);
}

TEST_F(Engine_Round_Trip, MalformedRequestsAreAnswered) {
  ASSERT_EQ(engine().connect(1), 0);
  // Too short to hold a code word, yet it must be answered, and as code 0.
  auto packets = round_trip(Bytes{0, 0});
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(Reader(packets[0]).text(24), "Unsupported EPDC Command: 0");

  // Offsets beyond the request, and a text count that runs past its end.
  epdc_client::Initialize init;
  init.locale = "en_US";
  Bytes bad_offsets = epdc_client::initialize_request(init);
  epdc_client::Writer w;
  w.bytes = bad_offsets;
  // The three offsets fail in different ways: 5000 is past the end, 0xFFFFFFF0 wraps to 0 when 16
  // is added in 32 bits, and size - 2 leaves room for a text's count but not for its characters.
  w.patch_u32(15, 5000);
  w.patch_u32(19, 0xFFFFFFF0);
  w.patch_u32(23, static_cast<uint32_t>(bad_offsets.size() - 2));
  // The second request has its offsets intact and is cut three bytes short. Both must still get an
  // initialize reply with return code 0.
  for (const Bytes &request : {w.bytes, Bytes(bad_offsets.begin(), bad_offsets.end() - 3)}) {
    packets = round_trip(request);
    ASSERT_GE(packets.size(), 1u);
    EXPECT_EQ(Reader(packets[0]).u32(0), 29u);
    EXPECT_EQ(Reader(packets[0]).u32(4), 0u);
  }
}

TEST_F(Engine_Round_Trip, ReceiveWithCopyFillsTheBufferAndLeavesTheLength) {
  ASSERT_EQ(engine().connect(1), 0);
  ASSERT_EQ(engine().send(epdc_client::version_request(305)), 0);
  uint8_t buffer[64] = {};
  void *target = buffer;
  uint32_t length = 0xDEADBEEF;
  uint32_t length2 = 0;
  // With copy 1 the packet goes into the caller's buffer and its size into the second length; the
  // first length and the pointer must stay as they were, which the odd starting value makes
  // visible.
  ASSERT_EQ(engine().receive_raw(&target, &length, &length2, 1), 0);
  EXPECT_EQ(length, 0xDEADBEEFu);
  EXPECT_EQ(length2, 20u);
  EXPECT_EQ(target, static_cast<void *>(buffer));
  EXPECT_EQ(Bytes(buffer, buffer + 20),
            (Bytes{0, 0, 0, 0x42, 0, 0, 0, 0x14, 0, 0, 0, 0, 0, 0, 1, 0x31, 0, 0, 0, 0}));
  // Nothing queued: non-zero and nothing written.
  length2 = 77;
  EXPECT_NE(engine().receive_raw(&target, &length, &length2, 0), 0);
  EXPECT_EQ(length2, 77u);
  EXPECT_EQ(target, static_cast<void *>(buffer));
}

TEST_F(Engine_Round_Trip, TraceFileRecordsEveryPacket) {
  std::string base = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/t";
  std::string file = base + ".hex";
  // An older trace of the same name would bring its own records into the comparison below.
  std::remove(file.c_str());
  setenv("ZEMBDUMP", base.c_str(), 1);
  ASSERT_EQ(engine().connect(1), 0);
  round_trip(epdc_client::version_request(305));
  round_trip(epdc_client::initialize_request({}));
  round_trip(epdc_client::code_request(44));
  // Disconnected before the file is read, so that the trace is finished.
  engine().disconnect();

  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Reader r(bytes);
  std::vector<uint32_t> kinds;
  size_t at = 0;
  // A record is a kind word, a length word and that many bytes. A tail of fewer than 8 bytes ends
  // the loop and then fails the check that the end was reached exactly.
  while (at + 8 <= bytes.size()) {
    kinds.push_back(r.u32(at));
    uint32_t length = r.u32(at + 4);
    ASSERT_LE(at + 8 + length, bytes.size());
    if (r.u32(at) != 0) {
      // A reply's or change packet's own length word is the record's length.
      Bytes packet(bytes.begin() + static_cast<long>(at + 8),
                   bytes.begin() + static_cast<long>(at + 8 + length));
      Reader p(packet);
      // The length word's place depends on the packet: offset 8 in a change packet, 4 in the
      // 20-byte version reply and 20 in other replies.
      EXPECT_EQ(r.u32(at) == 2 ? p.u32(8) : (length == 20 ? p.u32(4) : p.u32(20)), length);
    }
    at += 8 + length;
  }
  EXPECT_EQ(at, bytes.size());
  // 0 is a request, 1 a reply and 2 a change packet: version gives 0, 1, initialize 0, 1, 2 and
  // the unsupported code 0, 1.
  EXPECT_EQ(kinds, (std::vector<uint32_t>{0, 1, 0, 1, 2, 0, 1}));
  std::string command = "python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
                        "/tools/epdc/epdc_check.py' '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(Engine_Round_Trip, NoTraceFileWithoutTheVariable) {
  // The folder is the program's: a trace an earlier test made may lie there already.
  std::string dir = std::getenv("ORX_TEST_TMPDIR");
  auto traces = [&] {
    std::set<std::string> names;
    DIR *d = opendir(dir.c_str());
    EXPECT_NE(d, nullptr);
    // EXPECT_NE does not leave the lambda, so a folder that could not be opened must not reach
    // readdir.
    while (dirent *entry = d ? readdir(d) : nullptr)
      if (std::string(entry->d_name).find(".hex") != std::string::npos)
        names.insert(entry->d_name);
    if (d)
      closedir(d);
    return names;
  };
  const std::set<std::string> before = traces();
  ASSERT_EQ(engine().connect(1), 0);
  round_trip(epdc_client::version_request(305));
  engine().disconnect();
  EXPECT_EQ(traces(), before);
}

TEST_F(Engine_Round_Trip, DisconnectReleasesEverythingAndReconnectStartsFresh) {
  // Counted before the first connect, as the figure to return to. Twenty cycles make a thread left
  // behind by each one plain to see.
  size_t threads_before = thread_count();
  std::string event = "PROGRAM_STOPPED" + std::to_string(GetCurrentProcessId());
  for (int cycle = 0; cycle < 20; ++cycle) {
    ASSERT_EQ(engine().connect(1), 0);
    auto packets = round_trip(epdc_client::version_request(305));
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_EQ(engine().send(epdc_client::initialize_request({})), 0);
    // The initialize answer is left undrained.
    EXPECT_EQ(engine().disconnect(), 0);
    // Disconnecting must drop the queued answer, and the event named after this process must be
    // gone, so opening it gives null.
    EXPECT_FALSE(engine().receive().has_value());
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, event.c_str()), nullptr);
  }
  // The queue thread may take a moment to leave the task list after it
  // returned; a thread an earlier test left may end meanwhile as well.
  for (int i = 0; i < 200 && thread_count() > threads_before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_LE(thread_count(), threads_before);
  ASSERT_EQ(engine().connect(1), 0);
  auto packets = round_trip(epdc_client::initialize_request({}));
  EXPECT_EQ(packets.size(), 2u);
}

// Calls halt with both arguments before connecting, while connected and after disconnecting. The
// version requests in between show that the connection still answers and that a new one can be
// made.
TEST_F(Engine_Round_Trip, HaltProgramWithoutADebuggeeDoesNothing) {
  EXPECT_EQ(engine().halt(0), 0);
  EXPECT_EQ(engine().halt(1), 0);
  ASSERT_EQ(engine().connect(1), 0);
  EXPECT_EQ(engine().halt(0), 0);
  EXPECT_EQ(engine().halt(1), 0);
  auto packets = round_trip(epdc_client::version_request(305));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(Reader(packets[0]).u32(8), 0u);
  EXPECT_EQ(engine().disconnect(), 0);
  EXPECT_EQ(engine().halt(0), 0);
  EXPECT_EQ(engine().halt(1), 0);
  ASSERT_EQ(engine().connect(1), 0);
  EXPECT_EQ(round_trip(epdc_client::version_request(305)).size(), 1u);
}

} // namespace
