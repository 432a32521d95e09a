// ORXMAKRO: the order of the phases, the ON-units and the exit label.
#include "nmac_entry.h"

#include "nmac_parser.h"
#include "nmac_run.h"
#include "pp_pli_services.hpp"

#include <exception>
#include <new>

namespace nmac {
namespace {

// Length-prefixed condition keywords for the 3948 insert.
struct Keyword {
  int16_t length;
  char text[12];
};
const Keyword kConversion{10, "CONVERSION"};
const Keyword kError{5, "ERROR"};
const Keyword kSize{4, "SIZE"};
const Keyword kStringRange{11, "STRINGRANGE"};
const Keyword kStringSize{10, "STRINGSIZE"};
const Keyword kZeroDivide{10, "ZERODIVIDE"};

const Keyword &conditionKeyword(int16_t code) {
  switch (code) {
  case pp::PLI_ZERODIVIDE:
    return kZeroDivide;
  case pp::PLI_SIZE:
    return kSize;
  case pp::PLI_CONVERSION:
    return kConversion;
  case pp::PLI_STRINGSIZE:
    return kStringSize;
  case pp::PLI_STRINGRANGE:
    return kStringRange;
  default:
    return kError;
  }
}

void issueStartMessage(RunState &state) {
  PP_MESSAGE_REQUEST request{};
  request.length = PP_LEN_MESSAGE;
  request.number = 3007;
  int32_t rc = 0;
  int32_t reason = 0;
  pp::callService(state.control, state.svc_message, &request, rc, reason);
  if (rc != 0) {
    state.control->return_code = 16;
    EXIT_TO_DRIVER();
  }
}

} // namespace

void phaseDriver() {
  RunState &state = run();
  PP_CONTROL_BLOCK *control = state.control;
  state.svc_input = control->svc_input;
  state.svc_output = control->svc_output;
  state.svc_print = control->svc_print;
  control->return_code = 0;
  control->reason_code = 0;
  bool more = true;
  while (more) {
    more = READ_UNIT();
    PARSE_GROUPS();
    SCAN_A_TREE(state.unit->root);
    ++state.unit_count;
    state.scope = state.unit_count;
    state.outer_scope = state.unit_count;
  }
}

void runMakro(PP_CONTROL_BLOCK *control, pp::PliServices &pli) {
  // Every call is a fresh run: nothing is kept from an earlier call.
  resetRun(control, &pli);
  RunState &state = run();
  state.svc_input = control->svc_input;
  state.svc_output = control->svc_output;
  state.svc_print = control->svc_print;
  state.svc_report = control->svc_report;
  state.svc_message = control->svc_message;
  state.svc_severity = control->svc_severity;
  state.list_input = (control->option_block->flags & PP_OPT_SOURCE) != 0;
  control->return_code = 0;
  control->reason_code = 0;

  pp::ResumePoint exit_label;
  state.exit_label = &exit_label;
  bool started = false;
  exit_label.run([&] {
    try {
      initialiseRun();
      parseOptionString();
      state.unit = nullptr;
      if (state.list_input)
        issueStartMessage(state);
      started = true;
      phaseDriver();
    } catch (const pp::PliCondition &condition) {
      addNameInsert(&conditionKeyword(condition.code()));
      addIntegerInsert(condition.oncode());
      QUEUE_MESSAGE(3948);
      EXIT_TO_DRIVER();
    } catch (const pp::BlockExit &) {
      throw;
    } catch (const std::bad_alloc &) {
      // The heap ran out, not the compiler's storage: the run ends as when that is refused.
      storageRefused();
    } catch (const std::exception &) {
      // A failure below (a run-time entry not available) is an internal error, never a crash
      // of the compiler.
      LOGIC_ERROR("ORXMAKRO");
    }
  });
  state.exit_label = nullptr;
  // A refused start message ends the run before any message is issued.
  if (started || state.storage_refused)
    issueMessages();
  releaseRun();
}

} // namespace nmac
