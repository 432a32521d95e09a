// Work files: spilling over temporary directories, limits, full disks, two sorts at once and
// large groups of ties under a collating locale.
#include "doubling.h"
#include "engine.h"
#include "file_layer.h"
#include "sort_test_support.h"
#include "vlqnsort.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace sorttest;

namespace {

int sortInProcess(const std::vector<std::string> &words) {
  std::vector<std::string> copy = words;
  std::vector<char *> argv;
  std::string program = "vlqnsort";
  argv.push_back(program.data());
  for (auto &w : copy)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  return Velquin_Command(static_cast<int>(argv.size() - 1), argv.data(), nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
}

struct Spill : ::testing::Test {
  std::string dir, t1, t2;
  void SetUp() override {
    dir = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    t1 = dir + "/T1";
    t2 = dir + "/T2";
    std::filesystem::create_directories(t1);
    std::filesystem::create_directories(t2);
    // T2 = 1 MiB, the plan's floor: many runs.
    useOptionFile(dir + "/vlqnsort.ini", "--t2 1048576");
  }
  void TearDown() override { vlqn::setDiskFullDirectories({}); }
  int ours(const std::string &args, const std::string &out, const std::string &input,
           const std::string &locale = "C") {
    return shell("LC_ALL=" + locale + " '" + vlqnsort() + "' -T '" + t1 + "' -T '" + t2 + "' " +
                 args + " -o '" + out + "' " + input + " 2>'" + dir + "/stderr'");
  }
  // Lines whose second fields make WORDS groups of first-level ties under en_US.UTF-8; with
  // EMPTY, that share of them has a second field empty or of blanks and punctuation only.
  std::string ties(int seed, int words, const std::string &amount, double empty = 0) {
    std::string out = dir + "/ties-" + std::to_string(seed) + "-" + amount.substr(8) + ".txt";
    std::string cmd = "/usr/bin/python3 '" + sourceDir() + "/sort/tests/data/gen_ties.py' " +
                      std::to_string(seed) + " '" + out + "' --words " + std::to_string(words) +
                      " --empty " + std::to_string(empty) + " " + amount;
    EXPECT_EQ(shell(cmd), 0) << cmd;
    return out;
  }
};

TEST_F(Spill, ManyRunsInOneMerge) {
  std::string big = generate(dir, 31, "--bytes 30000000");
  std::string small = generate(dir, 32, "--bytes 4000000");
  for (const std::string &input : {big, small}) {
    for (const char *keys : {"", "-k2,2"}) {
      std::string gnu = dir + "/gnu.out", out = dir + "/ours.out";
      ASSERT_EQ(
          shell(std::string("LC_ALL=C sort -s ") + keys + " '" + input + "' -o '" + gnu + "'"), 0);
      ASSERT_EQ(ours(keys, out, "'" + input + "'"), 0) << readFile(dir + "/stderr");
      EXPECT_TRUE(sameFiles(gnu, out)) << input << " " << keys;
      EXPECT_TRUE(emptyDir(t1));
      EXPECT_TRUE(emptyDir(t2));
    }
  }
}

// Areas of many short lines: the key makers start once the first area is full, and the record
// that area had no room for goes first into the next; the same order as coreutils'.
TEST_F(Spill, KeyMakersStartingAfterTheFirstArea) {
  useOptionFile(dir + "/vlqnsort.ini", "--t2 4194304");
  std::string input = generate(dir, 33, "--bytes 12000000");
  for (const char *locale : {"C", "en_US.UTF-8"}) {
    for (const char *keys : {"-k2,2", "-k2,2 -u", "-f"}) {
      std::string gnu = dir + "/gnu.out", out = dir + "/ours.out";
      ASSERT_EQ(shell(std::string("LC_ALL=") + locale + " sort -s " + keys + " '" + input +
                      "' -o '" + gnu + "'"),
                0);
      ASSERT_EQ(ours(keys, out, "'" + input + "'", locale), 0) << readFile(dir + "/stderr");
      EXPECT_TRUE(sameFiles(gnu, out)) << locale << " " << keys;
      EXPECT_TRUE(emptyDir(t1));
      EXPECT_TRUE(emptyDir(t2));
    }
  }
}

// Many long keys in little memory: more runs than there may be work files at once. The
// smallest runs are merged while the input is read, and the sort completes.
TEST_F(Spill, MoreRunsThanWorkFiles) {
  std::string input = dir + "/words.txt";
  ASSERT_EQ(shell("/usr/bin/python3 '" + sourceDir() + "/sort/bench/gen_words.py' 3 '" + input +
                  "' 5000000"),
            0);
  std::string keys;
  for (int k = 0; k < 48; ++k)
    keys += "-k1 ";
  std::string gnu = dir + "/gnu.out", out = dir + "/ours.out";
  ASSERT_EQ(shell("LC_ALL=C sort -s '" + input + "' -o '" + gnu + "'"), 0);
  ASSERT_EQ(ours("-z 100 " + keys, out, "'" + input + "'"), 0) << readFile(dir + "/stderr");
  EXPECT_TRUE(sameFiles(gnu, out));
  EXPECT_TRUE(emptyDir(t1));
  EXPECT_TRUE(emptyDir(t2));
}

TEST_F(Spill, CrLfLines) {
  // Lines ending in CR LF go to the work files without their data, as LF lines do. Without
  // tabs and NULs, the CR sorts below every other byte for coreutils, as the line end does
  // for us.
  std::string input = generate(dir, 37, "--bytes 6000000");
  std::string crlf = dir + "/crlf.txt";
  ASSERT_EQ(shell("tr -d '\\t\\000' <'" + input + "' | sed 's/$/\\r/' >'" + crlf + "'"), 0);
  for (const char *keys : {"", "-r"}) {
    std::string gnu = dir + "/gnu.out", out = dir + "/ours.out";
    ASSERT_EQ(shell(std::string("LC_ALL=C sort -s ") + keys + " '" + crlf + "' -o '" + gnu + "'"),
              0);
    ASSERT_EQ(ours(keys, out, "'" + crlf + "'"), 0) << readFile(dir + "/stderr");
    EXPECT_TRUE(sameFiles(gnu, out)) << keys;
    EXPECT_EQ(readFile(out).find("\r\r"), std::string::npos);
    EXPECT_TRUE(emptyDir(t1));
    EXPECT_TRUE(emptyDir(t2));
  }
}

// Whole lines of every length around the 16- and 32-byte steps of their keys, with bytes
// below 10 and runs of the same line, lines longer than the room kept before each block read
// ahead, and a last line without its end: more than a small input, so that the input is read
// ahead and cut on the sort's thread, the same order as coreutils'. LF lines, then CR LF ones
// (without the bytes below CR, which sort below the line end for us only).
TEST_F(Spill, WholeLinesOfEveryLengthAgainstCoreutils) {
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    std::mt19937 random(crlf ? 41 : 40);
    using namespace std::string_literals;
    const std::string letters = crlf ? "aAbz09 .-~\x7f\xc3\xa9"s : "aAbz09 .\t\x01\x00\x08~\xff"s;
    std::string text, line;
    while (text.size() < 10'000'000) {
      unsigned pick = random() % 1000;
      size_t length = pick < 2    ? 40'000 + random() % 25'000
                      : pick < 40 ? 200 + random() % 3000
                                  : random() % 41;
      if (pick % 7 != 0 || line.empty()) { // else the line before once more
        line.clear();
        for (size_t k = 0; k < length; ++k)
          line += letters[random() % letters.size()];
      }
      text += line + (crlf ? "\r\n" : "\n");
      if (pick >= 40 && pick < 45) // every start of a line of 40: each a start of the next
        for (size_t k = 0; k < line.size(); ++k)
          text += line.substr(0, random() % (line.size() + 1)) + (crlf ? "\r\n" : "\n");
    }
    // An LF file's last line lacks its end (a CR LF one would get CR LF, coreutils' LF).
    if (!crlf)
      text += "last line without its end";
    std::string input = dir + "/lines.txt", gnu = dir + "/gnu.out", out = dir + "/ours.out";
    writeFile(input, text);
    ASSERT_EQ(shell("LC_ALL=C sort -s '" + input + "' -o '" + gnu + "'"), 0);
    ASSERT_EQ(ours("-z 65535", out, "'" + input + "'"), 0) << readFile(dir + "/stderr");
    EXPECT_TRUE(sameFiles(gnu, out));
    EXPECT_TRUE(emptyDir(t1));
    EXPECT_TRUE(emptyDir(t2));
  }
}

TEST_F(Spill, FullDirectories) {
  std::string input = generate(dir, 34, "--bytes 4000000");
  std::string gnu = dir + "/gnu.out", out = dir + "/ours.out";
  ASSERT_EQ(shell("LC_ALL=C sort -s '" + input + "' -o '" + gnu + "'"), 0);
  // Full when a work file is made, or when a run is being written into it.
  for (bool while_writing : {false, true}) {
    SCOPED_TRACE(while_writing ? "full while writing" : "full when made");
    // One full directory: every work file goes to the other.
    vlqn::setDiskFullDirectories({t1}, while_writing);
    EXPECT_EQ(sortInProcess({"-T", t1, "-T", t2, "-o", out, input}), 0);
    EXPECT_TRUE(sameFiles(gnu, out));
    std::filesystem::remove(out);
    // Both full: message 40 and no output.
    vlqn::setDiskFullDirectories({t1, t2}, while_writing);
    EXPECT_EQ(sortInProcess({"-x", "nomsg", "-T", t1, "-T", t2, "-o", out, input}), 40);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(emptyDir(t1));
    EXPECT_TRUE(emptyDir(t2));
  }
}

TEST_F(Spill, TwoSortsInOneProcessShareATemporaryDirectory) {
  std::string a = generate(dir, 35, "--bytes 3000000");
  std::string b = generate(dir, 36, "--bytes 3000000");
  ASSERT_EQ(shell("LC_ALL=C sort -s '" + a + "' -o '" + dir + "/gnu.a'"), 0);
  ASSERT_EQ(shell("LC_ALL=C sort -s -k2,2 '" + b + "' -o '" + dir + "/gnu.b'"), 0);
  int rc_a = -1, rc_b = -1;
  std::thread first([&] {
    rc_a = sortInProcess({"-x", "nomsg", "-T", t1, "-o", dir + "/ours.a", a});
  });
  std::thread second([&] {
    rc_b = sortInProcess({"-x", "nomsg", "-T", t1, "-k2,2", "-o", dir + "/ours.b", b});
  });
  first.join();
  second.join();
  EXPECT_EQ(rc_a, 0);
  EXPECT_EQ(rc_b, 0);
  EXPECT_TRUE(sameFiles(dir + "/gnu.a", dir + "/ours.a"));
  EXPECT_TRUE(sameFiles(dir + "/gnu.b", dir + "/ours.b"));
  EXPECT_TRUE(emptyDir(t1));
}

// Groups of ties far larger than the work memory (T2 of 1 MiB) are ordered in pieces kept in
// work files: the same bytes as coreutils, for a group that spans the whole input and for a few
// groups, with the options that reach the tie order, and in a merge of sorted inputs.
TEST_F(Spill, LargeTieGroupsAgainstCoreutils) {
  const std::string locale = "en_US.UTF-8";
  std::string gnu = dir + "/gnu.out", out = dir + "/ours.out";
  for (int words : {1, 3}) {
    std::string input = ties(40 + words, words, "--bytes 3000000");
    for (const char *keys :
         {"-k2,2", "-k2,2r", "-u -k2,2", "-k2,2 -k1,1n", "-f -k2,2", "-r -k2,2 -k3,3n"}) {
      ASSERT_EQ(
          shell("LC_ALL=" + locale + " sort -s " + keys + " '" + input + "' -o '" + gnu + "'"), 0);
      ASSERT_EQ(ours(keys, out, "'" + input + "'", locale), 0) << readFile(dir + "/stderr");
      EXPECT_TRUE(sameFiles(gnu, out)) << words << " " << keys;
      EXPECT_TRUE(emptyDir(t1));
      EXPECT_TRUE(emptyDir(t2));
    }
  }
  std::string parts;
  for (int k = 0; k < 3; ++k) {
    std::string part = dir + "/part" + std::to_string(k) + ".txt";
    ASSERT_EQ(shell("LC_ALL=" + locale + " sort -s -k2,2 '" + ties(50 + k, 1, "--bytes 1000000") +
                    "' -o '" + part + "'"),
              0);
    parts += " '" + part + "'";
  }
  ASSERT_EQ(shell("LC_ALL=" + locale + " sort -s -m -k2,2" + parts + " -o '" + gnu + "'"), 0);
  ASSERT_EQ(ours("-m -k2,2", out, parts, locale), 0) << readFile(dir + "/stderr");
  EXPECT_TRUE(sameFiles(gnu, out));
  EXPECT_TRUE(emptyDir(t1));
  EXPECT_TRUE(emptyDir(t2));
}

// Empty second fields, most of the lines, tie with those of blanks and punctuation at the
// first level; the empty ones go out as they come, the others in their order around them:
// the same bytes as coreutils, with keys after the tie key, reversed, unique, and in a merge.
TEST_F(Spill, EmptyKeyGroupsAgainstCoreutils) {
  const std::string locale = "en_US.UTF-8";
  std::string gnu = dir + "/gnu.out", out = dir + "/ours.out";
  std::string input = ties(60, 2, "--bytes 3000000", 0.6);
  for (const char *keys : {"-k2,2", "-k2,2r", "-u -k2,2", "-k2,2 -k1,1n", "-d -k2,2", "-r -k2,2",
                           "-b -k2,2", "-k3,3 -k2,2"}) {
    ASSERT_EQ(shell("LC_ALL=" + locale + " sort -s " + keys + " '" + input + "' -o '" + gnu + "'"),
              0);
    ASSERT_EQ(ours(keys, out, "'" + input + "'", locale), 0) << readFile(dir + "/stderr");
    EXPECT_TRUE(sameFiles(gnu, out)) << keys;
    EXPECT_TRUE(emptyDir(t1));
    EXPECT_TRUE(emptyDir(t2));
  }
  std::string sorted_inputs;
  for (int k = 0; k < 3; ++k) {
    std::string part = dir + "/part" + std::to_string(k) + ".txt";
    ASSERT_EQ(shell("LC_ALL=" + locale + " sort -s -k2,2 '" +
                    ties(61 + k, 1, "--bytes 1000000", 0.6) + "' -o '" + part + "'"),
              0);
    sorted_inputs += " '" + part + "'";
  }
  for (const char *keys : {"-m -k2,2", "-m -u -k2,2"}) {
    ASSERT_EQ(shell("LC_ALL=" + locale + " sort -s " + keys + sorted_inputs + " -o '" + gnu + "'"),
              0);
    ASSERT_EQ(ours(keys, out, sorted_inputs, locale), 0) << readFile(dir + "/stderr");
    EXPECT_TRUE(sameFiles(gnu, out)) << keys;
  }
}

// A group of ties held whole grew with the input: the peak memory of a sort of one group
// hardly grows when the input doubles.
TEST_F(Spill, TieGroupMemoryDoesNotGrowWithTheInput) {
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer keeps what is freed in its quarantine: the peak grows with all the
  // program ever allocated.
  GTEST_SKIP() << "peak memory is not the program's under the address sanitizer";
#endif
  std::string small = ties(45, 1, "--bytes 4000000");
  std::string large = ties(45, 1, "--bytes 8000000");
  auto sort = [&](const std::string &input) {
    return [this, input] {
      return doubling::run({"/usr/bin/env", "LC_ALL=en_US.UTF-8", vlqnsort(), "-T", t1, "-k2,2",
                            "-o", dir + "/ours.out", input},
                           "/dev/null", "/dev/null");
    };
  };
  auto [once, twice] = doubling::fastest_in_turns(sort(small), sort(large));
  ASSERT_EQ(once.status, 0);
  ASSERT_EQ(twice.status, 0);
  EXPECT_LT(twice.peak_kib, once.peak_kib * 5 / 4) << once.peak_kib << " KiB, " << twice.peak_kib;
  EXPECT_TRUE(emptyDir(t1));
}

// A read of a file (the input, a run's work file) makes no call beside it: the handle knows
// its kind from its open. strace counts the calls of a sort of many runs; a descriptor taken
// and given back at each read would close as often as it reads.
TEST_F(Spill, ReadsOfFilesTakeNoCallsBeside) {
  std::string input = generate(dir, 33, "--bytes 4000000");
  const std::string table = dir + "/calls", out = dir + "/ours.out", gnu = dir + "/gnu.out";
  // The leak checker cannot run under strace: off for the traced sort.
  ASSERT_EQ(shell("LC_ALL=C ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                  "strace -f -c -U calls,name -e trace=openat,pipe,pipe2,close,read -o '" +
                  table + "' '" + vlqnsort() + "' -T '" + t1 + "' -o '" + out + "' '" + input +
                  "' 2>'" + dir + "/stderr'"),
            0)
      << readFile(dir + "/stderr");
  std::map<std::string, long> calls;
  std::istringstream lines(readFile(table));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    long count = 0;
    std::string name;
    if (fields >> count >> name)
      calls[name] = count;
  }
  EXPECT_GT(calls["read"], 200) << "the runs were read in few blocks: " << readFile(table);
  // Closes against the descriptors made: an open's one and a pipe's two (the sanitizers' run
  // time makes a pipe of its own to probe memory at each new type it checks, and closes both).
  EXPECT_LE(calls["close"], calls["openat"] + 2 * (calls["pipe"] + calls["pipe2"]) + 8)
      << readFile(table);
  ASSERT_EQ(shell("LC_ALL=C sort -s '" + input + "' -o '" + gnu + "'"), 0);
  EXPECT_TRUE(sameFiles(gnu, out));
  EXPECT_TRUE(emptyDir(t1));
}

} // namespace

