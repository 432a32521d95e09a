// The base-library stand-in: frame chain, the order of handler events and
// resume points.
#include "kbrws20.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;
std::vector<int32_t> g_answers; // answers to event 41, consumed in order

void record(int32_t event, KBR_CONDITION_INFO *info, int32_t *result, KBR_REGISTRATION *r) {
  const char *name = r != nullptr ? static_cast<const char *>(r->block_info) : "default";
  g_events.push_back(std::to_string(event) + ":" + name);
  if (event == KBR_EVENT_ENABLE)
    *result = KBR_ENABLED;
  else if (event == KBR_EVENT_CONDITION) {
    *result = g_answers.empty() ? KBR_PERCOLATE : g_answers.front();
    if (!g_answers.empty())
      g_answers.erase(g_answers.begin());
  } else if (event == KBR_EVENT_NO_HANDLER)
    *result = KBR_RESUME;
  EXPECT_EQ(std::memcmp(info->token + 5, "TST", 3), 0);
}

const KBR_HANDLER_DESCRIPTOR kPli = {{'K', 'B', 'R', '4'}, nullptr, nullptr, record, nullptr};
const KBR_HANDLER_DESCRIPTOR kOther = {{'X', 'X', 'X', 'X'}, nullptr, nullptr, record, nullptr};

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
  g_events.clear();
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
  g_events.clear();
  g_answers.clear();
  Frame only("only");
  KBRSGL(kToken, 0, 0, 0);
  std::vector<std::string> want = {"401:only", "41:only", "403:only"};
  EXPECT_EQ(g_events, want);
}

TEST(BaseLibrary, ResumeAllSwitch) {
  g_events.clear();
  Frame only("only");
  kbrSetResumeAll(1);
  EXPECT_EQ(KBRSGL(kToken, 0, 0, 0), 0);
  kbrSetResumeAll(0);
  EXPECT_TRUE(g_events.empty());
}

TEST(BaseLibrary, ResumePoints) {
  intptr_t outer_buffer = 0, inner_buffer = 0;
  intptr_t got = kbrResumePoint(&outer_buffer, [&] {
    intptr_t inner = kbrResumePoint(&inner_buffer, [&] { KBRLJMP(&outer_buffer, 42); });
    ADD_FAILURE() << "the inner point caught a jump aimed elsewhere: " << inner;
  });
  EXPECT_EQ(got, 42);
  EXPECT_EQ(kbrResumePoint(&outer_buffer, [] {}), 0);
}

TEST(BaseLibrary, FramesLeftByAJumpAreUnregistered) {
  intptr_t buffer = 0;
  Frame base("base");
  kbrResumePoint(&buffer, [&] {
    Frame a("a");
    Frame b("b");
    KBRLJMP(&buffer, 1);
  });
  EXPECT_EQ(KBRGRR(), &base.r);
}

} // namespace
