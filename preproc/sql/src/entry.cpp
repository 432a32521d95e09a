// ORXMSQL: the phases of a run, termination and the two condition units around them.
#include "sqlpp_state.hpp"

#include <cstdio>
#include <cstring>

namespace sqlpp {

namespace {

// Sets the request fields that stay the same for the whole run. Later code adds what varies, as
// getStorage does with size and address.
void setupRequests(SQLPP_STATE &s) {
  const PP_OPTION_BLOCK *ob = s.control->option_block;
  // The OR and NOT characters: the first entries 1 and 2 of the compiler's class table.
  s.or_char = s.not_char = static_cast<char>(0xFF);
  if (ob->class_table) {
    // Walking down from 255 leaves the lowest matching code in place: with class 1 at 79 and 124,
    // or_char is first 124 and ends as 79. A class without an entry keeps 0xFF.
    for (int i = 255; i >= 0; --i) {
      if (ob->class_table[i] == 1)
        s.or_char = static_cast<char>(i);
      if (ob->class_table[i] == 2)
        s.not_char = static_cast<char>(i);
    }
  }
  // Counts the columns before the left margin: 2 gives 1, and 0 stays 0. The right margin is
  // capped at 256 and kept at least one above this count, so left 10 with right 5 gives 9 and 10
  // instead of an empty range.
  s.left_less_one = static_cast<int16_t>(ob->left_margin > 0 ? ob->left_margin - 1 : 0);
  s.right_margin = ob->right_margin > 256 ? int16_t{256} : ob->right_margin;
  if (s.right_margin <= s.left_less_one)
    s.right_margin = static_cast<int16_t>(s.left_less_one + 1);
  s.loadmsg.length = PP_LEN_LOADMSG;
  std::memcpy(s.loadmsg.prefix, "ORXMS", 5);
  s.severity.length = PP_LEN_SEVERITY;
  std::memcpy(s.severity.prefix, "SQL", 3);
  s.input.length = PP_LEN_INPUT;
  s.input.function = PP_INPUT_NEXT;
  const int16_t title_length = 16;
  // The title is a two-byte length followed by its text, so the text starts at offset 2.
  std::memcpy(s.title, &title_length, 2);
  std::memset(s.title + 2, ' ', 80);
  std::memcpy(s.title + 2, "SQL Preprocessor", 16);
  s.print.length = PP_LEN_PRINT;
  s.print.function = PP_PRINT_LINE;
  s.print.heading = s.title;
  s.print.title = nullptr; // statement 0: no title
  s.output.length = PP_LEN_OUTPUT;
  s.message.length = PP_LEN_MESSAGE;
  s.message.heading = s.title;
  s.message.flags = 0xC0;
  s.report.insert_number = 1;
  s.report.insert_type = PP_INSERT_TEXT;
  s.get.length = PP_LEN_STORAGE;
  s.release.length = PP_LEN_STORAGE;
  s.term = {0, 0x40200000};
  std::memset(s.buffer, ' ', sizeof s.buffer);
}

// The unsigned parameter keeps a byte such as 0xC1 from being sign-extended and printed as more
// than two digits.
std::string hex2(unsigned char c) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", c);
  return text;
}

// The two ON-units: what they DISPLAY, then termination.
void onCondition(SQLPP_STATE &s, const pp::PliCondition &condition) {
  if (condition.code() == pp::PLI_CONVERSION) {
    s.pli->ORXPJDSA("Conversion condition");
    s.pli->ORXPJDSA(maskPasswords(condition.onsource()));
    const std::string onchar = s.pli->ORXPEOST(2);
    s.pli->ORXPJDSA(onchar.empty() ? std::string("00") : hex2(onchar[0]));
  } else {
    std::string onloc = condition.onloc();
    if (onloc.size() > 255)
      onloc.resize(255);
    s.pli->ORXPJDSA(onloc);
  }
  // Set before terminate, which derives the sqlafini argument and the return code from it. If
  // terminate had already begun, that call returns at once and runSql stores the 16.
  s.highest = 16;
  terminate(s);
}

} // namespace

