// The trace ring: scopes, records, wrapping and overflow, across processes.
#include <gtest/gtest.h>

#include "child_support.h"
#include "iphexcpt.hpp"
#include "iphtrace.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes trace records through scopes and rings and checks them as an outside reader sees them.
// The script trace_reader.py, found below ORX_SOURCE_DIR, opens the machine's ring under the
// namespace in ORX_OBJECT_NAMESPACE; its output lines are parsed into records and compared with
// what was written. The fixture empties that ring and sets the level to 0 before a test, since
// both are shared with other processes. The tests of wrapping and overflow also use a small
// private ring whose byte counts can be worked out by hand.
std::string reader() {
  return std::string(std::getenv("ORX_SOURCE_DIR")) + "/projmgr/util/tests/trace_reader.py";
}

// Returns the command's standard output, and records a failure unless pclose gives 0, a normal
// exit with status 0.
std::string run(const std::string &command) {
  std::string out;
  FILE *pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, got);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

struct Record {
  unsigned long tid, pid;
  int overflow;
  std::string text;
};

// A line holds tid, pid, overflow and text, parted by tabs: 7, 42, 0 and "two A" give tid 7, pid
// 42, overflow 0 and the text with its blank. Fewer than three tabs mean a line of the watcher
// itself, kept whole in text with the numbers left at 0.
Record parse(const std::string &line) {
  Record r{};
  if (std::count(line.begin(), line.end(), '\t') < 3) {
    r.text = line; // the watcher's own lines
    return r;
  }
  std::istringstream in(line);
  std::string overflow;
  in >> r.tid >> r.pid >> r.overflow;
  const size_t tab = line.find('\t', line.find('\t', line.find('\t') + 1) + 1);
  r.text = tab == std::string::npos ? "" : line.substr(tab + 1);
  return r;
}

std::vector<Record> parseAll(const std::string &text) {
  std::vector<Record> records;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    records.push_back(parse(line));
  return records;
}

std::string ns() { return std::getenv("ORX_OBJECT_NAMESPACE"); }

// A ring over private memory whose reads need no event.
class LocalRing : public IPHUtilCircularBuffer {
public:
  // The ring works in the caller's memory, which a test also dumps directly, so that memory must
  // outlive the ring.
  LocalRing(char *memory, unsigned size) : IPHUtilCircularBuffer(memory, size) {}
  unsigned posts = 0;

protected:
  void waitForData() override {}
  void signalData() override { ++posts; }
};

class Trace : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(iphTraceRing(), nullptr);
    iphTraceRing()->empty();
    iphTraceLevel.load()->store(0);
  }
  // Runs after a failed assertion too, so a raised level does not reach the next test.
  void TearDown() override { iphTraceLevel.load()->store(0); }
  // Every record written since SetUp, taken out in this process.
  static std::vector<std::string> drain() {
    std::vector<std::string> texts;
    // Kept because the watcher sets the level word itself. Its input is /dev/null, which ends at
    // once, so it does not stay waiting for more.
    const uint32_t level = iphTraceLevel.load()->load();
    const std::string dump = run("/usr/bin/python3 " + reader() + " watch " + ns() + " " +
                                 std::to_string(level) + " < /dev/null");
    iphTraceLevel.load()->store(level); // the watcher leaves 0 behind
    for (const Record &r : parseAll(dump))
      if (r.text != "ready")
        texts.push_back(r.text);
    return texts;
  }
};

TEST_F(Trace, BackingObjectAndLevelZero) {
  std::istringstream found(run("/usr/bin/python3 " + reader() + " find " + ns()));
  // The 9 remains if the reader prints too little, so the 0 expected below must have been read.
  unsigned long size = 0, length = 0, level = 9;
  found >> size >> length >> level;
  EXPECT_EQ(size, 64008u);
  EXPECT_EQ(length, 63980u);
  EXPECT_EQ(level, 0u);
  {
    IPHTrace scope("IPHFileSystem::isRoot() const", 1, "IPH3util");
    scope.write("not written");
    EXPECT_FALSE(scope.isTraced());
  }
  // This constructor takes no level and its scope writes even at level 0; the empty name gives no
  // entry or exit line.
  IPHTrace forced("");
  forced.write("forced");
  EXPECT_EQ(drain(), std::vector<std::string>{"forced"});
}

