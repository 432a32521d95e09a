// A keyed record manager for tests, built twice: as the ISAM library
// ORXWS20F and, with KEYED_BTRIEVE, as the Btrieve interface ORXWSBV. Records
// live in memory in key order and are written to the file after every change
// (so the file system sees the file); every call is noted in a trace, and a
// test can make chosen calls answer a chosen status.
#include "pli_keyed.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef KEYED_BTRIEVE
#define ENTRY_NAME ORXWSBV
// Both builds use the same names with their own numbers, so perform() needs no conditional code.
enum Op : uint16_t {
  kOpen = 0,
  kClose = 1,
  kInsert = 2,
  kUpdate = 3,
  kDelete = 4,
  kEqual = 5,
  kNext = 6,
  kPrevious = 7,
  kGreaterEqual = 9,
  kFirst = 12,
  kLast = 13,
  kCreate = 14,
  kStat = 15,
};
constexpr int kRecordLengthAt = 0, kRecordLengthSize = 2, kFlagsAt = 10, kKeyPositionAt = 16,
              kKeyLengthAt = 18;
#else
#define ENTRY_NAME ORXWS20F
enum Op : uint16_t {
  kOpen = 5,
  kClose = 1,
  kInsert = 4,
  kUpdate = 7,
  kDelete = 3,
  kEqual = 11,
  kNext = 23,
  kPrevious = 25,
  kGreaterEqual = 13,
  kFirst = 21,
  kLast = 22,
  kCreate = 2,
  kStat = 6,
};
constexpr int kRecordLengthAt = 8, kRecordLengthSize = 4, kFlagsAt = 20, kKeyPositionAt = 24,
              kKeyLengthAt = 26;
#endif

constexpr int16_t kOk = 0, kBadOperation = 1, kNotOpen = 3, kNotFound = 4, kDuplicate = 5,
                  kEndOfFile = 9, kNoFile = 12, kBadLength = 22;

// The specification block is kept byte for byte, because kStat hands it back and save() writes it
// at the head of the file.
struct File {
  char specification[PLI_KEYED_SPECIFICATION] = {};
  // Maps the key bytes to the whole record, key included. The map's order is what the first, next
  // and previous reads walk.
  std::map<std::string, std::string> records;
  int key_position = 0; // zero-based
  int key_length = 0;
};

struct Open {
  std::string path;
  std::shared_ptr<File> file;
  // A key is held rather than an iterator, so the position still means something after its record
  // is deleted.
  std::string current; // key of the current record
  bool positioned = false;
};

std::map<std::string, std::shared_ptr<File>> g_files;
// Entries are not removed on close. The caller's position block holds an index into this vector
// plus one, and removal would shift the others.
std::vector<std::unique_ptr<Open>> g_opens;
std::string g_trace;
// Forced answers: operation -> statuses, used in order.
std::map<int, std::vector<int16_t>> g_forced;

// Copies the bytes because the field need not be aligned. The unsigned type keeps values above
// 32767 positive.
int get16(const char *p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void parse_specification(File &f) {
  // The block counts key positions from 1, so a stored 1 becomes offset 0.
  f.key_position = get16(f.specification + kKeyPositionAt) - 1;
  f.key_length = get16(f.specification + kKeyLengthAt);
}

// File layout: the file-specification block, then per record a 4-byte length and the bytes.
void save(const std::string &path, const File &f) {
  // Each save rewrites the whole file. A 10-byte record takes 14 bytes after the specification
  // block, with its length in the machine's byte order.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(f.specification, sizeof f.specification);
  for (const auto &[key, record] : f.records) {
    const auto n = static_cast<uint32_t>(record.size());
    out.write(reinterpret_cast<const char *>(&n), 4);
    out.write(record.data(), static_cast<std::streamsize>(n));
  }
}

std::shared_ptr<File> load(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return nullptr;
  auto f = std::make_shared<File>();
  // A file shorter than the specification block counts as unreadable, and kOpen then answers
  // kNoFile.
  if (!in.read(f->specification, sizeof f->specification))
    return nullptr;
  parse_specification(*f);
  uint32_t n;
  // Ends at the end of the file or at a record cut short, keeping the records read so far.
  while (in.read(reinterpret_cast<char *>(&n), 4)) {
    std::string record(n, '\0');
    if (!in.read(record.data(), n))
      break;
    // A record must reach the end of its key to be stored. With offset 4 and length 8 it needs at
    // least 12 bytes.
    if (static_cast<int>(record.size()) >= f->key_position + f->key_length)
      f->records[record.substr(static_cast<size_t>(f->key_position),
                               static_cast<size_t>(f->key_length))] = record;
  }
  return f;
}

std::string printable(const void *data, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(static_cast<const char *>(data)[i]);
    // The backslash is escaped too, as \x5C, so an escape in the trace cannot be confused with
    // record text.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    }
  }
  return s;
}

