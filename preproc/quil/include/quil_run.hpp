// The QUIL preprocessor's run state (one per run, reached through one pointer) and the
// operations of its phases.
#pragma once

#include "pp_control_block.h"
#include "pp_pli_services.hpp"
#include "quil_eps.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace quil {

// ---- Storage pools: chunks counted in 4-byte quads.
struct STORAGE_CHUNK {
  STORAGE_CHUNK *next;
  int32_t size;       // quads
  int32_t quads_left; // not yet handed out
  uint8_t flags;      // 0x80 static
  alignas(8) uint8_t quads[];
};
struct STORAGE_POOL {
  STORAGE_CHUNK *current = nullptr;
};
enum : int32_t { kChunkQuads = 512 };

// ---- Source records.
struct SOURCE_RECORD {
  SOURCE_RECORD *next;
  char *text;
  int32_t kept_word;
  int32_t reserved;
  int16_t length;
  int16_t word12;
  int16_t scan_length;
  int32_t line;
  int32_t file;
  int32_t text_size; // bytes held at text (what the copy covers)
};

// ---- Messages.
struct INSERT_RECORD {
  INSERT_RECORD *next;
  int16_t length; // at most 253
  char text[253];
};
struct MESSAGE_RECORD {
  uint16_t severity_code; // severity / 4
  MESSAGE_RECORD *next;
  int32_t line;
  int32_t file;
  uint16_t number; // code + 6000
  INSERT_RECORD *inserts;
};
struct MESSAGE_DEFINITION {
  uint16_t code;
  uint16_t inserts;
  uint16_t severity;
};

// Message codes of the front end.
enum : uint16_t {
  MSG_OUTERMOST_NOT_PROC = 977,
  MSG_STMT_TOO_LONG = 978,
  MSG_READ_ERROR = 979,
  MSG_WRITE_ERROR = 980,
  MSG_MULTIPLE_GROUPS_OPEN = 981,
  MSG_PLI_SYNTAX_ERROR = 982,
  MSG_TOKENS_AFTER_LAST_END = 983,
  MSG_CONDITION_GIVEUP = 984,
  MSG_NO_CLOSING_COMMENT_END = 986,
  MSG_NO_PROC_FOUND = 987,
  MSG_FETCH_FAILED = 988,
  MSG_NO_CLOSING_QUOTE = 989,
  MSG_SUBOPT_STR_TOO_LONG = 990,
  MSG_STMT_ENDS_WITH_EOF = 991,
  MSG_NO_MEMORY = 992,
  MSG_BAD_OPTION = 993,
  MSG_NO_EXC_STMTS = 995,
  MSG_SYNTAX = 997,
  MSG_MSGTXT = 999,
  MSG_NO_STORAGE = 1000,
};

// Token kinds.
enum : uint8_t {
  TK_NONE = 0,
  TK_IDENT_MIXED = 1,
  TK_NUMBER = 2,
  TK_COMMENT_OPEN = 3,
  TK_COMMENT_CLOSE = 4,
  TK_ARROW = 5,
  TK_PERIOD = 6,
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
  TK_OTHER = 99,
};

enum class ReadMode { Options, Input, Replay };

// FINISH: ends the phases and continues with the termination step.
struct Finish : std::exception {};

// The pending line of the translators (the generated-line builder).
struct LineBuilder {
  std::string line; // at most 1024
  int16_t level = 0;
  bool begun = false;
};

struct Run {
  Run(PP_CONTROL_BLOCK *control, pp::PliServices &services);
  ~Run();
  Run(const Run &) = delete;
  Run &operator=(const Run &) = delete;

  PP_CONTROL_BLOCK *control;
  pp::PliServices &pli;
  int32_t svc_rc = 0;
  int32_t svc_reason = 0;
  uint16_t return_code = 0;
  uint16_t pending = 0;
  char insert_buffer[256] = {};
  char title[82] = {}; // 16-bit length, then 80 characters
  char or_char = '|';
  int16_t left_index = 0;
  int16_t left_margin = 1;
  int16_t right_margin = 72;
  bool services_ready = false;
  bool termination_done = false;
  bool giveup_reported = false; // ON_STANDARDERRORCONDPROCESSING ran
  int terminate_errors = 0;     // activations of ORXCTRMP's ERROR unit
  bool no_storage_entered = false;

  PP_INPUT_REQUEST input_request{};
  PP_OUTPUT_REQUEST output_request{};
  PP_PRINT_REQUEST print_request{};
  PP_MESSAGE_REQUEST message_request{};
  PP_REPORT_REQUEST insert_request{};
  PP_STORAGE_REQUEST get_request{};
  PP_STORAGE_REQUEST free_request{};
  PP_LOADMSG_REQUEST loadmsg_request{};
  PP_TERM_REQUEST term_request{};

