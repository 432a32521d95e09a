// VYNAGAPI on SQLite: the connection and the run-time call sequence.
#include "vyn_api.h"
#include "vyn_connection.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One host variable of the run-time call, filled by SQLGSTLV; the secret mark keeps its text out
// of the trace line.
struct Variable {
  std::string text;
  bool secret = false;
};

// State the run-time calls share. The SQLCA belongs to the caller and must stay valid from
// SQLGSTRT to SQLGSTOP, because SQLGCALL has no SQLCA parameter of its own and reports through
// this pointer. The database handle is owned here and outlives SQLGSTOP.
struct Session {
  sqlite3 *db = nullptr;
  VYN_SQLCA *sqlca = nullptr;
  int16_t allocated = 0;
  std::vector<Variable> variables;
};

Session &session() {
  static Session s;
  return s;
}

// Tokens beyond the 70 bytes of sqlerrmc are cut. The field gets no terminating null, so readers
// must go by sqlerrml. A null SQLCA is accepted, which covers a call made outside SQLGSTRT and
// SQLGSTOP.
void setCode(VYN_SQLCA *sqlca, int32_t code, const std::string &tokens) {
  if (!sqlca)
    return;
  sqlca->sqlcode = code;
  const size_t n = std::min<size_t>(tokens.size(), sizeof sqlca->sqlerrmc);
  sqlca->sqlerrml = static_cast<int16_t>(n);
  std::memcpy(sqlca->sqlerrmc, tokens.data(), n);
}

// SQLite refuses to close a handle that still has prepared statements, so whoever prepares on it
// must finalize first. Resetting the pointer makes a second call harmless and lets database()
// answer null.
void closeDatabase() {
  Session &s = session();
  if (s.db)
    sqlite3_close(s.db);
  s.db = nullptr;
}

// Opens $VYNDBDIR/NAME.db without creating it and attaches NAME.S.db as schema S.
void connect(VYN_SQLCA *sqlca, const std::string &name) {
  // The old connection goes first, so a failed connect leaves no database open and sqlainit then
  // answers -1024.
  closeDatabase();
  namespace fs = std::filesystem;
  const char *dir = std::getenv("VYNDBDIR");
  const fs::path folder = dir && *dir ? fs::path(dir) : fs::current_path();
  const fs::path file = folder / (name + ".db");
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when the open fails, and that handle must be
    // released too.
    if (db)
      sqlite3_close(db);
    setCode(sqlca, -1013, name);
    return;
  }
  // With the error_code form a folder that cannot be opened gives an empty listing instead of an
  // exception, and the connection goes on without extra schemas.
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(folder, error)) {
    const std::string base = entry.path().filename().string();
    const std::string prefix = name + ".";
    // For the name SAMPLE the prefix is "SAMPLE." with 7 characters, so a file name needs more
    // than 10. "SAMPLE.PAY.db" has 13 and gives the schema PAY; "SAMPLE.db" has 9 and is passed
    // over, so the main database is not attached to itself.
    if (base.size() <= prefix.size() + 3 || base.rfind(prefix, 0) != 0 ||
        base.substr(base.size() - 3) != ".db")
      continue;
    const std::string schema = base.substr(prefix.size(), base.size() - prefix.size() - 3);
    // "SAMPLE.A.B.db" would give the schema "A.B", which is skipped: a schema is a single
    // qualifier here.
    if (schema.find('.') != std::string::npos)
      continue;
    sqlite3_stmt *attach = nullptr;
    // The file and schema names are bound, never spliced into the statement.
    if (sqlite3_prepare_v2(db, "ATTACH ?1 AS ?2", -1, &attach, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(attach, 1, entry.path().c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(attach, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(attach);
    }
    // Finalizing a null statement does nothing, so this also fits the case where the prepare
    // failed.
    sqlite3_finalize(attach);
  }
  session().db = db;
  setCode(sqlca, 0, "");
}

// Names may come padded to a fixed length: "SAMPLE  " becomes "SAMPLE", since the blanks would
// otherwise end up in the file name.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
    text.pop_back();
  return text;
}

struct MessageText {
  int32_t code;
  const char *text;
};

// &1, &2 ... stand for the tokens of sqlerrmc.
constexpr MessageText kTexts[] = {
    {-104, "An unexpected token \"&1\" was found."},
    {-204, "\"&1\" is an undefined name."},
    {-206, "\"&1\" is not valid in the context where it is used."},
    {-313, "The number of host variables is not equal to the number of parameter markers."},
    {-1013, "The database alias name or database name \"&1\" could not be found."},
    {-1403, "The user name or password supplied is incorrect."},
    {21, "The option \"&1\" is not valid, not known or not supported; it is ignored."},
    {53, "No SQL statement was found in the program."},
    {-2, "The bind file name \"&1\" is too long."},
    {-10, "The string constant beginning \"&1\" is not terminated."},
    {-11, "The comment is not terminated."},
    {-23, "The database name \"&1\" is too long."},
    {-24, "No database name was given."},
    {-31, "The member \"&1\" cannot be opened."},
    {-32, "The compiler's input or output service failed."},
    {-51, "Too many SQL statements."},
    {-83, "Storage was refused."},
    {-92, "No package was created."},
    {-95, "No bind file was created."},
    {-101, "The statement is too long."},
    {-306, "The host variable \"&1\" is not defined."},
    {-314, "The host variable \"&1\" is declared incorrectly."},
    {-317, "END DECLARE SECTION is missing."},
    {-318, "END DECLARE SECTION was found without BEGIN DECLARE SECTION."},
    {-4004, "The package name \"&1\" is too long."},
    {-4916, "The host variable cannot be registered: the precompiler is not started."},
    {20, "The following options are not supported by the target database: \"&1\"."},
};

} // namespace

