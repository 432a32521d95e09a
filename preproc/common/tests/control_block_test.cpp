// The service call passes the request's address word, the token and the
// caller's words.
#include "pp_control_block.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
  void *request = nullptr;
  PP_TOKEN *token = nullptr;
};
// Kept at file scope because the service's signature has no context argument through which a test
// could pass its own object.
Seen seen;

extern "C" void recordingService(void **request, PP_TOKEN *token, int32_t *rc, int32_t *reason) {
  // The first argument is the address of a word that holds the request's address, so one
  // dereference gives the request itself.
  seen = {*request, token};
  *rc = 8;
  *reason = 4;
}

TEST(ServiceCall, PassesRequestTokenAndWords) {
  PP_CONTROL_BLOCK control{};
  control.token = 1234;
  control.svc_output = &recordingService;
  PP_OUTPUT_REQUEST request{};
  request.length = PP_LEN_OUTPUT;
  // Starting values that differ from 8 and 4 show whether the service's words really reached the
  // caller.
  int32_t rc = -1, reason = -1;
  pp::callService(&control, control.svc_output, &request, rc, reason);
  EXPECT_EQ(seen.request, &request);
  EXPECT_EQ(seen.token, &control.token);
  EXPECT_EQ(*seen.token, 1234u);
  EXPECT_EQ(rc, 8);
  EXPECT_EQ(reason, 4);
}

TEST(Layout, FieldsKeepOrderAndWidths) {
  EXPECT_EQ(sizeof(PP_REPORT_REQUEST::insert_number), 2u);
  EXPECT_LT(offsetof(PP_OPTION_BLOCK, sysparm_length), offsetof(PP_OPTION_BLOCK, date_year));
  EXPECT_EQ(offsetof(PP_OPTION_BLOCK, sysparm), 0x20u);
  EXPECT_EQ(offsetof(PP_OPTION_BLOCK, left_margin), 0x74u);
  // The file field must start right where origin ends, with no padding between them.
  EXPECT_EQ(offsetof(PP_INPUT_REQUEST, origin) + sizeof(PP_INCLUDE_ORIGIN),
            offsetof(PP_INPUT_REQUEST, file));
  EXPECT_EQ(sizeof(PP_INCLUDE_ORIGIN), 20u);
}

} // namespace
