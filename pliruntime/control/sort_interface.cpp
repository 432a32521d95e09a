// The sort built-ins: the SORT and RECORD statements become one command of
// the sort library, the files come from their file definitions, and the
// library's entry is fetched by name and called.
#include "control.h"
#include "orxws20.h"
#include "pli_files.h"
#include "pli_sort.h"

#include "win32/environment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs a sort by turning the SORT and RECORD statements into a command string for the fetched sort
// library. Each of the four entries calls prepare to parse the statements, looks up the files it
// needs, builds the command and passes it to run_sort. The entries with an E15 exit first fill a
// work file from it, and those with an E35 exit read the sorted work file back and pass its
// records on. The caller's return code is 16 from the start and changes only once the sort has
// been run.
constexpr int kMaxKeys = 16;
constexpr size_t kMaxCommand = 32567;
constexpr int32_t kGroup = 211;

using SortEntry = int32_t (*)(const char *command, void *, void *, void *, void *,
                              const unsigned char *, void *);

void sort_error(int32_t subcode) { ORXPERRC(PLI_ERROR, kGroup, subcode); }

// Text beyond kMaxCommand is dropped without an error, so callers add to the command through here
// rather than directly.
void append(std::string &command, const std::string &text) {
  command += text;
  if (command.size() > kMaxCommand)
    command.resize(kMaxCommand);
}

