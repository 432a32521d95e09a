// Stand-ins of the KVX server's client libraries for tests. Built as
// libTarKvx (the kvx_ entries, with entry-sequenced files in memory, a
// trace and statuses a test can force), as libTarrock (the transaction
// environment) and as libdce (nothing the run time calls).
#include "pli_kvx.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Internal linkage gives each library built from this source a trace of its own.
std::string g_trace;
// Marked maybe_unused because a build with neither KVX_TARROCK nor KVX_CLIENT has no caller.
[[maybe_unused]] void note(const std::string &line) { g_trace += line + "\n"; }

} // namespace

extern "C" const char *fakeKvxTrace() { return g_trace.c_str(); }
extern "C" void fakeKvxClearTrace() { g_trace.clear(); }

#if defined(KVX_TARROCK)

extern "C" {
// The four entries of this build note their name and answer 0, so a test can check from the trace
// which were called and in what order.
int32_t tran_StandardEnvironment() {
  note("tran_StandardEnvironment");
  return 0;
}
int32_t tran_Init(int32_t) {
  note("tran_Init");
  return 0;
}
int32_t trpc_Init(int32_t) {
  note("trpc_Init");
  return 0;
}
int32_t tran_Ready(int32_t) {
  note("tran_Ready");
  return 0;
}
}

#elif defined(KVX_CLIENT)

