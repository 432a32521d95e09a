/*
 * Brings a run up from the test compiler's control block and takes it down again, checking for
 * storage left behind. start() has to come before a test uses the run state.
 */
#include "nmac_fixture.hpp"

namespace nmac::test {

void RunFixture::start() {
  resetRun(compiler.control(), &pli);
  RunState &state = run();
  PP_CONTROL_BLOCK &control = *compiler.control();
  state.svc_input = control.svc_input;
  state.svc_output = control.svc_output;
  state.svc_print = control.svc_print;
  state.svc_report = control.svc_report;
  state.svc_message = control.svc_message;
  state.svc_severity = control.svc_severity;
  state.list_input = (compiler.options().flags & PP_OPT_SOURCE) != 0;
  initialiseRun();
}

void RunFixture::finish() {
  // The run goes first, or its own storage would be counted as left behind.
  releaseRun();
  compiler.finishRun();
  EXPECT_EQ(compiler.blocksHeld(), 0u);
  for (const auto &finding : compiler.findings())
    ADD_FAILURE() << finding;
}

std::vector<int32_t> RunFixture::queued() const {
  std::vector<int32_t> numbers;
  for (const MSG_ENTRY *entry = run().queue_first; entry; entry = entry->next)
    numbers.push_back(entry->number);
  return numbers;
}

} // namespace nmac::test
