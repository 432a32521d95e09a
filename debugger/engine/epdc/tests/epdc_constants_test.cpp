/*
 * Pins the numeric protocol constants against literal values. One test derives change masks from
 * list kinds; the other walks the request table, then looks codes up through epdc_request_info and
 * epdc_answer_for. The tests share no state, so either can run alone.
 */
#include "codec/epdc_constants.hpp"

#include <gtest/gtest.h>

namespace {

// Kind 1 takes the top bit, and each higher kind sits one bit lower: kind 9 gives 1 << 23, which
// is 0x00800000.
TEST(EPDC_Constants, ChangedBitIsThirtyTwoMinusKind) {
  struct Case {
    uint32_t kind, mask;
  } cases[] = {{1, 0x80000000},  {2, 0x40000000},  {3, 0x20000000},
               {4, 0x10000000},  {9, 0x00800000},  {10, 0x00400000},
               {12, 0x00100000}, {14, 0x00040000}, {17, 0x00008000}};
  for (const Case &c : cases)
    EXPECT_EQ(epdc_changed_bit(c.kind), c.mask) << c.kind;
  EXPECT_EQ(EPDC_CHANGED_STORAGE, epdc_changed_bit(EPDC_LIST_STORAGE));
  EXPECT_EQ(EPDC_CHANGED_CAPABILITIES, epdc_changed_bit(EPDC_LIST_CAPABILITIES));
}

TEST(EPDC_Constants, RequestTable) {
  // Codes must rise strictly, which also rules out duplicates.
  auto table = epdc_request_table();
  for (size_t i = 1; i < table.size(); ++i)
    EXPECT_LT(table[i - 1].code, table[i].code);
  struct Case {
    uint32_t code;
    const char *name;
    EPDC_Answer answer;
  } cases[] = {
      {1, "EPDC_BKPT_SET", EPDC_Answer::command},
      {16, nullptr, EPDC_Answer::unsupported},
      {46, "EPDC_PROCESS_ATTACH", EPDC_Answer::process},
      {49, "EPDC_PROCESS_ATTACH2", EPDC_Answer::process},
      {66, "EPDC_VERSION", EPDC_Answer::command},
      {204, "EPDC_HALT", EPDC_Answer::unsupported},
      {219, "EPDC_PROCESS_DETAILS_GET", EPDC_Answer::process},
      {221, "EPDC_BKPT_SETTINGS2", EPDC_Answer::command},
      {228, "EPDC_GET_STATUS_INFO", EPDC_Answer::command},
      {229, nullptr, EPDC_Answer::unsupported},
      {0, nullptr, EPDC_Answer::unsupported},
  };
  // No entry and no support are different things: 16 has no entry, 204 has a named one, and both
  // answer unsupported.
  for (const Case &c : cases) {
    const EPDC_Request_Info *info = epdc_request_info(c.code);
    if (c.name == nullptr) {
      EXPECT_EQ(info, nullptr) << c.code;
    } else {
      ASSERT_NE(info, nullptr) << c.code;
      EXPECT_EQ(info->name, c.name);
    }
    EXPECT_EQ(epdc_answer_for(c.code), c.answer) << c.code;
  }
  // These totals move when a row is added or its answer changes.
  int process = 0, command = 0;
  for (const auto &info : table) {
    process += info.answer == EPDC_Answer::process;
    command += info.answer == EPDC_Answer::command;
  }
  EXPECT_EQ(process, 6);
  EXPECT_EQ(command, 63);
  EXPECT_EQ(EPDC_STORAGE_UPDATE, 23u);
  EXPECT_EQ(EPDC_GET_CNTXT_FROM_ADDR, 212u);
}

} // namespace
