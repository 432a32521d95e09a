// A stand-in of the RDX record access library for tests: sequential,
// relative and keyed record files kept in memory, every call noted in a
// trace, and replies a test can make chosen entries answer.
#include "pli_rdx.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A failing entry returns just this value; the reason is one of the codes below, queued until
// RDXGetReplyMessage fetches it.
constexpr int32_t kFailed = 8;
enum : uint16_t {
  kNotFoundAtQuery = 4622,
  kNotFoundAtOpen = 4638,
  kEmpty = 4645,
  kEnd = 0x120B,
  kDuplicateNumber = 0x120A,
  kDuplicateKey = 0x1209,
  kOutside = 0x1224,
  kNoKey = 0x1225,
  kNoRecord = 0x1259,
  kBadCall = 0x124E,
};

// The contents of one file, shared by g_files and by each Open made of it, so a change through one
// handle is seen through the others.
struct File {
  int32_t file_class = 0, record_length = 0, length_class = 0, key_length = 0, key_position = 0;
  // Record n sits at index n - 1. An empty optional is a number without a record, which keeps the
  // later numbers in place.
  std::vector<std::optional<std::string>> numbered; // sequential and relative files
  // The map orders the keys by their bytes, and that order is the key sequence the positioning
  // entries follow.
  std::map<std::string, std::string> keyed;
};

// The cursor of one handle. Numbered files use position and keyed files key and at_end, while
// positioned serves both.
struct Open {
  std::shared_ptr<File> file;
  long position = 0;   // numbered files: the current record's number, 0 before the first
  std::string key;     // keyed files: the current record's key
  bool at_end = false; // keyed files: positioned after the last key
  // While this is false, a forward step starts before the first record and a backward step after
  // the last.
  bool positioned = false;
};

std::map<std::string, std::shared_ptr<File>> g_files;
// A handle is the index here plus one. Elements are not removed, so a handle number is not given
// out twice. An Open pointer holds only until the next RDXOpen, which may move the elements.
std::vector<Open> g_opens;
std::deque<uint16_t> g_replies;
// Codes are queued by entry name and used up one per call, in the order the test gave them.
std::map<std::string, std::deque<uint16_t>> g_forced;
std::string g_trace;

void note(const std::string &line) { g_trace += line + "\n"; }

// Queues the reason and hands back the failing result in one step, so that an entry can return it
// directly.
int32_t failing(uint16_t code) {
  g_replies.push_back(code);
  return kFailed;
}

// A reply forced by the test for this entry, or 0.
uint16_t forced(const char *entry) {
  auto f = g_forced.find(entry);
  if (f == g_forced.end() || f->second.empty())
    return 0;
  const uint16_t code = f->second.front();
  f->second.pop_front();
  return code;
}

// Handle 1 is g_opens[0]. Zero, a negative handle or one past the end gives null, which the
// callers answer with kBadCall.
Open *open_of(intptr_t handle) {
  return handle >= 1 && static_cast<size_t>(handle) <= g_opens.size() ? &g_opens[handle - 1]
                                                                      : nullptr;
}

// Writes one object: a 4-byte length that counts the header too, a 2-byte code point, then the
// data. It moves the pointer past the object, so a second call places the next object right
// behind. The copies go through memcpy because an object may start at an unaligned address.
void put_object(char *&at, uint16_t code_point, const std::string &data) {
  const auto length = static_cast<int32_t>(data.size() + PLI_RDX_HEADER);
  std::memcpy(at, &length, 4);
  std::memcpy(at + 4, &code_point, 2);
  std::memcpy(at + PLI_RDX_HEADER, data.data(), data.size());
  at += length;
}

// The reverse of put_object, without looking at the code point. A length no greater than the
// header gives an empty string instead of a negative size.
std::string object_data(const void *object) {
  int32_t length;
  std::memcpy(&length, object, 4);
  return std::string(static_cast<const char *>(object) + PLI_RDX_HEADER,
                     static_cast<size_t>(length > PLI_RDX_HEADER ? length - PLI_RDX_HEADER : 0));
}