namespace {

// Bytes of the files under DIR and bytes the file system holds for them.
std::pair<uint64_t, uint64_t> sizesAndHeld(const std::string &dir) {
  uint64_t size = 0, held = 0;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st;
    if (entry.is_regular_file() && ::stat(entry.path().c_str(), &st) == 0) {
      size += static_cast<uint64_t>(st.st_size);
      held += static_cast<uint64_t>(st.st_blocks) * 512;
    }
  }
  return {size, held};
}

} // namespace

// The final merge gives back the pages and blocks of what it has read of its work files: with
// three quarters of the output read from a FIFO the sort waits on, the work files hold less
// than three quarters of their size (all of it, were nothing given back).
TEST_F(Spill, TheFinalMergeGivesBackWhatItHasRead) {
  useOptionFile(dir + "/vlqnsort.ini", "--t2 67108864");
  std::string input = generate(dir, 34, "--bytes 40000000");
  const std::string fifo = dir + "/out.fifo", out = dir + "/ours.out", gnu = dir + "/gnu.out";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("LC_ALL", "C", 1);
    std::string program = vlqnsort();
    ::execl(program.c_str(), program.c_str(), "-x", "nomsg", "-T", t1.c_str(), "-o", fifo.c_str(),
            input.c_str(), static_cast<char *>(nullptr));
    ::_exit(127);
  }
  int from = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(from, 0);
  const uint64_t total = std::filesystem::file_size(input);
  std::string text;
  std::vector<char> block(1 << 16);
  std::pair<uint64_t, uint64_t> work{0, 0};
  for (;;) {
    ssize_t got = ::read(from, block.data(), block.size());
    if (got <= 0)
      break;
    text.append(block.data(), static_cast<size_t>(got));
    if (work.first == 0 && text.size() >= total * 3 / 4)
      work = sizesAndHeld(t1); // the sort waits for this reader meanwhile
  }
  ::close(from);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GT(work.first, total / 2) << "the sort wrote no work files";
  EXPECT_LT(work.second, work.first * 3 / 4) << work.second << " bytes held of " << work.first;
  writeFile(out, text);
  ASSERT_EQ(shell("LC_ALL=C sort -s '" + input + "' -o '" + gnu + "'"), 0);
  EXPECT_TRUE(sameFiles(gnu, out));
  EXPECT_TRUE(emptyDir(t1));
}

