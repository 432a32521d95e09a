// File built-in functions: attributes and options of an open file by
// keyword, the byte built-ins of TYPE(U) files and the comparison of FILE
// values.
#include "orxws20.h"
#include "pli_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kKeywordWidth = 16;

bool has(uint32_t a, uint32_t bit) { return (a & bit) != 0; }

// ERROR 1010 for the file.
void query_error(const PLI_FILE_DCL *file) { ORXPERRF(PLI_ERROR, 227, 10, file); }

// The open block of the file (the file's cell word then points at it), or
// null after ERROR.
PLI_FCB *open_block(PLI_FILE_DCL *file) {
  // The search goes through whatever block the file has now, and found stays 0 if nothing matches.
  // Closed files, reported as 2, end in the ERROR as well.
  PLI_FIND_REQUEST find{file, nullptr, 0};
  pliFileCall(pliFileBlock(file), PLI_OP_FIND, &find);
  if (find.found != 1) {
    query_error(file);
    return nullptr;
  }
  file->cell = find.cell;
  return reinterpret_cast<PLI_FCB *>(*find.cell);
}

// The keyword upper-cased and blank-filled to 16 characters; empty when it is
// longer and not blank after the 16th character.
std::string keyword_of(const char *text, int32_t length) {
  if (length < 0)
    length = 0;
  std::string k(static_cast<size_t>(length), ' ');
  pliUppercase(k.data(), text, length);
  // Blanks past the 16th character do no harm: "CTLASA" filled to 20 characters is cut to 16 and
  // then stripped to "CTLASA". The result has no trailing blanks, so it can be compared directly
  // with the literals. Text that is too long becomes empty, which matches no keyword and so ends
  // in the ERROR.
  if (k.size() > kKeywordWidth) {
    if (k.find_first_not_of(' ', kKeywordWidth) != std::string::npos)
      return {};
    k.resize(kKeywordWidth);
  }
  while (!k.empty() && k.back() == ' ')
    k.pop_back();
  return k;
}

// The access method codes have their names in the AMTHD answer of ORXPBFDW: 0x20 is FSYS, 0x24
// RDX, 0x2C BTRIEVE and 0x30 ISAM.
bool native(const PLI_FCB *fcb) { return fcb->access_method == 0x20; }
bool keyed_manager(const PLI_FCB *fcb) {
  return fcb->access_method == 0x24 || fcb->access_method == 0x2C || fcb->access_method == 0x30;
}

// In a block with a name this slot holds the address of text, not a function. If it still equals
// the entry in ORXBOFC1 no name was set, and reading it as text would read code.
const char *full_name(const PLI_FCB *fcb) {
  const auto entry = fcb->head.operations[(PLI_OP_FULL_NAME - PLI_OP_INVALID) / 4];
  if (entry == ORXBOFC1.operations[(PLI_OP_FULL_NAME - PLI_OP_INVALID) / 4])
    return nullptr;
  return reinterpret_cast<const char *>(entry);
}

// The byte stream of a TYPE(U) file, or -1 after ERROR.
int byte_stream(PLI_FILE_DCL *file, PLI_FCB *&fcb) {
  fcb = open_block(file);
  if (fcb == nullptr)
    return -1;
  if (fcb->type != 13) {
    query_error(file);
    return -1;
  }
  // The handle is asked for through the block's own query operation; kind 2 is the one that
  // returns it.
  intptr_t handle = 0;
  PLI_QUERY_REQUEST q{0, file, &handle, 2};
  pliFileCall(&fcb->head, PLI_OP_QUERY, &q);
  return static_cast<int>(handle);
}

} // namespace