  // Messages.
  MESSAGE_DEFINITION definitions[150] = {};
  int definition_count = 0;
  MESSAGE_RECORD *messages_head = nullptr;
  MESSAGE_RECORD *messages_tail = nullptr;
  MESSAGE_RECORD *printed_last = nullptr; // the last message handed to the compiler
  bool printed_heading = false;
  INSERT_RECORD *inserts_head = nullptr;
  INSERT_RECORD *inserts_tail = nullptr;
  STORAGE_POOL message_pool;
  int msg_services_uses = 0;
  MESSAGE_RECORD no_storage_message{};
  INSERT_RECORD no_storage_insert{};

  // Pools.
  STORAGE_CHUNK *free_list = nullptr;
  STORAGE_CHUNK *static_chunk = nullptr;
  alignas(16) uint8_t static_area[sizeof(STORAGE_CHUNK) + 4 * kChunkQuads];
  int32_t chunk_count = 0;
  int16_t pool_uses = 0;

  // Options.
  bool opt_print = false, opt_deck = false, opt_source = false, opt_outsource = false,
       opt_nonprod = false, opt_dbcs = false, opt_edf = true, opt_debug = true;
  std::string parm;   // at most 31
  std::string subsys; // at most 4, or a platform name

  // Source and scanner.
  SOURCE_RECORD *first_record = nullptr;
  SOURCE_RECORD *last_record = nullptr;
  SOURCE_RECORD *current_record = nullptr;
  char *window_start = nullptr;
  char *position = nullptr;
  int32_t window_length = 0;
  int32_t current_line = 0;
  int32_t current_file = 0;
  ReadMode mode = ReadMode::Input;
  bool end_of_input = false, end_of_include = false, in_comment = false, in_squote = false,
       in_dquote = false, keep_blanks = false, in_exec = false, replay_started = false;
  int read_failures = 0;
  SOURCE_RECORD *exec_record = nullptr; // start of a possible EXEC
  char *exec_position = nullptr;
  SOURCE_RECORD *opened_record = nullptr; // where the last comment or string began
  char *star_position = nullptr;
  char *not_position = nullptr;
  uint8_t token_kind = 0;
  char token[64] = {};
  int16_t token_count = 1;
  char keyword[65] = {};   // 64 characters, blank-padded
  std::string option_text; // option-string mode reads from here

  // Program structure.
  SOURCE_RECORD *last_written = nullptr;
  int32_t written_line = 1;
  int32_t written_file = 1;
  int16_t exec_count = 0;
  int16_t level = 0;
  uint8_t nesting[256] = {};
  int16_t open_procedures = 0;
  bool package = false;
  bool outer_main = false;
  std::string statement; // the collected EXEC text (at most 32764)

  // Generated text.
  char out_line[256];
  int16_t out_used = 0;
  int16_t indentation = 0;
  std::string prefix;

  // Back end.
  pp::FetchControl fetch;
  bool backend_pools = false; // the back end's use of the pools is counted
  EPS *eps = nullptr;
  STORAGE_POOL statement_pool;
  STORAGE_POOL block_pool;
  EPS_PAIR pairs[910] = {};
  struct Raw {
    const char *keyword;
    const char *value;
  } raw[129] = {};
  uint16_t raw_head = 0, raw_tail = 0;
  char init_value[32] = {};
  const uint8_t *epit = nullptr; // current instruction
  int32_t epit_left = 0;         // bytes not consumed
  const uint8_t *epit_base = nullptr;
  int32_t epit_total = 0;
  LineBuilder builder;
};

// ---- Entry and run (entry.cpp).
void runExec(PP_CONTROL_BLOCK *control, pp::PliServices &services);
uint16_t severityClass(int value);
void foldReturnCode(Run &run, int value);
void standardErrorProcessing(Run &run, const char *condition);
void terminate(Run &run);

// ---- Storage pools (pools.cpp).
bool spcInit(Run &run);
void spcTerm(Run &run);
STORAGE_POOL spcNewPool(Run &run);
void spcFreePool(Run &run, STORAGE_POOL &pool);
// The console display of a chunk, for diagnosis.
void spcDumpChunk(Run &run, const STORAGE_CHUNK *chunk);
void *spcAlloc(Run &run, STORAGE_POOL &pool, int32_t bytes, int16_t offset = 0);
void *getStorage(Run &run, int32_t bytes);
void freeStorage(Run &run, void *address);

// ---- Messages and listing (messages.cpp).
bool msgServicesInit(Run &run);
void msgServicesTerm(Run &run);
void queueInsert(Run &run, int16_t length, const char *text);
void queueMessage(Run &run, uint16_t severity, int16_t code);
uint16_t issuePending(Run &run);
// Sets the pending message with an insert text and issues it.
uint16_t issue(Run &run, uint16_t code, std::string_view insert = {});
void noStorageCondition(Run &run);
// Hands the messages queued since the last call to the compiler.
void printMessages(Run &run);
void listLine(Run &run, const char *text, int32_t length, int32_t line, int32_t file);
void printOptions(Run &run);
void display(Run &run, std::string_view text);
void internalCondition(Run &run, std::string_view text);