Open *open_of(void *position) {
  uint32_t index;
  // The first four bytes of the position block are the index plus one. Zero means not open, which
  // is what kClose writes there.
  std::memcpy(&index, position, 4);
  return index >= 1 && index <= g_opens.size() ? g_opens[index - 1].get() : nullptr;
}

// Hands the current record out: data and key.
int16_t deliver(Open &o, std::map<std::string, std::string>::iterator at, char *data,
                int32_t *length, char *key) {
  // Running off the end leaves current and positioned as they were.
  if (at == o.file->records.end())
    return kEndOfFile;
  const std::string &record = at->second;
  // The position moves before the length check, so a record too long for the buffer still becomes
  // current. The caller then gets the first *length bytes with kBadLength, and *length stays
  // unchanged.
  o.current = at->first;
  o.positioned = true;
  std::memcpy(key, at->first.data(), at->first.size());
  if (static_cast<int32_t>(record.size()) > *length) {
    std::memcpy(data, record.data(), static_cast<size_t>(*length));
    return kBadLength;
  }
  std::memcpy(data, record.data(), record.size());
  *length = static_cast<int32_t>(record.size());
  return kOk;
}

int16_t perform(uint16_t op, void *position, char *data, int32_t *length, char *key) {
  // For kCreate and kOpen the key is a zero-terminated path. Both come before the position lookup,
  // since there is no open file yet. kCreate writes the file but opens nothing.
  if (op == kCreate) {
    auto f = std::make_shared<File>();
    std::memcpy(f->specification, data, sizeof f->specification);
    parse_specification(*f);
    g_files[key] = f;
    save(key, *f);
    return kOk;
  }
  if (op == kOpen) {
    // Reads the file from disk even if g_files already knows the path, so each open works on its
    // own File.
    std::shared_ptr<File> f = load(key);
    if (f == nullptr)
      return kNoFile;
    g_files[key] = f;
    g_opens.push_back(std::make_unique<Open>(Open{key, f, {}, false}));
    const auto index = static_cast<uint32_t>(g_opens.size());
    std::memcpy(position, &index, 4);
    return kOk;
  }
  Open *o = open_of(position);
  if (o == nullptr)
    return kNotOpen;
  File &f = *o->file;
  auto &records = f.records;
  const auto k = static_cast<size_t>(f.key_length);
  switch (op) {
  case kClose:
    std::memset(position, 0, 4);
    return kOk;
  case kStat:
    // The specification is delivered even when the file is empty and the status is kEndOfFile.
    std::memcpy(data, f.specification, sizeof f.specification);
    *length = static_cast<int32_t>(sizeof f.specification);
    return records.empty() ? kEndOfFile : kOk;
  case kFirst:
    return deliver(*o, records.begin(), data, length, key);
  case kLast:
    // std::prev needs a non-empty map, so the empty file is answered first.
    return records.empty() ? kEndOfFile : deliver(*o, std::prev(records.end()), data, length, key);
  case kEqual: {
    // Takes exactly k bytes of key, so a key may contain zero bytes.
    auto at = records.find(std::string(key, k));
    return at == records.end() ? kNotFound : deliver(*o, at, data, length, key);
  }
  case kGreaterEqual:
    return deliver(*o, records.lower_bound(std::string(key, k)), data, length, key);
  case kNext: {
    if (!o->positioned)
      return deliver(*o, records.begin(), data, length, key);
    // upper_bound also works when the current record is gone. With keys A and C left and current
    // at the deleted B, the next record is C.
    return deliver(*o, records.upper_bound(o->current), data, length, key);
  }
  case kPrevious: {
    // Without a position the walk starts behind the last record. Otherwise lower_bound finds the
    // current key or the gap it left, and the record before that is delivered. Comparing with
    // begin() covers the empty file as well.
    auto at = o->positioned ? records.lower_bound(o->current) : records.end();
    return at == records.begin() ? kEndOfFile : deliver(*o, std::prev(at), data, length, key);
  }
  case kInsert:
  case kUpdate: {
    // The key is cut out of the record, so the record must reach the key's end.
    if (*length < f.key_position + f.key_length)
      return kBadLength;
    std::string record(data, static_cast<size_t>(*length));
    const std::string record_key = record.substr(static_cast<size_t>(f.key_position), k);
    if (op == kInsert) {
      if (records.count(record_key) != 0)
        return kDuplicate;
    } else if (!o->positioned || records.count(o->current) == 0 || record_key != o->current) {
      return kNotFound;
    }
    records[record_key] = record;
    o->current = record_key;
    o->positioned = true;
    std::memcpy(key, record_key.data(), k);
    save(o->path, f);
    return kOk;
  }
  case kDelete:
    // current and positioned survive the erase, so a following kNext continues from the gap, while
    // a second kDelete finds nothing.
    if (!o->positioned || records.erase(o->current) == 0)
      return kNotFound;
    save(o->path, f);
    return kOk;
  default:
    return kBadOperation;
  }
}

} // namespace

