// The records of one sort call: context, specification, run state and work area.
#pragma once

#include "vlqnsort.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <locale.h>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace vlqn {

enum MainFunction : int { kSort = 0, kMerge = 1, kCopy = 2, kCheck = 3, kNoMain = 4 };

// Indexes of FieldTypeTable.
enum FieldType : int {
  kRlength2 = 0,
  kRlength2x = 1,
  kRlength4 = 2,
  kRlength4x = 3,
  kInt = 4,
  kUint = 5,
  kShort = 6,
  kUshort = 7,
  kLong = 8,
  kUlong = 9,
  kFloat = 10,
  kDouble = 11,
  kExtended = 12,
  kNumericChar = 13,
  kDateChar = 14,
  kFixed = 15,
  kPacked = 16,
  kZoned = 17,
  kExtlss = 18,
  kExttss = 19,
  kExtlns = 20,
  kExttns = 21,
  kScint = 22,
  kScuint = 23,
  kBin = 24,
  kChar = 25,
  kFlength = 26,
  kNull = 27,
  kConstChar = 28,
  kConstBit = 29,
  kConstHex = 30,
  kConstDecimal = 31,
  kConstFloat = 32,
  kConstNull = 33,
  kFieldTypeCount = 34
};

struct FieldTypeEntry {
  const char *name;
  bool format;
  bool nullable;
  bool flength;
  int min_length;
  int max_length;
};
extern const FieldTypeEntry FieldTypeTable[kFieldTypeCount];

struct FieldRange {
  int type = kChar;
  int start_field = 0;
  int start_char = -1;
  int start_bit = -1;
  uint8_t start_mask = 0xFF;
  int end_field = -1;
  int end_char = -1;
  int end_bit = -1;
  uint8_t end_mask = 0;
  int barrier = 0;
  bool b_s = false, b_e = false, d = false, e = false, f = false, i = false, n = false, q = false,
       r = false, w = false;
  const uint8_t *keep_table = nullptr;      // binary char keys
  const uint8_t *translate_table = nullptr; // binary char keys; text key table for text keys

  bool anyModifier() const { return b_s || b_e || d || e || f || i || n || q || r || w; }
};

struct FormatEntry {
  int type = kChar;
  int length = 0;
  int offset = 0;
  int barrier = 0;
  bool nullable = false;
  bool flengthable = false;
};

struct Constant {
  int type = kConstChar;
  std::string bytes; // converted form
  std::string text;  // as written (digits of hex/bit/decimal/float)
  std::string wide;  // second converted form (numeric character fields)
  int bits = 0;      // bit constants: number of bits
};

struct SelectCondition {
  FieldRange first;
  int relation = 1;    // EQ 1, NE -1, GT 2, LE -2, GE 3, LT -3
  int second_kind = 0; // 0 field, 1 constant
  Constant constant;
  FieldRange second;
  int success = -1000;
  int failure = -999;
};
constexpr int kInclude = -1000;
constexpr int kOmit = -999;

struct ReformatItem {
  int kind = 0; // 0 field range or length prefix name, 1 constant
  Constant constant;
  FieldRange range;
};

struct SumField {
  int type = kInt;
  int field = 0;
  int multiplier = 1;
  FieldRange range;
};

// One input or the output.
struct FileRecord {
  int kind = 0; // 1 caller buffer, 2 standard stream, 3 named file (output: 0 none, 1 targets)
  std::string name;
  int organization = 0;
  bool keyed = false;
  int position = 0;
  const VlqnBufferEntry *buffer = nullptr; // kind 1 input
  int status = 0;                          // last system error
};

class Catalog;
class LocaleCollation;
class SortContext;
class TieGroup;
struct RecordView;
struct KeyWriter;
using KeyEncoder = void (*)(const RecordView &, const FieldRange &, KeyWriter &, SortContext &);

// The characters of numbers in text keys, one byte each; thousands is -1 when there is none.
struct NumberChars {
  char decimal_point = '.', plus_sign = '+', minus_sign = '-';
  int thousands = ',';
};