TEST_F(Trace, LevelsScopesAndExitLines) {
  iphTraceLevel.load()->store(2);
  {
    IPHTrace two("two()", 2, "c");
    IPHTrace three("three()", 3, "c");
    three.write("hidden");
    two.write(IString("text"));
    IPHTrace quiet("", 1, "");
    quiet.write("only this");
    // The scope starts above the current level, so no "+late()" is written. setLevel turns its
    // writes on, but no "-late()" follows at the end either.
    IPHTrace late("late()", 3, "");
    late.setLevel(1, "");
    late.write("switched on");
  }
  const std::vector<std::string> expected = {"+two()", "text", "only this", "switched on",
                                             "-two()"};
  EXPECT_EQ(drain(), expected);
}

TEST_F(Trace, ExceptionLinesAndTheHook) {
  iphTraceLevel.load()->store(1);
  IPHNotFoundError error("first text");
  error.addText("second text");
  error.addLocation(IExceptionLocation("utilfile", "f()", 12));
  error.setErrorId(99);
  {
    IPHTrace scope("", 1, "");
    scope.write(error);
    IPHError bare(nullptr);
    scope.write(bare);
  }
  // Texts come newest first, then the lines of the location. The error id 99 is not among them.
  const std::vector<std::string> expected = {
      "second text", "first text",    "---> Location 0",       "File: utilfile",
      "Line: 12",    "Function: f()", "Error text unavailable"};
  EXPECT_EQ(drain(), expected);
  {
    IPHTrace scope("", 1, "");
    // The scope puts the hook in place and its end takes it out again, so the pointer is used
    // inside this block.
    scope.traceExceptions();
    IException::TraceFn *hook = IException::traceFunction();
    ASSERT_NE(hook, nullptr);
    hook->write("from the class library");
  }
  EXPECT_EQ(IException::traceFunction(), nullptr);
  EXPECT_EQ(drain(), std::vector<std::string>{"from the class library"});
}

TEST_F(Trace, RecordsOfManyProcessesAndThreads) {
  const int perThread = 120;
  FILE *pipe = ::popen(("/usr/bin/python3 " + reader() + " watch " + ns() + " 2 > " +
                        std::getenv("ORX_TEST_TMPDIR") + "/watch.txt")
                           .c_str(),
                       "w");
  ASSERT_NE(pipe, nullptr);
  // The watcher sets the level word first.
  for (int i = 0; i < 500 && iphTraceLevel.load()->load() != 2; ++i)
    ::usleep(10000);
  ASSERT_EQ(iphTraceLevel.load()->load(), 2u);
  Child a({"trace", "A", std::to_string(perThread)}), b({"trace", "B", std::to_string(perThread)});
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  // Closing the pipe ends the watcher's input, and pclose waits for the watcher to finish, so the
  // file is complete when it is read.
  ASSERT_EQ(::pclose(pipe), 0);
  std::ifstream in(std::string(std::getenv("ORX_TEST_TMPDIR")) + "/watch.txt");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Record> records = parseAll(all);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().text, "ready");
  records.erase(records.begin());
  // Per writer thread: its own records, whole and in order.
  std::map<std::pair<unsigned long, unsigned long>, std::vector<std::string>> byWriter;
  for (const Record &r : records) {
    EXPECT_EQ(r.overflow, 0);
    EXPECT_EQ(r.text.find("three"), std::string::npos) << r.text;
    EXPECT_TRUE(r.pid == static_cast<unsigned long>(a.pid()) ||
                r.pid == static_cast<unsigned long>(b.pid()))
        << r.pid;
    byWriter[{r.pid, r.tid}].push_back(r.text);
  }
  // Two children with two threads each make 4 writers. An iteration writes an entry and an exit
  // line, so a writer has 2 * 120 = 240 records.
  ASSERT_EQ(byWriter.size(), 4u);
  for (const auto &[writer, texts] : byWriter) {
    ASSERT_EQ(texts.size(), 2u * perThread);
    char tag = 0;
    int thread = -1;
    // Thread ids do not tell which writer is which, so the tag and thread number are taken from
    // the writer's first record.
    ASSERT_EQ(std::sscanf(texts[0].c_str(), "+two %c %d", &tag, &thread), 2) << texts[0];
    for (int i = 0; i < perThread; ++i) {
      const std::string name =
          std::string("two ") + tag + " " + std::to_string(thread) + " " + std::to_string(i);
      EXPECT_EQ(texts[2 * i], "+" + name);
      EXPECT_EQ(texts[2 * i + 1], "-" + name);
    }
  }
}