extern "C" {

int16_t ENTRY_NAME(uint16_t operation, void *position, void *data, int32_t *data_length, void *key,
                   int16_t key_number) {
  const Open *o = open_of(position);
  // The key length comes from the open file. With no open file it is 0, so the trace reads nothing
  // from key.
  const size_t k = o != nullptr ? static_cast<size_t>(o->file->key_length) : 0;
  std::ostringstream line;
  line << operation;
  if (operation == kInsert || operation == kUpdate)
    line << " " << printable(data, static_cast<size_t>(*data_length));
  else if (operation == kEqual || operation == kGreaterEqual)
    line << " " << printable(key, k);
  else if (operation == kOpen || operation == kCreate)
    line << " #" << key_number;
  g_trace += line.str() + "\n";
  // The call is already in the trace here, so forced calls show up too. Forcing 0 and then 5 on an
  // operation lets its first call work and makes the second answer 5.
  auto forced = g_forced.find(operation);
  if (forced != g_forced.end() && !forced->second.empty()) {
    const int16_t status = forced->second.front();
    forced->second.erase(forced->second.begin());
    if (status != kOk)
      return status;
  }
  return perform(operation, position, static_cast<char *>(data), data_length,
                 static_cast<char *>(key));
}

// Test controls: the trace, and statuses the next calls of an operation
// answer instead of doing their work (0 lets one call do its work).
const char *fakeKeyedTrace() { return g_trace.c_str(); }
// Files and open positions stay, so a test can clear the trace in the middle of a run.
void fakeKeyedClear() {
  g_trace.clear();
  g_forced.clear();
}
void fakeKeyedForce(int operation, int16_t status) { g_forced[operation].push_back(status); }
// The stored records of a file, each followed by a line end.
const char *fakeKeyedRecords(const char *path) {
  static std::string text;
  text.clear();
  // g_files holds the File of the latest create or open of the path. An unknown path gives an
  // empty text. The returned pointer is good until the next call.
  auto f = g_files.find(path);
  if (f != g_files.end())
    for (const auto &[key, record] : f->second->records)
      text += printable(record.data(), record.size()) + "\n";
  return text.c_str();
}

} // extern "C"
