// Started threads of the multithread run time: their own conditions, their
// ends, shared FETCH and the locks of OPEN.
#include "crtsys.h"
#include "orxws20.h"
#include "pli_child.h"
#include "pli_file_builder.h"
#include "pli_test_support.h"
#include "pli_threads.h"

#include "win32/sync.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plitest::PliFile;
using plitest::PliTestFrame;

PLI_KIND_RECORD kCharKind{8, 0, 0, 0, 0};

// Linkage selector and argument are both 0 here, which suits entries without parameters. Tests
// that need another linkage call ORXPTAT1 themselves.
int32_t start(void (*entry)(), PLI_TASK *task, int32_t stack = 0) {
  return ORXPTAT1(reinterpret_cast<void *>(entry), task, stack, 0, 0);
}

struct Seen {
  int16_t oncode = 0;
  char onchar = 0;
  bool operator==(const Seen &) const = default;
};

// One conversion whose CONVERSION ON-unit notes ONCODE and ONCHAR and leaves
// with GO TO.
Seen convert(const char *text, const PLI_DESCRIPTOR &target) {
  // Both fields stay 0 if the condition is not raised, so callers must first check a result
  // against a known character. The converted value in the 16-byte buffer is thrown away. The GO TO
  // to label 1 ends frame.run, and the frame goes with the function, so calls can follow each
  // other freely.
  Seen seen;
  PliTestFrame frame;
  frame.on(PLI_CONVERSION, [&] {
    seen.oncode = ORXPEOCD();
    seen.onchar = *ORXPEOCA();
    frame.goTo(1);
  });
  PLI_DESCRIPTOR source = plitest::stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(strlen(text)));
  plitest::Bytes out(16, 0);
  frame.run([&] { ORXPCCAA(text, &kCharKind, &source, out.data(), &target); });
  return seen;
}

// The two texts fail on different characters, X and Y, and convert to different targets. A thread
// that picked up the other's condition data would therefore see a wrong ONCHAR.
const char kFirstText[] = "12X.5";
const char kSecondText[] = "1011Y";
const PLI_DESCRIPTOR kFirstTarget = plitest::fixedDec(5, 1);
const PLI_DESCRIPTOR kSecondTarget = plitest::floatDesc(plitest::FloatFormat::Long);
constexpr int kRounds = 1000;

std::atomic<int> g_first_wrong{0}, g_second_wrong{0};
// Plain objects are enough here: the main thread fills them before it starts the two threads, and
// after that they are just read. The counters above are atomic because the threads write them
// while running.
Seen g_first_expected, g_second_expected;

void first_rounds() {
  for (int i = 0; i < kRounds; ++i)
    if (!(convert(kFirstText, kFirstTarget) == g_first_expected))
      ++g_first_wrong;
}

void second_rounds() {
  for (int i = 0; i < kRounds; ++i)
    if (!(convert(kSecondText, kSecondTarget) == g_second_expected))
      ++g_second_wrong;
}

TEST(Threads, TwoThreadsRaisingConversionSeeTheirOwnOncodeAndOnchar) {
  // The expected values come from the same conversions run alone on the main thread, so the test
  // does not fix the ONCODE numbers. The three assertions below make sure that the ON-unit really
  // ran.
  g_first_expected = convert(kFirstText, kFirstTarget);
  g_second_expected = convert(kSecondText, kSecondTarget);
  ASSERT_EQ(g_first_expected.onchar, 'X');
  ASSERT_EQ(g_second_expected.onchar, 'Y');
  ASSERT_NE(g_first_expected.oncode, 0);
  PLI_TASK a{}, b{};
  ASSERT_EQ(start(first_rounds, &a), 0);
  ASSERT_EQ(start(second_rounds, &b), 0);
  EXPECT_EQ(ORXPTWAI(&a), 0);
  EXPECT_EQ(ORXPTWAI(&b), 0);
  EXPECT_EQ(g_first_wrong.load(), 0);
  EXPECT_EQ(g_second_wrong.load(), 0);
  // The main thread's chain is untouched by theirs.
  EXPECT_EQ(convert(kFirstText, kFirstTarget), g_first_expected);
}

std::atomic<int> g_getenv_wrong{0};
// The value is compared on each round straight after the call. The two values differ in length as
// well as text, so a buffer shared by the threads would show up as a mixed or cut string.
void getenv_rounds(const char *name, const char *value) {
  for (int i = 0; i < kRounds; ++i) {
    const char *got = ORXPBGTE(name);
    if (got == nullptr || std::string(got) != value)
      ++g_getenv_wrong;
  }
}
void getenv_first() { getenv_rounds("PLIMT_FIRST", "one value"); }
void getenv_second() { getenv_rounds("PLIMT_SECOND", "another, longer value"); }