extern "C" {

// Returns 0 for equal and 1 for different. A declaration equals itself whatever its attributes,
// while two separate declarations are equal if their names match and both are EXTERNAL. A null
// file or a missing name makes them different.
int32_t ORXPBFCM(const PLI_FILE_DCL *a, const PLI_FILE_DCL *b) {
  if (a == b)
    return 0;
  if (a == nullptr || b == nullptr || a->name == nullptr || b->name == nullptr)
    return 1;
  int16_t la, lb;
  std::memcpy(&la, a->name, 2);
  std::memcpy(&lb, b->name, 2);
  const bool same_name = la == lb && (la <= 0 || std::memcmp(static_cast<const char *>(a->name) + 2,
                                                             static_cast<const char *>(b->name) + 2,
                                                             static_cast<size_t>(la)) == 0);
  return same_name && has(a->attributes, PLI_ATTR_EXTERNAL) && has(b->attributes, PLI_ATTR_EXTERNAL)
             ? 0
             : 1;
}

// A keyword is answered if the access method and organization fit it. Otherwise it falls through
// all the tests to the ERROR at the end, just like an unknown keyword, and the result is 0.
int32_t ORXPBFDI(PLI_FILE_DCL *file, const char *keyword, int32_t length) {
  PLI_FCB *fcb = open_block(file);
  if (fcb == nullptr)
    return 0;
  const std::string k = keyword_of(keyword, length);
  const uint8_t org = fcb->organization;
  // A file with organization 32 counts as relative here just when it is also KEYED; without that,
  // KEYLEN and KEYLOC are refused.
  const bool relative = org == 32 && has(fcb->attributes, PLI_ATTR_KEYED), indexed = org == 64;
  const bool rdx = fcb->access_method == 0x24;
  if (k == "BUFSIZE" && native(fcb))
    return fcb->buffer_size;
  if ((k == "DELAY" || k == "RETRY") && keyed_manager(fcb))
    return k == "DELAY" ? fcb->delay : fcb->retry_count;
  if (k == "FILESIZE" && native(fcb)) {
    const int fd = static_cast<int>(fcb->handle);
    // The size is found by moving to the end, which changes the position in the file. Output that
    // appends stays there, where its next data belongs; other files are set to byte 0.
    const off_t size = lseek(fd, 0, SEEK_END);
    const bool append_output =
        has(fcb->attributes, PLI_ATTR_OUTPUT) && (fcb->sharing_flags & 0x10) != 0;
    if (!append_output)
      lseek(fd, 0, SEEK_SET);
    return static_cast<int32_t>(size);
  }
  if (k == "KEYLEN" && keyed_manager(fcb) && (relative || indexed))
    return rdx || indexed ? fcb->key_length : fcb->key_length - 10;
  if (k == "KEYLOC" && keyed_manager(fcb) && (relative || indexed))
    return static_cast<int32_t>(fcb->key_position) + 1;
  if (k == "RECSIZE") {
    if (fcb->access_method == 0x2C || fcb->access_method == 0x30)
      return org == 32 ? fcb->logical_length - 10
             : indexed ? fcb->logical_length
                       : fcb->logical_length - 7;
    return fcb->logical_length;
  }
  query_error(file);
  return 0;
}

int32_t ORXPBFDT(PLI_FILE_DCL *file, const char *keyword, int32_t length) {
  PLI_FCB *fcb = open_block(file);
  if (fcb == nullptr)
    return 0;
  const std::string k = keyword_of(keyword, length);
  const bool stream = has(fcb->attributes, PLI_ATTR_STREAM);
  auto bit = [](uint8_t byte, uint8_t mask) { return (byte & mask) != 0 ? 1 : 0; };
  if (k == "APPEND" && native(fcb))
    return bit(fcb->sharing_flags, 0x10);
  // These three keywords apply to record files. For a STREAM file they match nothing further down
  // and end in the ERROR.
  if (!stream) {
    if (k == "BKWD")
      return bit(fcb->format_flags, 0x10);
    if (k == "DESCENDKEY")
      return bit(fcb->record_flags, 0x80);
    if (k == "GENKEY")
      return bit(fcb->format_flags, 0x80);
  }
  if (k == "CTLASA")
    return bit(fcb->format_flags, 0x08);
  if (k == "GRAPHIC")
    return bit(fcb->format_flags, 0x40);
  // A stream output file without PRINT answers 0, but for stream input or a record file the
  // question itself is an ERROR.
  if (k == "PRINT" && stream && has(fcb->attributes, PLI_ATTR_OUTPUT))
    return has(fcb->attributes, PLI_ATTR_PRINT) ? 1 : 0;
  if (k == "PROMPT")
    return bit(fcb->line_flags, 0x20);
  if (k == "SCALARVARYING")
    return bit(fcb->format_flags, 0x20);
  if (k == "SKIP0")
    return bit(fcb->line_flags, 0x40);
  if (k == "LRMSKIP")
    return bit(fcb->line_flags, 0x04);
  if (k == "DELIMIT")
    return bit(fcb->sharing_flags, 0x01);
  query_error(file);
  return 0;
}

// Writes the answer without a terminating null and returns its length, so the caller must use the
// length. The result area needs room for 255 characters, the size of a FILENAME answer. After an
// ERROR nothing is written and the length is 0.
int32_t ORXPBFDW(PLI_FILE_DCL *file, const char *keyword, int32_t length, char *result) {
  PLI_FCB *fcb = open_block(file);
  if (fcb == nullptr)
    return 0;
  const std::string k = keyword_of(keyword, length);
  const uint32_t a = fcb->attributes;
  std::string answer;
  bool ok = true;
  if (k == "ACCESS") {
    answer = has(a, PLI_ATTR_DIRECT) ? "DIRECT" : "SEQUENTIAL";
  } else if (k == "ACTION") {
    // UPDATE is tested first, so it wins if OUTPUT or INPUT is set as well.
    answer = has(a, PLI_ATTR_UPDATE)   ? "UPDATE"
             : has(a, PLI_ATTR_OUTPUT) ? "OUTPUT"
             : has(a, PLI_ATTR_INPUT)  ? "INPUT"
                                       : "";
    ok = !answer.empty();
  } else if (k == "AMTHD") {
    switch (fcb->access_method) {
    case 0x20:
      answer = "FSYS";
      break;
    case 0x24:
      answer = "RDX";
      break;
    case 0x2C:
      answer = "BTRIEVE";
      break;
    case 0x30:
      answer = "ISAM";
      break;
    default:
      ok = false;
    }
  } else if (k == "CHARSET") {
    answer = (fcb->sharing_flags & 0x40) ? "EBCDIC" : "ASCII";
  } else if (k == "FILENAME") {
    const char *name = full_name(fcb);
    // strnlen stops at 255 characters in case the name has no null before that. The answer is then
    // filled to exactly 255, so a file without a name gives 255 blanks.
    answer = name != nullptr ? std::string(name, strnlen(name, 255)) : std::string();
    while (!answer.empty() && answer.back() == ' ')
      answer.pop_back();
    answer.resize(255, ' ');
  } else if (k == "ORGANIZATION") {
    switch (fcb->organization) {
    case 0:
    case 128:
      answer = "CONSECUTIVE";
      break;
    case 16:
      answer = "REGIONAL1";
      break;
    case 32:
      answer = "RELATIVE";
      break;
    case 64:
      answer = "INDEXED";
      break;
    default:
      ok = false;
    }
  } else if (k == "PUTPAGE" && has(a, PLI_ATTR_PRINT)) {
    answer = (fcb->stream_flags & 0x20) ? "CR" : "NOCR";
  } else if (k == "RECFM") {
    answer = fcb->type == 5 ? "F" : fcb->type == 13 ? "U" : "V";
  } else if (k == "SHARE") {
    // The sharing mode is in bits 2 and 3 of the flags: 0x0C gives index 3, ALL. Index 2 has no
    // name and leads to the ERROR.
    static const char *const kShares[] = {"NONE", "READ", nullptr, "ALL"};
    const char *share = kShares[(fcb->sharing_flags >> 2) & 0x03];
    ok = share != nullptr;
    if (ok)
      answer = share;
  } else if (k == "TYPE") {
    answer = has(a, PLI_ATTR_STREAM) ? "STREAM" : "RECORD";
  } else if (k == "TYPEF" && native(fcb) && fcb->type >= 1 && fcb->type <= 13) {
    // Types count from 1 and the table from 0, so type 5 is FIXED and type 13 is U, in step with F
    // and U in RECFM. The range test before this keeps the index inside the table.
    static const char *const kTypes[] = {"LF", "LFEOF", "CRLF",  "CRLFEOF", "FIXED", "VMS", "VLS",
                                         "LL", "LLZZ",  "VLS44", "VMS44",   "LLLS",  "U"};
    answer = kTypes[fcb->type - 1];
  } else {
    ok = false;
  }
  if (!ok) {
    query_error(file);
    return 0;
  }
  std::memcpy(result, answer.data(), answer.size());
  return static_cast<int32_t>(answer.size());
}

int32_t ORXPBFRD(PLI_FILE_DCL *file, void *buffer, int32_t count) {
  PLI_FCB *fcb = nullptr;
  const int fd = byte_stream(file, fcb);
  if (fd < 0 || count <= 0)
    return 0;
  const ssize_t got = read(fd, buffer, static_cast<size_t>(count));
  // Fewer bytes than asked for, or a failed read, turns on the flag that query kind 1 reports.
  // Asking for 100 bytes with 40 left returns 40 and sets it. A count of zero or less returns
  // earlier and leaves it unchanged.
  if (got < count)
    fcb->state_flags |= 0x40;
  return got < 0 ? 0 : static_cast<int32_t>(got);
}

int32_t ORXPBFWR(PLI_FILE_DCL *file, const void *buffer, int32_t count) {
  PLI_FCB *fcb = nullptr;
  const int fd = byte_stream(file, fcb);
  if (fd < 0 || count <= 0)
    return 0;
  // The count returned can be smaller than the one asked for, so the caller has to compare them. A
  // failed write gives 0 and raises no ERROR here.
  const ssize_t written = write(fd, buffer, static_cast<size_t>(count));
  return written < 0 ? 0 : static_cast<int32_t>(written);
}

int32_t ORXPBFSK(PLI_FILE_DCL *file, int32_t offset, int32_t origin) {
  PLI_FCB *fcb = nullptr;
  const int fd = byte_stream(file, fcb);
  if (fd < 0)
    return -1;
  if (origin < -1 || origin > 1) {
    query_error(file);
    return -1;
  }
  // Origin -1 counts from the start, 0 from the current position and 1 from the end. Other values
  // were refused above with the ERROR.
  const int whence = origin == -1 ? SEEK_SET : origin == 0 ? SEEK_CUR : SEEK_END;
  if (lseek(fd, offset, whence) < 0)
    return -1;
  // After a successful move there may be data to read again, so the flag set by a short read is
  // cleared. A failed move returns before this and keeps it.
  fcb->state_flags &= static_cast<uint8_t>(~0x40);
  return 0;
}

int32_t ORXPBFTL(PLI_FILE_DCL *file) {
  PLI_FCB *fcb = nullptr;
  const int fd = byte_stream(file, fcb);
  if (fd < 0)
    return -1;
  // Moving by 0 from the current position reports it without changing it; if lseek fails, its -1
  // is passed on.
  return static_cast<int32_t>(lseek(fd, 0, SEEK_CUR));
}

} // extern "C"