struct SortSpecification {
  int call_mode = 0; // 1 string form, 0 command form
  int main_function = kNoMain;
  bool A = false, u = false, v = false;
  int64_t y = -1;
  int memlim = -1;
  bool ustop = false, nullhighest = false, notrap = false, trace = false, nomsg = false;
  bool msg_given = false;
  std::string message_file;
  std::string trace_file;
  std::vector<FileRecord> inputs;
  std::vector<int> extract_offsets;
  VlqnBufferEntry *caller_inputs = nullptr;
  FileRecord output;
  VlqnBufferEntry *caller_targets = nullptr;
  bool blank_separated = true;
  char separator = 0;
  wchar_t wide_separator = 0;
  std::string y2past;
  uint8_t null_byte = 1;
  int64_t stopaft = -1;
  int64_t skiprec = 0;
  int largest_field = -1;
  std::vector<FieldRange> keys;
  std::vector<SelectCondition> conditions;
  std::vector<std::string> tdirs; // the directory given last first
  std::vector<FormatEntry> format;
  int record_format = 1; // 0 fixed, 1 variable
  int file_format = 0;   // 0 text, 1 binary
  bool format_set = false;
  bool output_keyed = false;
  int prefix_or_length = 0;
  int max_record_length = 4096;
  std::vector<SumField> sums;
  std::vector<ReformatItem> reformat;
  bool reformat_prefix = false;
  std::string saved_locale;
  std::string locale_name;
  bool locale_given = false;
  const unsigned char *collating_table = nullptr;
  bool locale_collation = false;
  wchar_t decimal_point = L'.', plus_sign = L'+', minus_sign = L'-', thousands = L',';
  NumberChars number_chars; // the characters above as numeric text keys compare them
  int max_char_bytes = 1;
  int expansion = 1;
  bool multibyte = false;   // records are checked for whole multi-byte characters
  bool utf8 = false;        // the locale's character set is UTF-8
  bool locale_keys = false; // text keys follow the locale's collation
  int source = 0;
  VlqnUserExit input_exit = nullptr;
  VlqnUserExit output_exit = nullptr;
  VlqnMemoryCallback memory_callback = nullptr;
  VlqnSortCallback before_run = nullptr;
  VlqnSortCallback after_run = nullptr;
  intptr_t user_word = 0;
  VlqnEventCallback callback = nullptr;
  bool messages_to_callback = false; // velquin entry only
  int entry_flag = 0;
  bool trace_held = true;
  bool read_ahead = false, output_writer = false;
};

// Memory plan and the tables and handles of the phases.
struct SortWorkArea {
  uint32_t T1 = 4194304, T2 = 41943040, Bmin = 4096, Nb = 2;
  uint32_t F = 0, G = 0, Rmax = 0, W = 0, Bin = 0, Bblk = 0, Bout = 0, Nr = 1;
  // The key maker threads of the input phase (0: none) and their batches: at most
  // batch_text bytes of text and batch_lines lines, records of at most batch_records bytes;
  // key_maker_bytes counts them all, out of T2. Cores: the machine's when 0.
  uint32_t key_makers = 0, batch_text = 0, batch_lines = 0, cores = 0;
  uint64_t batch_records = 0, key_maker_bytes = 0;
  bool input_size_known = false;
  // False for a small input: its runs are sorted and written on the sort's thread.
  bool helper_threads = true;
  // Work files hold a record's data alone where its key can be made again from them.
  bool rebuild_keys = false;
  uint64_t input_size = 0;
  int message_handle = -1; // descriptor; -1 none
  bool message_is_stderr = false;
  std::unique_ptr<Catalog> catalog;
  int trace_handle = -1;
  int trace_depth = 0;
  std::vector<std::array<uint8_t, 256>> key_tables; // per key: text table or translation
  std::vector<std::array<uint8_t, 256>> keep_tables;
  std::string option_directory;
  uint16_t option_version[3] = {0, 0, 0};
  int work_file_counter = 0;          // work files made
  std::mutex work_file_lock;          // the numbers in use: a number is used again once free
  std::vector<bool> work_file_in_use; // per work-file number
  int dir_rotation = 0;
  std::vector<std::string> sort_dirs; // per-sort directories, one per tdir
  std::vector<bool> sort_dir_made;
  std::vector<int> sort_dir_locks; // per-sort directory: the locked descriptor, -1 none
  // Per input: the stream (a FIFO, a device) the memory plan opened, which its source reads
  // (file_layer.h's handle; closed with the context when no source took it).
  std::vector<void *> input_streams;
};

// Totals: records then bytes.
struct Totals {
  uint64_t records = 0;
  uint64_t bytes = 0;
};

