// Requests that run the debuggee, freeze its threads or switch settings, cut
// short at every length, over a program stopped in a thread: the sound
// request is carried out, a cut one is answered at once with an error and
// changes nothing.
#include "prepared_session_fixture.hpp"

#include "epdc/session/engine_capabilities.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"

namespace {

using Cut_Short_Test = Prepared_Session_Fixture;

struct Form {
  uint32_t code;
  std::vector<uint8_t> sound;
  // What the sound request does, as the fakes log it; empty when nothing is
  // logged.
  std::string done;
};

std::vector<Form> cutShortRunRequestsForms() {
  return {
      {EPDC_STEP,
       EPDC_Request_Builder(EPDC_STEP).u32(1).u8(5).u8(0).u16(0).u16(0).u32(0).u32(0).u32(0).done(),
       "run all"},
      {EPDC_THREAD_FREEZE, EPDC_Request_Builder(EPDC_THREAD_FREEZE).u32(1).done(), ""},
      {EPDC_THREAD_THAW, EPDC_Request_Builder(EPDC_THREAD_THAW).u32(1).done(), ""},
      {EPDC_BKPT_SETTINGS, EPDC_Request_Builder(EPDC_BKPT_SETTINGS).u32(0x08000000).done(), ""},
      {EPDC_BKPT_SETTINGS2, EPDC_Request_Builder(EPDC_BKPT_SETTINGS2).u32(0x08000000).done(), ""},
      {EPDC_STORAGE_USAGE_CHECK, EPDC_Request_Builder(EPDC_STORAGE_USAGE_CHECK).u32(1).done(),
       "add state listener"},
  };
}

TEST_F(Cut_Short_Test, EveryCutIsRefusedAtOnceAndChangesNothing) {
  stopped();
  Engine_Capabilities *capabilities = session->capabilities();
  for (const Form &form : cutShortRunRequestsForms()) {
    const uint32_t body = uint32_t(form.sound.size()) - 8;
    for (uint32_t kept = 0; kept < body; ++kept) {
      std::vector<uint8_t> request(form.sound.begin(), form.sound.begin() + 8 + kept);
      for (int i = 0; i < 4; ++i)
        request[4 + i] = uint8_t(request.size() >> (24 - 8 * i));
      log.clear();
      const uint32_t words[] = {capabilities->setting_word(1), capabilities->setting_word(2),
                                capabilities->setting_word(3)};
      const uint32_t frozen = session->model()->program()->frozen_count();
      EPDC_Command *command = dispatch(request);
      ASSERT_NE(command, nullptr);
      EXPECT_EQ(session->model()->execution_state(), 1) << form.code << " cut to " << kept;
      std::vector<uint8_t> bytes = reply_of(command);
      EXPECT_NE(epdc_word(bytes, 4), 0u) << form.code << " cut to " << kept;
      EXPECT_TRUE(log.empty()) << form.code << " cut to " << kept << ": " << log.front();
      EXPECT_EQ(session->model()->program()->frozen_count(), frozen);
      for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(capabilities->setting_word(i + 1), words[i]) << form.code << " word " << i + 1;
      session->dispatcher()->take_current_command().reset();
    }
    // The whole request is carried out.
    log.clear();
    EPDC_Command *command = dispatch(form.sound);
    if (!form.done.empty()) {
      EXPECT_TRUE(logged(form.done)) << form.code;
    }
    if (session->model()->execution_state() == 1) {
      EXPECT_EQ(epdc_word(reply_of(command), 4), 0u) << form.code;
    }
    session->dispatcher()->take_current_command().reset();
  }
}

} // namespace
