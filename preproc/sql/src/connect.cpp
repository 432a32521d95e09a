// The environment query, the precompile option array, the database connection (directly or
// through the logon module) and the precompiler's start.
#include "sqlpp_state.hpp"

#include <cstring>

namespace sqlpp {

namespace {

intptr_t textAddress(std::string &field, std::vector<char> &keep) {
  // A 16-bit length followed by the text.
  const int16_t length = static_cast<int16_t>(field.size());
  keep.assign(2 + field.size(), 0);
  std::memcpy(keep.data(), &length, 2);
  std::memcpy(keep.data() + 2, field.data(), field.size());
  return reinterpret_cast<intptr_t>(keep.data());
}

// Texts the option array points at, for the length of the run.
std::vector<char> &optionText(int type) {
  static std::vector<char> texts[4];
  return texts[type - 31];
}

void fillOptionArray(SQLPP_STATE &s) {
  SQLPP_OPTIONS &o = s.options;
  VYN_OPTION_ARRAY &a = s.option_array;
  a = VYN_OPTION_ARRAY{};
  int n = 0;
  a.options[n++] = {3, o.bind ? 1 : 0};
  a.options[n++] = {2, o.plan ? 1 : (o.noplansyntax ? 3 : 0)};
  a.options[n++] = {1, o.datetime};
  a.options[n++] = {4, o.isolation};
  a.options[n++] = {5, o.blocking};
  for (const uint8_t type : o.precompile_types) {
    if (n >= 16)
      break;
    intptr_t value = 0;
    switch (type) {
    case 8:
      value = o.flagger;
      break;
    case 16:
      value = o.connect;
      break;
    case 17:
      value = o.sqlrules;
      break;
    case 18:
      value = o.disconnect;
      break;
    case 19:
      value = o.syncpoint;
      break;
    case 31:
      value = textAddress(o.collection, optionText(31));
      break;
    case 32:
      value = textAddress(o.version, optionText(32));
      break;
    case 33:
      value = textAddress(o.owner, optionText(33));
      break;
    case 34:
      value = textAddress(o.qualifier, optionText(34));
      break;
    case 40:
      value = o.validate;
      break;
    case 62:
      value = o.insert;
      break;
    default:
      continue;
    }
    a.options[n++] = {type, value};
  }
  o.precompile_types.clear();
  if (s.environment == 1024 || s.environment == 1280) {
    a.allocated = a.used = 5;
  } else if (s.environment == 1792) {
    a.allocated = 6;
    a.used = n;
  } else {
    a.allocated = a.used = n;
  }
}

void setVariable(int16_t index, const std::string &text) {
  SQLGSTLV(1, index, 452, static_cast<int32_t>(text.size()), text.data(), nullptr, nullptr);
}

// The logon module: FETCH, call with the blank-padded database name, RELEASE.
void logon(SQLPP_STATE &s) {
  char name[8];
  std::memset(name, ' ', 8);
  std::memcpy(name, s.options.database.data(), std::min<size_t>(s.options.database.size(), 8));
  pp::FetchControl module;
  try {
    s.pli->ORXPFRF("orxsuvyn/ORXSUVYN", module);
    if (!module.entry)
      s.pli->ORXPFRF("ORXSUVYN", module);
    if (!module.entry) {
      s.pli->ORXPFRR(module);
      throw pp::PliCondition(pp::PLI_ERROR, 9250);
    }
    using Logon = int32_t (*)(const char *);
    s.sqlca.sqlcode = reinterpret_cast<Logon>(module.entry)(name);
    s.pli->ORXPFRR(module);
  } catch (const pp::PliCondition &condition) {
    s.sqlca.sqlcode = 0;
    issueNumber(s, condition.oncode() == 9250 ? 7046 : 7047);
  }
}

void connectToDb(SQLPP_STATE &s) {
  if (s.environment == 1024)
    return;
  SQLGSTRT(&s.pid, nullptr, &s.sqlca);
  const SQLPP_OPTIONS &o = s.options;
  if (o.vynlogon) {
    logon(s);
  } else if (o.g_dbuid && o.g_dbpwd) {
    SQLGALOC(1, 3, 1, nullptr);
    setVariable(0, o.database);
    setVariable(1, o.user);
    setVariable(2, o.password);
    SQLGCALL(29, 5, 1, 0, nullptr);
  } else {
    SQLGALOC(1, 1, 1, nullptr);
    setVariable(0, o.database);
    SQLGCALL(29, 4, 1, 0, nullptr);
  }
  if (s.sqlca.sqlcode < 0)
    issueMessage(s);
  SQLGSTOP(nullptr);
}

} // namespace

void environmentQuery(SQLPP_STATE &s) {
  s.environment = 0;
  VYN_ENV_QUERY query{101, 0, &s.environment};
  const int16_t rc = SQLGXSYS(1, &query, &s.sqlca);
  if (rc == 0 && s.sqlca.sqlcode != 0) {
    const std::string code = std::to_string(s.sqlca.sqlcode);
    s.sqlca.sqlcode = 0;
    issueNumber(s, 7045, code);
  } else if (rc != 0) {
    s.pending_code = rc;
  }
}

uint16_t initPrecompiler(SQLPP_STATE &s) {
  s.line = 0;
  resetTable(s);
  fillOptionArray(s);
  std::memset(&s.pid, 0, sizeof s.pid);
  std::memset(s.pid.sqluser, ' ', 32);
  connectToDb(s);
  if (s.highest >= 16)
    return s.highest;
  SQLPP_OPTIONS &o = s.options;
  int16_t program_length = static_cast<int16_t>(o.program.size());
  int16_t database_length = static_cast<int16_t>(o.database.size());
  int16_t password_length = 0;
  int16_t bind_length = static_cast<int16_t>(o.bind_file.size());
  std::string bind = o.bind_file;
  for (char &c : bind)
    if (c == '\\')
      c = '/';
  const int16_t rc = sqlainit(&program_length, o.program.c_str(), &database_length,
                              o.database.c_str(), &password_length, "", &bind_length, bind.c_str(),
                              &s.option_array, &s.pid, nullptr, &s.sqlca);
  s.pending_code = rc;
  if (rc == 0) {
    if (s.sqlca.sqlcode != 0) {
      if (s.sqlca.sqlcode > 0)
        s.flags |= RUN_PRECOMPILER_STARTED;
      issueMessage(s);
    } else {
      s.flags |= RUN_PRECOMPILER_STARTED;
    }
  }
  return s.highest;
}

void disconnect(SQLPP_STATE &s) {
  if (s.environment == 1024)
    return;
  SQLGSTRT(&s.pid, nullptr, &s.sqlca);
  SQLGCALL(29, 3, 0, 0, nullptr);
  SQLGSTOP(nullptr);
}

} // namespace sqlpp