struct SortRunState {
  int process_number = 0;
  Totals input, skipped, filtered, processed, removed, output;
  bool stop_flag = false;
  bool eof_mark_seen = false;
  bool sum_overflow_noticed = false;
  bool short_binary_reported = false;
  std::string kept_record; // the record equal-keyed records are summed into
  bool kept_valid = false;
  std::vector<uint8_t> line; // the line of a record kept without its data, made again
  std::atomic<bool> mid_runs_planned{false};
  std::atomic<int> mid_runs_finished{0};
  int termination_return_code = 0;
  int termination_code = 0;
  std::minstd_rand random{1};
};

class SortContext {
public:
  SortContext();
  ~SortContext();

  uint64_t owner_thread = 0;
  std::recursive_mutex thread_list_lock;
  std::mutex status_lock;
  int slot = -1;
  int return_code = 0;
  std::atomic<bool> reporting{true}; // changed under status_lock, read without it
  bool own_thread = false;
  bool in_table = false;
  std::atomic<bool> cancelled{false};
  std::atomic<int> busy{0};
  // Signal traps (signal_traps.cpp): the signal that stopped the sort; what a fault's handler
  // needs ready: the unfinished output's name, message 42 and where it goes.
  std::atomic<int> trapped_signal{0};
  // The output's reader went away (a closed pipe): the sort stops without message 42.
  std::atomic<bool> reader_gone{false};
  // Who came first at the end: a trapped signal (1), or the output, complete and being put in
  // place (2), after which a signal is too late to stop the sort.
  std::atomic<int> ending{0};
  bool traps_installed = false;
  char trap_message[512] = {};
  char trap_floating_message[512] = {}; // internal error 1026
  int trap_message_handle = -1;

  SortSpecification spec;
  SortRunState run;
  SortWorkArea work;

  locale_t sort_locale = nullptr;
  std::shared_ptr<const LocaleCollation> collation; // with spec.locale_keys
  std::vector<KeyEncoder> work_encoders;
  // The key after which keys stop and ties go by the locale's comparison; -1 none.
  int tie_key = -1;
  // The only key is the whole line as text, without modifiers: records are made without the
  // key encoders (see makeKeyedRecord).
  bool whole_line_key = false;
  std::unique_ptr<TieGroup> ties; // the records with one key held back from the output

  bool stopped();
  int currentReturnCode();
};

uint64_t currentThreadId();

// The context bound to the calling thread (null when none).
SortContext *boundValue();
void bindThread(SortContext *context);

// Messages (one per number; see messages.cpp).
struct Insert {
  bool text = false;
  long long number = 0;
  std::string string;
  Insert() = default;
  Insert(long long n) : number(n) {}
  Insert(int n) : number(n) {}
  Insert(unsigned n) : number(n) {}
  Insert(unsigned long n) : number(static_cast<long long>(n)) {}
  Insert(long n) : number(n) {}
  Insert(const char *s) : text(true), string(s ? s : "") {}
  Insert(const std::string &s) : text(true), string(s) {}
};
void issueMessage(int number, const char *text, int count = 0, const Insert &a = Insert(),
                  const Insert &b = Insert());
// Message 42 of a trapped signal, issued once the sort has stopped; and its text made ready
// for a handler that cannot format it.
void reportTrappedSignal(SortContext &context);
void prepareTrapMessage(SortContext &context);
// The signal traps of a sort (installed once a process, while any sort holds them).
void installTraps(SortContext &context);
void restoreTraps(SortContext &context);
// The SIGFPE trap's way back into a floating-point sum in progress on this thread; returns
// only when no sum is in progress.
void resumeFloatingSum();
// Whether the sort's SIGFPE trap is in place (a sort with its traps is running).
bool floatingTrapInstalled();
// A write to a pipe with no reader: the sort stops as a trapped signal stops it.
void stopOnBrokenPipe(SortContext &context);
// The line a message would have (prefix, text with inserts, line feed).
std::string formatMessageLine(const Catalog *catalog, int number, const char *text, int count,
                              const Insert &a, const Insert &b);
int internalError(int code);
int allocationFailure(long long size);
// Message 49 for storage a container of the sort could not have; answers 49.
int storageShortage();

// Trace lines of the sort's own thread.
void traceEnter(const char *routine);
void traceReturn();
void traceWrite(const std::string &text);

} // namespace vlqn
