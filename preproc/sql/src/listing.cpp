// The options listing and the print routine of both listings.
#include "sqlpp_state.hpp"

#include <cstring>

namespace sqlpp {

// Prints the option page with the values the precompiler settled on, and supplies the blank-line,
// new-page and message printing that the message listing shares. listOptions builds its rows as
// strings, then sends them one by one through the print block in the state, after printLine has
// written the heading and left that block's length and flags set. printLine picks the print or the
// message service from the code it is given. Return codes of the services are not acted on.
// upperCase changes only the letters a to z, so other bytes keep their value whatever the locale.
std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Codes 0 and 1 are print requests, not message numbers: 0 prints a line holding one blank, 1
// starts a new page without text. Other codes go to the message service as its number. The flag
// sets 0x80 on a blank line and 0x40 on a message, and has no effect on a new page.
void printLine(SQLPP_STATE &s, int16_t code, bool flag) {
  int32_t rc = 0, reason = 0;
  if (code == 0 || code == 1) {
    static const char blank = ' ';
    s.print.length = PP_LEN_PRINT;
    s.print.function = code == 0 ? PP_PRINT_LINE : PP_PRINT_PAGE;
    s.print.count = 0;
    s.print.text = code == 0 ? &blank : nullptr;
    s.print.text_length = code == 0 ? 1 : 0;
    s.print.flags = code == 0 && flag ? 0x80 : 0;
    s.print.line = s.print.file = 0;
    pp::callService(s.control, s.control->svc_print, &s.print, rc, reason);
    return;
  }
  s.message.length = PP_LEN_MESSAGE;
  s.message.number = code;
  s.message.statement = 0;
  s.message.severity = 0;
  s.message.file = s.message.line = 0;
  s.message.flags = flag ? 0x40 : 0;
  pp::callService(s.control, s.control->svc_message, &s.message, rc, reason);
}

void listOptions(SQLPP_STATE &s) {
  const SQLPP_OPTIONS &o = s.options;
  s.print.heading = nullptr;
  s.print.flags = 0;
  printLine(s, 1, false);
  printLine(s, 0, false);
  printLine(s, 7013, false);
  printLine(s, 0, false);
  // Picks the word by position; a value past the end shows the fallback word instead.
  const auto word = [](uint8_t value, std::initializer_list<const char *> words, size_t fallback) {
    const auto *list = words.begin();
    return std::string(value < words.size() ? list[value] : list[fallback]);
  };
  std::vector<std::string> rows;
  // Two blanks stand where the negative form has NO, so the option names line up in one column.
  rows.push_back(o.bind ? "  BIND(" + o.bind_file + ")" : "NOBIND");
  rows.push_back("  BLOCK(" + word(o.blocking, {"UNAMBIG", "ALL", "NO"}, 0) + ")");
  if (o.g_collection)
    rows.push_back("  COLLECTION(" + o.collection + ")");
  if (o.g_connect)
    rows.push_back(std::string("  CONNECT(") + (o.connect == 2 ? "2" : "1") + ")");
  rows.push_back("  DATETIME(" + word(o.datetime, {"DEF", "USA", "EUR", "ISO", "JIS", "LOC"}, 0) +
                 ")");
  rows.push_back("  DBNAME(" + o.database + ")");
  if (o.g_dbuid)
    rows.push_back("  DBUID(" + o.user + ")");
  if (o.g_dbpwd)
    rows.push_back("  DBPWD(" + std::string(o.password.size(), '*') + ")");
  rows.push_back(o.deck ? "  DECK" : "NODECK");
  // The parser numbers these words from 1, so index 0 repeats the first word for a value left at
  // 0. SQLRULES below does the same.
  if (o.g_disconnect)
    rows.push_back("  DISCONNECT(" +
                   word(o.disconnect, {"EXPLICIT", "EXPLICIT", "CONDITIONAL", "AUTOMATIC"}, 1) +
                   ")");
  if (o.g_insert)
    rows.push_back("  INSERT(" + word(o.insert, {"DEF", "BUF"}, 0) + ")");
  rows.push_back("  ISOLATION(" + word(o.isolation, {"RR", "CS", "UR"}, 1) + ")");
  rows.push_back(o.optimize ? "  OPTIMIZE" : "NOOPTIMIZE");
  if (o.g_owner)
    rows.push_back("  OWNER(" + o.owner + ")");
  rows.push_back(o.plan ? "  PLAN(" + o.program + ")"
                        : (o.noplansyntax ? "NOPLANSYNTAX" : "NOPLAN"));
  if (o.g_qualifier)
    rows.push_back("  QUALIFIER(" + o.qualifier + ")");
  rows.push_back(o.print ? "  PRINT" : "NOPRINT");
  if (o.g_sqlflag)
    rows.push_back("  SQLFLAG(" +
                   word(o.flagger, {"", "", "", "", "ZOQVYNV23", "ZOQVYNV31", "ZOQVYNV41"}, 4) +
                   ")");
  if (o.g_sqlrules)
    rows.push_back("  SQLRULES(" + word(o.sqlrules, {"VYN", "VYN", "STD"}, 1) + ")");
  if (o.g_syncpoint)
    rows.push_back("  SYNCPOINT(" + word(o.syncpoint, {"NONE", "ONEPHASE", "TWOPHASE"}, 1) + ")");
  rows.push_back(o.source ? "  SOURCE" : "NOSOURCE");
  rows.push_back(o.onepass ? "  ONEPASS" : "  TWOPASS");
  if (o.g_tbqual)
    rows.push_back("  TBQUAL(" + o.table_qualifier + ")");
  if (o.g_validate)
    rows.push_back("  VALIDATE(" + word(o.validate, {"BIND", "RUN"}, 0) + ")");
  if (o.g_version)
    rows.push_back("  VERSION(" + o.version + ")");
  rows.push_back(o.stdsql == 1 ? "  STDSQL(86)" : "  STDSQL(NO)");
  s.print.function = PP_PRINT_LINE;
  s.print.count = 0;
  for (const std::string &row : rows) {
    const std::string line = std::string(10, ' ') + row;
    // The print block only points into line, so line has to live until the service returns.
    s.print.text = line.data();
    s.print.text_length = static_cast<int16_t>(line.size());
    s.print.line = s.print.file = 0;
    int32_t rc = 0, reason = 0;
    pp::callService(s.control, s.control->svc_print, &s.print, rc, reason);
  }
}

} // namespace sqlpp