namespace vyn {

// The handle is lent, not given: the next connect or disconnect closes it, so fetch it anew for
// each use.
sqlite3 *database() { return session().db; }

// The file is opened for appending and closed again on each call, so a line is written out before
// the traced function returns.
void trace(const std::string &line) {
  const char *file = std::getenv("VYNTRACE");
  if (!file || !*file)
    return;
  std::ofstream(file, std::ios::app) << line << "\n";
}

} // namespace vyn

extern "C" {

int16_t SQLGXSYS(int16_t request, VYN_ENV_QUERY *query, VYN_SQLCA *sqlca) {
  const char *env = std::getenv("VYNENV");
  const int16_t code = env && *env ? static_cast<int16_t>(std::atoi(env)) : 0;
  if (query && query->environment)
    *query->environment = code;
  setCode(sqlca, 0, "");
  vyn::trace("SQLGXSYS " + std::to_string(request) + " -> environment " + std::to_string(code));
  return 0;
}

// Starts a call sequence: SQLGSTRT, SQLGALOC, one SQLGSTLV per variable, SQLGCALL, SQLGSTOP.
// Variables left from an earlier sequence are dropped.
int16_t SQLGSTRT(VYN_PROGRAM_ID *, void *, VYN_SQLCA *sqlca) {
  Session &s = session();
  s.sqlca = sqlca;
  s.allocated = 0;
  s.variables.clear();
  vyn::trace("SQLGSTRT");
  return 0;
}

int16_t SQLGALOC(int16_t list, int16_t count, int16_t statement, void *) {
  Session &s = session();
  s.allocated = count;
  // Earlier values are replaced by empty ones; a negative count gives an empty list.
  s.variables.assign(count > 0 ? count : 0, {});
  vyn::trace("SQLGALOC list=" + std::to_string(list) + " count=" + std::to_string(count) +
             " statement=" + std::to_string(statement));
  return 0;
}

int16_t SQLGSTLV(int16_t list, int16_t index, int16_t type, int32_t length, const void *address,
                 void *, void *) {
  Session &s = session();
  // The list has the size SQLGALOC gave it, so a call before SQLGALOC or beyond its count is
  // answered with -1.
  if (index < 0 || index >= static_cast<int16_t>(s.variables.size()))
    return -1;
  Variable &v = s.variables[index];
  // The text is copied by its length and needs no terminating null; a length of zero or less gives
  // an empty text.
  v.text.assign(static_cast<const char *>(address), length > 0 ? length : 0);
  // The third variable of a three-variable connection is the password.
  v.secret = s.allocated == 3 && index == 2;
  vyn::trace("SQLGSTLV list=" + std::to_string(list) + " index=" + std::to_string(index) +
             " type=" + std::to_string(type) + " length=" + std::to_string(length) +
             (v.secret ? " (not shown)" : " '" + v.text + "'"));
  return 0;
}

// The return value is 0 in each case; success or failure shows only in the SQLCA given to
// SQLGSTRT. Call type 29 is the connection call, where kind 3 disconnects and other kinds connect;
// other call types are just traced.
int16_t SQLGCALL(int16_t call_type, int16_t kind, int16_t input_list, int16_t output_list, void *) {
  Session &s = session();
  vyn::trace("SQLGCALL " + std::to_string(call_type) + " " + std::to_string(kind) + " " +
             std::to_string(input_list) + " " + std::to_string(output_list));
  if (call_type != 29)
    return 0;
  if (kind == 3) {
    closeDatabase();
    setCode(s.sqlca, 0, "");
    return 0;
  }
  // Without variables there is no name to open. This returns before connect, so a database that is
  // already open stays open.
  if (s.variables.empty()) {
    setCode(s.sqlca, -1013, "");
    return 0;
  }
  // A user and password are accepted as given: SQLite has no accounts.
  connect(s.sqlca, trimmed(s.variables[0].text));
  // Connect has worked on its own trimmed copy of the name, so the texts can be overwritten now
  // instead of keeping the password until SQLGSTOP.
  for (Variable &v : s.variables)
    std::fill(v.text.begin(), v.text.end(), '\0');
  return 0;
}

// Ends the sequence but not the connection: database() still answers the handle afterwards.
int16_t SQLGSTOP(void *) {
  Session &s = session();
  s.variables.clear();
  s.sqlca = nullptr;
  vyn::trace("SQLGSTOP");
  return 0;
}

// Answers the number of bytes written without the terminating null, or -1 when there is nothing to
// read from or write to.
int32_t sqlgintp(int16_t size, int16_t, const VYN_SQLCA *sqlca, char *buffer) {
  if (!sqlca || !buffer || size <= 0)
    return -1;
  const int32_t code = sqlca->sqlcode;
  // Byte 0xFF separates the tokens, so "A", 0xFF, "B" gives two. Starting with one empty token
  // makes a text without separators a single token, and the limit of 70 guards against a larger
  // sqlerrml.
  std::vector<std::string> tokens(1);
  for (int i = 0; i < sqlca->sqlerrml && i < 70; ++i) {
    if (static_cast<unsigned char>(sqlca->sqlerrmc[i]) == 0xFF)
      tokens.emplace_back();
    else
      tokens.back() += sqlca->sqlerrmc[i];
  }
  std::string body;
  for (const MessageText &m : kTexts)
    if (m.code == code)
      body = m.text;
  if (body.empty()) {
    body = "A message of the database interface";
    if (sqlca->sqlerrml > 0)
      body += ", tokens \"&1\"";
    body += ".";
  }
  // "&1" takes tokens[0], and a missing token becomes empty. The search resumes behind the
  // inserted value, so an "&" inside a token is not expanded again.
  for (size_t at = body.find('&'); at != std::string::npos; at = body.find('&', at)) {
    const size_t n = at + 1 < body.size() && body[at + 1] >= '1' && body[at + 1] <= '9'
                         ? static_cast<size_t>(body[at + 1] - '1')
                         : tokens.size();
    const std::string value = n < tokens.size() ? tokens[n] : std::string();
    body.replace(at, 2, value);
    at += value.size();
  }
  char head[32];
  // Code -204 gives "SQL0204N  " and code 21 gives "SQL0021W  ".
  std::snprintf(head, sizeof head, "SQL%04d%c  ", code < 0 ? -code : code, code < 0 ? 'N' : 'W');
  const std::string text = head + body + "\r\n";
  // One byte is kept for the null. A text that is too long loses its end, the CR LF included.
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  vyn::trace("sqlgintp " + std::to_string(code));
  return static_cast<int32_t>(n);
}

} // extern "C"