namespace {

constexpr uint32_t kNotFound = 0x7715A00D, kBadCall = 0x7715A0FF, kNoFile = 0x7715A020;

// One type serves all three organizations: records with deleted for entry-sequenced files, keyed
// for keyed files and relative for relative ones. The containers of the other two stay empty.
struct File {
  int32_t organization = 0;
  std::vector<std::string> records; // entry sequence number = index + 1
  // Runs parallel to records. A deleted record is only flagged, because erasing it would renumber
  // the ones behind it.
  std::vector<bool> deleted;
  std::map<std::string, std::string> keyed; // keyed files, by key
  size_t key_position = 0, key_length = 0;
  std::map<int32_t, std::string> relative; // relative files: images by record number
  // Offset in an image of the four bytes that hold its record number.
  size_t number_at = 0;
  std::vector<KVX_FIELD> fields;
  // Describes the file when fields is empty. kvx_GetFileInfo hands out its address.
  KVX_FIELD field{"DATA", 0, 0, 0};
  KVX_INDEX index{"DATA", 0};
};

// The position of one open. Opens of the same file share the File, so a change made through one is
// seen by the others. Entry-sequenced and relative files use current, keyed files use where and
// key.
struct Ofd {
  std::shared_ptr<File> file;
  long current = 0; // entry sequence number of the current record, 0 before the first
  // Keyed files: before the first, at the key (its record is current), before
  // the key (the next read returns the first key not below it), after the last.
  enum { kStart, kAt, kBefore, kEnd } where = kStart;
  std::string key;
};

bool keyed(const Ofd &o) { return o.file->organization == 2; }
bool relative(const Ofd &o) { return o.file->organization == 1; }
// An image too short to hold the number gives 0. With number_at 20 it must have at least 24 bytes.
int32_t number_of(const File &f, const std::string &image) {
  int32_t n = 0;
  if (image.size() >= f.number_at + 4)
    std::memcpy(&n, image.data() + f.number_at, 4);
  return n;
}
// The caller passes a descriptor whose data points to a 4-byte number. The copy avoids relying on
// its alignment.
int32_t number_key(const void *descriptor) {
  int32_t n;
  std::memcpy(&n, static_cast<const KVX_BUFFER *>(descriptor)->data, 4);
  return n;
}
int32_t deliver_image(Ofd &o, std::map<int32_t, std::string>::iterator it, KVX_BUFFER *record) {
  // At the end the position stays where it was, so a read in the other direction continues from
  // the last delivered record.
  if (it == o.file->relative.end())
    return static_cast<int32_t>(KVX_END);
  o.current = it->first;
  // A record longer than the caller's buffer is cut to its capacity. The status is still 0, and
  // length tells how many bytes were copied.
  const auto n = std::min<size_t>(it->second.size(), static_cast<size_t>(record->capacity));
  std::memcpy(record->data, it->second.data(), n);
  record->length = static_cast<int32_t>(n);
  return 0;
}
// An empty result stands for a record that ends before its key does. kvx_Insert relies on this to
// refuse such a record.
std::string key_of(const File &f, const std::string &record) {
  return record.size() >= f.key_position + f.key_length
             ? record.substr(f.key_position, f.key_length)
             : std::string();
}
// The length comes from the descriptor, so a key may be shorter than the file's key field.
// Positioned before "AB", a forward read finds "AB01".
std::string key_text(const void *descriptor) {
  const auto *kd = static_cast<const KVX_BUFFER *>(descriptor);
  return std::string(static_cast<const char *>(kd->data), static_cast<size_t>(kd->length));
}
int32_t deliver_keyed(Ofd &o, std::map<std::string, std::string>::iterator it, KVX_BUFFER *record) {
  // Position and key stay untouched at the end. After reading the last key C, a further forward
  // read gives KVX_END, and a backward read then gives B.
  if (it == o.file->keyed.end())
    return static_cast<int32_t>(KVX_END);
  o.where = Ofd::kAt;
  o.key = it->first;
  const auto n = std::min<size_t>(it->second.size(), static_cast<size_t>(record->capacity));
  std::memcpy(record->data, it->second.data(), n);
  record->length = static_cast<int32_t>(n);
  return 0;
}
int32_t read_keyed(Ofd &o, int32_t direction, KVX_BUFFER *record) {
  auto &records = o.file->keyed;
  if (direction != 2) {
    // From kAt the current key is skipped with upper_bound, from kBefore an equal key is included
    // with lower_bound. Neither needs the key to exist, so reading goes on after a delete.
    auto it = o.where == Ofd::kStart    ? records.begin()
              : o.where == Ofd::kAt     ? records.upper_bound(o.key)
              : o.where == Ofd::kBefore ? records.lower_bound(o.key)
                                        : records.end();
    return deliver_keyed(o, it, record);
  }
  // Going backward, kAt and kBefore are alike: lower_bound finds the key or the first one above
  // it, and the record before that is wanted.
  auto it = o.where == Ofd::kEnd     ? records.end()
            : o.where == Ofd::kStart ? records.begin()
                                     : records.lower_bound(o.key);
  // Nothing lies before the first record. The test also covers an empty file, where begin() equals
  // end(), and keeps std::prev valid.
  if (it == records.begin())
    return static_cast<int32_t>(KVX_END);
  return deliver_keyed(o, std::prev(it), record);
}

std::map<std::string, std::shared_ptr<File>> g_files;
// A handle is the index here plus one. Entries are not removed, so handles already given out keep
// their meaning.
std::vector<Ofd> g_ofds;
std::map<std::string, std::deque<uint32_t>> g_forced;

// Takes the next queued status for the entry. 0 means carry on, either because nothing is queued
// or because a queued 0 was used up to let this call work.
int32_t forced(const char *entry) {
  auto f = g_forced.find(entry);
  if (f == g_forced.end() || f->second.empty())
    return 0;
  const uint32_t status = f->second.front();
  f->second.pop_front();
  return static_cast<int32_t>(status);
}

// Gives null for 0, negative or unknown handles. The pointer holds only until the next
// kvx_OpenFile, which may move the vector's elements.
Ofd *ofd_of(intptr_t ofd) {
  return ofd >= 1 && static_cast<size_t>(ofd) <= g_ofds.size() ? &g_ofds[ofd - 1] : nullptr;
}

// The number must belong to a live record. The callers check that with live() first.
int32_t deliver(Ofd &o, long esn, KVX_BUFFER *record) {
  const std::string &data = o.file->records[static_cast<size_t>(esn - 1)];
  o.current = esn;
  const auto n = std::min<size_t>(data.size(), static_cast<size_t>(record->capacity));
  std::memcpy(record->data, data.data(), n);
  record->length = static_cast<int32_t>(n);
  return 0;
}

// Also false for 0 and for one past the last record, the two positions outside the records that
// kvx_SelectKeyRange can set, so updates and deletes there find no record.
bool live(const File &f, long esn) {
  return esn >= 1 && static_cast<size_t>(esn) <= f.records.size() &&
         !f.deleted[static_cast<size_t>(esn - 1)];
}

// Notes the call before looking for a forced status, so a forced failure is in the trace as well.
// It returns from the function that uses it.
#define GUARD(name)                                                                                \
  note(name);                                                                                      \
  if (const int32_t status = forced(name))                                                         \
  return status

} // namespace

