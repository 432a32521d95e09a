// The declarations the generated calls need: the global part once per run, after the first
// PACKAGE or PROCEDURE statement, and the per-procedure part after every PROCEDURE statement.
#include "sqlpp_state.hpp"

#include <cstdio>

namespace sqlpp {

namespace {

// These two follow a parameter list that is already closed; both end in a carriage return and line
// feed, which is what makes writeText end the record.
const char *const kR = "       returns(fixed binary(15) native byvalue) \r\n";
const char *const kS = "       options(linkage(system) nodescriptor) \r\n";

std::string repeat(const char *line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += line;
  return out;
}

// Reads exactly 8 bytes, with no terminator needed, and gives 16 digits. Without the unsigned cast
// a byte such as 0xC1 could widen to FFFFFFC1, of which two would hold just "FF".
std::string hex(const char *bytes) {
  std::string out;
  char two[3];
  for (int i = 0; i < 8; ++i) {
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(bytes[i]));
    out += two;
  }
  return out;
}

// The indentation is set first because the carriage return moves s.at to it: the lines that follow
// then begin at the left margin.
void start(SQLPP_STATE &s) {
  s.indentation = s.left_less_one;
  writeText(s, "\r\n");
}

// %PUSH saves the compiler's listing and option settings, so both callers have to end their text
// with %POP to bring back the user's own.
void frameOpen(SQLPP_STATE &s) {
  writeText(s, "%PUSH;\r\n");
  if (!s.options.print)
    writeText(s, "%NOPRINT;\r\n");
  writeText(s, "%OPTION LANGLVL(KUB2);\r\n");
}

} // namespace