// A name in the command: quoted, so that blanks and a leading '-' stay part
// of it.
std::string quoted(const std::string &name) { return "'" + name + "'"; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Fetches the sort library's entry, runs the command and releases it: 0, or
// 16 when the library failed or could not be fetched.
int32_t run_sort(const std::string &command) {
  PLI_FETCH_CONTROL fetch{nullptr, nullptr};
  static const char kEntry[] = "vlqnsort/Velquin";
  auto entry =
      reinterpret_cast<SortEntry>(ORXPFRN(&fetch, kEntry, static_cast<int32_t>(sizeof kEntry - 1)));
  if (entry == nullptr) {
    sort_error(9);
    return 16;
  }
  const int32_t result =
      entry(command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The entry is valid only until this release; a later sort fetches it again.
  ORXPFRR(&fetch);
  return result == 0 ? 0 : 16;
}

// The work-file constants of the E15 phases, named INFILE.
struct WorkFile {
  // dcl points at this object's own cell and name, so a WorkFile must stay where it was built: a
  // copy would still refer to the original.
  PLI_FILE_BLOCK *cell = &ORXBOFC1;
  // The first two bytes are the length of the name, 6, low byte first.
  uint8_t name[8] = {6, 0, 'I', 'N', 'F', 'I', 'L', 'E'};
  PLI_FILE_DCL dcl{&cell,
                   PLI_ATTR_RECORD | PLI_ATTR_OUTPUT | PLI_ATTR_SEQUENTIAL,
                   PLI_ATTR_STREAM | PLI_ATTR_INPUT | PLI_ATTR_UPDATE,
                   name,
                   nullptr,
                   0};
};
// One constant for each entry that has an E15 exit, ORXPBSRB and ORXPBSRD.
WorkFile g_work_b, g_work_d;

// Numbers without a word of their own fall back to text. ORXPBSRD passes its word directly, so
// fixed must stay paired with 5 and varls with 7.
const char *type_name(int32_t type) {
  switch (type) {
  case 2:
    return "lfeof";
  case 4:
    return "crlfeof";
  case 5:
    return "fixed";
  case 6:
    return "varms";
  case 7:
    return "varls";
  default:
    return "text";
  }
}

// Runs E15 into the work file: 0 to sort, 16 when E15 ended the sort.
int32_t e15_phase(WorkFile &work, const std::string &path, int32_t size, const char *type,
                  const PLI_SORT_EXIT &e15, const char *routine) {
  // For prefix SORT and size 80 this gives /SORT.wk1,recsize(80),append(n),type(fixed) and a final
  // blank. With the short work names used below it stays under 80 characters, so the cut does not
  // come into play.
  std::string title =
      "/" + path + ",recsize(" + std::to_string(size) + "),append(n),type(" + type + ") ";
  if (title.size() > 80)
    title.resize(80);
  PLI_DESCRIPTOR title_descriptor{};
  title_descriptor.str.cls = 2;
  title_descriptor.str.form = PLI_FORM_CHAR;
  title_descriptor.str.length = static_cast<uint32_t>(title.size());
  PLI_OPEN_OPTIONS options{};
  options.attributes = PLI_ATTR_RECORD | PLI_ATTR_OUTPUT;
  options.title = title.data();
  options.title_descriptor = &title_descriptor;
  PLI_OPEN_REQUEST open{nullptr, &work.dcl, &options};
  pliFileCall(pliFileBlock(&work.dcl), PLI_OP_OPEN, &open);
  PLI_OPEN_REQUEST close{nullptr, &work.dcl, nullptr};
  const PLI_DESCRIPTOR *result = e15.result;
  const bool usable = result != nullptr && (result->str.form == PLI_FORM_CHAR ||
                                            result->str.form == PLI_FORM_CHAR_VARYING);
  if (!usable) {
    ORXPERNP(routine, static_cast<int32_t>(std::strlen(routine)));
    // The file was opened before the result was checked, so this path has to close it too.
    pliFileCall(pliFileBlock(&work.dcl), PLI_OP_CLOSE, &close);
    return 0;
  }
  // Room for a two-byte length prefix and the longest string, 32767 characters. The exit writes
  // its result here on each call.
  std::string area(2 + 32767, '\0');
  auto *exit = reinterpret_cast<PLI_SORT_E15>(e15.entry);
  for (;;) {
    exit(area.data(), e15.environment);
    // The exit answers through the PL/I return code, so it is read straight after the call. 8
    // means no more records and 16 gives up the sort; in both cases the area from that call is not
    // written.
    const int32_t rc = ORXPBRCG();
    if (rc == 8 || rc == 16) {
      pliFileCall(pliFileBlock(&work.dcl), PLI_OP_CLOSE, &close);
      return rc == 16 ? 16 : 0;
    }
    int32_t length;
    const char *data;
    // A fixed string starts at the front of the area and has the descriptor's length; a varying
    // one keeps its current length in the first two bytes, with the data after them.
    if (result->str.form == PLI_FORM_CHAR) {
      length = static_cast<int32_t>(std::min<uint32_t>(result->str.length, 32767));
      data = area.data();
    } else {
      length = static_cast<int32_t>(pli::varying_prefix(area.data(), result));
      data = area.data() + 2;
    }
    // The record is handed to WRITE as a varying string, prefix first: ten characters make a
    // 12-byte operand.
    std::string record(2 + static_cast<size_t>(length), '\0');
    const auto u = static_cast<uint16_t>(length);
    std::memcpy(record.data(), &u, 2);
    std::memcpy(record.data() + 2, data, static_cast<size_t>(length));
    PLI_RECORD_OPERAND operand{record.data(), 3, 0, {}, static_cast<int32_t>(record.size())};
    PLI_RECORD_STATEMENT statement{PLI_OP_WRITE, 0x200 | PLI_STMT_FROM, &operand, nullptr, nullptr,
                                   nullptr};
    PLI_STATEMENT_REQUEST request{0, &work.dcl, &statement};
    pliFileCall(pliFileBlock(&work.dcl), PLI_OP_WRITE, &request);
  }
}

} // namespace

extern "C" {

// Only a prefix of exactly four characters is used; a shorter, longer or empty one gives SORT. It
// names both the file definitions, such as DD:SORTIN, and the work files, such as SORT.wrk.
void pliSortPrefix(const void *argument, const PLI_DESCRIPTOR *descriptor, char prefix[5]) {
  const std::string text = pli::operand_ascii(argument, descriptor);
  std::memcpy(prefix, text.size() == 4 ? text.data() : "SORT", 4);
  prefix[4] = 0;
}

// The result is 0 or the subcode already raised, so callers only have to stop. Subcode 10 reports
// a missing input definition and 11 a missing output one.
int32_t pliSortFindFile(const char *prefix, int32_t direction, char *name, int32_t *size,
                        int32_t *type, int32_t *delimited) {
  const int32_t missing = direction == 0 ? 10 : 11;
  const std::string variable = std::string("DD:") + prefix + (direction == 0 ? "IN" : "OUT");
  const char *value = std::getenv(variable.c_str());
  PLI_TITLE_OPTIONS o{};
  // The parser writes through this pointer into the structure's own field; the capacity keeps one
  // byte back for the terminator.
  o.file_name = o.file_name_field;
  o.capacity = sizeof o.file_name_field - 1;
  if (value == nullptr || *value == 0 || pliParseFileOptions(variable.c_str(), &o) == 0 ||
      !(o.f1 & 0x02)) {
    sort_error(missing);
    return missing;
  }
  std::strcpy(name, o.file_name);
  if (std::strchr(name, '\'') != nullptr) {
    sort_error(missing); // the command cannot quote this name
    return missing;
  }
  *size = o.lrecl;
  *type = o.type;
  if (delimited != nullptr)
    *delimited = (o.option2 & 0x40) ? 1 : 0;
  // Size and type are stored before these checks, so the caller's variables may be changed even
  // when the lookup fails.
  if (o.lrecl == 0) {
    sort_error(12);
    return 12;
  }
  if (o.type == 0) {
    sort_error(13);
    return 13;
  }
  return 0;
}

// Accepts a leading blank, SORT, and FIELDS=( with groups of start, length, type and order. From "
// SORT FIELDS=(1,10,CH,A,21,4,BI,D)" come two keys: 1,10 with type 1 and order 1, and 21,4 with
// type 5 and order -1. The caller's array must hold kMaxKeys entries.
int32_t pliSortParseSortStatement(const void *statement, const PLI_DESCRIPTOR *descriptor,
                                  PLI_SORT_KEY *keys, int32_t *count) {
  const std::string s = pli::operand_ascii(statement, descriptor);
  *count = 0;
  auto fail = [](int32_t subcode) {
    sort_error(subcode);
    return subcode;
  };
  if (s.empty() || s[0] != ' ')
    return fail(14);
  size_t at = s.find_first_not_of(' ');
  if (at == std::string::npos || s.compare(at, 4, "SORT") != 0 || at + 4 >= s.size() ||
      s[at + 4] != ' ')
    return fail(14);
  at = s.find_first_not_of(' ', at + 4);
  if (at == std::string::npos || s.compare(at, 8, "FIELDS=(") != 0)
    return fail(14);
  at += 8;
  auto number = [&](int32_t &value) {
    // A number needs at least a digit, its comma and something after it.
    if (s.size() - at < 3)
      return false;
    size_t digits = 0;
    value = 0;
    // Five digits at most keep the value at 99999 or below, so it cannot overflow; a sixth digit
    // stands where the comma must be and fails the statement.
    while (at < s.size() && is_digit(s[at]) && digits < 5) {
      value = value * 10 + (s[at] - '0');
      ++at, ++digits;
    }
    if (digits == 0 || at >= s.size() || s[at] != ',')
      return false;
    ++at;
    return true;
  };
  for (;;) {
    // Tested before the slot is touched, so a seventeenth key gives subcode 15 instead of running
    // past the array.
    if (*count == kMaxKeys)
      return fail(15);
    PLI_SORT_KEY &k = keys[*count];
    k = {};
    if (!number(k.start) || !number(k.length))
      return fail(16);
    static const char *const kTypes[] = {"CH", "ZD", "PD", "FI", "BI"};
    k.type = 0;
    for (int i = 0; i < 5 && at + 2 <= s.size(); ++i)
      if (s.compare(at, 2, kTypes[i]) == 0)
        k.type = static_cast<int16_t>(i + 1);
    if (k.type == 0)
      return fail(18);
    at += 2;
    if (at >= s.size() || s[at] != ',')
      return fail(16);
    ++at;
    if (at >= s.size() || (s[at] != 'A' && s[at] != 'D'))
      return fail(19);
    k.order = s[at] == 'A' ? 1 : -1;
    ++at;
    // The sequence remembers the written order, from 1, because the keys are later sorted by
    // position. The count grows only when a key is complete.
    k.sequence = ++*count;
    // The closing parenthesis ends the parse; text after it is not looked at.
    if (at < s.size() && s[at] == ')')
      return 0;
    if (at >= s.size() || s[at] != ',')
      return fail(16);
    ++at;
  }
}

// Accepts a leading blank, RECORD, TYPE=F or TYPE=V, a comma, and an optional LENGTH=(n). The
// length stays -1 when LENGTH is absent, which prepare relies on to refuse it for the E15 entries.
int32_t pliSortParseRecordStatement(const void *statement, const PLI_DESCRIPTOR *descriptor,
                                    char *record_type, int32_t *length) {
  const std::string s = pli::operand_ascii(statement, descriptor);
  *length = -1;
  auto fail = [](int32_t subcode) {
    sort_error(subcode);
    return subcode;
  };
  if (s.empty() || s[0] != ' ')
    return fail(2);
  size_t at = s.find_first_not_of(' ');
  if (at == std::string::npos || s.compare(at, 6, "RECORD") != 0 || at + 6 >= s.size() ||
      s[at + 6] != ' ')
    return fail(2);
  at = s.find_first_not_of(' ', at + 6);
  if (at == std::string::npos || s.compare(at, 5, "TYPE=") != 0)
    return fail(2);
  at += 5;
  if (at >= s.size() || (s[at] != 'F' && s[at] != 'V'))
    return fail(3);
  *record_type = s[at++];
  if (at >= s.size() || s[at] != ',' || at + 1 >= s.size())
    return fail(4);
  ++at;
  // A blank right after the comma means that no LENGTH follows, which is valid here.
  if (s[at] == ' ')
    return 0;
  // The subtraction is reached only when all eight characters matched, so it cannot wrap below
  // zero. LENGTH=(80) at the very end of the text just leaves the three characters required.
  if (s.compare(at, 8, "LENGTH=(") != 0 || s.size() - (at + 8) < 3)
    return fail(4);
  at += 8;
  int32_t value = 0;
  size_t digits = 0;
  while (at < s.size() && is_digit(s[at]) && digits < 5)
    value = value * 10 + (s[at++] - '0'), ++digits;
  // Only the first length is used; after a comma the rest of the list is not examined.
  if (digits == 0 || at >= s.size() || (s[at] != ')' && s[at] != ','))
    return fail(5);
  *length = value;
  return 0;
}

// Neighbours change places only when strictly out of order, so keys with equal values keep their
// relative order. An empty or single-key list is left as it is.
void pliSortOrderKeys(PLI_SORT_KEY *keys, int32_t count, int32_t by_sequence) {
  for (int32_t pass = 0; pass < count; ++pass)
    for (int32_t i = 0; i + 1 < count; ++i) {
      const int32_t a = by_sequence ? keys[i].sequence : keys[i].start;
      const int32_t b = by_sequence ? keys[i + 1].sequence : keys[i + 1].start;
      if (a > b)
        std::swap(keys[i], keys[i + 1]);
    }
}

} // extern "C"

void pliSortBuildCommand(std::string *command, PLI_SORT_KEY *keys, int32_t count, char record_type,
                         int32_t size, int32_t type, int32_t delimited) {
  // Fields are numbered from left to right in the record, so the keys must be in order of start
  // position first. Below, p is the position just after the last field and n the number of that
  // field.
  pliSortOrderKeys(keys, count, 0);
  int32_t p = 1;
  int32_t n = 0;
  if (delimited) {
    append(*command, "-s sort ");
    for (int32_t i = 0; i < count; ++i) {
      if (keys[i].start != p) {
        // A gap before the key counts as one field here, however wide it is. Keys 1,5 and 11,5 get
        // fields 1 and 3.
        ++n;
        p = keys[i].start + keys[i].length;
      } else {
        p += keys[i].length;
      }
      keys[i].field = ++n;
    }
  } else {
    append(*command, "-s sort -x 'format");
    if (record_type == 'V') {
      append(*command, " rlength2x ");
      // The record length takes field 1, so a key at position 1 becomes field 2.
      n = 1;
    }
    for (int32_t i = 0; i < count; ++i) {
      if (keys[i].start != p) {
        // Bytes between keys get a filler field of their own. Keys 1,10,CH and 21,4,BI with size
        // 80 give char 10, bin 10, bin 4 and bin 56, and the keys are fields 1 and 3.
        append(*command, " bin " + std::to_string(keys[i].start - p));
        p = keys[i].start + keys[i].length;
        ++n;
      } else {
        p += keys[i].length;
      }
      static const char *const kWords[] = {nullptr,   " char ", " zoned ", " packed ",
                                           " fixed ", " bin ",  " float "};
      // Entry 0 of the table is null, so the range test must come before the lookup.
      if (keys[i].type >= 1 && keys[i].type <= 6)
        append(*command, kWords[keys[i].type] + std::to_string(keys[i].length));
      keys[i].field = ++n;
    }
    if (type == 3)
      append(*command, " char 2");
    else if (type == 1)
      append(*command, " char 1");
    // The last filler covers positions p to size: 80 - 25 + 1 = 56 in the example above. Nothing
    // is added when the last key ends at the record's end, as p is then size + 1.
    if (size != 0 && size - p >= 0)
      append(*command, " bin " + std::to_string(size - p + 1));
    append(*command, "' ");
  }
  // Back to the written order, so that the -k options follow the SORT statement's order of
  // importance. A descending key gets an r, as in -k 3,3r.
  pliSortOrderKeys(keys, count, 1);
  for (int32_t i = 0; i < count; ++i)
    append(*command, "-k " + std::to_string(keys[i].field) + "," + std::to_string(keys[i].field) +
                         (keys[i].order < 0 ? "r" : "") + " ");
}

extern "C" {

namespace {

// The steps shared by the four entries: the prefix, the two statements and
// the command's key part.
struct Statements {
  // Four characters and the terminator, since the prefix is joined to other text as a C string.
  char prefix[5];
  PLI_SORT_KEY keys[kMaxKeys];
  int32_t count = 0;
  char record_type = 'F';
  int32_t length = -1;
};

// The return code starts as 16; false when a statement was not usable (with
// E15, LENGTH is required).
bool prepare(Statements &s, const void *sort_statement, const void *record_statement,
             const PLI_DESCRIPTOR *descriptors, int prefix_index, const void *prefix_argument,
             bool need_length, int32_t *return_code) {
  *return_code = 16;
  // Descriptors 0 and 1 belong to the two statements. The prefix's index depends on how many exits
  // come before it in the entry's parameters: 4 with none, 5 with one and 6 with two.
  pliSortPrefix(prefix_argument, &descriptors[prefix_index], s.prefix);
  if (pliSortParseSortStatement(sort_statement, &descriptors[0], s.keys, &s.count) != 0 ||
      pliSortParseRecordStatement(record_statement, &descriptors[1], &s.record_type, &s.length) !=
          0)
    return false;
  // Catches both a missing LENGTH, left at -1, and LENGTH=(0).
  if (need_length && s.length <= 0) {
    sort_error(4);
    return false;
  }
  return true;
}

} // namespace

// Sorts records supplied by E15 into the output file. That file is looked up before the exit runs
// because its size and type also shape the work file.
void ORXPBSRB(const void *sort_statement, const void *record_statement, const void *,
              int32_t *return_code, PLI_SORT_EXIT e15, const void *prefix_argument, const void *,
              const void *, const PLI_DESCRIPTOR *descriptors) {
  Statements s;
  if (!prepare(s, sort_statement, record_statement, descriptors, 5, prefix_argument, true,
               return_code))
    return;
  char output[1024];
  int32_t out_size = 0, out_type = 0;
  if (pliSortFindFile(s.prefix, 1, output, &out_size, &out_type, nullptr) != 0)
    return;
  std::string command;
  pliSortBuildCommand(&command, s.keys, s.count, s.record_type, s.length, out_type, 0);
  const std::string work = std::string(s.prefix) + ".wrk";
  append(command, " -o " + quoted(output) + " " + quoted(work));
  // When E15 ends the sort, the library is not called and the return code set by prepare, 16,
  // stands.
  if (e15_phase(g_work_b, work, out_size, type_name(out_type), e15, "ORXPSRTB") == 16)
    return;
  *return_code = run_sort(command);
}

// Sorts the input file into a work file and hands the result to E35. LENGTH is not required, since
// the record size comes from the file definition.
void ORXPBSRC(const void *sort_statement, const void *record_statement, const void *,
              int32_t *return_code, PLI_SORT_EXIT e35, const void *prefix_argument, const void *,
              const void *, const PLI_DESCRIPTOR *descriptors) {
  Statements s;
  if (!prepare(s, sort_statement, record_statement, descriptors, 5, prefix_argument, false,
               return_code))
    return;
  char input[1024];
  int32_t in_size = 0, in_type = 0, delimited = 0;
  if (pliSortFindFile(s.prefix, 0, input, &in_size, &in_type, &delimited) != 0)
    return;
  std::string command;
  pliSortBuildCommand(&command, s.keys, s.count, s.record_type, in_size, in_type, delimited);
  const std::string work = std::string(s.prefix) + ".wrk";
  append(command, " -o " + quoted(work) + " " + quoted(input));
  *return_code = run_sort(command);
  // E35 sees records only after a successful sort; from then on its outcome replaces the sort's
  // return code.
  if (*return_code == 0)
    *return_code = pliSortFeedE35(work.c_str(), in_size, in_type, &e35);
}

// Takes records from E15 and gives them to E35, with two work files between: .wk1 is the sort's
// input and .wk2 its output. No file definition is consulted, so RECORD alone decides size and
// format.
void ORXPBSRD(const void *sort_statement, const void *record_statement, const void *,
              int32_t *return_code, PLI_SORT_EXIT e15, PLI_SORT_EXIT e35,
              const void *prefix_argument, const void *, const void *,
              const PLI_DESCRIPTOR *descriptors) {
  Statements s;
  if (!prepare(s, sort_statement, record_statement, descriptors, 6, prefix_argument, true,
               return_code))
    return;
  const bool fixed = s.record_type == 'F';
  // LENGTH for V records includes the two-byte prefix, which is not part of the data: LENGTH=(82)
  // gives a size of 80.
  const int32_t size = fixed ? s.length : s.length - 2;
  std::string command;
  // The command gets the full length, the work files the data size. The type number here, the word
  // given to e15_phase and the number given to pliSortFeedE35 must all describe the same format.
  pliSortBuildCommand(&command, s.keys, s.count, s.record_type, s.length, fixed ? 5 : 7, 0);
  const std::string in = std::string(s.prefix) + ".wk1", out = std::string(s.prefix) + ".wk2";
  append(command, " -o " + quoted(out) + " " + quoted(in));
  if (e15_phase(g_work_d, in, size, fixed ? "fixed" : "varls", e15, "ORXPSRTD") == 16)
    return;
  *return_code = run_sort(command);
  if (*return_code == 0)
    *return_code = pliSortFeedE35(out.c_str(), size, fixed ? 5 : 7, &e35);
}

// Sorts file to file without exits. Both definitions must be found before the library is called;
// the command's layout comes from the input file.
void ORXPBSRA(const void *sort_statement, const void *record_statement, const void *,
              int32_t *return_code, const void *prefix_argument, const void *, const void *,
              const PLI_DESCRIPTOR *descriptors) {
  Statements s;
  if (!prepare(s, sort_statement, record_statement, descriptors, 4, prefix_argument, false,
               return_code))
    return;
  char input[1024], output[1024];
  int32_t in_size = 0, in_type = 0, delimited = 0, out_size = 0, out_type = 0;
  if (pliSortFindFile(s.prefix, 0, input, &in_size, &in_type, &delimited) != 0 ||
      pliSortFindFile(s.prefix, 1, output, &out_size, &out_type, nullptr) != 0)
    return;
  std::string command;
  pliSortBuildCommand(&command, s.keys, s.count, s.record_type, in_size, in_type, delimited);
  append(command, " -o " + quoted(output) + " " + quoted(input));
  *return_code = run_sort(command);
}

// Returns 0 after the last record, or 16 when the file cannot be opened or E35 asks to stop. The
// size and type must match how the work file was written, because they decide where each record
// ends.
int32_t pliSortFeedE35(const char *path, int32_t size, int32_t type, const PLI_SORT_EXIT *e35) {
  FILE *work = std::fopen(path, "rb");
  if (work == nullptr)
    return 16;
  // The two extra bytes are for a text line's newline and the terminator that fgets adds.
  std::string record(static_cast<size_t>(size) + 2, '\0');
  int32_t result = 0;
  for (;;) {
    size_t n = 0;
    if (type == 5) {
      n = std::fread(record.data(), 1, static_cast<size_t>(size), work);
      // A short read ends the loop, so an incomplete last record is not passed to the exit.
      if (n < static_cast<size_t>(size))
        break;
    } else if (type == 7) {
      uint8_t head[2];
      if (std::fread(head, 1, 2, work) != 2)
        break;
      // The prefix is low byte first: 0x50, 0x00 is 80. A record longer than the buffer makes it
      // grow before the read.
      const size_t want = head[0] | (head[1] << 8);
      if (want > record.size())
        record.resize(want);
      n = std::fread(record.data(), 1, want, work);
      if (n < want)
        break;
    } else {
      if (std::fgets(record.data(), size + 2, work) == nullptr)
        break;
      n = std::strlen(record.c_str());
      // The line ending is not part of the record: ABC with carriage return and newline goes from
      // 5 to 3 characters.
      if (n > 0 && record[n - 1] == '\n')
        --n;
      if (n > 0 && record[n - 1] == '\r')
        --n;
    }
    // The exit works on its own copy, so what it changes there does not reach the read buffer.
    std::string copy(record.data(), n);
    PLI_DESCRIPTOR d{};
    d.str.cls = 2;
    d.str.form = PLI_FORM_CHAR;
    d.str.flags = 2;
    // Only the low 15 bits are kept, so the descriptor's length is never above 32767.
    d.str.length = static_cast<uint32_t>(n & 0x7FFF);
    // Only fixed records are passed by locator, and only when the exit's linkage asks for it;
    // otherwise the data and its descriptor are separate arguments.
    if ((e35->linkage & 0x100) && type == 5) {
      const void *locator[2] = {copy.data(), &d};
      reinterpret_cast<PLI_SORT_E35_LOCATOR>(e35->entry)(locator, e35->environment);
    } else {
      reinterpret_cast<PLI_SORT_E35>(e35->entry)(copy.data(), &d, e35->environment);
    }
    // A return code up to 8 continues with the next record; anything higher stops the loop and
    // becomes 16. The break still leads to fclose.
    if (ORXPBRCG() > 8) {
      result = 16;
      break;
    }
  }
  std::fclose(work);
  return result;
}

// Sets an environment variable from NAME=value and returns 0, or 1 when the system refuses. The
// split is at the first equals sign, so A=B=C sets A to B=C. Without an equals sign the whole text
// is the name and the value is empty.
int32_t ORXPBPTE(const char *text) {
  const std::string all = text != nullptr ? text : "";
  const size_t equal = all.find('=');
  const std::string name = all.substr(0, equal);
  const std::string value = equal == std::string::npos ? std::string() : all.substr(equal + 1);
  return SetEnvironmentVariableA(name.c_str(), value.c_str()) ? 0 : 1;
}

} // extern "C"