extern "C" {

int32_t kvx_OpenFile(const char *name, const int32_t *options, int32_t, intptr_t *ofd) {
  note(std::string("kvx_OpenFile ") + name + " " + std::to_string(options[1]));
  if (const int32_t status = forced("kvx_OpenFile"))
    return status;
  // Only files defined through the test controls can be opened. *ofd is set only on success.
  auto found = g_files.find(name);
  if (found == g_files.end())
    return static_cast<int32_t>(kNoFile);
  Ofd o;
  // The open holds the File itself. Defining the name again later gives new opens a new File and
  // leaves this one on the old.
  o.file = found->second;
  g_ofds.push_back(o);
  *ofd = static_cast<intptr_t>(g_ofds.size());
  return 0;
}

int32_t kvx_GetFileInfo(intptr_t ofd, KVX_FILE_INFO *info) {
  GUARD("kvx_GetFileInfo");
  Ofd *o = ofd_of(ofd);
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  info->organization = o->file->organization;
  info->field_count = 1;
  info->fields = &o->file->field;
  // A file defined without fields shows the single default field. The pointers lead into the File
  // and are good while it lives.
  if (!o->file->fields.empty()) {
    info->field_count = static_cast<int32_t>(o->file->fields.size());
    info->fields = o->file->fields.data();
  }
  info->primary_index = 1;
  info->primary = &o->file->index;
  return 0;
}

int32_t kvx_SelectKeyRange(intptr_t ofd, int32_t, int32_t first, const void *key, int32_t,
                           const void *, int32_t direction) {
  note("kvx_SelectKeyRange " + std::to_string(first) + " " +
       (key != nullptr ? key_text(key) + " " : std::string()) + std::to_string(direction));
  Ofd *o = ofd_of(ofd);
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  if (keyed(*o)) {
    // Only this value of first uses the key, and the key need not exist: the next forward read
    // takes the first key not below it.
    if (first == 3) {
      o->where = Ofd::kBefore;
      o->key = key_text(key);
      return 0;
    }
    // direction 1 starts behind the last record, ready for backward reads. In kvx_Read it is 2
    // that means backward, so the two numberings must not be mixed up.
    o->where = direction == 1 ? Ofd::kEnd : Ofd::kStart;
    // The position is set even when the empty file is answered with KVX_END.
    return o->file->keyed.empty() ? static_cast<int32_t>(KVX_END) : 0;
  }
  // For an entry-sequenced file of 3 records direction 1 sets 4, so the first backward read tries
  // record 3. Otherwise 0 makes the first forward read try record 1.
  o->current = direction == 1 ? static_cast<long>(o->file->records.size()) + 1 : 0;
  return 0;
}

int32_t kvx_CloseOfd(intptr_t ofd) {
  note("kvx_CloseOfd");
  // The slot stays in g_ofds, as the other handles depend on its place.
  return ofd_of(ofd) != nullptr ? 0 : static_cast<int32_t>(kBadCall);
}

int32_t kvx_Read(intptr_t ofd, int32_t direction, int32_t, KVX_BUFFER *record) {
  GUARD("kvx_Read");
  Ofd *o = ofd_of(ofd);
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  if (keyed(*o))
    return read_keyed(*o, direction, record);
  if (relative(*o)) {
    auto &images = o->file->relative;
    if (direction == 2) {
      // For a backward read 0 counts as behind the last image. With numbers 2, 5 and 9 and current
      // 5, backward gives 2 and forward gives 9. The current image itself may have been deleted.
      auto it =
          o->current == 0 ? images.end() : images.lower_bound(static_cast<int32_t>(o->current));
      return it == images.begin() ? static_cast<int32_t>(KVX_END)
                                  : deliver_image(*o, std::prev(it), record);
    }
    return deliver_image(*o, images.upper_bound(static_cast<int32_t>(o->current)), record);
  }
  // Steps over deleted records. With 2 of 3 deleted and current 1, a forward read gives 3. If no
  // live record is left, current does not move.
  const long step = direction == 2 ? -1 : 1;
  for (long esn = o->current + step; esn >= 1 && esn <= static_cast<long>(o->file->records.size());
       esn += step)
    if (live(*o->file, esn))
      return deliver(*o, esn, record);
  return static_cast<int32_t>(KVX_END);
}

int32_t kvx_ReadByKey(intptr_t ofd, int32_t, const void *key, int32_t, KVX_BUFFER *record) {
  // The organization must be known before the call is noted, because it decides how key is read:
  // as a descriptor of a number, as a descriptor of key bytes, or as a plain pointer to a number.
  Ofd *k = ofd_of(ofd);
  if (k != nullptr && relative(*k)) {
    note("kvx_ReadByKey " + std::to_string(number_key(key)));
    if (const int32_t status = forced("kvx_ReadByKey"))
      return status;
    auto it = k->file->relative.find(number_key(key));
    return it == k->file->relative.end() ? static_cast<int32_t>(kNotFound)
                                         : deliver_image(*k, it, record);
  }
  if (k != nullptr && keyed(*k)) {
    note("kvx_ReadByKey " + key_text(key));
    if (const int32_t status = forced("kvx_ReadByKey"))
      return status;
    auto it = k->file->keyed.find(key_text(key));
    return it == k->file->keyed.end() ? static_cast<int32_t>(kNotFound)
                                      : deliver_keyed(*k, it, record);
  }
  int32_t esn;
  // Here key points straight at the 4-byte entry sequence number, with no descriptor between.
  std::memcpy(&esn, key, 4);
  note("kvx_ReadByKey " + std::to_string(esn));
  if (const int32_t status = forced("kvx_ReadByKey"))
    return status;
  Ofd *o = ofd_of(ofd);
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  return live(*o->file, esn) ? deliver(*o, esn, record) : static_cast<int32_t>(kNotFound);
}

int32_t kvx_Insert(intptr_t ofd, KVX_BUFFER *record) {
  note("kvx_Insert " +
       std::string(static_cast<const char *>(record->data), static_cast<size_t>(record->length)));
  if (const int32_t status = forced("kvx_Insert"))
    return status;
  Ofd *o = ofd_of(ofd);
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  if (relative(*o)) {
    const std::string image(static_cast<const char *>(record->data),
                            static_cast<size_t>(record->length));
    // The record number is taken from the image, not from the position. emplace leaves an existing
    // image alone, so a duplicate number changes neither file nor position.
    const int32_t n = number_of(*o->file, image);
    if (!o->file->relative.emplace(n, image).second)
      return static_cast<int32_t>(0x7715A03E);
    o->current = n;
    return 0;
  }
  if (keyed(*o)) {
    const std::string data(static_cast<const char *>(record->data),
                           static_cast<size_t>(record->length));
    // The key is cut from the record data. A record too short for it is refused before anything is
    // stored.
    const std::string key = key_of(*o->file, data);
    if (key.empty())
      return 0x7715A04A;
    if (!o->file->keyed.emplace(key, data).second)
      return static_cast<int32_t>(0x7715A016);
    // The new record becomes current, so an update, a delete or a read in either direction can
    // follow directly.
    o->where = Ofd::kAt;
    o->key = key;
    return 0;
  }
  o->file->records.emplace_back(static_cast<const char *>(record->data),
                                static_cast<size_t>(record->length));
  // Must go along with the append to records, since live() looks up both vectors with the same
  // index.
  o->file->deleted.push_back(false);
  o->current = static_cast<long>(o->file->records.size());
  return 0;
}

int32_t kvx_UpdateCurrent(intptr_t ofd, KVX_BUFFER *record) {
  note("kvx_UpdateCurrent " +
       std::string(static_cast<const char *>(record->data), static_cast<size_t>(record->length)));
  if (const int32_t status = forced("kvx_UpdateCurrent"))
    return status;
  Ofd *o = ofd_of(ofd);
  if (o != nullptr && keyed(*o)) {
    const std::string data(static_cast<const char *>(record->data),
                           static_cast<size_t>(record->length));
    // The open must stand on a record, the new data must carry the same key, and the record must
    // still be there, as a delete leaves the position on its key.
    if (o->where != Ofd::kAt || key_of(*o->file, data) != o->key ||
        o->file->keyed.count(o->key) == 0)
      return static_cast<int32_t>(kNotFound);
    o->file->keyed[o->key] = data;
    return 0;
  }
  if (o != nullptr && relative(*o)) {
    const std::string data(static_cast<const char *>(record->data),
                           static_cast<size_t>(record->length));
    auto it = o->file->relative.find(static_cast<int32_t>(o->current));
    // The image must carry the number of the current record, so an update cannot move a record to
    // another number.
    if (it == o->file->relative.end() || number_of(*o->file, data) != it->first)
      return static_cast<int32_t>(kNotFound);
    it->second = data;
    return 0;
  }
  if (o == nullptr || !live(*o->file, o->current))
    return static_cast<int32_t>(kNotFound);
  // The length may change, the entry sequence number does not.
  o->file->records[static_cast<size_t>(o->current - 1)].assign(
      static_cast<const char *>(record->data), static_cast<size_t>(record->length));
  return 0;
}

int32_t kvx_DeleteCurrent(intptr_t ofd) {
  GUARD("kvx_DeleteCurrent");
  Ofd *o = ofd_of(ofd);
  // current keeps the deleted number, so the next forward read gives the next higher one, and a
  // second delete gives kNotFound.
  if (o != nullptr && relative(*o))
    return o->file->relative.erase(static_cast<int32_t>(o->current)) != 0
               ? 0
               : static_cast<int32_t>(kNotFound);
  // where stays kAt after the erase, and read_keyed then continues behind the missing key.
  if (o != nullptr && keyed(*o))
    return o->where == Ofd::kAt && o->file->keyed.erase(o->key) != 0
               ? 0
               : static_cast<int32_t>(kNotFound);
  if (o == nullptr || !live(*o->file, o->current))
    return static_cast<int32_t>(kNotFound);
  o->file->deleted[static_cast<size_t>(o->current - 1)] = true;
  return 0;
}

// Neither this entry nor kvx_GetEsn is traced. Both give current, which is 0 before the first
// record and which keyed files do not move.
int32_t kvx_GetRsn(intptr_t ofd, int32_t *rsn) {
  Ofd *o = ofd_of(ofd);
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  *rsn = static_cast<int32_t>(o->current);
  return 0;
}

int32_t kvx_GetEsn(intptr_t ofd, int32_t *esn) {
  Ofd *o = ofd_of(ofd);
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  *esn = static_cast<int32_t>(o->current);
  return 0;
}

// Entries the run time binds but CONSECUTIVE files do not call.
#define UNUSED_ENTRY(name)                                                                         \
  int32_t name() { return static_cast<int32_t>(kBadCall); }
// With C linkage the parameters are not part of the symbol, so an entry without any can still be
// bound by its name.
UNUSED_ENTRY(kvx_CompareKeyEqual)
UNUSED_ENTRY(kvx_CreateFile)
UNUSED_ENTRY(kvx_ExtractKey)
UNUSED_ENTRY(kvx_GetAttribute)
UNUSED_ENTRY(kvx_GetOfdInfo)

int32_t kvx_SelectPosition(intptr_t ofd, int32_t, int32_t, const void *key) {
  note("kvx_SelectPosition " + key_text(key));
  Ofd *o = ofd_of(ofd);
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  // Whether the key exists is not checked. A forward read then starts at it or at the next higher
  // key, a backward read at the one below it.
  o->where = Ofd::kBefore;
  o->key = key_text(key);
  return 0;
}

int32_t kvx_DeleteByKey(intptr_t ofd, int32_t, const void *key) {
  Ofd *o = ofd_of(ofd);
  if (o != nullptr && relative(*o)) {
    note("kvx_DeleteByKey " + std::to_string(number_key(key)));
    // Deletes by number without moving the position of this open.
    return o->file->relative.erase(number_key(key)) != 0 ? 0 : static_cast<int32_t>(kNotFound);
  }
  note("kvx_DeleteByKey " + key_text(key));
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  return o->file->keyed.erase(key_text(key)) != 0 ? 0 : static_cast<int32_t>(kNotFound);
}

int32_t kvx_UpdateByKey(intptr_t ofd, int32_t, const void *key, KVX_BUFFER *record) {
  const std::string data(static_cast<const char *>(record->data),
                         static_cast<size_t>(record->length));
  Ofd *o = ofd_of(ofd);
  if (o != nullptr && relative(*o)) {
    const int32_t n = number_key(key);
    note("kvx_UpdateByKey " + std::to_string(n));
    auto it = o->file->relative.find(n);
    // The image must carry the number it is filed under, otherwise kvx_ReadByKey would return an
    // image that names another record.
    if (it == o->file->relative.end() || number_of(*o->file, data) != n)
      return static_cast<int32_t>(kNotFound);
    it->second = data;
    return 0;
  }
  note("kvx_UpdateByKey " + key_text(key) + " " + data);
  if (o == nullptr)
    return static_cast<int32_t>(kBadCall);
  auto it = o->file->keyed.find(key_text(key));
  // The key inside the new data must match the stored one, which keeps the map's key and the
  // record in step. The position is not touched.
  if (it == o->file->keyed.end() || key_of(*o->file, data) != it->first)
    return static_cast<int32_t>(kNotFound);
  it->second = data;
  return 0;
}

// Test controls: a server file of an organization (0 entry-sequenced,
// 1 relative, 2 keyed), statuses forced on an entry, the records.
void fakeKvxDefine(const char *name, int32_t organization) {
  // A name defined again gets a fresh, empty File.
  auto f = std::make_shared<File>();
  f->organization = organization;
  g_files[name] = f;
}
void fakeKvxDefineKeyed(const char *name, int32_t key_position, int32_t key_length) {
  auto f = std::make_shared<File>();
  f->organization = 2;
  // The offset counts from 0, so 0 means the key starts at the record's first byte.
  f->key_position = static_cast<size_t>(key_position);
  f->key_length = static_cast<size_t>(key_length);
  g_files[name] = f;
}
// A keyed file of records with a fixed part of `fixed` bytes and a variable rest.
void fakeKvxDefineKeyedParts(const char *name, int32_t key_position, int32_t key_length,
                             int32_t fixed) {
  // Has to come first, because it creates the File whose fields are then set.
  fakeKvxDefineKeyed(name, key_position, key_length);
  g_files[name]->fields = {{"FIXED", 0, fixed, 0}, {"REST", 0, 0, 0}};
}
// A relative file whose record number field is the first (layout 1), the
// last (2) or follows a first field of `head` bytes (3).
void fakeKvxDefineRelative(const char *name, int32_t record_size, int32_t layout, int32_t head) {
  auto f = std::make_shared<File>();
  f->organization = 1;
  // An image has record_size data bytes plus 4 for the number. With record_size 20 the number sits
  // at offset 0 in layout 1 and at 20 in layout 2. In layout 3 with head 8 it sits at 8, followed
  // by a tail of 12 bytes.
  const auto size = static_cast<size_t>(record_size);
  static const char *const kNumber = "RRN";
  if (layout == 1) {
    f->fields = {{kNumber, 0, 4, 0}, {"DATA", 0, record_size, 0}};
  } else if (layout == 2) {
    f->fields = {{"DATA", 0, record_size, 0}, {kNumber, 0, 4, 0}};
    f->number_at = size;
  } else {
    f->fields = {{"HEAD", 0, head, 0}, {kNumber, 0, 4, 0}, {"TAIL", 0, record_size - head, 0}};
    f->number_at = static_cast<size_t>(head);
  }
  // Makes the primary index name the number field in place of the default DATA.
  f->index.key_field = kNumber;
  g_files[name] = f;
}
// The stored images of a relative file: the number, then the data parts.
const char *fakeKvxImages(const char *name) {
  static std::string text;
  text.clear();
  auto found = g_files.find(name);
  if (found == g_files.end())
    return text.c_str();
  const File &f = *found->second;
  // The binary number is cut out and printed in front as digits, and a bar marks its place. Number
  // 7 between "ABC" and "DEF" gives "7 ABC|DEF".
  for (const auto &[n, image] : f.relative)
    text += std::to_string(n) + " " + image.substr(0, f.number_at) + "|" +
            image.substr(f.number_at + 4) + "\n";
  return text.c_str();
}
// The name must match the one the entry passes to forced(). Entries that do not ask there, such as
// kvx_CloseOfd, kvx_SelectKeyRange and kvx_UpdateByKey, leave the status queued.
void fakeKvxForce(const char *entry, uint32_t status) { g_forced[entry].push_back(status); }
// Defined files and open handles stay.
void fakeKvxClear() {
  g_trace.clear();
  g_forced.clear();
}
const char *fakeKvxRecords(const char *name) {
  static std::string text;
  text.clear();
  auto found = g_files.find(name);
  // Entry-sequenced records are given byte for byte, without the deleted ones.
  if (found != g_files.end())
    for (size_t i = 0; i < found->second->records.size(); ++i)
      if (!found->second->deleted[i])
        text += found->second->records[i] + "\n";
  // Keyed records come in key order, with unprintable bytes as hex escapes. Relative files add
  // nothing here, as their images are shown by fakeKvxImages.
  if (found != g_files.end())
    for (const auto &[key, record] : found->second->keyed) {
      for (unsigned char c : record) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        text += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(hex);
      }
      text += "\n";
    }
  return text.c_str();
}

} // extern "C"

#endif