TEST(Threads, EachThreadKeepsItsOwnEnvironmentValueBuffer) {
  plitest::ScopedEnv first("PLIMT_FIRST", "one value");
  plitest::ScopedEnv second("PLIMT_SECOND", "another, longer value");
  PLI_TASK a{}, b{};
  ASSERT_EQ(start(getenv_first, &a), 0);
  ASSERT_EQ(start(getenv_second, &b), 0);
  ORXPTWAI(&a);
  ORXPTWAI(&b);
  EXPECT_EQ(g_getenv_wrong.load(), 0);
}

std::atomic<int> g_storage_errors{0};
void storage_rounds() {
  // Tracked blocks and program-heap blocks from both threads at once.
  std::vector<void *> tracked, program;
  // Each round holds 200 blocks of each sort, of 8 to 207 bytes, before it frees any. That keeps
  // many blocks of both threads alive at the same time, so their bookkeeping interleaves.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 200; ++i) {
      tracked.push_back(ORXPPGDM(static_cast<uint32_t>(8 + i)));
      program.push_back(ORXPPGDC(static_cast<uint32_t>(8 + i)));
    }
    for (void *&block : tracked) {
      // The block is checked while it is still allocated; a nonzero answer counts as an error.
      // Only then is it freed.
      if (ORXPPGDZ(block) != 0)
        ++g_storage_errors;
      ORXPPGDN(0, &block);
    }
    for (void *&block : program)
      ORXPPGDL(0, &block);
    tracked.clear();
    program.clear();
  }
}

TEST(Threads, TrackedAndProgramHeapBlocksFromTwoThreadsStayConsistent) {
  PLI_TASK a{}, b{};
  ASSERT_EQ(start(storage_rounds, &a), 0);
  ASSERT_EQ(start(storage_rounds, &b), 0);
  ORXPTWAI(&a);
  ORXPTWAI(&b);
  EXPECT_EQ(g_storage_errors.load(), 0);
  // This check of the whole storage has to come after both waits, when neither thread is still
  // changing it.
  EXPECT_EQ(ORXPPGDP(nullptr), 1);
}

// Two threads switching the heap and allocating at once: every block comes
// from a heap, holds what was written into it, and goes back.
std::atomic<int> g_switch_errors{0};
CrtHeap *g_switch_heaps[2];
// Memory from malloc has undefined contents, so clean is reported as 0. A failed malloc passes its
// null pointer on to the heap.
void *growSwitchHeap(CrtHeap *, size_t *size, int *clean) {
  *clean = 0;
  return std::malloc(*size);
}
void releaseSwitchHeap(CrtHeap *, void *block, size_t) { std::free(block); }
// The parameter picks both the heap to switch to and the fill byte, 1 or 2, so data written by the
// other thread can be told apart.
void switch_rounds(int which) {
  std::vector<void *> blocks;
  for (int round = 0; round < 2000; ++round) {
    ORXPPGDF(g_switch_heaps[which]);
    // Sizes run from 16 to 79 bytes, so byte 15, which is checked before the free, lies inside
    // even the smallest block.
    const auto size = static_cast<uint32_t>(16 + round % 64);
    auto *block = static_cast<uint8_t *>(ORXPPGDC(size));
    auto *library = static_cast<uint8_t *>(_crtAlloc(24));
    // The check asks whether the block belongs to some heap, not to g_switch_heaps[which], because
    // the other thread may switch heaps between the two calls above.
    if (block == nullptr || library == nullptr || _crtHeapOf(block) == nullptr) {
      ++g_switch_errors;
      continue;
    }
    std::memset(block, which + 1, size);
    std::memset(library, which + 1, 24);
    blocks.push_back(block);
    // Blocks are freed in batches of eight, after several more switches by both threads. The free
    // call gets just the address, so it has to find the owning heap whatever the current default
    // is.
    if (blocks.size() == 8) {
      for (void *&b : blocks) {
        if (static_cast<uint8_t *>(b)[15] != which + 1)
          ++g_switch_errors;
        ORXPPGDB(0, &b);
      }
      blocks.clear();
    }
    if (library[23] != which + 1)
      ++g_switch_errors;
    _crtFree(library);
  }
  // With 2000 rounds and batches of eight nothing is left here, but a round skipped after an error
  // leaves a partial batch. It must go back too, or the count of live blocks in the test would not
  // reach 0.
  for (void *&b : blocks)
    ORXPPGDB(0, &b);
}
void switch_first() { switch_rounds(0); }
void switch_second() { switch_rounds(1); }