TEST_F(Trace, ARecordWrappingTheEnd) {
  // Through read() on a private ring.
  std::vector<char> memory(120, '\0');
  LocalRing ring(memory.data(), 120); // L = 100
  // A record takes 13 bytes more than its text, so 83 here. Reading it frees the space but does
  // not move the write position back: the next record, 20 + 13 = 33 bytes, would run to 116 and
  // wraps past 100.
  ring.write(std::string(70, 'a').c_str());
  EXPECT_EQ(ring.read().text, IString(std::string(70, 'a')));
  const std::string wrapped = "wrapping record text";
  ring.write(wrapped.c_str());
  const IPHUtilCircularBufferRecord record = ring.read();
  EXPECT_EQ(record.text, IString(wrapped));
  EXPECT_EQ(record.processId, static_cast<uint32_t>(::getpid()));
  EXPECT_EQ(record.overflow, 0);
  // Through the outside reader on the machine's ring.
  iphTraceLevel.load()->store(1);
  // Position 63970 lies 10 bytes before the ring's length of 63980, so the same 33-byte record
  // wraps here too.
  run("/usr/bin/python3 " + reader() + " place " + ns() + " 63970");
  IPHTrace("", 1, "").write(wrapped.c_str());
  EXPECT_EQ(drain(), std::vector<std::string>{wrapped});
}

TEST_F(Trace, FullRingKeepsOneCharacterThenMarks) {
  std::vector<char> memory(120, '\0');
  LocalRing ring(memory.data(), 120);       // L = 100; an empty ring has 98 free bytes
  ring.write(std::string(71, 'x').c_str()); // 84 bytes: 14 free
  ring.write("yz");                         // keeps "y": 0 free... 13 needed
  EXPECT_EQ(ring.posts, 2u);
  ring.write("lost"); // no room: the newest record gets the mark
  EXPECT_EQ(ring.posts, 2u);
  // The outside reader decodes the same bytes.
  const std::string file = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/ring.bin";
  std::ofstream(file, std::ios::binary).write(memory.data(), static_cast<long>(memory.size()));
  const std::vector<Record> outside =
      parseAll(run("/usr/bin/python3 " + reader() + " dump " + file));
  ASSERT_EQ(outside.size(), 2u);
  // The mark has put a blank in place of the "y" and set overflow to 1; the older record is
  // untouched.
  EXPECT_EQ(outside[1].text, " ");
  EXPECT_EQ(outside[1].overflow, 1);
  EXPECT_EQ(ring.read().text, IString(std::string(71, 'x')));
  const IPHUtilCircularBufferRecord marked = ring.read();
  EXPECT_EQ(marked.text, " ");
  EXPECT_EQ(marked.overflow, 1);
}

TEST_F(Trace, EmptyKeepsTheLevelWord) {
  iphTraceLevel.load()->store(3);
  IPHTrace("", 1, "").write("dropped");
  iphTraceRing()->empty();
  // The level lies outside what empty() clears, so processes that are tracing keep their setting.
  EXPECT_EQ(iphTraceLevel.load()->load(), 3u);
  EXPECT_TRUE(drain().empty());
}

} // namespace
