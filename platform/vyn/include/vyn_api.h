// The Vyn database interfaces: the application interface VYNAGAPI (the connection and the
// run-time call sequence) and the precompiler interface VYNAPREP (statement checks). Our
// stand-in works on SQLite 3: a database NAME is $VYNDBDIR/NAME.db, opened read-write and never
// created; each NAME.S.db beside it is attached as schema S.
//
// Rule table of the stand-in's precompiler (sqlacmpl), by the statement's leading keywords:
//
//   statement                      type  tasks (code:value)                       call type
//   SELECT ... INTO ... FROM ...     24  0, 3:inputs, 4:outputs, 8:24, 10           24
//   INSERT / UPDATE / DELETE         24  0, 3:inputs, 8:24, 10                       24
//   DECLARE c CURSOR FOR select     120  (none: the cursor is kept)                  -
//   OPEN c                           26  0, 8:26, 10                                 26
//   FETCH c INTO ...                 25  0, 4:outputs, 8:25, 10                      25
//   CLOSE c                          20  0, 8:20, 10                                 20
//   COMMIT / ROLLBACK                30  0, 8:21 / 8:28, 10                          21, 28
//   BEGIN / END DECLARE SECTION      33  1:0 / 1:1                                   -
//   INCLUDE SQLCA / SQLDA            36  2:10 / 2:0                                  -
//   INCLUDE member                  115  (none)                                       -
//   WHENEVER cond GOTO l / CONTINUE 115  (none: the label is kept)                   -
//   any other                         -  sqlcode -104
//
// A statement that SQLite can check (SELECT, INSERT, UPDATE, DELETE and a cursor's SELECT) is
// prepared with each host variable as "?" and the INTO list removed; the prepare's error is the
// negative code (-204 no such table, -206 no such column, -104 any other) and the host
// variables must match its parameters and columns (-313). Nothing is executed. Section numbers
// count the statements that got tasks, from 1. sqlafini with a finish option other than 1 makes
// neither package nor bind file and says so with "0" in sqlwarn6 and, when a bind file was
// named, in sqlwarn7.
//
// A statement with a call also gets tasks 11, 12 and 13 (before its 10) for WHENEVER SQLERROR,
// SQLWARNING and NOT FOUND with a label; the labels are in result areas 1, 2 and 3.
//
// Usage codes in the host-variable token list: 0 input, 1 input with an indicator, 2 output,
// 3 output with an indicator, 9 the indicator itself (consumed with its variable).
//
// Test settings: VYNENV the environment code SQLGXSYS answers (default 0); VYNTRACE a file that
// gets one line per call with its decoded arguments (never a password); VYNSCRIPT a file of
// canned answers, lines "KEYWORD tasks=c:v,c:v type=T uses=u,u literal=OFFSET:LENGTH
// flag=CODE:TEXT ..." that replace the rule table's row: uses gives the usage codes of the first
// token-list entries; each literal (a piece of the statement text used as input) is added behind
// the host variables as an entry of usage 8 whose number holds the offset (from 0) in its low
// and the length in its high 16 bits; each flag item (underscores in TEXT stand for blanks)
// becomes a flagger entry when the flagger record's version word is set.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct VYN_SQLCA {
  char sqlcaid[8];
  int32_t sqlcabc;
  int32_t sqlcode;
  int16_t sqlerrml;
  char sqlerrmc[70];
  char sqlerrp[8];
  int32_t sqlerrd[6];
  char sqlwarn[11]; // sqlwarn0 .. sqlwarn9, sqlwarna
  char sqlstate[5];
};
static_assert(sizeof(VYN_SQLCA) == 136, "the SQLCA layout");

struct VYN_TASK {
  int32_t code;
  int32_t value;
};
struct VYN_TASK_ARRAY {
  int32_t allocated;
  int32_t used;
  VYN_TASK tasks[8];
};

struct VYN_TOKEN {
  int32_t token; // host-variable number
  int32_t use;
};
struct VYN_TOKEN_LIST {
  int32_t allocated;
  int32_t used;
  VYN_TOKEN tokens[1490];
};

struct VYN_OPTION {
  int32_t type;
  intptr_t value; // a number, or the address of a 16-bit length and its text
};
struct VYN_OPTION_ARRAY {
  int32_t allocated;
  int32_t used;
  VYN_OPTION options[16];
};

struct VYN_PROGRAM_ID {
  int16_t sql_length_pid;
  int16_t sql_rp_rel_num;
  int16_t sql_db_rel_num;
  int16_t sql_bf_rel_num;
  char sqluser[8];
  char sql_planname[8];
  char sql_contoken[8];
  char sql_buffer[8];
};

// The flagger record sqlacmpl fills when the version word is set: the deviations found.
struct VYN_FLAGGER_ENTRY {
  int32_t code;
  int16_t length;
  char text[130];
};
static_assert(sizeof(VYN_FLAGGER_ENTRY) == 136, "the flagger entry layout");
constexpr int kVynFlaggerEntries = 16;
struct VYN_FLAGGER {
  int16_t version;
  int16_t reserved;
  int16_t count;
  char reserved2[14];
  VYN_FLAGGER_ENTRY entries[kVynFlaggerEntries];
};
static_assert(offsetof(VYN_FLAGGER, count) == 4 && offsetof(VYN_FLAGGER, entries) == 20,
              "the flagger record layout");

struct VYN_ENV_QUERY {
  int16_t request; // 101
  int16_t reserved;
  int16_t *environment;
};

// ---- VYNAGAPI
int16_t SQLGXSYS(int16_t request, VYN_ENV_QUERY *query, VYN_SQLCA *sqlca);
int16_t SQLGSTRT(VYN_PROGRAM_ID *pid, void *reserved, VYN_SQLCA *sqlca);
int16_t SQLGALOC(int16_t list, int16_t count, int16_t statement, void *reserved);
int16_t SQLGSTLV(int16_t list, int16_t index, int16_t type, int32_t length, const void *address,
                 void *indicator, void *reserved);
int16_t SQLGCALL(int16_t call_type, int16_t kind, int16_t input_list, int16_t output_list,
                 void *reserved);
int16_t SQLGSTOP(void *reserved);
// The message text of the SQLCA's code into buffer (size bytes); lines end in CR LF.
int32_t sqlgintp(int16_t size, int16_t width, const VYN_SQLCA *sqlca, char *buffer);

// ---- VYNAPREP
int16_t sqlainit(int16_t *program_length, const char *program, int16_t *database_length,
                 const char *database, int16_t *password_length, const char *password,
                 int16_t *bind_length, const char *bind, VYN_OPTION_ARRAY *options,
                 VYN_PROGRAM_ID *pid, void *reserved, VYN_SQLCA *sqlca);
int16_t sqlacmpl(uint16_t *text_position, const char *text, int16_t *line, VYN_TASK_ARRAY *tasks,
                 VYN_TOKEN_LIST *tokens, int16_t *section, int16_t *type, char *area3, char *area2,
                 char *area1, VYN_FLAGGER *flagger, VYN_SQLCA *sqlca);
int16_t sqlaalhv(int16_t *name_length, const char *name, int16_t *type, int32_t *length,
                 int32_t *number, int16_t *kind, void *reserved, VYN_SQLCA *sqlca);
int16_t sqlafini(int16_t *finish, void *reserved, VYN_SQLCA *sqlca);

} // extern "C"