TEST(Threads, TwoThreadsSwitchingHeapsAndAllocating) {
  alignas(16) static char memory[2][65536];
  for (int i = 0; i < 2; ++i) {
    g_switch_heaps[i] =
        _crtHeapCreate(memory[i], sizeof memory[i], 0, growSwitchHeap, releaseSwitchHeap);
    ASSERT_NE(g_switch_heaps[i], nullptr);
  }
  // Setting a default returns the previous one, so swapping in null and putting the old heap back
  // is a way to read it. This happens before the threads start, while nobody else allocates
  // through the default.
  CrtHeap *before = _crtHeapSetDefault(nullptr);
  _crtHeapSetDefault(before);
  PLI_TASK a{}, b{};
  ASSERT_EQ(start(switch_first, &a), 0);
  ASSERT_EQ(start(switch_second, &b), 0);
  ORXPTWAI(&a);
  ORXPTWAI(&b);
  EXPECT_EQ(g_switch_errors.load(), 0);
  // The old default has to be back before the two heaps are given up below, so that later
  // allocations do not go to a heap that is gone.
  _crtHeapSetDefault(before);
  for (CrtHeap *heap : g_switch_heaps) {
    EXPECT_EQ(_crtHeapLive(heap), 0u);
    ORXPPGDE(heap);
  }
}

size_t g_stack = 0;
uint32_t g_thread_id = 0;

// The thread asks pthread for the size of its own stack. The results go into plain globals, which
// the test reads after ORXPTWAI has seen the thread end.
void note_stack() {
  pthread_attr_t attr;
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &g_stack);
  pthread_attr_destroy(&attr);
  g_thread_id = ORXPBTID();
}

TEST(Threads, StackSizeDefaultsToAMillionBytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Zero and a negative size must both select the default. With a 4096-byte page the stack has to
  // be at least 995904 bytes.
  for (int32_t asked : {0, -5}) {
    PLI_TASK task{};
    ASSERT_EQ(start(note_stack, &task, asked), 0);
    ORXPTWAI(&task);
    // The system keeps part of a page for itself and its stack cache may hand
    // over a larger stack, never the system's default of 8 MB.
    EXPECT_GE(g_stack, 1000000u - page) << asked;
    EXPECT_LT(g_stack, 8u << 20) << asked;
  }
  PLI_TASK task{};
  ASSERT_EQ(start(note_stack, &task, 300000), 0);
  ORXPTWAI(&task);
  EXPECT_GE(g_stack, 300000u - page);
  // The upper bound is that of the default size, not 300000, because a cached stack from one of
  // the threads above may be reused.
  EXPECT_LT(g_stack, 1000000u + 2 * page);
  EXPECT_NE(g_thread_id, ORXPBTID());
}

std::atomic<int> g_after_exit{0};
void exits() {
  ORXPEXIT();
  ++g_after_exit;
}

TEST(Threads, ExitEndsTheThreadAlone) {
  PLI_TASK task{};
  ASSERT_EQ(start(exits, &task), 0);
  // That this line is reached shows the process survived the EXIT, and the count of 0 below shows
  // that ORXPEXIT did not return to the entry.
  EXPECT_EQ(ORXPTWAI(&task), 0);
  EXPECT_EQ(g_after_exit.load(), 0);
}

std::atomic<intptr_t> g_argument{0};
std::atomic<int> g_calls{0};
void takes_argument(intptr_t value) {
  g_argument = value;
  ++g_calls;
}
void no_argument() { ++g_calls; }

TEST(Threads, LinkageSelectorDecidesTheCall) {
  PLI_TASK task{};
  // With selector 0x10001 the entry receives the 77 as its parameter. The same 77 is given with
  // selector 0 further down, where the entry takes no parameter.
  ASSERT_EQ(ORXPTAT1(reinterpret_cast<void *>(takes_argument), &task, 0, 0x10001, 77), 0);
  ORXPTWAI(&task);
  EXPECT_EQ(g_argument.load(), 77);
  // The first entry has counted itself as well, so the counter restarts; the two starts that
  // follow bring it to 2.
  g_calls = 0;
  ASSERT_EQ(ORXPTAT1(reinterpret_cast<void *>(no_argument), &task, 0, 0, 77), 0);
  ORXPTWAI(&task);
  ASSERT_EQ(ORXPTATT(reinterpret_cast<void *>(no_argument), &task, 0, 1, 2, 3), 0);
  ORXPTWAI(&task);
  EXPECT_EQ(g_calls.load(), 2);
}

