// The process requests through the engine library's entry points, against
// the processes of this machine as ps sees them.
#include "codec/epdc_return_codes.hpp"
#include "engine_library.hpp"
#include "epdc_client.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Sends process requests through the single Engine_Library instance and compares the reply bytes
// with what ps, getpid and the file system report. The fixture starts a sleep child, connects and
// initializes a session, so the tests begin with a known process to look for and no packets
// waiting. Each request is one send followed by one receive; where a reply announces change
// packets, they must be received before the next request, or they would be read as its reply. The
// last test manages its own session because it needs one that is not yet initialized.
extern char **environ;

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

// What ps prints for one process: its parent and command name.
std::vector<std::string> ps_fields(pid_t pid) {
  // The empty header after each = drops the title line, so the output is only the two values. An
  // unknown pid leaves the result empty.
  const std::string command = "ps -o ppid=,comm= -p " + std::to_string(pid);
  FILE *pipe = popen(command.c_str(), "r");
  std::vector<std::string> fields;
  if (pipe == nullptr)
    return fields;
  char buffer[256];
  std::string out;
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    out += buffer;
  pclose(pipe);
  std::istringstream words(out);
  std::string word;
  while (words >> word)
    fields.push_back(word);
  return fields;
}

// Gives the full file name, where Linux keeps only 15 characters of it as the command name. Empty
// when the link cannot be read.
std::string own_program_name() {
  char target[4096];
  // readlink adds no terminator, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", target, sizeof target - 1);
  if (n <= 0)
    return {};
  const std::string path(target, size_t(n));
  return path.substr(path.rfind('/') + 1);
}

using road_test::debuggee;

// One row of the process list, its texts in the order the reply holds them. In second the tests
// expect the parent's process id.
struct Listed {
  std::string mark, identifier, program, second;
};

class Process_Round_Trip : public ::testing::Test {
protected:
  void SetUp() override {
    char *const argv[] = {const_cast<char *>("sleep"), const_cast<char *>("30"), nullptr};
    // The child must outlive the test body, since one test checks that it is still running; 30
    // seconds is its limit.
    ASSERT_EQ(posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ), 0);
    ASSERT_EQ(engine().connect(1), 0);
    // The initialize request gives the session its debuggee services.
    ASSERT_EQ(engine().send(epdc_client::initialize_request(epdc_client::Initialize())), 0);
    auto reply = engine().receive();
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(Reader(*reply).u32(4), 0u);
    while (pending_packets(Reader(*reply).u32(8)))
      ;
  }
  // Takes the change packets a reply announced; false once all are taken.
  bool pending_packets(uint32_t changed) {
    // Each set bit announces one group of packets, and bits &= bits - 1 clears the lowest: 0b1010
    // becomes 0b1000, then 0, so two groups are read. Both exits return false, so the callers'
    // loops run this once.
    for (uint32_t bits = changed; bits != 0; bits &= bits - 1) {
      uint32_t seen = 0;
      // Starting at 1 makes the loop receive at least one packet, which then tells the real total;
      // each packet adds the number of items it carries.
      uint32_t total = 1;
      while (seen < total) {
        auto packet = engine().receive();
        if (!packet)
          return false;
        total = Reader(*packet).u32(12);
        seen += Reader(*packet).u32(16);
      }
    }
    return false;
  }
  void TearDown() override {
    engine().disconnect();
    kill(sleeper, SIGKILL);
    // Reaps the killed child so that no zombie stays behind for later process lists.
    waitpid(sleeper, nullptr, 0);
  }
  static Engine_Library &engine() { return Engine_Library::instance(); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; without a reply
  // the caller gets empty bytes.
  Bytes reply_to(const Bytes &request) {
    EXPECT_EQ(engine().send(request), 0);
    auto reply = engine().receive();
    EXPECT_TRUE(reply.has_value());
    if (!reply)
      return {};
    EXPECT_EQ(epdc_client::check_reply(*reply), "");
    // No change packets go with these replies.
    EXPECT_EQ(Reader(*reply).u32(8), 0u);
    return *reply;
  }
  static Bytes detach(uint32_t identifier, uint32_t mode) {
    epdc_client::Writer w;
    w.u32(47);
    // The length in bytes of the whole request: four words of 4.
    w.u32(16);
    w.u32(identifier);
    w.u32(mode);
    return w.bytes;
  }
  std::vector<Listed> process_list() {
    Bytes reply = reply_to(epdc_client::code_request(48));
    Reader r(reply);
    EXPECT_EQ(r.u32(4), 0u);
    const uint32_t n = r.u32(24);
    EXPECT_EQ(r.u32(28), 4u);
    std::vector<Listed> listed;
    for (uint32_t i = 0; i < n; ++i) {
      // With several rows, a table of n offsets starts at 32; a single row has no table and starts
      // at 32 itself.
      size_t at = n > 1 ? r.u32(32 + 4 * i) : 32;
      Listed row;
      for (std::string *field : {&row.mark, &row.identifier, &row.program, &row.second}) {
        *field = r.text(at);
        // A text is a 2-byte length and its characters, so "sleep" moves on by 7.
        at += 2 + field->size();
      }
      listed.push_back(row);
    }
    EXPECT_FALSE(r.overrun);
    return listed;
  }
  static Bytes attach2(uint32_t position) {
    epdc_client::Writer w;
    w.u32(49);
    w.u32(24);
    for (uint32_t word : {position, 0u, 0u, 0u})
      w.u32(word);
    return w.bytes;
  }
  // A refusal has 58 fixed bytes, zero from 24 on, and then the message text, whose offset is the
  // word at 12.
  void expect_attach_refused(const Bytes &reply, uint32_t message = 187) {
    Reader r(reply);
    EXPECT_EQ(r.u32(4), EPDC_RC_PROCESS_FAILED);
    EXPECT_EQ(r.u32(12), 58u);
    for (size_t at = 24; at < 58; at += 2)
      EXPECT_EQ(r.u16(at), 0u) << at;
    EXPECT_EQ(r.text(58), road_test::catalog_message(message));
  }

  pid_t sleeper = 0;
};

