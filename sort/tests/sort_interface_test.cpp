// The programming interface: caller buffers, target buffers, user exits, callbacks and
// clean-up of sorts in progress.
#include "sort_test_support.h"
#include "vlqnsort.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace sorttest;

namespace {

// The text is staged in a file, sorted by coreutils in byte order and read back as the expected
// result. -s keeps lines with equal keys in input order. KEYS goes to the shell unquoted, so one
// string can carry several options; DIR sits in single quotes and must not contain one.
std::string gnuSort(const std::string &dir, const std::string &text, const std::string &keys = "") {
  writeFile(dir + "/gnu.in", text);
  EXPECT_EQ(shell("LC_ALL=C sort -s " + keys + " '" + dir + "/gnu.in' -o '" + dir + "/gnu.out'"),
            0);
  return readFile(dir + "/gnu.out");
}

std::string targetsText(const std::vector<VlqnBufferEntry> &targets) {
  std::string text;
  // Only the first bytes_used bytes of each buffer count, so unused space at its end never reaches
  // the comparison. The closing null entry is skipped.
  for (const auto &t : targets)
    if (t.address != nullptr)
      text.append(static_cast<const char *>(t.address), static_cast<size_t>(t.bytes_used));
  return text;
}

struct Interface : ::testing::Test {
  std::string dir;
  void SetUp() override {
    // Each test works in a directory named after itself, so fixed names such as out.txt do not
    // collide between tests.
    dir = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    noOptionFile();
  }
};

TEST_F(Interface, CallerBuffersAndAFileIntoTargetBuffers) {
  std::string b0 = "delta 4\nalpha 1\n", b1 = "charlie 3\n";
  writeFile(dir + "/file.txt", "bravo 2\necho 5\n");
  // The entries point into b0 and b1, so both strings must stay alive and unchanged over both
  // calls below. The null address closes the list.
  std::vector<VlqnBufferEntry> inputs = {{b0.data(), static_cast<int32_t>(b0.size()), 0},
                                         {b1.data(), static_cast<int32_t>(b1.size()), 0},
                                         {nullptr, 0, 0}};
  std::vector<char> t0(20), t1(40);
  // Sorted, the records take 8, 8, 10, 8 and 7 bytes. The first two fill 16 of the 20 bytes here;
  // the third would need 26, so it opens the second buffer, which takes the remaining 25.
  std::vector<VlqnBufferEntry> targets = {{t0.data(), 20, 0}, {t1.data(), 40, 0}, {nullptr, 0, 0}};
  std::string command = "-T '" + dir + "' '" + dir + "/file.txt'";
  EXPECT_EQ(
      Velquin(command.c_str(), inputs.data(), targets.data(), nullptr, nullptr, nullptr, nullptr),
      0);
  EXPECT_EQ(targetsText(targets), gnuSort(dir, b0 + b1 + "bravo 2\necho 5\n"));
  // Records are not split over buffers: the first holds two whole records.
  EXPECT_EQ(targets[0].bytes_used, 16);
  // Used up: message 39.
  std::vector<char> small(12);
  // Twelve bytes hold the first 8-byte record but not the second, and no further buffer follows.
  std::vector<VlqnBufferEntry> few = {{small.data(), 12, 0}, {nullptr, 0, 0}};
  EXPECT_EQ(Velquin(command.c_str(), inputs.data(), few.data(), nullptr, nullptr, nullptr, nullptr),
            39);
}

// The exit is a plain function without captures, so its results and its return code pass through
// these globals. A test has to reset them before each run.
std::vector<std::string> seen_records;
int output_calls = 0;
int32_t output_code = 0;

int32_t recordingOutputExit(VlqnExitDescriptor *to, VlqnExitDescriptor *from) {
  ++output_calls;
  if (from->length > 0)
    seen_records.emplace_back(from->address, static_cast<size_t>(from->length));
  // Reports the whole incoming record as consumed, whatever is handed back.
  from->bytes_used = from->length;
  // Hand each record back doubled.
  if (from->length > 0 && output_code != 2) {
    // The target needs room for twice the record: "a\n" becomes the 4 bytes "a\na\n". Under code 2
    // nothing is copied and to->bytes_used stays as it came.
    std::memcpy(to->address, from->address, static_cast<size_t>(from->length));
    std::memcpy(to->address + from->length, from->address, static_cast<size_t>(from->length));
    to->bytes_used = 2 * from->length;
  }
  return output_code;
}

TEST_F(Interface, OutputExitCodes) {
  std::string data = "b\nc\na\n";
  std::vector<VlqnBufferEntry> inputs = {{data.data(), static_cast<int32_t>(data.size()), 0},
                                         {nullptr, 0, 0}};
  std::string out = dir + "/out.txt";
  std::string command = "-T '" + dir + "' -o '" + out + "'";
  // Code 0 keeps the exit in use for all three records. Code 3 keeps the doubled first record and
  // passes the others through unchanged without calling the exit again. Code 2 ends with success
  // and an empty file, code 1 with return code 44 and no file.
  struct Case {
    int32_t code;
    int rc;
    const char *output;
    size_t records_seen;
  } cases[] = {{0, 0, "a\na\nb\nb\nc\nc\n", 3},
               {3, 0, "a\na\nb\nc\n", 1},
               {2, 0, "", 1},
               {1, 44, nullptr, 1}};
  for (const auto &c : cases) {
    seen_records.clear();
    output_calls = 0;
    output_code = c.code;
    // Without this, the file from the case before would still exist when the code 1 case checks
    // that none was made.
    std::filesystem::remove(out);
    EXPECT_EQ(Velquin(command.c_str(), inputs.data(), nullptr, nullptr, recordingOutputExit,
                      nullptr, nullptr),
              c.rc)
        << c.code;
    EXPECT_EQ(seen_records.size(), c.records_seen) << c.code;
    if (c.output != nullptr)
      EXPECT_EQ(readFile(out), c.output) << c.code;
    else
      EXPECT_FALSE(std::filesystem::exists(out));
  }
}

int input_calls = 0;
int32_t input_final_code = 2;
// Lives outside the exit because to->address still points into it after the exit has returned.
std::string exit_own_buffer;

// Gives "b 2\na 1\n" with the second record split over two calls, in its own buffer.
int32_t splittingInputExit(VlqnExitDescriptor *to, VlqnExitDescriptor *from) {
  ++input_calls;
  // Nothing is taken from the source, so under code 3 both records of rest.txt are still there to
  // be read.
  from->bytes_used = 0;
  if (input_calls == 1) {
    exit_own_buffer = "b 2\na";
  } else if (input_calls == 2) {
    exit_own_buffer = " 1\n";
  } else {
    exit_own_buffer.clear();
  }
  // Taken only after the assignment above, which may move the string's storage.
  to->address = exit_own_buffer.data();
  to->bytes_used = static_cast<int32_t>(exit_own_buffer.size());
  // The final code comes together with data: " 1\n" still completes the record "a" begun by the
  // first call.
  if (input_calls == 2)
    return input_final_code;
  return 0;
}

TEST_F(Interface, InputExitJoinsRecordsAndHandsOver) {
  std::string out = dir + "/out.txt";
  input_calls = 0;
  input_final_code = 2;
  std::string command = "-T '" + dir + "' -o '" + out + "'";
  EXPECT_EQ(
      Velquin(command.c_str(), nullptr, nullptr, splittingInputExit, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(readFile(out), "a 1\nb 2\n");
  // Code 2 ends the input at once; there is no third call to ask for more.
  EXPECT_EQ(input_calls, 2);
  // Code 3: the rest of the source comes from its file.
  writeFile(dir + "/rest.txt", "c 3\n0 0\n");
  input_calls = 0;
  input_final_code = 3;
  command = "-T '" + dir + "' -o '" + out + "' '" + dir + "/rest.txt'";
  EXPECT_EQ(
      Velquin(command.c_str(), nullptr, nullptr, splittingInputExit, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(readFile(out), "0 0\na 1\nb 2\nc 3\n");
}

int32_t failingInputExit(VlqnExitDescriptor *, VlqnExitDescriptor *) { return VLQN_UE_ERR; }

std::vector<std::string> callback_lines;
std::vector<intptr_t> callback_kinds;
void recordingCallback(VlqnEventBlock *block) {
  // Every kind is noted, but only for kind 6 is the detail read as text. The text is copied, so
  // the checks can read it after the call.
  callback_kinds.push_back(block->kind);
  if (block->kind == 6)
    callback_lines.emplace_back(reinterpret_cast<const char *>(block->detail));
}

TEST_F(Interface, ExitFailuresAndCallbacks) {
  std::string out = dir + "/out.txt";
  std::string command = "-o '" + out + "'";
  EXPECT_EQ(Velquin(command.c_str(), nullptr, nullptr, failingInputExit, nullptr, nullptr, nullptr),
            43);
  // An input that cannot be opened: kind 0 to the event callback.
  callback_kinds.clear();
  callback_lines.clear();
  command = "-o '" + out + "' '" + dir + "/missing.txt'";
  EXPECT_EQ(
      Velquin(command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, recordingCallback), 36);
  // Has to stop the test when it fails, since the next line reads the first element.
  ASSERT_FALSE(callback_kinds.empty());
  EXPECT_EQ(callback_kinds[0], 0);
  EXPECT_TRUE(callback_lines.empty()) << "Velquin does not pass messages";
  // velquin with (count 2, identifier, callback) gets the messages.
  VlqnOptions options{2, 42, recordingCallback};
  callback_kinds.clear();
  EXPECT_EQ(velquin(command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, &options), 36);
  // The banner notice, then the error.
  ASSERT_EQ(callback_lines.size(), 2u);
  // Only the beginning is compared, because the process id that follows differs from run to run.
  EXPECT_EQ(callback_lines[0].rfind("Velquin: 7731-278 ORX Velquin -- pid=", 0), 0u);
  EXPECT_EQ(callback_lines[1],
            "Velquin: 7731-036 Cannot open input file <" + dir + "/missing.txt>, rc=2\n");
  callback_lines.clear();
  EXPECT_EQ(velquin(command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 36);
  EXPECT_TRUE(callback_lines.empty());
}

// Input exits that wait until the test lets them go.
std::mutex hold_lock;
// Serves both directions: exits announce their arrival and the test announces the release. Each
// waiter checks its own condition, so a wake-up meant for the other side does no harm.
std::condition_variable hold_changed;
bool released = false;
std::atomic<int> held{0};

int32_t holdingInputExit(VlqnExitDescriptor *to, VlqnExitDescriptor *from) {
  from->bytes_used = 0;
  {
    std::unique_lock<std::mutex> hold(hold_lock);
    // Counted under the lock, so the test cannot miss the change between checking the count and
    // going to sleep.
    ++held;
    hold_changed.notify_all();
    // Waiting gives up the lock, which lets further exits arrive. One that arrives after the
    // release passes straight through.
    hold_changed.wait(hold, [] { return released; });
  }
  static const char data[] = "y\nx\n";
  // Copies the two records without the terminating null, here into the buffer the caller supplies.
  std::memcpy(to->address, data, 4);
  to->bytes_used = 4;
  return VLQN_UE_END;
}

TEST_F(Interface, FullTableAndCleanUp) {
  EXPECT_EQ(VlqnCln(), 0);
  useOptionFile(dir + "/vlqnsort.ini", "--t2 1048576");
  // Both must be reset before the first thread starts, or exits would not wait and the count would
  // be off.
  released = false;
  held = 0;
  constexpr int kSorts = 512;
  // Sized in advance so that each thread writes only its own element and needs no lock; -1 marks a
  // sort that has not returned.
  std::vector<int> results(kSorts, -1);
  std::vector<std::thread> threads;
  for (int k = 0; k < kSorts; ++k) {
    // k is captured by value because the loop goes on changing it; the rest, by reference,
    // outlives the threads, which are joined below.
    threads.emplace_back([&, k] {
      std::string command = "-T '" + dir + "' -o '" + dir + "/out" + std::to_string(k) + "'";
      results[static_cast<size_t>(k)] =
          Velquin(command.c_str(), nullptr, nullptr, holdingInputExit, nullptr, nullptr, nullptr);
    });
  }
  {
    std::unique_lock<std::mutex> hold(hold_lock);
    // Only once all 512 sorts sit in their exits is it certain that the next one meets a full
    // table.
    hold_changed.wait(hold, [] { return held == kSorts; });
  }
  std::string command = "-T '" + dir + "' -o '" + dir + "/extra'";
  // Runs on the test's own thread while released is still false, so it must be refused before its
  // exit is called; otherwise it would wait for a release that only this thread gives.
  EXPECT_EQ(Velquin(command.c_str(), nullptr, nullptr, holdingInputExit, nullptr, nullptr, nullptr),
            254);
  {
    std::lock_guard<std::mutex> hold(hold_lock);
    released = true;
  }
  hold_changed.notify_all();
  for (auto &t : threads)
    t.join();
  for (int k = 0; k < kSorts; ++k) {
    EXPECT_EQ(results[static_cast<size_t>(k)], 0) << k;
    EXPECT_EQ(readFile(dir + "/out" + std::to_string(k)), "x\ny\n");
  }
}

TEST_F(Interface, CleanOfAHeldSort) {
  released = false;
  held = 0;
  // A work directory of its own, so that the check for emptiness sees only what this sort leaves
  // behind.
  std::string tdir = dir + "/T";
  std::filesystem::create_directories(tdir);
  std::string out = dir + "/held.out";
  int result = -1;
  std::thread sorter([&] {
    std::string command = "-T '" + tdir + "' -o '" + out + "'";
    VlqnOptions options{1, 77, nullptr};
    result =
        velquin(command.c_str(), nullptr, nullptr, holdingInputExit, nullptr, nullptr, &options);
  });
  {
    std::unique_lock<std::mutex> hold(hold_lock);
    // The sort has to be in progress before it is cleaned, and its exit running shows that it is.
    hold_changed.wait(hold, [] { return held == 1; });
  }
  EXPECT_EQ(velquin_clean(78, 0), 0) << "no sort carries identifier 78";
  // Returns while the exit is still held, as the release comes only afterwards. The return value
  // is 0 for the unmatched identifier too, so the sort's own result has to show the difference.
  EXPECT_EQ(velquin_clean(77, 0), 0);
  {
    std::lock_guard<std::mutex> hold(hold_lock);
    released = true;
  }
  hold_changed.notify_all();
  sorter.join();
  // Read only after the join. Although the exit delivered its records and ended normally, the
  // cleaned sort returns 77 instead of 0 and leaves neither output nor work files.
  EXPECT_EQ(result, 77);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(emptyDir(tdir));
  EXPECT_EQ(VlqnCln(), 0);
}

} // namespace
