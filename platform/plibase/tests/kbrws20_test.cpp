// The base-library stand-in: frame chain, the order of handler events, the
// answers acted on, the condition information and resume points.
#include "kbrws20.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each entry pairs the event number with the frame's name, as in "41:inner", so one vector
// comparison checks both which handlers ran and in what order.
std::vector<std::string> g_events;
std::vector<int32_t> g_answers;        // answers to event 41, consumed in order
std::vector<int32_t> g_system_answers; // answers to event 403 (then 10)
std::vector<KBR_CONDITION_INFO> g_infos;
std::vector<int32_t> g_nesting; // the nested-call count at each event

// Takes the front answer off the list. Once the list is empty the fallback applies, so a test
// lists just the leading answers it cares about.
int32_t next_answer(std::vector<int32_t> &answers, int32_t otherwise) {
  if (answers.empty())
    return otherwise;
  int32_t answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

// Handler shared by kPli and kOther: it logs the call first, then answers according to the event.
// The registration is null when the default handler is called, hence the name "default".
void record(int32_t event, KBR_CONDITION_INFO *info, int32_t *result, KBR_REGISTRATION *r) {
  const char *name = r != nullptr ? static_cast<const char *>(r->block_info) : "default";
  g_events.push_back(std::to_string(event) + ":" + name);
  // Stored by value because KBRSGL keeps the block in its own frame, which is gone by the time a
  // test looks at it.
  g_infos.push_back(*info);
  g_nesting.push_back(kbrCondHandRecursionCountQuery());
  if (event == KBR_EVENT_ENABLE)
    *result = KBR_ENABLED;
  else if (event == KBR_EVENT_CONDITION)
    *result = next_answer(g_answers, KBR_PERCOLATE);
  else if (event == KBR_EVENT_NO_HANDLER)
    *result = next_answer(g_system_answers, KBR_RESUME);
  else if (event == KBR_EVENT_TERMINATE)
    std::fprintf(stderr, "terminate %s\n", name);
  // Bytes 5 to 7 of the tokens used here spell TST, so a block that lost its token on the way
  // fails at whichever event sees it.
  EXPECT_EQ(std::memcmp(info->token + 5, "TST", 3), 0);
}

// The lists are shared by the tests. An answer left unconsumed by one test would otherwise steer
// the next.
void reset_record() {
  g_events.clear();
  g_answers.clear();
  g_system_answers.clear();
  g_infos.clear();
  g_nesting.clear();
}

// The two descriptors differ only in their leading four bytes, which decide what kbrIsPLIRegRec
// answers. Since kOther records too, a wrong call to such a frame would show up in g_events.
const KBR_HANDLER_DESCRIPTOR kPli = {{'K', 'B', 'R', '4'}, nullptr, nullptr, record, nullptr};
const KBR_HANDLER_DESCRIPTOR kOther = {{'X', 'X', 'X', 'X'}, nullptr, nullptr, record, nullptr};

// Registers on construction and unregisters on destruction, so declaration order is chain order
// and the last one declared is the newest. The chain refers to r by address, so a Frame must not
// be copied or moved.
struct Frame {
  KBR_REGISTRATION r{};
  Frame(const char *name, const KBR_HANDLER_DESCRIPTOR *d = &kPli) {
    r.descriptor = d;
    r.frame_base = this;
    r.block_info = name;
    kbrRegisterFrame(&r);
  }
  ~Frame() { kbrUnregisterFrame(&r); }
};

uint8_t kToken[12] = {0, 0, 1, 0, 0x41, 'T', 'S', 'T'};

TEST(BaseLibrary, EventsFromTheNewestPliFrame) {
  reset_record();
  // Answers in call order: inner percolates and outer promotes, which sends dispatch back to event
  // 401; then inner percolates again and outer resumes. The frame "c" is skipped in both rounds.
  g_answers = {KBR_PERCOLATE, KBR_PROMOTE, KBR_PERCOLATE, KBR_RESUME};
  Frame outer("outer");
  Frame c_frame("c", &kOther);
  Frame inner("inner");
  EXPECT_EQ(kbrIsPLIRegRec(&inner.r), 1);
  EXPECT_EQ(kbrIsPLIRegRec(&c_frame.r), 0);
  EXPECT_EQ(KBRGRR(), &inner.r);
  EXPECT_EQ(kbrGetRegRecForStackFrame(&outer), &outer.r);
  EXPECT_EQ(kbrGetStackFrameFromRegRec(&outer.r), &outer);
  KBRSGL(kToken, 0, 0, 0);
  std::vector<std::string> want = {"401:inner", "41:inner", "41:outer",
                                   "401:inner", "41:inner", "41:outer"};
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(kbrCondHandRecursionCountQuery(), 0);
}

TEST(BaseLibrary, NoHandlerTakesTheSystemAction) {
  // With no answers queued, the frame percolates and event 403 falls back to KBR_RESUME, which
  // ends the dispatch.
  reset_record();
  Frame only("only");
  KBRSGL(kToken, 0, 0, 0);
  std::vector<std::string> want = {"401:only", "41:only", "403:only"};
  EXPECT_EQ(g_events, want);
}

TEST(BaseLibrary, PromotionBySystemActionHandlesAgain) {
  reset_record();
  // The first 403 answer restarts the round at 401. The second finds the list empty and resumes,
  // so the sequence appears exactly twice.
  g_system_answers = {KBR_PROMOTE};
  Frame only("only");
  EXPECT_EQ(KBRSGL(kToken, 0, 0, 0), 0);
  std::vector<std::string> want = {"401:only", "41:only", "403:only",
                                   "401:only", "41:only", "403:only"};
  EXPECT_EQ(g_events, want);
}

TEST(BaseLibrary, ResumeAtEnablementCallsNoFrame) {
  reset_record();
  // Answering event 401 with KBR_RESUME makes dispatch leave its loop before it walks the frames,
  // so neither quiet nor outer gets event 41.
  static const KBR_HANDLER_DESCRIPTOR resume_at_enablement = {
      {'K', 'B', 'R', '4'},
      nullptr,
      nullptr,
      [](int32_t event, KBR_CONDITION_INFO *, int32_t *result, KBR_REGISTRATION *) {
        g_events.push_back(std::to_string(event));
        if (event == KBR_EVENT_ENABLE)
          *result = KBR_RESUME;
      },
      nullptr};
  Frame outer("outer");
  Frame quiet("quiet", &resume_at_enablement);
  EXPECT_EQ(KBRSGL(kToken, 0, 0, 0), 0);
  EXPECT_EQ(g_events, std::vector<std::string>{"401"});
}

// The information block: the token, the newest registration's frame (a frame
// that is not PL/I's included) as the failing routine's, and one nested
// handler call while the handlers run.
TEST(BaseLibrary, ConditionInformationAndNesting) {
  reset_record();
  g_answers = {KBR_RESUME};
  Frame outer("outer");
  Frame c_frame("c", &kOther);
  // All twelve bytes are non-zero, so a copy that stops short cannot match by accident.
  uint8_t token[12] = {0x12, 0x34, 0x56, 0x78, 0x41, 'T', 'S', 'T', 9, 8, 7, 6};
  EXPECT_EQ(KBRSGL(token, 0, 0, 0), 0);
  std::vector<std::string> want = {"401:outer", "41:outer"};
  ASSERT_EQ(g_events, want);
  for (const KBR_CONDITION_INFO &info : g_infos) {
    EXPECT_EQ(std::memcmp(info.token, token, sizeof token), 0);
    // The failing routine is the newest registration of any kind, so the block names c_frame
    // although its handler is never called.
    EXPECT_EQ(info.frame_base, &c_frame);
    EXPECT_EQ(info.location[1], reinterpret_cast<uintptr_t>(&c_frame));
    EXPECT_NE(info.location[0], 0u);
  }
  // dispatch raises the count before event 401 and lowers it after the loop, so both events see 1
  // and the caller sees 0 again.
  EXPECT_EQ(g_nesting, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(kbrCondHandRecursionCountQuery(), 0);
}

TEST(BaseLibrary, DefaultHandlerSpeaksWhenNoFrameIsPli) {
  reset_record();
  kbrSetDefaultHandler(&kPli);
  Frame c_frame("c", &kOther);
  EXPECT_EQ(KBRSGL(kToken, 0, 0, 0), 0);
  // The default handler is global to the process, so it is removed before later tests can meet it.
  kbrSetDefaultHandler(nullptr);
  // No event 41 appears: the frame walk passes over "c", and the default handler is asked just for
  // the events that speak for the whole thread.
  std::vector<std::string> want = {"401:default", "403:default"};
  EXPECT_EQ(g_events, want);
}

TEST(BaseLibraryDeathTest, EndOfProgramTerminatesTheNewestPliFrame) {
  // EXPECT_EXIT runs this in a child process, so the parent's lists and frame chain stay as they
  // were.
  auto end_program = [](std::vector<int32_t> condition, std::vector<int32_t> system) {
    reset_record();
    g_answers = condition;
    g_system_answers = system;
    Frame outer("outer");
    Frame inner("inner");
    KBRSGL(kToken, 0, 0, 0);
    // Reached only if KBRSGL returns; exit code 0 then fails the expected code 2.
    std::fprintf(stderr, "returned\n");
    std::exit(0);
  };
  // A handler that does not end the process leaves the library nothing to return to.
  EXPECT_EXIT(end_program({KBR_END_PROGRAM}, {}), testing::ExitedWithCode(2), "terminate inner");
  // Here both frames percolate and the end of the program is the answer to event 403 instead of
  // event 41.
  EXPECT_EXIT(end_program({}, {KBR_END_PROGRAM}), testing::ExitedWithCode(2), "terminate inner");
}

TEST(BaseLibrary, ResumeAllSwitch) {
  reset_record();
  Frame only("only");
  // With the switch on, KBRSGL returns before it builds a block or dispatches, so no handler is
  // called.
  kbrSetResumeAll(1);
  EXPECT_EQ(KBRSGL(kToken, 0, 0, 0), 0);
  kbrSetResumeAll(0);
  EXPECT_TRUE(g_events.empty());
}

TEST(BaseLibrary, ResumePoints) {
  intptr_t outer_buffer = 0, inner_buffer = 0;
  // The jump names the outer buffer, so it must pass the inner point without stopping there; the
  // outer call then returns 42.
  intptr_t got = kbrResumePoint(&outer_buffer, [&] {
    intptr_t inner = kbrResumePoint(&inner_buffer, [&] { KBRLJMP(&outer_buffer, 42); });
    ADD_FAILURE() << "the inner point caught a jump aimed elsewhere: " << inner;
  });
  EXPECT_EQ(got, 42);
  // A body that finishes without a jump yields 0.
  EXPECT_EQ(kbrResumePoint(&outer_buffer, [] {}), 0);
}

TEST(BaseLibrary, FramesLeftByAJumpAreUnregistered) {
  intptr_t buffer = 0;
  Frame base("base");
  // The jump leaves the body while a and b are still registered; afterwards base must be the
  // newest registration again.
  kbrResumePoint(&buffer, [&] {
    Frame a("a");
    Frame b("b");
    KBRLJMP(&buffer, 1);
  });
  EXPECT_EQ(KBRGRR(), &base.r);
}

// Calls fn(arg) from a frame without unwind tables, as compiled PL/I code's
// frames are: a C++ exception cannot pass it.
extern "C" void bare_call(void (*fn)(void *), void *arg);
// Without .cfi directives the assembler emits no unwind entry for this function. Pushing rbp also
// brings the stack back to the 16-byte alignment the call needs; fn moves to rax so that arg can
// take rdi, the first argument register.
asm(R"(
  .text
  .type bare_call, @function
bare_call:
  pushq %rbp
  movq %rsp, %rbp
  movq %rdi, %rax
  movq %rsi, %rdi
  call *%rax
  popq %rbp
  ret
  .size bare_call, .-bare_call
)");

// Buffer and value travel together because bare_call passes on a single pointer.
struct SetPoint {
  intptr_t buffer[KBR_RESUME_WORDS];
  intptr_t value;
};

// A frame registered the way compiled code registers one (no destructor).
[[gnu::noinline]] void registered_then_jump(void *arg) {
  auto *point = static_cast<SetPoint *>(arg);
  // This registration lives on a stack frame that the jump drops, and no destructor takes it off
  // the chain.
  KBR_REGISTRATION r{nullptr, &kPli, &r, "dropped"};
  kbrRegisterFrame(&r);
  KBRLJMP(point->buffer, point->value);
}

[[gnu::noinline]] void through_bare_frames(SetPoint *point) {
  // Nests two bare frames between the set point and the jump.
  bare_call([](void *p) { bare_call(registered_then_jump, p); }, point);
}

TEST(BaseLibrary, SetPointsResumeAcrossFramesWithoutUnwindTables) {
  Frame base("base");
  // Table: the value given to the jump, as the set point returns it.
  for (intptr_t value : {1, 42, -2, 0x7fffffff}) {
    SetPoint point{};
    point.value = value;
    // KBRSJMP returns a second time after the jump. A local changed between the two returns keeps
    // its value reliably only when it is volatile.
    volatile int returns = 0;
    intptr_t got = KBRSJMP(point.buffer);
    returns = returns + 1;
    // With 42, the first return gives got 0 and takes this branch to the jump; the second gives
    // got 42 with returns at 2 and skips it.
    if (returns == 1) {
      EXPECT_EQ(got, 0);
      through_bare_frames(&point);
      ADD_FAILURE() << "the jump returned";
    }
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(got, value);
    // The registration of the dropped frame left the chain with it.
    EXPECT_EQ(KBRGRR(), &base.r);
  }
}

TEST(BaseLibrary, ABufferRunUnderAPointIsNoLongerASetPoint) {
  SetPoint point{};
  volatile int returns = 0;
  // Makes the buffer a set point first, so that the jump below has two possible targets. It must
  // choose the running resume point and deliver 7 there.
  if (KBRSJMP(point.buffer) != 0) {
    returns = returns + 1;
    ADD_FAILURE() << "the stale set point was resumed";
    return;
  }
  intptr_t got = kbrResumePoint(point.buffer, [&] { KBRLJMP(point.buffer, 7); });
  EXPECT_EQ(got, 7);
  EXPECT_EQ(returns, 0);
}

TEST(BaseLibrary, APointLeavesItsBufferAlone) {
  // A thread's exit label is its own buffer: its first word is the value.
  intptr_t label[2] = {1, 0};
  // The point is found by the buffer's address, so the buffer's contents remain the caller's. The
  // words are checked afterwards for that reason.
  EXPECT_EQ(kbrResumePoint(label, [&] { KBRLJMP(label, label[0]); }), 1);
  EXPECT_EQ(label[0], 1);
  EXPECT_EQ(label[1], 0);
}

} // namespace
