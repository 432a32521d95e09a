// ORXMEXEC: the phases of a run, the termination step and the condition units around them.
#include "quil_run.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

namespace quil {

namespace {

// Drives one preprocessor run from start to clean-up: runExec builds a Run on the heap, loads the
// messages, runs three phases while the return code stays below 12, then terminates and frees what
// is still held. The phases and the termination run under guarded, which turns a raised condition
// into a reported message and a return code in the Run, so that clean-up can follow. The Run
// carries the state between the steps, and its return code is copied to the control block at the
// end.
const char *conditionName(int16_t code) {
  switch (code) {
  case pp::PLI_ZERODIVIDE:
    return "ZERODIVIDE";
  case pp::PLI_SIZE:
    return "SIZE";
  case pp::PLI_CONVERSION:
    return "CONVERSION";
  case pp::PLI_STRINGSIZE:
    return "STRINGSIZE";
  case pp::PLI_STRINGRANGE:
    return "STRINGRANGE";
  case pp::PLI_ERROR:
    return "ERROR";
  case 12:
    return "FINISH";
  case 22:
    return "STORAGE";
  default:
    return "?";
  }
}

// The standard ANYCONDITION unit: CONDITION_GIVEUP with the condition's name; FINISH follows.
void anyCondition(Run &run, int16_t code) {
  run.return_code = issue(run, MSG_CONDITION_GIVEUP, conditionName(code));
}

// Runs body under the units of a block whose ERROR and FINISH continue after it.
template <class Body> void guarded(Run &run, Body &&body) {
  try {
    body();
  } catch (const pp::PliCondition &condition) {
    if (condition.code() == pp::PLI_ERROR)
      standardErrorProcessing(run, "ERROR");
    else
      anyCondition(run, condition.code());
  } catch (const Finish &) {
  }
}

uint16_t phaseInitialize(Run &run) {
  run.current_line = 0;
  if (!msgServicesInit(run)) {
    noStorageCondition(run);
    run.services_ready = false;
  } else {
    run.services_ready = true;
  }
  if (run.pending == 0 && run.services_ready) {
    run.services_ready = epsStart(run);
    if (!run.services_ready)
      noStorageCondition(run);
  }
  return run.return_code;
}

} // namespace

uint16_t severityClass(int value) {
  // Rounds down to a multiple of four within 0 to 16: 7 gives 4, 13 gives 12, 20 gives 16 and -3
  // gives 0.
  if (value >= 16)
    return 16;
  if (value < 0)
    return 0;
  return static_cast<uint16_t>(value / 4 * 4);
}

void standardErrorProcessing(Run &run, const char *condition) {
  if (run.giveup_reported)
    return;
  // Set before issue is called, so a second error raised while reporting finds the flag and
  // returns instead of reporting again.
  run.giveup_reported = true;
  run.return_code = issue(run, MSG_CONDITION_GIVEUP, condition);
}

Run::Run(PP_CONTROL_BLOCK *block, pp::PliServices &services) : control(block), pli(services) {
  const PP_OPTION_BLOCK *options = control->option_block;
  if (options->class_table)
    for (int i = 0; i < 256; ++i)
      if (options->class_table[i] == 1) {
        or_char = static_cast<char>(i);
        break;
      }
  // The margins count columns from 1 and the right one never falls below the left, so a line holds
  // at least one column. left_index is the left margin counted from 0: a margin of 2 gives 1.
  left_margin = std::max<int16_t>(options->left_margin, 1);
  right_margin = std::max<int16_t>(options->right_margin, left_margin);
  left_index = static_cast<int16_t>(left_margin - 1);
  loadmsg_request.length = PP_LEN_LOADMSG;
  std::memcpy(loadmsg_request.prefix, "ORXME", 5);
  term_request = {0, 0x40200000};
  insert_request.insert_type = PP_INSERT_TEXT;
  input_request.length = PP_LEN_INPUT;
  input_request.function = PP_INPUT_NEXT;
  print_request.length = PP_LEN_PRINT;
  print_request.function = PP_PRINT_LINE;
  print_request.count = 1;
  // Both point into this Run, so the object must stay where it was built for as long as the
  // request is used.
  print_request.heading = title;
  print_request.title = title;
  output_request.length = PP_LEN_OUTPUT;
  get_request.length = PP_LEN_STORAGE;
  free_request.length = PP_LEN_STORAGE;
  // The title is a two-byte length followed by its text, padded with blanks to 80; new wording
  // needs both 17s changed with it.
  const int16_t title_length = 17;
  std::memcpy(title, &title_length, 2);
  std::memset(title + 2, ' ', 80);
  std::memcpy(title + 2, "QUIL Preprocessor", 17);
  std::memset(insert_buffer, ' ', sizeof insert_buffer);
  insert_buffer[0] = '\0';
  std::memset(out_line, ' ', sizeof out_line);
}

Run::~Run() = default;

void terminate(Run &run) {
  if (run.termination_done)
    return;
  run.termination_done = true;
  int step = 2;
  for (;;) {
    try {
      if (step <= 2 && run.opt_source)
        printOptions(run);
      step = 3;
      if (run.messages_head)
        printMessages(run);
      step = 4;
      // Stored before the back end is stopped, so the control block has a code even if a condition
      // cuts the later steps short.
      run.control->return_code = run.return_code;
      run.control->reason_code = run.return_code;
      step = 5;
      epsStop(run);
      step = 6;
      // What stopping the back end reported reaches the compiler too.
      if (run.messages_tail && run.printed_last != run.messages_tail)
        printMessages(run);
      msgServicesTerm(run);
      return;
    } catch (const pp::PliCondition &condition) {
      if (condition.code() == pp::PLI_ERROR) {
        if (++run.terminate_errors > 1)
          return; // the final clean-up still releases the back end
        standardErrorProcessing(run, "ERROR");
      } else {
        anyCondition(run, condition.code());
      }
    } catch (const Finish &) {
    }
    // Another pass after a condition skips the option listing, since step is now at least 3, but
    // goes through the steps from the messages on again.
    step = std::max(step + 1, 3);
  }
}

void runExec(PP_CONTROL_BLOCK *control, pp::PliServices &services) {
  auto owned = std::make_unique<Run>(control, services);
  Run &run = *owned;
  int32_t rc = 0, reason = 0;
  pp::callService(control, control->svc_loadmsg, &run.loadmsg_request, rc, reason);
  run.return_code = 0;
  guarded(run, [&] {
    for (uint16_t (*phase)(Run &) : {phaseInitialize, phasePrescan, phaseTranslate}) {
      if (run.return_code >= 12)
        break;
      foldReturnCode(run, phase(run));
    }
  });
  // Guarded apart from the phases, so a condition that ended them does not keep termination from
  // running.
  guarded(run, [&] { terminate(run); });
  // Nothing stays held: a termination step cut short still releases the back end, the
  // pools and the records.
  run.services_ready = false;
  epsStop(run);
  while (run.msg_services_uses > 0)
    msgServicesTerm(run);
  while (run.pool_uses > 0)
    spcTerm(run);
  freeRecords(run);
  rc = reason = 0;
  pp::callService(control, control->svc_term, &run.term_request, rc, reason);
  control->return_code = run.return_code;
  control->reason_code = run.return_code;
}

} // namespace quil