namespace {

// The sort is told the machine has eight cores, whatever it has: its final merge then goes in
// parts on any machine.
void eightCores(void *context) { static_cast<vlqn::SortContext *>(context)->work.cores = 8; }

} // namespace

// The final merge in parts by keys, merged side by side, each written at its own place of the
// output: coreutils' order and bytes, for whole lines, keys, reversed keys, long lines (whose
// marks keep only the start of their keys) and keys that tie across many runs (which keep the
// input's order).
TEST_F(Spill, AMergeInPartsByKeysIsCoreutilsOrder) {
  std::string mixed = dir + "/mixed.txt", ties = dir + "/ties.txt";
  ASSERT_EQ(shell("/usr/bin/python3 '" + sourceDir() + "/sort/tests/data/gen_mixed.py' 51 '" +
                  mixed + "' --bytes 9000000 --long 0.05"),
            0);
  {
    std::ostringstream text;
    for (int k = 0; k < 900000; ++k)
      text << "k" << (k * 7919LL) % 40 << " " << k << (k % 97 == 0 ? "\r\n" : "\n");
    writeFile(ties, text.str());
  }
  struct Case {
    const char *keys;
    const std::string &input;
  } cases[] = {{"", mixed}, {"-k2,2", mixed}, {"-r", mixed}, {"-k1,1", ties}, {"", ties}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + c.input);
    const std::string gnu = dir + "/gnu.out", out = dir + "/ours.out", trace = dir + "/trace";
    ASSERT_EQ(
        shell(std::string("LC_ALL=C sort -s ") + c.keys + " '" + c.input + "' -o '" + gnu + "'"),
        0);
    std::filesystem::remove(trace);
    const std::string command = "-x nomsg -x 'trace " + trace + "' -T '" + t1 + "' -T '" + t2 +
                                "' " + c.keys + " -o '" + out + "' '" + c.input + "'";
    EXPECT_EQ(Velquin_extended(command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, 0, eightCores, nullptr),
              0);
    EXPECT_NE(readFile(trace).find("MergeByKeyRanges"), std::string::npos)
        << "the final merge went as one";
    EXPECT_TRUE(sameFiles(gnu, out));
    EXPECT_TRUE(emptyDir(t1));
    EXPECT_TRUE(emptyDir(t2));
  }
}

