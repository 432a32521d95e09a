// Issuing a message: severity, the compiler's confirmation, counting, the precompiler's text and
// the records the message listing hands to the compiler at termination.
#include "sqlpp_state.hpp"

#include <algorithm>
#include <cstring>

namespace sqlpp {

namespace {

// Turns a pending code or number into a counted and recorded message, and later prints the
// records. Callers put code, number and insert in the state, directly or through issueCode and
// issueNumber; issueMessage then works out the severity, has the compiler confirm it, records the
// text and clears those fields for the next message. The highest severity so far stays in the
// state, and reaching 16 ends the run through terminate. listMessages hands over the records and
// then frees them. The codes in this first table are the ones proposed at severity 16.
constexpr int16_t kSevere[] = {-10,  -23,  -24,  -26,  -32,  -35,  -36,   -51,   -82,  -83,
                               -107, -308, -902, -958, -964, -968, -4004, -4916, -4994};

// A number listed here decides the severity by itself; with others the severity of the SQL code
// stands. So 7039 gives 12 although its code is 0.
int16_t ownSeverity(uint16_t number, int16_t fallback) {
  switch (number) {
  case 7021:
  case 7032:
  case 7037:
  case 7038:
    return 0;
  case 7028:
  case 7033:
  case 7034:
    return 4;
  case 7029:
  case 7030:
  case 7035:
  case 7036:
  case 7039:
  case 7051:
  case 7052:
    return 12;
  case 7045:
  case 7046:
  case 7047:
  case 7050:
    return 16;
  default:
    return fallback;
  }
}

// sqlcode 20 names precompile option types; the message shows their names.
std::string optionNames(std::string_view numbers) {
  // Splits at blanks and ends each name with a zero byte; numbers without a name are dropped. "62
  // 33" becomes INSERT and OWNER, 13 bytes with the two zero bytes.
  std::string out;
  size_t at = 0;
  while (at < numbers.size()) {
    while (at < numbers.size() && numbers[at] == ' ')
      ++at;
    size_t end = at;
    while (end < numbers.size() && numbers[end] != ' ')
      ++end;
    const std::string_view number = numbers.substr(at, end - at);
    const char *name = number == "62"   ? "INSERT"
                       : number == "31" ? "COLLECTION"
                       : number == "33" ? "OWNER"
                       : number == "34" ? "QUALIFIER"
                       : number == "32" ? "VERSION"
                       : number == "40" ? "VALIDATE"
                                        : nullptr;
    if (name) {
      out += name;
      out += '\0';
    }
    at = end;
  }
  if (out.size() > 70)
    out.resize(70);
  return out;
}

// The text is cut to the field and gets no terminator, so readers must go by sqlerrml.
void setErrm(VYN_SQLCA &sqlca, std::string_view text) {
  const size_t n = std::min<size_t>(text.size(), sizeof sqlca.sqlerrmc);
  sqlca.sqlerrml = static_cast<int16_t>(n);
  std::memcpy(sqlca.sqlerrmc, text.data(), n);
}

// Makes up to two records: the own one when a number is pending, then the precompiler's when an
// SQL code is set. Code 21 without a number gives just the second, 7051 without a code just the
// first. Answers 12 when storage for a record runs out, otherwise 0.
uint16_t recordMessage(SQLPP_STATE &s, bool own, uint16_t number, int16_t severity) {
  int32_t line = s.line, file = s.file;
  if (s.sqlca.sqlcode != 0 && (s.flags & RUN_INSIDE_EXEC)) {
    line = s.exec_line;
    file = s.exec_file;
  }
  uint16_t result = 0;
  if (own && number != 0) {
    void *block = getStorage(s, 274);
    if (!block) {
      s.flags |= RUN_MESSAGE_STORAGE_GONE;
      return 12;
    }
    s.own_messages.push_back(
        {line, file, static_cast<int16_t>(number), severity, maskPasswords(s.insert), block, 274});
  }
  if (s.sqlca.sqlcode == 0)
    return result;
  if (s.sqlca.sqlcode == 20)
    setErrm(s.sqlca, optionNames(std::string_view(s.sqlca.sqlerrmc, s.sqlca.sqlerrml)));
  // Once storage has run out, SQL texts are no longer formatted or kept, though the own record
  // above is still tried.
  if (s.flags & RUN_MESSAGE_STORAGE_GONE)
    return result;
  char text[512];
  std::memset(text, ' ', sizeof text);
  text[0] = '\0';
  const int32_t length = sqlgintp(512, 0, &s.sqlca, text);
  std::string first;
  if (length >= 0) {
    first.assign(text, static_cast<size_t>(std::min<int32_t>(length, 511)));
    if (const size_t crlf = first.find("\r\n"); crlf != std::string::npos)
      first.resize(crlf);
  } else {
    // The formatter failed: the message is kept with its code and no text.
    first = "SQL" + std::to_string(s.sqlca.sqlcode);
  }
  void *block = getStorage(s, 526);
  if (!block) {
    s.flags |= RUN_MESSAGE_STORAGE_GONE;
    return 12;
  }
  s.precompiler_messages.push_back(
      {line == 0 ? 1 : line, file, 0, severity, maskPasswords(first), block, 526});
  return result;
}

} // namespace

// The severe table is searched first, so -23 gives 16 and not the 12 that other negative codes
// fall through to. A positive code such as 21 gives 4.
int16_t codeSeverity(int16_t code) {
  if (std::find(std::begin(kSevere), std::end(kSevere), code) != std::end(kSevere))
    return 16;
  if (code == -92 || code == -95 || code == 0)
    return 0;
  if (code == -307 || code > 0)
    return 4;
  return 12;
}

// Masks the parenthesised value after a word with DBP in it, in either case, with one asterisk per
// character, so the length of the text stays the same. "dbpwd (abc)" becomes "dbpwd (***)";
// without a ")" the mask runs to the end.
std::string maskPasswords(std::string_view text) {
  std::string out(text);
  for (size_t at = 0; at + 3 < out.size(); ++at) {
    if ((out[at] != 'D' && out[at] != 'd') || (out[at + 1] != 'B' && out[at + 1] != 'b') ||
        (out[at + 2] != 'P' && out[at + 2] != 'p'))
      continue;
    size_t open = at + 3;
    while (open < out.size() && std::isalnum(static_cast<unsigned char>(out[open])))
      ++open;
    while (open < out.size() && out[open] == ' ')
      ++open;
    if (open >= out.size() || out[open] != '(')
      continue;
    for (size_t i = open + 1; i < out.size() && out[i] != ')'; ++i)
      out[i] = '*';
  }
  return out;
}

uint16_t issueMessage(SQLPP_STATE &s) {
  const bool own = s.sqlca.sqlcode == 0;
  // A code already in the SQLCA is taken over here. own is then false, so no own record is made
  // and the SQLCA keeps its insert text.
  if (s.pending_code == 0)
    s.pending_code = static_cast<int16_t>(s.sqlca.sqlcode);
  const int16_t code = s.pending_code;
  const uint16_t number = s.pending_number;
  int16_t severity = ownSeverity(number, codeSeverity(code));
  if (code == 0 && number == 0)
    severity = 0;
  // The compiler confirms the severity.
  if (code == 0)
    std::memcpy(s.severity.prefix, "ORX", 3);
  s.severity.number = code != 0 ? code : number;
  s.severity.proposed = severity;
  s.severity.effective = severity;
  int32_t rc = 0, reason = 0;
  pp::callService(s.control, s.control->svc_severity, &s.severity, rc, reason);
  std::memcpy(s.severity.prefix, "SQL", 3);
  int16_t effective = s.severity.effective;
  // If the service fails, the message is neither counted nor recorded, but its severity still
  // counts towards highest below.
  if (rc == 0) {
    if (effective == 12)
      ++s.errors;
    else if (effective == 4)
      ++s.warnings;
    else if (effective >= 16)
      s.flags |= RUN_SEVERE;
    // Comes after the counting, so a -91 confirmed at 12 is itself part of the first figure.
    if (code == -91)
      s.insert = std::to_string(s.errors) + "\xFF" + std::to_string(s.warnings);
    if (s.sqlca.sqlcode == 0 && code != 0) {
      s.sqlca.sqlcode = code;
      // The number takes the first six places of the insert: 42 becomes "42" and four blanks,
      // followed by whatever the insert held from its seventh character on.
      if (s.numeric_insert != 0) {
        std::string number_text = std::to_string(s.numeric_insert);
        number_text.resize(6, ' ');
        s.insert = number_text + (s.insert.size() > 6 ? s.insert.substr(6) : "");
        s.numeric_insert = 0;
      }
      setErrm(s.sqlca, maskPasswords(s.insert));
    }
    const uint16_t recorded = recordMessage(s, own, number, effective);
    if (recorded > effective)
      effective = static_cast<int16_t>(recorded);
  }
  // Cleared before terminate can run, so a message issued later does not pick up this one's code
  // or insert.
  s.insert.clear();
  s.pending_code = 0;
  s.pending_number = 0;
  s.sqlca.sqlcode = 0;
  s.sqlca.sqlerrml = 0;
  s.highest = maxSeverity(s.highest, effective < 0 ? 0 : static_cast<uint16_t>(effective));
  if (s.highest >= 16) {
    s.highest = 16;
    s.flags |= RUN_SEVERE;
  }
  if ((s.flags & RUN_SEVERE) && !(s.flags & RUN_TERMINATED))
    terminate(s);
  return s.highest;
}

uint16_t issueCode(SQLPP_STATE &s, int16_t code, std::string_view insert) {
  s.pending_code = code;
  s.insert = std::string(insert.substr(0, 256));
  return issueMessage(s);
}

uint16_t issueNumber(SQLPP_STATE &s, uint16_t number, std::string_view insert, int16_t code) {
  s.pending_code = code;
  s.pending_number = number;
  s.insert = std::string(insert.substr(0, 256));
  return issueMessage(s);
}

void listMessages(SQLPP_STATE &s) {
  s.print.heading = nullptr;
  printLine(s, 1, false);
  for (const int16_t code : {0, 7011, 0, 7012, 0})
    printLine(s, code, true);
  int32_t rc = 0, reason = 0;
  // The text goes first, as insert 1 through the report service, then the message that carries it.
  // Severity is handed over in steps of four, so 12 is sent as 3.
  const auto send = [&](const MessageRecord &m, int32_t number) {
    s.report.insert_number = 1;
    s.report.insert_type = PP_INSERT_TEXT;
    s.report.address = m.text.data();
    s.report.length = static_cast<int32_t>(m.text.size());
    pp::callService(s.control, s.control->svc_report, &s.report, rc, reason);
    s.message.length = PP_LEN_MESSAGE;
    s.message.heading = s.title;
    s.message.flags = 0xC0;
    s.message.line = m.line;
    s.message.file = m.file;
    s.message.severity = static_cast<int16_t>(m.severity / 4);
    s.message.number = number;
    s.message.statement = 0;
    pp::callService(s.control, s.control->svc_message, &s.message, rc, reason);
  };
  for (const MessageRecord &m : s.own_messages)
    send(m, m.number);
  for (const MessageRecord &m : s.precompiler_messages)
    send(m, m.severity == 4 ? 7041 : m.severity == 12 ? 7043 : m.severity == 16 ? 7044 : 7040);
  releaseMessages(s);
}

// Emptying the lists after freeing lets this run again without freeing a block twice.
void releaseMessages(SQLPP_STATE &s) {
  for (auto *list : {&s.own_messages, &s.precompiler_messages}) {
    for (const MessageRecord &m : *list)
      freeStorage(s, m.block, m.size);
    list->clear();
  }
}

} // namespace sqlpp
