// The SQL preprocessor's run state: one SQLPP_STATE per run, reached through one pointer, with
// its option group, the per-statement work of the translation pass and the routines of the
// phases that work on it.
#pragma once

#include "pp_control_block.h"
#include "pp_pli_services.hpp"
#include "vyn_api.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orx {
class OutputFile;
}

namespace sqlpp {

// Run flags.
enum : uint32_t {
  RUN_TERMINATED = 0x001,
  RUN_SEVERE = 0x002,
  RUN_PRECOMPILER_STARTED = 0x004,
  RUN_OPTION_SCANNING = 0x008,
  RUN_PRESCAN_READING = 0x010,
  RUN_STORED_READING = 0x020,
  RUN_END_OF_INPUT = 0x040,
  RUN_END_OF_MEMBER = 0x080,
  RUN_MESSAGE_STORAGE_GONE = 0x100,
  RUN_GLOBAL_PART_DONE = 0x200,
  RUN_INSIDE_EXEC = 0x400,
};

// Token kinds of the scanner.
enum TokenKind : uint8_t {
  TK_END = 0,
  TK_IDENT_MIXED = 1,
  TK_NUMBER = 2,
  TK_COMMENT_OPEN = 3,
  TK_COMMENT_CLOSE = 4,
  TK_ARROW = 5,
  TK_POINT = 6,
  TK_CONTROL = 7,
  TK_BLANKS = 8,
  TK_COLON = 9,
  TK_OPERATOR = 10,
  TK_SEMICOLON = 11,
  TK_COMMA = 12,
  TK_BACKSLASH = 13,
  TK_NUL = 14,
  TK_MINUS = 15,
  TK_QUOTE = 16,
  TK_DQUOTE = 17,
  TK_IDENT = 18,
  TK_LPAREN = 19,
  TK_RPAREN = 20,
  TK_LINE_COMMENT = 21,
  TK_NOT = 22,
  TK_PERCENT = 23,
  TK_OTHER = 99,
};

struct SQLPP_TOKEN {
  uint8_t kind = 0;
  uint8_t previous = 0;
  char text[64] = {};
  int16_t count = 1; // stored characters + 1
  std::string_view view() const { return {text, static_cast<size_t>(count - 1)}; }
  bool is(std::string_view word) const { return view() == word; }
  bool identifier() const { return kind == TK_IDENT || kind == TK_IDENT_MIXED; }
};

struct SQLPP_OPTIONS {
  std::string program_default, program, database, bind_file, user, password, table_qualifier,
      qualifier, owner, collection, version;
  uint8_t datetime = 0, isolation = 1, blocking = 0, insert = 0, flagger = 4, connect = 1,
          sqlrules = 1, disconnect = 1, syncpoint = 1, validate = 0, stdsql = 0;
  int16_t flagger_version = 0;
  std::vector<uint8_t> precompile_types;
  bool print = false, optimize = false, plan = true, noplansyntax = false, bind = false,
       deck = false, source = false, outsource = false, onepass = true, twopass = false,
       vynlogon = false;
  // Given-flags for the options listing.
  bool g_datetime = false, g_isolation = false, g_block = false, g_stdsql = false,
       g_sqlflag = false, g_connect = false, g_sqlrules = false, g_disconnect = false,
       g_syncpoint = false, g_collection = false, g_version = false, g_owner = false,
       g_insert = false, g_tbqual = false, g_validate = false, g_qualifier = false, g_dbuid = false,
       g_dbpwd = false;
  bool dbcs = false, ebcdic = false, nonnative = false, nonieee = false;
};

// A stored source record.
struct SourceRecord {
  SourceRecord *next;
  char *text;
  int32_t input_word;
  int16_t length;
  int16_t input_half;
  int16_t significant;
  int32_t line;
  int32_t file;
};

struct HostVariable {
  HostVariable *parent = nullptr;
  HostVariable *next = nullptr;
  HostVariable *same_name = nullptr;
  bool elementary = true, dimensioned = false, in_section = false, sqlda = false,
       not_usable = false, multiple = false, bit_data = false;
  int16_t level = 0;
  int16_t total_dimensions = 0;
  int16_t bound = 0;
  int32_t number = 0;
  int32_t length = 0;
  int16_t sql_type = 0;
  int32_t line = 0, file = 0;
  std::string name;
};

// A host-variable reference as the statement reads it.
struct Reference {
  bool present = false;
  HostVariable *variable = nullptr;
  std::string locator, subscript, name;
};

// One section-list entry: the texts addressing a host variable at run time.
struct SectionEntry {
  int32_t number;
  int16_t position;
  int16_t statement_type;
  int16_t kind; // 1 locator, 2 subscript
  int16_t section;
  std::string text;
};

// One converted host variable (SQL_CONVERSION_RECORD): what the code after the call must undo or
// assign back. A list runs newest first.
struct SQL_CONVERSION_RECORD {
  int32_t usage = 0;
  int16_t sql_type = 0; // 101: the length prefix of a VARCHAR
  int32_t length = 0;
  bool bit_data = false;
  std::string temporary = "0";
  std::string reference;
  void *block = nullptr; // the compiler storage that accounts for the record
};
constexpr int32_t kConversionRecordSize = 293;

struct SQL_STATEMENT_WORK {
  std::string text;  // the SQL text; its size + 1 is the text position
  uint8_t flags = 0; // 0x80 sections waiting, 0x40 host variable follows, 0x20 blank mode,
                     // 0x10 compiled, 0x08 declare section, 0x04 SQLDA, 0x02 no compile
  VYN_TASK_ARRAY tasks{};
  std::unique_ptr<VYN_TOKEN_LIST> token_list = std::make_unique<VYN_TOKEN_LIST>();
  std::vector<Reference> references; // per token-list entry, in order
  int16_t host_count = 0;
  int16_t type = 0;
  int16_t section = 0;
  char area1[128] = {}, area2[128] = {}, area3[128] = {};
  std::vector<SectionEntry> sections;
  std::vector<SQL_CONVERSION_RECORD> input_conversions, output_conversions; // newest first
  // Table-qualifier state of one statement.
  bool select_seen = false, insert_seen = false, delete_seen = false, create_seen = false,
       for_seen = false, connect_context = false, table_context = false, name_held = false,
       held_qualified = false, name_completed = false;
  std::string held_name;
  std::string name_field; // a name taken from the statement text (tasks 17, 14 and 16)
};

// One LOB type of the run: its structure is in the LOB include file.
struct LobType {
  std::string name;     // the type name, blank padded
  std::string variable; // the first host variable declared with it
  std::string length;   // the data length in decimal digits
  void *block;          // the compiler storage that accounts for the record
};
constexpr int32_t kLobTypeSize = 79;

// The alias and file structures generated at most once per run.
enum LobAlias : uint8_t {
  LOB_BLOB_LOCATOR,
  LOB_CLOB_LOCATOR,
  LOB_DBCLOB_LOCATOR,
  LOB_BLOB_FILE,
  LOB_CLOB_FILE,
  LOB_DBCLOB_FILE,
  LOB_ALIASES
};

struct MessageRecord {
  int32_t line, file;
  int16_t number; // own number; 0 for a precompiler message
  int16_t severity;
  std::string text;
  void *block;
  int32_t size;
};

struct SQLPP_STATE {
  PP_CONTROL_BLOCK *control = nullptr;
  pp::PliServices *pli = nullptr;
  int32_t rc = 0, reason = 0;
  uint16_t highest = 0;
  int16_t pending_code = 0;
  uint16_t pending_number = 0;
  std::string insert;
  int16_t numeric_insert = 0;
  int16_t errors = 0, warnings = 0;
  uint32_t flags = 0;
  char or_char = '|', not_char = '^';
  int16_t left_less_one = 0, right_margin = 72;
  char title[82] = {};
  VYN_SQLCA sqlca{};
  int16_t environment = 0;
  SQLPP_OPTIONS options;
  VYN_PROGRAM_ID pid{};
  VYN_OPTION_ARRAY option_array{};
  VYN_FLAGGER flagger{};