uint16_t maxSeverity(uint16_t a, uint16_t b) { return a > b ? a : b; }

// Gives null when the service reports a nonzero code, so callers must test the result. They must
// also remember the size, because freeStorage asks for it again.
void *getStorage(SQLPP_STATE &s, int32_t size) {
  s.get.size = size;
  s.get.address = nullptr;
  int32_t rc = 0, reason = 0;
  pp::callService(s.control, s.control->svc_getstorage, &s.get, rc, reason);
  return rc == 0 ? s.get.address : nullptr;
}

void freeStorage(SQLPP_STATE &s, void *address, int32_t size) {
  if (!address)
    return;
  s.release.address = address;
  s.release.size = size;
  int32_t rc = 0, reason = 0;
  pp::callService(s.control, s.control->svc_freestorage, &s.release, rc, reason);
}

void terminate(SQLPP_STATE &s) {
  if (s.flags & RUN_TERMINATED)
    return;
  // Marked before the work starts: if a condition breaks off the closing, the second call from
  // onCondition returns at once instead of running it again.
  s.flags |= RUN_TERMINATED;
  int16_t finish = s.highest <= 4 ? 1 : 0;
  if (s.flags & RUN_PRECOMPILER_STARTED) {
    const int16_t code = sqlafini(&finish, nullptr, &s.sqlca);
    if (s.sqlca.sqlwarn[6] == '0' && s.options.plan) {
      s.line = 0;
      issueCode(s, -92);
    }
    if (s.sqlca.sqlwarn[7] == '0' && s.options.bind) {
      s.line = 0;
      issueCode(s, -95);
    }
    if (s.sqlca.sqlcode != 0)
      issueMessage(s);
    if (code != 0)
      issueCode(s, code);
    disconnect(s);
    // Cleared after the disconnect, so a flag that is still set tells runSql that the closing was
    // cut short and must be done there.
    s.flags &= ~RUN_PRECOMPILER_STARTED;
  }
  listOptions(s);
  if (!s.own_messages.empty() || !s.precompiler_messages.empty())
    listMessages(s);
  s.control->return_code = s.highest;
  s.control->reason_code = s.highest;
}

void runSql(PP_CONTROL_BLOCK *control, pp::PliServices &services) {
  // All run state is made new for each run, so a second run in the process starts clean.
  auto owned = std::make_unique<SQLPP_STATE>();
  SQLPP_STATE &s = *owned;
  s.control = control;
  s.pli = &services;
  setupRequests(s);
  int32_t rc = 0, reason = 0;
  pp::callService(control, control->svc_loadmsg, &s.loadmsg, rc, reason);
  try {
    s.highest = parseOptions(s);
    for (uint16_t (*phase)(SQLPP_STATE &) : {initPrecompiler, prescanPass, translatePass}) {
      if (s.highest >= 16)
        break;
      // A phase can raise the severity but not lower it: results of 4, 8 and 0 leave 8. Once 16 is
      // reached, the remaining phases are skipped.
      s.highest = maxSeverity(s.highest, phase(s));
    }
  } catch (const pp::PliCondition &condition) {
    onCondition(s, condition);
  }
  finishLobTypes(s);
  try {
    terminate(s);
  } catch (const pp::PliCondition &condition) {
    onCondition(s, condition);
  }
  if (s.flags & RUN_PRECOMPILER_STARTED) {
    int16_t finish = 0;
    sqlafini(&finish, nullptr, &s.sqlca);
    disconnect(s);
  }
  releaseMessages(s);
  releaseConversions(s);
  freeSource(s);
  freeOutput(s);
  rc = reason = 0;
  pp::callService(control, control->svc_term, &s.term, rc, reason);
  // terminate stores these values as its last step, so a condition raised inside it leaves them
  // unset. This store then carries the 16 set by onCondition.
  control->return_code = s.highest;
  control->reason_code = s.highest;
}

} // namespace sqlpp