enum Delivery { kRecord, kNumberAndRecord, kDigitsOnly };
// Delivers numbered record n: with the record-number object first when asked,
// or only the number's 10 characters.
int32_t deliver_number(Open &o, long n, void *buffer, Delivery delivery) {
  // The cursor moves in each of the three deliveries, so a step that asks only for the digits
  // still counts as a step.
  o.position = n;
  o.positioned = true;
  char *at = static_cast<char *>(buffer);
  const bool with_number = delivery == kNumberAndRecord;
  // The bare digits have no object header and no ending zero, as the buffer holds just 10 bytes.
  // Record 7 gives nine blanks and a 7.
  if (delivery == kDigitsOnly) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%10ld", n);
    std::memcpy(at, digits, 10);
    return 0;
  }
  if (with_number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%10ld", n);
    put_object(at, PLI_RDX_RECORD_NUMBER, digits);
  }
  // The slot must hold a record, as the optional is read without a test. step_numbered and
  // RDXSetRecNum check that before they call.
  put_object(at, PLI_RDX_RECORD, *o.file->numbered[static_cast<size_t>(n - 1)]);
  return 0;
}

int32_t deliver_key(Open &o, std::map<std::string, std::string>::iterator it, void *buffer) {
  // The end is answered before the cursor is touched, so the current key survives a failed step
  // and a step the other way goes on from it.
  if (it == o.file->keyed.end())
    return failing(kEnd);
  o.key = it->first;
  o.positioned = true;
  o.at_end = false;
  char *at = static_cast<char *>(buffer);
  put_object(at, PLI_RDX_RECORD, it->second);
  return 0;
}

std::string key_of(const File &f, const std::string &record) {
  // Key positions count from 1: position 3 and length 2 take the third and fourth characters,
  // substr(2, 2). substr throws when the record ends before the key starts, so RDXInsertRecKey
  // checks the length first.
  return record.substr(static_cast<size_t>(f.key_position - 1), static_cast<size_t>(f.key_length));
}

// Steps through numbered records that exist.
int32_t step_numbered(Open &o, int direction, void *buffer, Delivery delivery) {
  const auto &records = o.file->numbered;
  // Without a position the start lies just outside the records, 0 going forward or size + 1 going
  // backward, so that the first step lands on an end of the file.
  long n = o.positioned ? o.position : (direction > 0 ? 0 : static_cast<long>(records.size()) + 1);
  // Empty slots are passed over. With records 1 and 3 present and the cursor at 1, a forward step
  // skips 2 and delivers 3.
  for (n += direction; n >= 1 && n <= static_cast<long>(records.size()); n += direction)
    if (records[static_cast<size_t>(n - 1)])
      return deliver_number(o, n, buffer, delivery);
  // The cursor comes to rest outside the records. In a file of three full slots, a forward step
  // from 3 leaves it at 4, and a backward step from there delivers 3 again.
  o.position = n;
  o.positioned = true;
  return failing(kEnd);
}

// Makes the enclosing entry return early when the test has queued a code for it. It stands after
// note, so that the failed call is still traced, and before the work, so that files and cursors
// stay unchanged. An entry without it ignores forced codes.
#define GUARD(name)                                                                                \
  if (const uint16_t code = forced(name))                                                          \
  return failing(code)

} // namespace