  PP_LOADMSG_REQUEST loadmsg{};
  PP_SEVERITY_REQUEST severity{};
  PP_INPUT_REQUEST input{};
  PP_PRINT_REQUEST print{};
  PP_OUTPUT_REQUEST output{};
  PP_MESSAGE_REQUEST message{};
  PP_REPORT_REQUEST report{};
  PP_STORAGE_REQUEST get{}, release{};
  PP_TERM_REQUEST term{};

  std::vector<MessageRecord> own_messages, precompiler_messages;
  bool listing_page_started = false;

  // Scanner and source.
  SQLPP_TOKEN token;
  std::string name_buffer;
  std::string option_text;
  size_t option_at = 0;
  bool blank_mode = false, in_squote = false, in_dquote = false, in_comment = false;
  const char *record_start = nullptr, *cursor = nullptr;
  int16_t record_length = 0;
  int32_t line = 0, file = 0;
  SourceRecord *head = nullptr, *last = nullptr, *reading = nullptr, *pending = nullptr;
  bool stored_started = false;
  const char *exec_cursor = nullptr;
  SourceRecord *exec_record = nullptr;
  // Where the current token began.
  const char *token_cursor = nullptr;
  SourceRecord *token_record = nullptr;
  int32_t exec_line = 0, exec_file = 0;
  bool exec_saved = false;

