// The SQLCA and SQLDA declarations, the SQLCA follow-up after each database call, and the
// WHENEVER branches.
#include "sqlpp_state.hpp"

#include <algorithm>
#include <cstring>

namespace sqlpp {

void writeSqlcaDeclaration(SQLPP_STATE &s, const std::string &name, const std::string &code) {
  const bool emulated = name == "orxsqlca";
  const bool native = s.options.stdsql == 1 || emulated;
  std::string t;
  if (native)
    t += "\r\n%PUSH;\r\n%OPTION LANGLVL(KUB2);\r\n";
  t += "Dcl\r\n  1 " + name + (native ? " native" : std::string(7, ' ')) + " ,\r\n";
  const std::string y = emulated ? "y" : "";
  const auto field = [&](const std::string &f, int width, const char *type) {
    std::string named = f + y;
    named.resize(std::max<size_t>(named.size() + 1, static_cast<size_t>(width)), ' ');
    return "    2 " + named + type + "\r\n";
  };
  t += field("sqlcaid", 12, "char(8) aligned,");
  t += field("sqlcabc", 12, "fixed bin(31) aligned,");
  t += "    2 " + code + y + "     fixed binary(31) aligned,\r\n";
  t += field("sqlerrm", 12, "char(70) var aligned,");
  t += field("sqlerrp", 12, "char(8) aligned,");
  t += "    2 sqlerrd" + y + "(6)  fixed bin(31) aligned,\r\n";
  t += "    2 sqlwarn" + y + ",\r\n";
  for (const char c : std::string("01234567"))
    t += std::string("      3 sqlwarn") + c + y + "  char(1) aligned,\r\n";
  t += "    2 sqlext" + y + ",\r\n";
  for (const char c : std::string("89a"))
    t += std::string("      3 sqlwarn") + c + y + "  char(1) aligned,\r\n";
  t += "      3 sqlstate" + y + "  char(5) aligned;\r\n";
  if (native)
    t += "\r\n%POP;\r\n";
  writeText(s, t);
}

void writeSqldaDeclaration(SQLPP_STATE &s) {
  writeText(s, "Dcl\r\n"
               "  1 Sqlda based(Sqldaptr),\r\n"
               "    2 sqldaid      char(8),\r\n"
               "    2 sqldabc      fixed binary(31),\r\n"
               "    2 sqln        fixed binary(15),\r\n"
               "    2 sqld        fixed binary(15),\r\n"
               "    2 sqlvar(Sqlsize refer(sqln)),\r\n"
               "      3 sqltype   fixed binary(15),\r\n"
               "      3 sqllen    fixed binary(15),\r\n"
               "      3 sqldata   pointer native,\r\n"
               "      3 sqlind    pointer native,\r\n"
               "      3 sqlname char(30) var;\r\n"
               "Dcl Sqlsize   fixed binary(15);\r\n"
               "Dcl Sqldaptr  pointer native;\r\n");
}

namespace {

// A user SQLDA copied into its native twin goes back to the program after the call, once.
void sqldaCopyBack(SQLPP_STATE &s) {
  if (!s.sqlda_copied || !s.emulation)
    return;
  const std::string &r = s.sqlda_reference;
  std::string t = "  " + r + "=orxsqldaptr->" + s.sqlda_name + ";\r\n";
  if (s.options.ebcdic)
    t += translation(false, false, r + ".sqldaid");
  t += "  Do orxsqldactr = 1 to " + r + ".sqln;\r\n";
  if (s.options.ebcdic)
    t += translation(false, true, r + ".sqlname(orxsqldactr)");
  t += "  End;\r\n  End;\r\n";
  writeText(s, t);
  s.sqlda_copied = false;
}

void sqlcaCopy(SQLPP_STATE &s);

} // namespace

void writeSqlcaFollowUp(SQLPP_STATE &s) {
  const VYN_TASK_ARRAY &tasks = s.work.tasks;
  if (tasks.used != 0 && tasks.tasks[0].code != 2 && tasks.tasks[0].code != 17)
    sqlcaCopy(s);
  sqldaCopyBack(s);
}

namespace {

void sqlcaCopy(SQLPP_STATE &s) {
  // The character fields go back to EBCDIC; sqlerrm is varying.
  struct Field {
    const char *target, *source;
    bool varying;
  };
  static const Field fields[] = {{"sqlca.sqlcaid", "orxsqlca.sqlcaidy", false},
                                 {"sqlca.sqlerrm", "orxsqlca.sqlerrmy", true},
                                 {"sqlca.sqlerrp", "orxsqlca.sqlerrpy", false},
                                 {"sqlca.sqlwarn", "orxsqlca.sqlwarny", false},
                                 {"sqlca.sqlext.sqlstate", "orxsqlca.sqlstatey", false}};
  const bool ebcdic = s.options.ebcdic;
  if (s.options.stdsql == 1) {
    std::string t = "  sqlcode = sqlca.sqlcade;\r\n";
    if (ebcdic)
      for (const Field &f : fields)
        t += translation(false, f.varying, f.target);
    writeText(s, t);
    return;
  }
  if (!s.emulation)
    return;
  std::string t = "  sqlca.sqlcabc = orxsqlca.sqlcabcy;\r\n"
                  "  sqlca.sqlcode = orxsqlca.sqlcodey;\r\n"
                  "  sqlca.sqlerrd = orxsqlca.sqlerrdy;\r\n";
  for (const Field &f : fields) {
    t += std::string("  ") + f.target + " = " + f.source + ";\r\n";
    if (ebcdic)
      t += translation(false, f.varying, f.target);
  }
  writeText(s, t);
}

} // namespace

void writeWhenever(SQLPP_STATE &s, int condition) {
  const std::string n = s.sqlca_name;
  const std::string c = s.sqlcode_name;
  const std::string w = s.emulation ? "sqlwarn0y" : "sqlwarn0 ";
  const char *labels[3] = {s.work.area1, s.work.area2, s.work.area3};
  std::string label(labels[condition], strnlen(labels[condition], 128));
  std::string t;
  if (condition == 0)
    t = "  If " + n + "." + c + " < 0 then\r\n";
  else if (condition == 2)
    t = "  If " + n + "." + c + " = 100 then\r\n";
  else
    t = "  If (" + n + "." + c + " > 0\r\n   &  " + n + "." + c + " " + s.not_char +
        "= 100)\r\n   " + s.or_char + " (" + n + "." + c + " = 0\r\n   &  " + n + "." + w +
        " = '57'X) then\r\n";
  t += "    Do;\r\n      Goto " + label + ";\r\n    End;\r\n  Else;\r\n";
  writeText(s, t);
}

} // namespace sqlpp