namespace {

// The descriptors open in this process.
size_t openDescriptors() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator{}));
}

// The lowest descriptor free.
int lowestFree() {
  int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(fd);
  return fd;
}

} // namespace

// Room made in the descriptor table before a merge opens its runs leaves nothing open and
// takes no low descriptor, with the limit of open files as it is and far below what is asked,
// where the soft limit is raised to what is asked.
TEST(Descriptors, RoomMadeForAMergeLeavesNoneOpen) {
  for (size_t count : {size_t{0}, size_t{5}, size_t{3000}, size_t{1} << 40}) {
    const size_t open = openDescriptors();
    const int low = lowestFree();
    vlqn::reserveDescriptors(count);
    EXPECT_EQ(openDescriptors(), open) << count;
    EXPECT_EQ(lowestFree(), low) << count;
  }
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 40;
    const size_t open = openDescriptors();
    const int low = lowestFree();
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 || open + 4 > 40)
      ::_exit(2);
    vlqn::reserveDescriptors(2048);
    if (openDescriptors() != open || lowestFree() != low)
      ::_exit(1);
    struct rlimit raised {};
    ::getrlimit(RLIMIT_NOFILE, &raised);
    ::_exit(raised.rlim_cur >= std::min<rlim_t>(2048, limit.rlim_max) ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a descriptor was left open under a low limit; 2: the "
                                       "limit could not be lowered; 3: it was not raised again";
}

// A merge of more runs than a soft limit of open files allows is not refused: the limit is
// raised within the hard one, as a user's shell leaves it at 1,024 and a merge of 500 runs
// holds twice as many descriptors.
TEST_F(Spill, AMergeOfMoreRunsThanTheSoftLimitOfOpenFiles) {
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 1024)
    GTEST_SKIP() << "the hard limit of open files is " << limit.rlim_max << ", below 1,024";
  std::string input = generate(dir, 35, "--bytes 30000000");
  const std::string out = dir + "/ours.out", gnu = dir + "/gnu.out";
  // Each 1 MiB area makes a run: some 200 runs, 400 descriptors in the final merge.
  ASSERT_EQ(shell("ulimit -Sn 128 && LC_ALL=C '" + vlqnsort() + "' -T '" + t1 + "' -o '" + out +
                  "' '" + input + "' 2>'" + dir + "/stderr'"),
            0)
      << readFile(dir + "/stderr");
  ASSERT_EQ(shell("LC_ALL=C sort -s '" + input + "' -o '" + gnu + "'"), 0);
  EXPECT_TRUE(sameFiles(gnu, out));
  EXPECT_TRUE(emptyDir(t1));
}