  // Output.
  char buffer[258] = {};
  int16_t at = 0;          // position in buffer
  int16_t indentation = 0; // line-start indentation
  int32_t last_line = 1, last_file = 1;
  bool replacing = false;
  int32_t replace_line = 0, replace_file = 0;
  std::vector<std::pair<void *, int32_t>> output_blocks;

  // Host variables.
  std::vector<std::unique_ptr<HostVariable>> variables;
  HostVariable *root = nullptr, *tail = nullptr, *parent = nullptr;
  std::multimap<std::string, HostVariable *> by_name;
  std::vector<std::pair<int16_t, HostVariable *>> nesting;
  int32_t registered = 0, last_number = 0;
  // LOB types: the list, the aliases pending and done, and the include file being written.
  std::vector<LobType> lob_types;
  bool lob_pending[LOB_ALIASES] = {}, lob_done[LOB_ALIASES] = {};
  FILE *lob_file = nullptr;
  std::shared_ptr<orx::OutputFile> lob_output; // what lob_file writes, put in place at the end
  bool lob_failed = false;
  // Declarations read ahead of the translation (a declare section in one pass).
  bool declaration_lookahead = false;

  // Passes and generation.
  int16_t statements = 0;
  int16_t statement_number = 0;
  std::string sqlca_name = "sqlca", sqlcode_name = "sqlcode ";
  char input_id = '0', output_id = '0', last_id = '0';
  bool stop_done = false, declare_section = false, emulation = false;
  int16_t temporaries = 0;   // the last conversion temporary's number
  int16_t sqlda_counter = 0; // the SQLDA names of our own given in the pass
  // A user SQLDA copied into its native twin, to be copied back after the call.
  bool sqlda_copied = false;
  std::string sqlda_reference, sqlda_name;
  SQL_STATEMENT_WORK work;
};

// ---- Entry and termination (entry.cpp)
void runSql(PP_CONTROL_BLOCK *control, pp::PliServices &services);
void terminate(SQLPP_STATE &s);
uint16_t maxSeverity(uint16_t a, uint16_t b);

// ---- Storage through the compiler (entry.cpp)
void *getStorage(SQLPP_STATE &s, int32_t size);
void freeStorage(SQLPP_STATE &s, void *address, int32_t size);

// ---- Messages (messages.cpp)
uint16_t issueMessage(SQLPP_STATE &s);
uint16_t issueCode(SQLPP_STATE &s, int16_t code, std::string_view insert = {});
uint16_t issueNumber(SQLPP_STATE &s, uint16_t number, std::string_view insert = {},
                     int16_t code = 0);
int16_t codeSeverity(int16_t code);
void listMessages(SQLPP_STATE &s);
void releaseMessages(SQLPP_STATE &s);
// The text with the value after every option name that begins with DBP masked.
std::string maskPasswords(std::string_view text);

// ---- Listings (listing.cpp)
void printLine(SQLPP_STATE &s, int16_t code, bool flag);
void listOptions(SQLPP_STATE &s);
std::string upperCase(std::string_view text);

// ---- Source input (source.cpp)
void advance(SQLPP_STATE &s);
void listRecord(SQLPP_STATE &s, const char *text, int16_t length, int32_t line, int32_t file,
                bool page);
void freeSource(SQLPP_STATE &s);
bool atEnd(const SQLPP_STATE &s);

// ---- Scanner (scanner.cpp)
void nextToken(SQLPP_STATE &s);
void nextSignificantDecl(SQLPP_STATE &s);
std::string numberText(SQLPP_STATE &s, int32_t value);

// ---- Output (output.cpp)
void writeText(SQLPP_STATE &s, std::string_view text);
void putRecord(SQLPP_STATE &s, const char *text, int16_t length, int32_t line, int32_t file);
SourceRecord *passRecords(SQLPP_STATE &s, SourceRecord *first, SourceRecord *stop);
void writeHead(SQLPP_STATE &s, SourceRecord *record, const char *until);
void freeOutput(SQLPP_STATE &s);

// ---- Options and connection (options.cpp, connect.cpp)
uint16_t parseOptions(SQLPP_STATE &s);
void environmentQuery(SQLPP_STATE &s);
uint16_t initPrecompiler(SQLPP_STATE &s);
void disconnect(SQLPP_STATE &s);

// ---- Host variables (host_table.cpp, declarations.cpp)
void resetTable(SQLPP_STATE &s);
HostVariable *addDeclared(SQLPP_STATE &s, const HostVariable &item);
int resolveReference(SQLPP_STATE &s, std::string_view dotted, HostVariable *&found);
int32_t hostNumber(SQLPP_STATE &s, HostVariable *variable);
// The first record of its name with this number, or none.
HostVariable *findByNumber(SQLPP_STATE &s, int32_t number);
// The structure names down to the record with this number, joined by "." (empty when none).
std::string qualifiedName(const SQLPP_STATE &s, int32_t number, HostVariable *&found);
void scanDeclaration(SQLPP_STATE &s, bool diagnostics);

// ---- LOB types (lob_types.cpp)
// The structure of a BLOB, CLOB or DBCLOB type (kind 0, 1, 2; -1 none) in the include file and
// the pending aliases in the output.
void generateLobTypes(SQLPP_STATE &s, int kind, const std::string &type_name,
                      const std::string &variable, const std::string &length);
// The include file put in place and the LOB type list released.
void finishLobTypes(SQLPP_STATE &s);
// The name the generated text includes.
constexpr const char *kLobInclude = "orxsqlob.inc";
// The declarations of a declare section, up to EXEC SQL END DECLARE SECTION.
void scanSection(SQLPP_STATE &s);

// Where the scanner stands, for a look ahead that leaves it there.
struct ScanPosition {
  SQLPP_TOKEN token;
  std::string name_buffer;
  const char *cursor, *record_start;
  int16_t record_length;
  SourceRecord *reading;
  bool stored_started;
  int32_t line, file;
  uint32_t flags;
  bool in_comment, in_squote, in_dquote;
};
ScanPosition savePosition(const SQLPP_STATE &s);
void restorePosition(SQLPP_STATE &s, const ScanPosition &p);

// ---- Statements and generated code (statement.cpp, generate.cpp, prologue.cpp)
void compileStatement(SQLPP_STATE &s);
void nextSignificant(SQLPP_STATE &s);
void declareCheck(SQLPP_STATE &s);
void generateStatement(SQLPP_STATE &s);
void writeGlobalPart(SQLPP_STATE &s);
void writeSqlcaDeclaration(SQLPP_STATE &s, const std::string &name, const std::string &code);
void writeSqldaDeclaration(SQLPP_STATE &s);
void writeSqlcaFollowUp(SQLPP_STATE &s);
// condition 0 SQLERROR, 1 SQLWARNING, 2 NOT FOUND.
void writeWhenever(SQLPP_STATE &s, int condition);
void writeProcedurePart(SQLPP_STATE &s);

// ---- Host-variable conversions (conversions.cpp)
// The input list's conversions before the input registrations.
void convertInputs(SQLPP_STATE &s);
// For the registration of token i: the name of a temporary that stands for the variable (empty
// when none) and the name of the temporary holding its measured length (empty when none).
struct Registration {
  std::string value, length;
};
Registration prepareRegistration(SQLPP_STATE &s, int i, bool input);
// For a literal of the statement text used as input (usage 8): the CHAR temporary that holds it
// and its length.
Registration prepareLiteral(SQLPP_STATE &s, int i);
// After the call: the input variables restored, the output variables converted.
void restoreInputs(SQLPP_STATE &s);
void convertOutputs(SQLPP_STATE &s);
void releaseConversions(SQLPP_STATE &s);
// The translation of a character field; varying skips the length prefix.
std::string translation(bool to_ascii, bool varying, const std::string &reference);

// ---- Passes (passes.cpp)
uint16_t prescanPass(SQLPP_STATE &s);
uint16_t translatePass(SQLPP_STATE &s);
// After a statement: the section-list entries of older uses of its section made unfindable.
void resetSectionUses(SQLPP_STATE &s);

} // namespace sqlpp