void writeGlobalPart(SQLPP_STATE &s) {
  start(s);
  frameOpen(s);
  std::string t;
  t += "Dcl 1 orxsql_emul UNION BASED,\r\n";
  t += "     2 INT4_N  fixed bin(31) native,\r\n";
  t += "     2 INT4_NN fixed bin(31) nonnative,\r\n";
  t += "     2 INT2_N  fixed bin(15) native,\r\n";
  t += "     2 INT2_NN fixed bin(15) nonnative;\r\n\r\n";
  for (const char *name : {"ORXPBA2E", "ORXPBE2A"}) {
    t += std::string("Dcl ") + name + " entry ( \r\n";
    t += repeat("       pointer native byvalue, \r\n", 2);
    t += "       fixed binary(31) byvalue native) \r\n";
    t += "       options(linkage(optlink)) \r\n";
    t += std::string("       external('_") + name + "'); \r\n\r\n";
  }
  t += "Dcl SQL_NULL_STR char(1)   value ('00'x);\r\n";
  t += "Dcl\r\n";
  t += "  1 SQL_PID_STR Unaligned,\r\n";
  const VYN_PROGRAM_ID &p = s.pid;
  t += "    2 sql_length_pid fixed binary(15)\r\n             native init(" +
       std::to_string(p.sql_length_pid) + "),\r\n";
  const std::pair<const char *, int16_t> numbers[] = {{"sql_rp_rel_num", p.sql_rp_rel_num},
                                                      {"sql_db_rel_num", p.sql_db_rel_num},
                                                      {"sql_bf_rel_num", p.sql_bf_rel_num}};
  for (const auto &[name, value] : numbers)
    t += std::string("    2 ") + name + " fixed binary(15)\r\n                 native init(" +
         std::to_string(value) + "),\r\n";
  // Supplies the closing quote and the comma; the caller has written the opening quote. USER1 and
  // three blanks in ASCII come out as init('USER1   ') or, under ebcdic, as
  // init('5553455231202020'X), which fixes the bits whatever the character set.
  const auto field = [&](const char *bytes) {
    return s.options.ebcdic ? hex(bytes) + "'X),\r\n" : std::string(bytes, 8) + "'),\r\n";
  };
  t += "    2 sqluser char(8)\r\n                init('" + field(p.sqluser);
  t += "    2 sql_planname char(8)\r\n                 init('" + field(p.sql_planname);
  // Written as hex in both cases: writeText takes a NUL as the end of the text, so a raw zero byte
  // here would cut off the declarations after it.
  t += "    2 sql_contoken char(8)\r\n                 init('" + hex(p.sql_contoken) + "'X),\r\n";
  t += "    2 sql_buffer char(8)\r\n               init('" + hex(p.sql_buffer) + "'X);\r\n\r\n";
  // ptr closes the parameter list and the other two end in a comma, so ptr has to come last unless
  // another closing line follows.
  const char *const fb15 = "       fixed binary(15) native byvalue, \r\n";
  const char *const ptr = "       pointer native byvalue) \r\n";
  const char *const ptrc = "       pointer native byvalue, \r\n";
  t += "Dcl SQLGALOC entry ( \r\n" + repeat(fb15, 3) + ptr + kR + kS +
       "       external('sqlgaloc'); \r\n\r\n";
  t += "Dcl SQLGCALL entry ( \r\n" + repeat(fb15, 4) + ptr + kR + kS +
       "       external('sqlgcall'); \r\n\r\n";
  t += std::string("Dcl SQLGDLOC entry ( \r\n") + fb15 + ptr + kR +
       "       options(linkage(system) nodescriptor)" + std::string(40, ' ') + "\r\n" +
       "       external('sqlgdloc'); \r\n\r\n";
  t += std::string("Dcl SQLGSTLS entry ( \r\n") + "       fixed binary(31) native byvalue, \r\n" +
       ptrc + ptr + kR + kS + "       external('sqlgstls'); \r\n\r\n";
  t += "Dcl SQLGSTLV entry ( \r\n" + repeat(fb15, 3) +
       "       fixed binary(31) native byvalue, \r\n" + repeat(ptrc, 2) + ptr + kR + kS +
       "       external('sqlgstlv'); \r\n\r\n";
  t += std::string("Dcl SQLGSTOP entry ( \r\n") + ptr + kR + kS +
       "       external('sqlgstop'); \r\n\r\n";
  // The first parameter is a structure whose four fixed binary(15) and four char(8) members match
  // SQL_PID_STR above in order; a change to one needs the same change in the other.
  t += "Dcl SQLGSTRT entry ( \r\n       1 unaligned byaddr, \r\n" +
       repeat("         2 fixed binary(15) native , \r\n", 4) +
       repeat("         2 char(8)  , \r\n", 4) + ptrc + ptr + kR + kS +
       "       external('sqlgstrt'); \r\n\r\n";
  t += std::string("Dcl SQLGUSDA entry ( \r\n") + fb15 + ptrc + ptr + kR + kS +
       "       external('sqlgusda'); \r\n\r\n";
  t += "Dcl SQLESTRD_API entry ( \r\n" + repeat("       fixed bin(15) native byvalue, \r\n", 3) +
       repeat(ptrc, 2) + "       char(*) nonassignable byaddr) \r\n" +
       "       returns(fixed binary(15) native byvalue)\r\n" + kS +
       "       external('sqlgstrd'); \r\n\r\n";
  t += std::string("Dcl SQLESTPD_API entry ( \r\n") + ptr +
       "       returns(fixed binary(15) native byvalue)\r\n" + kS +
       "       external('sqlgstpd'); \r\n\r\n";
  t += "%POP;\r\n";
  writeText(s, t);
}

void writeProcedurePart(SQLPP_STATE &s) {
  start(s);
  frameOpen(s);
  const SQLPP_OPTIONS &o = s.options;
  // The first test is the one translatePass makes for s.emulation, which also selects the name
  // orxsqlca, so declaration and generated code agree on it. With neither case true no SQLCA is
  // declared here.
  if (o.stdsql == 0 && (o.ebcdic || o.nonnative))
    writeSqlcaDeclaration(s, "orxsqlca", "sqlcode");
  else if (o.stdsql == 1)
    writeSqlcaDeclaration(s, "sqlca", "sqlcade");
  std::string t;
  t += "Dcl orxsqldaptr ptr native system;\r\n\r\n";
  t += "Dcl orxsqldactr fixed bin (15);\r\n\r\n";
  // Under nonieee the two floats are given the attribute explicitly, as in Dcl orxsql_float float
  // bin(53) ieee;
  const char *ieee = s.options.nonieee ? " ieee" : "";
  t += std::string("Dcl orxsql_float float bin(53)") + ieee + ";\r\n\r\n";
  t += std::string("Dcl orxsql_float_0 float bin(53)") + ieee + ";\r\n\r\n";
  t += "Dcl orxsql_fixed fixed bin(15) native;\r\n\r\n";
  t += "Dcl orxsql_fixed_0 fixed bin(15) native;\r\n\r\n";
  t += "Dcl sql_rc fixed bin(15) native;\r\n\r\n";
  t += "%POP;\r\n";
  writeText(s, t);
}

} // namespace sqlpp