TEST(Threads, UnknownLinkageRaisesErrorOnTheNewThreadThenItEnds) {
  // Without ON-unit, ERROR ends only the new thread; its end is signalled.
  PLI_TASK task{};
  g_calls = 0;
  ASSERT_EQ(ORXPTAT1(reinterpret_cast<void *>(no_argument), &task, 0, 4, 0), 0);
  EXPECT_EQ(ORXPTWAI(&task), 0);
  // A count of 0 shows that the entry was not called, although starting the thread succeeded.
  EXPECT_EQ(g_calls.load(), 0);
}

TEST(Threads, NoTaskVariableAndDetach) {
  g_calls = 0;
  PLI_TASK task{};
  // The same task variable serves two starts in a row: the wait finishes the first thread before
  // the variable is used again, and the second thread is detached.
  ASSERT_EQ(start(no_argument, &task), 0);
  EXPECT_EQ(ORXPTWAI(&task), 0);
  ASSERT_EQ(start(no_argument, &task), 0);
  EXPECT_EQ(ORXPTDET(&task), 0);
  // A thread without task variable runs too; wait for it through its count.
  ASSERT_EQ(start(no_argument, nullptr), 0);
  // Neither the detached thread nor the one without a task variable can be waited for, so the loop
  // runs until all three starts have counted. It also keeps a late thread from disturbing the
  // counter of another test.
  while (g_calls.load() < 3)
    sched_yield();
  // A task variable without end event cannot be detached: ONCODE 3501.
  PLI_TASK empty{};
  EXPECT_EQ(plitest::errorOncode([&] { ORXPTDET(&empty); }), 3501);
}

std::string g_fetch_path;
std::atomic<int> g_fetched{0};
PLI_FETCH_CONTROL g_controls[2];
void fetch_first() {
  static const char name[] = "FETCHLIB1/ENTRYA";
  if (ORXPFRN(&g_controls[0], name, sizeof name - 1) != nullptr)
    ++g_fetched;
}
void fetch_second() {
  static const char name[] = "FETCHLIB1/ENTRYA";
  if (ORXPFRN(&g_controls[1], name, sizeof name - 1) != nullptr)
    ++g_fetched;
}

// Each thread fetches through its own control block, yet both must end up with the same library
// entry and a use count of 2. The first release leaves one use, so the library stays loaded; the
// second takes the last use away and unloads it.
TEST(Threads, TwoThreadsFetchOneLibraryAndItUnloadsAfterBothReleases) {
  auto loaded = [] { return plitest::fixtureLoaded("FETCHLIB1.so"); };
  // If the library were already loaded, the final check could not show that the second release
  // unloads it.
  ASSERT_FALSE(loaded());
  PLI_TASK a{}, b{};
  ASSERT_EQ(start(fetch_first, &a), 0);
  ASSERT_EQ(start(fetch_second, &b), 0);
  ORXPTWAI(&a);
  ORXPTWAI(&b);
  EXPECT_EQ(g_fetched.load(), 2);
  ASSERT_NE(g_controls[0].library, nullptr);
  EXPECT_EQ(g_controls[0].library, g_controls[1].library);
  EXPECT_EQ(g_controls[0].library->use_count, 2);
  ORXPFRR(&g_controls[0]);
  EXPECT_TRUE(loaded());
  ORXPFRR(&g_controls[1]);
  EXPECT_FALSE(loaded());
}

// A thread whose OPEN fails and whose UNDEFINEDFILE ON-unit leaves by GO TO;
// it stays alive until the other thread's OPEN has completed.
HANDLE g_left_open = nullptr, g_other_done = nullptr;
std::atomic<int> g_undefined{0};

void open_and_go_to() {
  plitest::ScopedEnv dd("DD:BAD", "type(crlf)");
  PliFile f("BAD", PLI_ATTR_RECORD);
  PliTestFrame frame;
  // The ON-unit is tied to this file's declaration. It notes the ONCODE, which the test expects to
  // be 96, and then leaves the failing OPEN by GO TO without returning into it.
  frame.onQualified(PLI_UNDEFINEDFILE, f.dcl(), [&] {
    g_undefined = ORXPEOCD();
    frame.goTo(1);
  });
  frame.run([&] { f.open(PLI_ATTR_RECORD | PLI_ATTR_INPUT); });
  // This runs after the GO TO has ended frame.run, so the main thread starts the second OPEN only
  // once the first has been abandoned. The wait keeps this thread alive, so its end cannot release
  // a lock that was left held.
  SetEvent(g_left_open);
  WaitForSingleObject(g_other_done, INFINITE);
}