TEST_F(Process_Round_Trip, ListShowsThisProcessAndItsChildAsPsDoes) {
  std::map<std::string, Listed> by_id;
  for (const Listed &row : process_list())
    by_id[row.identifier] = row;
  const std::string self = std::to_string(getpid());
  // Checked first because operator[] would insert an empty row for a missing id.
  ASSERT_EQ(by_id.count(self), 1u);
  EXPECT_EQ(by_id[self].mark, " ");
  EXPECT_EQ(by_id[self].second, std::to_string(getppid()));
  EXPECT_EQ(by_id[self].program, own_program_name());

  const std::string child = std::to_string(sleeper);
  ASSERT_EQ(by_id.count(child), 1u);
  const std::vector<std::string> ps = ps_fields(sleeper);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(by_id[child].mark, " ");
  EXPECT_EQ(by_id[child].second, ps[0]);
  EXPECT_EQ(by_id[child].program, ps[1]);
}

TEST_F(Process_Round_Trip, DetailsAreTheFourColumns) {
  Bytes reply = reply_to(epdc_client::code_request(219));
  Reader r(reply);
  ASSERT_EQ(r.u32(24), 4u);
  EXPECT_EQ(r.u32(28), 32u);
  const uint32_t titles[4] = {190, 182, 184, 183};
  // The titles follow 32 header bytes and four 16-byte entries: 32 + 4 * 16 = 96. Each title moves
  // the expected offset on, so the final value must equal the reply's size.
  size_t title_at = 96;
  for (uint32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(r.u32(32 + 16 * c), c + 1);
    EXPECT_EQ(r.u32(36 + 16 * c), title_at);
    const std::string title = road_test::catalog_message(titles[c]);
    EXPECT_EQ(r.text(title_at), title) << c;
    title_at += 2 + title.size();
  }
  EXPECT_EQ(reply.size(), title_at);
}

TEST_F(Process_Round_Trip, AttachRefusalsAndUnknownDetach) {
  const std::vector<Listed> listed = process_list();
  ASSERT_FALSE(listed.empty());
  expect_attach_refused(reply_to(attach2(0)));
  // Positions count from 1, so 0 and size + 1 are the nearest values outside the list.
  expect_attach_refused(reply_to(attach2(uint32_t(listed.size()) + 1)));
  // The sleep child's program is found along PATH, but a running program
  // cannot be attached here: the refusal says so and where programs are
  // debugged, not that this process failed.
  uint32_t position = 0;
  for (size_t i = 0; i < listed.size(); ++i)
    if (listed[i].identifier == std::to_string(sleeper))
      position = uint32_t(i) + 1;
  ASSERT_NE(position, 0u);
  const Bytes refused = reply_to(attach2(position));
  expect_attach_refused(refused, 270);
  const std::string text = Reader(refused).text(58);
  EXPECT_NE(text.find("cannot attach to a running process"), std::string::npos) << text;
  EXPECT_NE(text.find("qemu-i386"), std::string::npos) << text;

  // The child is not the session's debuggee, so the detach must fail and leave it alone; waitpid
  // with WNOHANG returns 0 only while it has not ended.
  Bytes reply = reply_to(detach(uint32_t(sleeper), 2));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), EPDC_RC_PROCESS_FAILED);
  EXPECT_EQ(reply.size(), 30u);
  // The child still runs.
  EXPECT_EQ(waitpid(sleeper, nullptr, WNOHANG), 0);
}