// ---- Text helpers (source.cpp).
// a-z upper-cased, every other byte kept.
std::string upperCased(std::string text);
// Without leading and trailing blanks.
std::string withoutBlanks(std::string_view text);

// ---- Source records and scanner (source.cpp).
void readSourceRecord(Run &run);
void nextChar(Run &run);
void replayNextRecord(Run &run);
void scanToken(Run &run);
void nextSignificantToken(Run &run);
void nextStatementToken(Run &run);
bool keywordIs(const Run &run, std::string_view word);
void freeRecords(Run &run);

// ---- Options (options.cpp).
uint16_t processOptions(Run &run);

// ---- Program structure (structure.cpp).
uint16_t phasePrescan(Run &run);
uint16_t phaseTranslate(Run &run);
void copyRecords(Run &run, SOURCE_RECORD *from, SOURCE_RECORD *to);
void writeOutputRecord(Run &run, const char *text, int16_t length, int32_t line, int32_t file);

// ---- Generated text (generated.cpp).
void resetOutputLine(Run &run);
void emitText(Run &run, std::string_view text);
void emitRecordPrefix(Run &run, SOURCE_RECORD *record, char *position, bool keep_open);
void generatePrologue(Run &run, SOURCE_RECORD *first, char *keyword_end, SOURCE_RECORD *last,
                      char *end_position);
void generateEpilogue(Run &run);

// ---- Back end (backend.cpp).
bool epsStart(Run &run);
void epsStop(Run &run);
void epsExchange(Run &run, uint16_t code);
void epsPosition(Run &run);
std::string epsBackendIdentity(Run &run, int16_t &version, int16_t &release, int16_t &modification);
bool epsGetBit(Run &run, int16_t field, int16_t bit);
void epsSetBit(Run &run, int16_t field, int16_t bit, bool value);
// Writes the defined bits of a field from bits (its first bit, 0x80, is bit 1).
void epsSetBits(Run &run, int16_t field, uint8_t bits);
const char *requestName(int code);

// ---- EXEC scanning (exec_scan.cpp).
void execScanStatement(Run &run, const char *text, int16_t length);
void rawPull(Run &run, const char *&keyword, const char *&value);
int16_t rawCount(const Run &run);
void rawPush(Run &run, const char *keyword, const char *value);
void epsLoadPairs(Run &run);

// ---- Translation driver (driver.cpp).
void epsRequest(Run &run, int16_t code);
void epitDispatch(Run &run);
void epfeDiagnostic(Run &run, std::string_view text);
void cookedQueueComment(Run &run, std::string_view text);
// The demanded size of an instruction; an opcode the stream may not hold is shown on the console
// and raises ERROR.
int32_t epitSizeCheck(Run &run, const uint8_t *instruction);
// The advance step of every translator.
void epitAdvance(Run &run);
// Checks that the current instruction lies whole inside the answer.
void checkCurrent(Run &run);
// The current instruction's text at (offset, length): empty when it lies outside the answer.
std::string_view epitText(const Run &run, uint32_t offset, int16_t length, bool bit15 = false);

// ---- Generated-line builder (line_builder.cpp).
void beginLine(Run &run);
void appendPiece(Run &run, std::string_view piece);
void resetLine(Run &run);
void writePendingLine(Run &run);
std::string indentationFor(int level);

// ---- Translators (translate_*.cpp).
void translateCondition(Run &run);
void translateProcedure(Run &run);
void translateSimple(Run &run);
void translateComment(Run &run);
void translateStorage(Run &run);
void translateDo(Run &run);
void translateLoop(Run &run);
void translateIf(Run &run);
void translateGoto(Run &run);
void translateDeclarations(Run &run);
void translateLabel(Run &run);
void translateLabelArray(Run &run);
void translateInclude(Run &run);
void translateUnimplemented(Run &run);
void translateCall(Run &run);
void translateAssignment(Run &run);
std::string decimal(Run &run, int32_t value);
// The value right-aligned in a field of width characters (at most 14).
std::string rightAligned(Run &run, int32_t value, size_t width);
// An answer that cannot be walked: the internal-condition lines, a message and 16.
void answerFault(Run &run, const std::string &text);

// The current instruction as its layout (the dispatcher has checked it lies in the answer).
template <class T> T currentInstruction(const Run &run) {
  T instruction;
  std::memcpy(&instruction, run.epit, sizeof instruction);
  return instruction;
}
inline uint8_t currentOpcode(const Run &run) { return run.epit_left > 0 ? run.epit[2] : 0; }

// The give-up path of a translator of a nested construct.
struct GiveUp {};
[[noreturn]] void giveUp(Run &run, std::string_view diagnostic);

} // namespace quil