extern "C" {

int32_t RDXQueryPathInfo(const char *name, int32_t, PLI_RDX_ATTRIBUTE *list, int32_t count) {
  note(std::string("RDXQueryPathInfo ") + name);
  GUARD("RDXQueryPathInfo");
  auto found = g_files.find(name);
  if (found == g_files.end())
    return failing(kNotFoundAtQuery);
  const File &f = *found->second;
  for (int32_t i = 0; i < count; ++i) {
    PLI_RDX_ATTRIBUTE &a = list[i];
    // The name comes with its own length, so it is compared by length and not up to a zero byte.
    const std::string attribute(a.name, a.name_length);
    // Set first and taken back in the last branch. An unknown name ends with status 0, and so does
    // .RDX_KEYDEF asked of a file that is not keyed; the call as a whole still succeeds.
    a.status = 1;
    if (attribute == ".RDX_FILCLS")
      a.value[0] = f.file_class;
    else if (attribute == ".RDX_RECLEN")
      a.value[0] = f.record_length;
    else if (attribute == ".RDX_RECLENCL")
      a.value[0] = f.length_class;
    else if (attribute == ".RDX_KEYDEF" && f.file_class == PLI_RDX_KEYED)
      a.value[0] = f.key_length, a.value[1] = f.key_position;
    else if (attribute == ".RDX_GETCP" || attribute == ".RDX_INSCP" || attribute == ".RDX_MODCP" ||
             attribute == ".RDX_DELCP")
      a.value[0] = PLI_RDX_CAPABLE;
    else
      a.status = 0;
  }
  return 0;
}

int32_t RDXDelete(const char *name, int32_t) {
  note(std::string("RDXDelete ") + name);
  // Only the name goes. An Open made earlier shares the File and can go on using its records.
  return g_files.erase(name) != 0 ? 0 : failing(kNotFoundAtQuery);
}

int32_t RDXCreateRecFile(const char *name, int32_t, int32_t record_length, int32_t length_class,
                         const int32_t *key, int32_t, int32_t initial, int32_t, int32_t, int32_t,
                         int32_t, int32_t file_class, int32_t) {
  // The line gives the name, class, record length, length class and initial count, then the key's
  // length and position if there is a key.
  note(std::string("RDXCreateRecFile ") + name + " " + std::to_string(file_class) + " " +
       std::to_string(record_length) + " " + std::to_string(length_class) + " " +
       std::to_string(initial) +
       (key ? " key " + std::to_string(key[0]) + "," + std::to_string(key[1]) : ""));
  GUARD("RDXCreateRecFile");
  auto f = std::make_shared<File>();
  f->file_class = file_class;
  f->record_length = record_length;
  f->length_class = length_class;
  // The key definition is a pair, length first and position second.
  if (key != nullptr)
    f->key_length = key[0], f->key_position = key[1];
  // A relative file starts with this many empty slots. RDXInsertRecNum does not add slots, so the
  // count also limits the numbers it accepts.
  if (file_class == PLI_RDX_RELATIVE)
    f->numbered.resize(static_cast<size_t>(initial));
  // An existing file of the same name is replaced without an error, while handles opened before
  // keep the old contents.
  g_files[name] = f;
  return 0;
}

int32_t RDXOpen(const char *name, intptr_t *handle, int32_t method, int32_t intent, int32_t sharing,
                int32_t, int32_t) {
  char line[64];
  std::snprintf(line, sizeof line, " 0x%X 0x%X %d", method, intent, sharing);
  note(std::string("RDXOpen ") + name + line);
  GUARD("RDXOpen");
  auto found = g_files.find(name);
  // A missing file has its own code here, different from the one RDXQueryPathInfo and RDXDelete
  // answer.
  if (found == g_files.end())
    return failing(kNotFoundAtOpen);
  Open o;
  o.file = found->second;
  // The handle is the size after the push, so the first open gets 1 and 0 never names an open
  // file.
  g_opens.push_back(o);
  *handle = static_cast<intptr_t>(g_opens.size());
  return 0;
}

int32_t RDXClose(intptr_t handle) {
  note("RDXClose");
  // The element stays in g_opens, because removing it would shift the handles that follow.
  return open_of(handle) != nullptr ? 0 : failing(kBadCall);
}

int32_t RDXGetReplyMessage(void *buffer, int32_t, int32_t) {
  // Replies come out oldest first, and the result tells how many still wait: with two queued, the
  // first call returns 1 and the second 0. With none queued the code is 0.
  const uint16_t code = g_replies.empty() ? 0 : g_replies.front();
  if (!g_replies.empty())
    g_replies.pop_front();
  const int32_t length = 8;
  std::memcpy(buffer, &length, 4);
  std::memcpy(static_cast<char *>(buffer) + 4, &code, 2);
  return static_cast<int32_t>(g_replies.size());
}

int32_t RDXSetEOF(intptr_t handle) {
  note("RDXSetEOF");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  // One past the last slot, so that RDXSetPrevious starts with the last record. The flag at_end
  // does the same for keyed files, which have no numbers.
  o->position = static_cast<long>(o->file->numbered.size()) + 1;
  o->positioned = true;
  o->at_end = true;
  return 0;
}

int32_t RDXSetLast(intptr_t handle, int32_t, void *buffer, int32_t) {
  note("RDXSetLast");
  GUARD("RDXSetLast");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  // Dropping the position makes the backward step start after the last slot, which finds the last
  // record even when empty slots follow it.
  o->positioned = false;
  const int32_t r = step_numbered(*o, -1, buffer, kNumberAndRecord);
  // On failure step_numbered has just queued kEnd. That reply is overwritten, not added to, so the
  // caller finds a single reply saying the file is empty.
  return r == 0 ? 0 : (g_replies.back() = kEmpty, r);
}

// Option 0x40 asks for the record object alone, 0x20 (skipping, a buffer of
// 10 bytes) for the record's number only.
Delivery delivery_of(int32_t option, int32_t length) {
  // 0x40 is compared as a whole but 0x20 is tested as a bit. An option with 0x20 and a buffer of
  // another length than 10 gets the number and the record.
  if (option == 0x40)
    return kRecord;
  return (option & 0x20) && length == 10 ? kDigitsOnly : kNumberAndRecord;
}
std::string option_note(const char *entry, int32_t option) {
  if (option == 0x40)
    return std::string(entry) + " 0x40";
  // The option is shown only when it has the 0x20 bit, in decimal. Others are traced by the entry
  // name alone, so tests need not spell them out.
  return (option & 0x20) ? std::string(entry) + " " + std::to_string(option) : entry;
}

int32_t RDXSetNextRec(intptr_t handle, int32_t option, void *buffer, int32_t length, int32_t,
                      void *) {
  note(option_note("RDXSetNextRec", option));
  GUARD("RDXSetNextRec");
  Open *o = open_of(handle);
  return o != nullptr ? step_numbered(*o, 1, buffer, delivery_of(option, length))
                      : failing(kBadCall);
}

int32_t RDXSetPrevious(intptr_t handle, int32_t option, void *buffer, int32_t length, int32_t,
                       void *) {
  note(option_note("RDXSetPrevious", option));
  GUARD("RDXSetPrevious");
  Open *o = open_of(handle);
  return o != nullptr ? step_numbered(*o, -1, buffer, delivery_of(option, length))
                      : failing(kBadCall);
}

int32_t RDXSetRecNum(intptr_t handle, int32_t option, int32_t number, void *buffer, int32_t) {
  note("RDXSetRecNum " + std::to_string(option) + " " + std::to_string(number));
  GUARD("RDXSetRecNum");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  const auto &records = o->file->numbered;
  // The range is tested first, since the slot can be read only for a valid number. An empty slot
  // fails in the same way as a number outside the file, and the cursor stays where it was.
  if (number < 1 || static_cast<size_t>(number) > records.size() ||
      !records[static_cast<size_t>(number - 1)])
    return failing(kNoRecord);
  return deliver_number(*o, number, buffer, kRecord);
}

int32_t RDXInsertRecNum(intptr_t handle, int32_t, void *buffer, void *, int32_t, int32_t number,
                        int32_t) {
  // The data is taken out before the forced reply is looked up, so the trace shows it for failed
  // inserts too.
  const std::string data = object_data(buffer);
  note("RDXInsertRecNum " + std::to_string(number) + " " + data);
  GUARD("RDXInsertRecNum");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  auto &records = o->file->numbered;
  // The file does not grow here. With 5 slots, numbers 1 to 5 can be filled and 6 is outside.
  if (number < 1 || static_cast<size_t>(number) > records.size())
    return failing(kOutside);
  if (records[static_cast<size_t>(number - 1)])
    return failing(kDuplicateNumber);
  records[static_cast<size_t>(number - 1)] = data;
  o->position = number;
  o->positioned = true;
  return 0;
}

int32_t RDXInsertRecEOF(intptr_t handle, int32_t option, void *buffer, int32_t, void *feedback,
                        int32_t) {
  const std::string data = object_data(buffer);
  note("RDXInsertRecEOF " + std::to_string(option) + " " + data);
  GUARD("RDXInsertRecEOF");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  // The record gets the number after the last slot, empty slots included: in a file of two slots
  // it becomes record 3.
  o->file->numbered.push_back(data);
  o->position = static_cast<long>(o->file->numbered.size());
  o->positioned = true;
  // Only this option passes the new number back; with others feedback is not touched.
  if (option == 1026) {
    const auto number = static_cast<int32_t>(o->position);
    std::memcpy(feedback, &number, 4);
  }
  return 0;
}

int32_t RDXInsertRecKey(intptr_t handle, int32_t, void *buffer, int32_t, int32_t) {
  const std::string data = object_data(buffer);
  note("RDXInsertRecKey " + data);
  GUARD("RDXInsertRecKey");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  File &f = *o->file;
  // The record must reach the end of the key: with position 3 and length 2 it needs at least 3 - 1
  // + 2 = 4 characters.
  if (static_cast<int32_t>(data.size()) < f.key_position - 1 + f.key_length)
    return failing(0x1240);
  const std::string key = key_of(f, data);
  if (f.keyed.count(key) != 0)
    return failing(kDuplicateKey);
  f.keyed[key] = data;
  o->key = key;
  o->positioned = true;
  return 0;
}

int32_t RDXModifyRec(intptr_t handle, int32_t option, void *buffer) {
  const std::string data = object_data(buffer);
  note("RDXModifyRec " + std::to_string(option) + " " + data);
  GUARD("RDXModifyRec");
  Open *o = open_of(handle);
  // The change applies to the current record, so some earlier call must have set the cursor.
  if (o == nullptr || !o->positioned)
    return failing(kBadCall);
  File &f = *o->file;
  if (f.file_class == PLI_RDX_KEYED) {
    // The new data must carry the current key, as a changed key would need another place in the
    // map. The same code answers when the record has been deleted since.
    if (f.keyed.count(o->key) == 0 || key_of(f, data) != o->key)
      return failing(kNoKey);
    f.keyed[o->key] = data;
    return 0;
  }
  // A step that ran off either end leaves the cursor at a number without a slot, which is caught
  // here before the index is formed.
  if (o->position < 1 || static_cast<size_t>(o->position) > f.numbered.size())
    return failing(kNoRecord);
  f.numbered[static_cast<size_t>(o->position - 1)] = data;
  return 0;
}

int32_t RDXDeleteRec(intptr_t handle, int32_t) {
  note("RDXDeleteRec");
  GUARD("RDXDeleteRec");
  Open *o = open_of(handle);
  if (o == nullptr || !o->positioned)
    return failing(kBadCall);
  File &f = *o->file;
  // The cursor keeps the deleted key. RDXSetKeyNext and RDXSetKeyPrevious search by value, so they
  // still find its neighbours.
  if (f.file_class == PLI_RDX_KEYED)
    return f.keyed.erase(o->key) != 0 ? 0 : failing(kNoKey);
  if (o->position < 1 || static_cast<size_t>(o->position) > f.numbered.size())
    return failing(kNoRecord);
  // The slot is emptied, not removed, so the records behind it keep their numbers.
  f.numbered[static_cast<size_t>(o->position - 1)].reset();
  return 0;
}

int32_t RDXSetKey(intptr_t handle, int32_t option, void *key, int32_t relation, void *buffer,
                  int32_t) {
  const std::string wanted = object_data(key);
  std::string shown;
  // Zero bytes in a key become dots, because the trace is handed out as a C string and would end
  // at the first one.
  for (char c : wanted)
    shown += c == 0 ? '.' : c;
  note("RDXSetKey " + std::to_string(option) + " " + shown +
       (relation == PLI_RDX_KEY_GENERIC ? " generic" : ""));
  GUARD("RDXSetKey");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  auto &records = o->file->keyed;
  // A generic search takes the first key not below the wanted one. With keys AB1 and AC, AB finds
  // AB1, ABX finds AC, and AD gives kEnd. An exact search that misses gives kNoKey.
  if (relation == PLI_RDX_KEY_GENERIC)
    return deliver_key(*o, records.lower_bound(wanted), buffer);
  auto it = records.find(wanted);
  return it == records.end() ? failing(kNoKey) : deliver_key(*o, it, buffer);
}

int32_t RDXSetKeyNext(intptr_t handle, int32_t, void *buffer, int32_t, int32_t, void *) {
  note("RDXSetKeyNext");
  GUARD("RDXSetKeyNext");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  auto &records = o->file->keyed;
  // Set by RDXSetEOF and cleared by the next record delivered by key.
  if (o->at_end)
    return failing(kEnd);
  // upper_bound gives the first key above the current one: from A in a file of A and C it delivers
  // C, even if A has been deleted meanwhile.
  return deliver_key(*o, o->positioned ? records.upper_bound(o->key) : records.begin(), buffer);
}

int32_t RDXSetKeyPrevious(intptr_t handle, int32_t, void *buffer, int32_t, int32_t, void *) {
  note("RDXSetKeyPrevious");
  GUARD("RDXSetKeyPrevious");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  auto &records = o->file->keyed;
  // Finds the first key not below the current one; the record before it is the one wanted. After
  // RDXSetEOF, or without a position, the search starts behind the last key.
  auto it = o->at_end || !o->positioned ? records.end() : records.lower_bound(o->key);
  // This also covers an empty file, where begin and end are the same and std::prev would have
  // nothing to step to.
  if (it == records.begin())
    return failing(kEnd);
  return deliver_key(*o, std::prev(it), buffer);
}

int32_t RDXSetKeyFirst(intptr_t handle, int32_t, void *buffer, int32_t) {
  note("RDXSetKeyFirst");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  // Tested here because deliver_key would report kEnd, and an empty file has its own code.
  if (o->file->keyed.empty())
    return failing(kEmpty);
  return deliver_key(*o, o->file->keyed.begin(), buffer);
}

int32_t RDXSetKeyLast(intptr_t handle, int32_t, void *buffer, int32_t) {
  note("RDXSetKeyLast");
  Open *o = open_of(handle);
  if (o == nullptr)
    return failing(kBadCall);
  // std::prev must not be applied to the end of an empty map, so this test has to come first.
  if (o->file->keyed.empty())
    return failing(kEmpty);
  return deliver_key(*o, std::prev(o->file->keyed.end()), buffer);
}

// Entries the run time binds but does not call here.
#define UNUSED_ENTRY(name)                                                                         \
  int32_t name() { return failing(kBadCall); }
// With C linkage the name alone identifies a function, so these leave out the parameters. A call
// queues kBadCall and adds no line to the trace.
UNUSED_ENTRY(RDXClearFile)
UNUSED_ENTRY(RDXCopyFile)
UNUSED_ENTRY(RDXCreateAltIndex)
UNUSED_ENTRY(RDXForceBuffer)
UNUSED_ENTRY(RDXGetRec)
UNUSED_ENTRY(RDXLoadFileFirst)
UNUSED_ENTRY(RDXLoadFileNext)
UNUSED_ENTRY(RDXQueryFileInfo)
UNUSED_ENTRY(RDXRename)
UNUSED_ENTRY(RDXSetBOF)
UNUSED_ENTRY(RDXSetFileInfo)
UNUSED_ENTRY(RDXSetFirst)
UNUSED_ENTRY(RDXSetKeyLimits)
UNUSED_ENTRY(RDXSetMinus)
UNUSED_ENTRY(RDXSetNextKeyEqual)
UNUSED_ENTRY(RDXSetPathInfo)
UNUSED_ENTRY(RDXSetPlus)
UNUSED_ENTRY(RDXSetUpdateKey)
UNUSED_ENTRY(RDXSetUpdateNum)
UNUSED_ENTRY(RDXUnLoadFileFirst)
UNUSED_ENTRY(RDXUnLoadFileNext)
UNUSED_ENTRY(RDXUnLockRec)

// Test controls.
const char *fakeRdxTrace() { return g_trace.c_str(); }
// Files and open handles stay, so a test can prepare its files, clear the trace and then look only
// at the calls that follow.
void fakeRdxClear() {
  g_trace.clear();
  g_forced.clear();
  g_replies.clear();
}
// The next call of the entry fails with the reply code.
void fakeRdxForce(const char *entry, uint16_t code) { g_forced[entry].push_back(code); }
// The records of a file, one a line (numbered files: the number, then the data).
const char *fakeRdxRecords(const char *name) {
  // The text lives until the next call, which overwrites it; a caller that compares two files must
  // copy the first result.
  static std::string text;
  text.clear();
  auto found = g_files.find(name);
  if (found == g_files.end())
    return text.c_str();
  const File &f = *found->second;
  // Empty slots give no line but still count: with slots 1 and 3 filled, the lines begin with 1
  // and 3.
  for (size_t i = 0; i < f.numbered.size(); ++i)
    if (f.numbered[i])
      text += std::to_string(i + 1) + " " + *f.numbered[i] + "\n";
  for (const auto &[key, record] : f.keyed)
    text += record + "\n";
  return text.c_str();
}

} // extern "C"