TEST_F(Process_Round_Trip, ActiveListIsEmptyWithoutADebuggee) {
  Bytes reply = reply_to(epdc_client::code_request(225));
  Reader r(reply);
  EXPECT_EQ(r.u32(24), 0u);
  // The reply ends right after the count at 24.
  EXPECT_EQ(reply.size(), 28u);
}

// dbg_loop prepared under qemu: marked in the list, named in the active list,
// and ended by a detach of mode 2, whose reply waits for the end.
TEST_F(Process_Round_Trip, APreparedProgramIsMarkedActiveAndEndedByItsDetach) {
  const std::string twin = debuggee("dbg_loop");
  ASSERT_EQ(engine().send(epdc_client::prepare_request(debuggee("dbg_loop.exe"))), 0);
  auto prepared = engine().receive();
  ASSERT_TRUE(prepared.has_value());
  ASSERT_EQ(Reader(*prepared).u32(4), 0u);
  while (pending_packets(Reader(*prepared).u32(8)))
    ;
  // The request names the .exe, but the process that runs is found by the path of its twin.
  const std::vector<int> pids = road_test::own_processes_of(twin);
  ASSERT_EQ(pids.size(), 1u);
  const std::string id = std::to_string(pids[0]);

  size_t marked = 0;
  for (const Listed &row : process_list()) {
    if (row.mark == ">") {
      ++marked;
      EXPECT_EQ(row.identifier, id);
    }
  }
  EXPECT_EQ(marked, 1u);

  Bytes active = reply_to(epdc_client::code_request(225));
  Reader a(active);
  ASSERT_EQ(a.u32(24), 1u);
  EXPECT_EQ(a.u32(28), uint32_t(pids[0]));
  EXPECT_EQ(a.u32(40), 0u);
  // The program file's name, in the engine's canonical case.
  std::string text = a.text(a.u32(36));
  for (char &c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(text, "dbg_loop.exe pid: " + id);
  // The one entry takes 16 bytes from 28, so its text starts at 44, with 2 bytes of length before
  // the characters.
  EXPECT_EQ(active.size(), 44 + 2 + text.size());

  Bytes ended = reply_to(detach(uint32_t(pids[0]), 2));
  Reader d(ended);
  EXPECT_EQ(d.u32(0), 47u);
  EXPECT_EQ(d.u32(4), 0u);
  EXPECT_EQ(ended.size(), 30u);
  EXPECT_TRUE(road_test::own_processes_of(twin).empty());
}

} // namespace

// Every request is answered whatever came before it: a prepare before the initialize, and a
// second prepare while a program is prepared.
TEST(Prepare_Order, BeforeTheInitializeAndWhilePreparedEachPrepareIsAnswered) {
  // The same instance the fixture uses, so this test must disconnect at its end.
  Engine_Library &engine = Engine_Library::instance();
  ASSERT_EQ(engine.connect(1), 0);
  ASSERT_EQ(engine.send(epdc_client::prepare_request(debuggee("dbg_loop.exe"))), 0);
  auto early = engine.receive();
  ASSERT_TRUE(early.has_value());
  EXPECT_EQ(epdc_client::check_reply(*early), "");
  EXPECT_EQ(Reader(*early).u32(4), EPDC_RC_PROCESS_FAILED) << "refused before the initialize";
  EXPECT_TRUE(road_test::own_processes_of(debuggee("dbg_loop")).empty()) << "nothing started";

  ASSERT_EQ(engine.send(epdc_client::initialize_request(epdc_client::Initialize())), 0);
  // Receives until nothing is left, so that the next receive gets the reply to the prepare and not
  // a leftover packet.
  while (engine.receive().has_value())
    ;
  ASSERT_EQ(engine.send(epdc_client::prepare_request(debuggee("dbg_loop.exe"))), 0);
  auto first = engine.receive();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(Reader(*first).u32(4), 0u);
  while (engine.receive().has_value())
    ;
  ASSERT_EQ(engine.send(epdc_client::prepare_request(debuggee("dbg_loop.exe"))), 0);
  auto second = engine.receive();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(epdc_client::check_reply(*second), "");
  // Either return code is accepted for the second prepare; what counts is a well-formed reply and
  // exactly one running program.
  EXPECT_EQ(road_test::own_processes_of(debuggee("dbg_loop")).size(), 1u);
  engine.disconnect();
}