std::atomic<bool> g_opened{false};
void open_good() {
  PliFile f("GOOD", PLI_ATTR_RECORD);
  f.open(PLI_ATTR_RECORD | PLI_ATTR_OUTPUT);
  g_opened = f.fcb() != nullptr;
  f.close();
  // Signalled after the close, this lets the first thread finish. If the OPEN above blocked, the
  // event would stay unset.
  SetEvent(g_other_done);
}

TEST(Threads, GoToOutOfAnOnUnitInsideOpenLeavesNoLockHeld) {
  plitest::ScopedEnv dd("DD:GOOD", plitest::tempPath("good.txt"));
  // Both events reset themselves and start unsignalled, so each SetEvent lets one wait through,
  // even if it comes before the wait.
  g_left_open = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  g_other_done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  PLI_TASK a{}, b{};
  ASSERT_EQ(start(open_and_go_to, &a), 0);
  ASSERT_EQ(WaitForSingleObject(g_left_open, INFINITE), 0u);
  EXPECT_EQ(g_undefined.load(), 96);
  ASSERT_EQ(start(open_good, &b), 0);
  // Bounded so that a lock left held fails the test instead of hanging it.
  ASSERT_EQ(WaitForSingleObject(b.end_event, 60000), 0u);
  EXPECT_TRUE(g_opened.load());
  ORXPTWAI(&a);
  CloseHandle(g_left_open);
  CloseHandle(g_other_done);
}

// Each line of nm is read as address, kind and name, and lines without three words are dropped.
// Code (T) and data (D, B) symbols count; other kinds, such as weak ones, do not. If the command
// cannot be started, the set is empty.
std::set<std::string> exported(const std::string &library) {
  const std::string command = "nm -D --defined-only '" + library + "'";
  FILE *pipe = popen(command.c_str(), "r");
  std::set<std::string> names;
  char line[512];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream in(line);
    std::string address, kind, name;
    if (in >> address >> kind >> name && (kind == "T" || kind == "D" || kind == "B"))
      names.insert(name);
  }
  if (pipe != nullptr)
    pclose(pipe);
  return names;
}

TEST(Threads, MultithreadLibraryExportsTheThreadFamilyAndTheSameEntries) {
  const auto multi = exported(ORXWM20_PATH);
  const auto single = exported(ORXWS20_PATH);
  // An empty or failed listing would let the final loop pass without comparing anything, so a
  // minimum number of names is required first.
  ASSERT_GT(single.size(), 500u);
  for (const char *name : {"ORXPTAT1", "ORXPTATT", "ORXPTDET", "ORXPTWAI", "ORXPBTID"}) {
    EXPECT_TRUE(multi.count(name)) << name;
    EXPECT_FALSE(single.count(name)) << name;
  }
  for (const std::string &name : single)
    EXPECT_TRUE(multi.count(name)) << name;
}

// The scenario runs in a child process, since some of them end the whole program. The caller gets
// the output and, through the pointer, the exit status.
std::string run_mt(const std::string &scenario, int *status) {
  const auto r = plitest::runChild({plitest::besideTest("plirunmt"), scenario}, {});
  *status = r.status;
  return r.out;
}

TEST(ThreadsEndToEnd, UnhandledErrorInAThreadEndsItAlone) {
  int status = 0;
  const std::string out = run_mt("thread-error", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("main goes on"), std::string::npos) << out;
  EXPECT_EQ(out.find("thread goes on"), std::string::npos) << out;
  EXPECT_NE(out.find("ONCODE=0003"), std::string::npos) << out;
}

TEST(ThreadsEndToEnd, UnhandledErrorInTheMainThreadEndsTheProgram) {
  int status = 0;
  const std::string out = run_mt("main-error", &status);
  // The status is the low byte of 2005, which is 213; the 5 is the part added to the 2000 for an
  // unhandled condition.
  EXPECT_EQ(status, (2000 + 5) & 0xFF) << out;
  EXPECT_EQ(out.find("thread goes on"), std::string::npos) << out;
}

TEST(ThreadsEndToEnd, StopInAThreadEndsTheProcess) {
  int status = 0;
  const std::string out = run_mt("thread-stop", &status);
  // STOP counts from 1000, so 1003 arrives as 235. Neither the main thread nor the stopped one may
  // print its closing line.
  EXPECT_EQ(status, (1000 + 3) & 0xFF) << out;
  EXPECT_EQ(out.find("main goes on"), std::string::npos) << out;
  EXPECT_EQ(out.find("thread goes on"), std::string::npos) << out;
}

} // namespace
