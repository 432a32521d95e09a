// The ISAM and Btrieve openers: one algorithm over two keyed record managers,
// each reached through the one entry of a library loaded by name.
// CONSECUTIVE and RELATIVE files are kept as keyed files with a hidden
// leading key (7 characters, or the 10-character record number).
#include "keyed.h"
#include "orxws20.h"
#include "pli_files.h"
#include "transmit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pli {

// The values are matched to KeyedManager by position, here and in kBtrieve, so a member added in
// the middle shifts both tables. Here the record length is a 4-byte field at offset 8 and the file
// is opened with key number 2.
const KeyedManager kIsam = {
    "ORXWS20F",   0x30, 5,  6,  2,  4,  22, 1,  21,    11, 13,           23,
    25,           7,    3,  8,  4,  16, 18, 20, 24,    26, 28,           30,
    40,           50,   41, 42, 43, 51, 15, 2,  false, 11, {15, 61, 94}, {1, 10, 52, 82},
    {1, 1, 1, 0}, 7};
// Here the record length is a 2-byte field at offset 0, and for variable-length files it holds the
// end of the key instead of the whole record's length.
const KeyedManager kBtrieve = {"ORXWSBV",
                               0x2C,
                               0,
                               15,
                               14,
                               2,
                               13,
                               1,
                               12,
                               5,
                               9,
                               6,
                               7,
                               3,
                               4,
                               0,
                               2,
                               2,
                               4,
                               10,
                               16,
                               18,
                               20,
                               26,
                               35,
                               54,
                               36,
                               37,
                               38,
                               55,
                               46,
                               0,
                               true,
                               18,
                               {46, 61, 94},
                               {8, 41, 52, 82},
                               {0x30, 0x30, 0x30, 0x30},
                               4};

// Any access method other than kBtrieve's selects kIsam.
const KeyedManager &keyed_manager(const PLI_FCB *fcb) {
  return fcb->access_method == kBtrieve.access_method ? kBtrieve : kIsam;
}

PLI_KEYED_ENTRY keyed_entry(const KeyedManager &manager) {
  // OPEN and CLOSE, the only callers, hold the file lock.
  static PLI_FETCH_CONTROL controls[2] = {};
  // The manager is told apart by its address, so callers must pass kIsam or kBtrieve itself and
  // not a copy; finish relies on the same comparison.
  PLI_FETCH_CONTROL &control = controls[&manager == &kBtrieve ? 1 : 0];
  if (control.entry != nullptr) {
    // A release of every fetched library (the program's end) takes it too.
    bool loaded = false;
    // The remembered library pointer is only compared with the chain, not followed, since it may
    // point to a library already released. If it is gone the control is cleared and the fetch
    // below runs again.
    for (PLI_FETCH_LIBRARY *l = pliFetchChain(); l != nullptr && !loaded; l = l->next)
      loaded = l == control.library;
    if (!loaded)
      control = PLI_FETCH_CONTROL{};
  }
  if (control.entry == nullptr)
    ORXPFRN(&control, manager.library, static_cast<int32_t>(std::strlen(manager.library)));
  return reinterpret_cast<PLI_KEYED_ENTRY>(control.entry);
}

} // namespace pli

namespace {

using pli::KeyedManager;

enum : uint8_t { kConsecutiveKey = 7, kRelativeKey = 10 };
constexpr int32_t kMaxRecord = 32767;

// Values 0 and 128 are handled alike; learn_existing stores 128.
bool consecutive(uint8_t organization) { return organization == 0 || organization == 128; }

// Only the low 16 bits are kept: 70000 would be stored as 4464. Copying through memcpy puts no
// alignment demand on the field.
void put16(char *at, int32_t v) {
  const auto u = static_cast<uint16_t>(v);
  std::memcpy(at, &u, 2);
}
// Read as unsigned, so a record of 32767 plus a hidden key of 10 comes back as 32777 and not as a
// negative number.
int32_t get16(const char *at) {
  uint16_t u;
  std::memcpy(&u, at, 2);
  return u;
}

// State of one open, driven by run(): prepare checks the request and settles lengths and keys,
// create makes a missing file, open opens it, learn_existing and finish take over what the file
// itself says, and the last steps fill, check and position it. A step that fails has already
// reported through open_failure.
struct Opener {
  PLI_OPEN_CONTEXT *c;
  const KeyedManager &m;
  PLI_KEYED_ENTRY entry = nullptr;
  char *spec = nullptr;
  bool exists = false;

  PLI_FCB *fcb() const { return c->fcb; }
  // The manager gets a copy of the length, so a length it returns is dropped here.
  int16_t call(uint16_t op, void *data, int32_t length, void *key, int16_t number = 0) {
    int32_t n = length;
    return entry(op, pli::position_block(fcb()), data, &n, key, number);
  }
  char *name() const { return c->title->file_name; }

  // Steps 1-3.
  bool prepare() {
    PLI_FCB *f = fcb();
    const PLI_TITLE_OPTIONS &o = *c->title;
    const uint32_t a = c->attributes;
    // Fetched before the file is touched: otherwise a library that cannot be loaded would still
    // cost an OUTPUT open its existing file.
    entry = pli::keyed_entry(m);
    if (entry == nullptr) {
      pli::open_failure(c, 51, m.not_loaded);
      return false;
    }
    struct stat st {};
    if (::stat(name(), &st) == 0) {
      // An OUTPUT open replaces the existing file unless option4 has 0x40. It is then deleted and
      // treated as missing, so create builds it anew.
      exists = !((a & PLI_ATTR_OUTPUT) && !(o.option4 & 0x40));
      if (!exists)
        ::unlink(name());
    } else if (errno == ENOENT) {
      // INPUT and UPDATE need an existing file; for other opens a missing file is simply created.
      if (a & PLI_ATTR_INPUT) {
        pli::open_failure(c, 45, m.input_missing, static_cast<uint32_t>(errno));
        return false;
      }
      if (a & PLI_ATTR_UPDATE) {
        pli::open_failure(c, 4);
        return false;
      }
    } else {
      pli::open_failure(c, 51, m.test_failed, static_cast<uint32_t>(errno));
      return false;
    }
    if (exists)
      c->title->f1 |= 0x80;
    // The title option only fills a gap: a record length the file already has wins over it.
    if (f->logical_length <= 0 && (o.option3 & 0x10))
      f->logical_length = o.lrecl;
    if (!exists && f->logical_length <= 0) {
      pli::open_failure(c, 3);
      return false;
    }
    f->physical_length = f->logical_length;
    if (f->physical_length > kMaxRecord) {
      pli::open_failure(c, 7);
      return false;
    }
    const uint8_t org = f->organization;
    if (consecutive(org) || org == 32) {
      // The hidden key sits at the record's start. Setting 0x06 marks its length and position as
      // known, which makes finish compare both with an existing file.
      f->key_length = consecutive(org) ? kConsecutiveKey : kRelativeKey;
      f->key_position = 0;
      f->format_flags |= 0x06;
    } else {
      // 0x02 records that the key length is known and 0x04 the key position; a title option is
      // used only where the bit is still off.
      if (!(f->format_flags & 0x02) && (o.option3 & 0x01)) {
        f->key_length = static_cast<int16_t>(o.keylength);
        f->format_flags |= 0x02;
      }
      if (!(f->format_flags & 0x04) && (o.option3 & 0x02)) {
        f->key_position = o.keyloc;
        f->format_flags |= 0x04;
      }
      if (!exists && f->key_length <= 0) {
        pli::open_failure(c, 35);
        return false;
      }
      // A new file's key may start at offset 0 when 0x20 is set, otherwise not before offset 2.
      if (!exists && f->key_position < ((f->format_flags & 0x20) ? 0 : 2)) {
        pli::open_failure(c, 38);
        return false;
      }
    }
    return true;
  }

  // Step 5.
  bool create() {
    PLI_FCB *f = fcb();
    const uint8_t org = f->organization;
    const bool variable = c->title->type != 5 && org != 32;
    // The hidden key is stored as part of the record: a length of 80 becomes 87 for CONSECUTIVE
    // and 90 for RELATIVE files.
    if (consecutive(org) || org == 32)
      f->logical_length += f->key_length;
    f->physical_length = f->logical_length;
    std::memset(spec, 0, PLI_KEYED_SPECIFICATION);
    // The control block counts positions from 0 and the specification from 1; finish subtracts the
    // 1 again.
    const int32_t key_position = org == 64 ? static_cast<int32_t>(f->key_position) + 1 : 1;
    // For a variable-length Btrieve file with a 5-byte key at offset 4 the position is 5 and the
    // length stored is 5 + 5 - 1 = 9, just enough to hold the key.
    const int32_t length = variable && m.variable_length_is_key_end
                               ? key_position + f->key_length - 1
                               : f->logical_length;
    if (m.record_length_size == 4)
      std::memcpy(spec + m.record_length_at, &length, 4);
    else
      put16(spec + m.record_length_at, length);
    put16(spec + m.page_size_at, 1024);
    put16(spec + m.key_count_at, 1);
    put16(spec + m.flags_at, variable ? 1 : 0);
    put16(spec + m.key_position_at, key_position);
    put16(spec + m.key_length_at, f->key_length);
    put16(spec + m.key_flags_at, org == 64 ? 0x102 : 0);
    spec[m.key_type_at] = 0;
    const int16_t status = call(m.create, spec, PLI_KEYED_SPECIFICATION, name());
    if (status != 0) {
      pli::open_failure(c, 51, m.create_failed, static_cast<uint32_t>(status));
      return false;
    }
    return true;
  }

  // Step 6: the manager's file is open when this answers true.
  bool open() {
    PLI_FCB *f = fcb();
    const PLI_TITLE_OPTIONS &o = *c->title;
    f->retry_count = (o.option1 & 0x08) ? o.retry : 10;
    f->delay = (o.option1 & 0x04) ? o.delay : 0;
    // A RETRY not above 0 still tries once.
    const int32_t tries = std::max(f->retry_count, 1);
    int16_t status = 0;
    for (int32_t i = 1; i <= tries; ++i) {
      std::memset(spec, 0, PLI_KEYED_SPECIFICATION);
      status = call(m.open, spec, PLI_KEYED_SPECIFICATION, name(), m.open_key_number);
      if (status == 0)
        return true;
      // The delay falls between attempts only, so three tries wait twice.
      if (i < tries)
        ORXPJDLY(f->delay);
    }
    if (status == m.not_available)
      pli::open_failure(c, 17);
    else
      pli::open_failure(c, 45, m.open_failed, static_cast<uint32_t>(status));
    return false;
  }

  int16_t read_specification() {
    return call(m.status, spec, PLI_KEYED_SPECIFICATION, pli::key_buffer(fcb()));
  }

  // Step 7.
  void learn_existing() {
    PLI_FCB *f = fcb();
    const int16_t status = read_specification();
    // Only 224 leaves the organization to be found out. In other cases the call above was still
    // needed, because finish reads the specification.
    if (f->organization != 224)
      return;
    const int32_t position = get16(spec + m.key_position_at);
    const int32_t length = get16(spec + m.key_length_at);
    // INDEXED stands unless the key looks like a hidden one: at position 1 and 7 or 10 characters
    // long. An ordinary key can look like that too, hence the look at the first record.
    uint8_t org = 64;
    if (position == 1 && (length == kConsecutiveKey || length == kRelativeKey)) {
      // Status 9 leaves the key length alone to decide: 7 gives 128 and 10 gives 32.
      if (status == 9) {
        org = length == kConsecutiveKey ? 128 : 32;
      } else {
        char key[kRelativeKey + 1] = {};
        // At least 256 bytes are assumed and 64 added: a record length of 87 gives 320, one of
        // 1000 gives 1064.
        const int32_t size = std::max<int32_t>(get16(spec + m.record_length_at), 256) + 64;
        auto *record = static_cast<char *>(ORXPPGDA(static_cast<uint32_t>(size)));
        if (call(m.get_first, record, size, key) == 0) {
          // Generated keys are recognised by their first value: "ORX" at the start for
          // CONSECUTIVE, record number 1 right-justified in 10 characters for RELATIVE, as
          // preformat writes it. If neither fits, or the read fails, the file counts as INDEXED.
          if (length == kConsecutiveKey && std::memcmp(key, "ORX", 3) == 0)
            org = 128;
          else if (length == kRelativeKey && std::memcmp(key, "         1", 10) == 0)
            org = 32;
        }
        void *block = record;
        ORXPPGDL(0, &block);
        read_specification();
      }
    }
    f->organization = org;
  }

  // Step 8.
  void finish() {
    PLI_FCB *f = fcb();
    const PLI_TITLE_OPTIONS &o = *c->title;
    const uint8_t org = f->organization;
    if (o.option5 & 0x07) {
      // The sharing value goes into bits 0x0C: option 0x01 gives 3 and wins over 0x02, which gives
      // 1; the remaining option gives 0.
      const uint8_t share = (o.option5 & 0x01) ? 3 : (o.option5 & 0x02) ? 1 : 0;
      f->sharing_flags = static_cast<uint8_t>((f->sharing_flags & ~0x0C) | (share << 2));
    }
    const bool variable = (get16(spec + m.flags_at) & 1) != 0;
    // The title's type comes first; without one, the file's variable-length flag chooses 3 and its
    // absence 5.
    f->type = o.type != 0 ? o.type : variable ? 3 : 5;
    int32_t spec_length;
    if (m.record_length_size == 4)
      std::memcpy(&spec_length, spec + m.record_length_at, 4);
    else
      spec_length = get16(spec + m.record_length_at);
    if (exists) {
      if (f->type != 5) {
        if (f->logical_length > 0 && consecutive(org))
          f->logical_length += kConsecutiveKey;
        else if (f->logical_length <= 0 && (o.option3 & 0x10))
          f->logical_length = o.lrecl + (org == 32 ? kRelativeKey : consecutive(org) ? 7 : 0);
        else if (f->logical_length <= 0)
          f->logical_length = spec_length;
      } else {
        // For fixed-length records the file's own length replaces whatever the program stated.
        f->logical_length = spec_length;
      }
      f->physical_length = f->logical_length;
      const int32_t position = get16(spec + m.key_position_at) - 1;
      const int32_t length = get16(spec + m.key_length_at);
      // Key length and position are compared only where they were given. A mismatch ends the open
      // before the I/O area exists, which pliCloseKeyed allows for.
      if (((f->format_flags & 0x02) && f->key_length != length) ||
          ((f->format_flags & 0x04) && f->key_position != position)) {
        pli::open_failure(c, 43);
        return;
      }
      f->key_length = static_cast<int16_t>(length);
      f->key_position = position;
    }
    if (get16(spec + m.key_flags_at) & 0x40)
      f->record_flags |= 0x80;
    else
      f->record_flags &= static_cast<uint8_t>(~0x80);
    pliFillFullName(f, &o);
    pli::install_record_driver(f, &m == &pli::kBtrieve ? pliTransmitBtrieve : pliTransmitIsam,
                               org == 32 || org == 64, org == 64);
    // The I/O area: the node, the record buffer, the key record (its length
    // word, then the key buffer), a work key and the file's last key.
    const auto k = static_cast<size_t>(std::max<int16_t>(f->key_length, 0));
    const size_t record = static_cast<size_t>(f->physical_length);
    // With a record of 87 and a key of 7, counted from the record buffer: length word at 87, key
    // buffer at 91, work key at 98, last key at 105, end at 112, then 16 spare bytes.
    const size_t size = pli::kRecordBufferOffset + record + 4 + 3 * k + 16;
    auto *area = static_cast<char *>(ORXPPGDA(static_cast<uint32_t>(size)));
    std::memset(area, 0, size);
    auto *node = reinterpret_cast<PLI_TRANSMIT_NODE *>(area);
    f->io_area = area;
    f->node_list = node;
    char *buffer = area + pli::kRecordBufferOffset;
    node->record_buffer = buffer;
    f->record_buffer = buffer;
    f->current_record = buffer;
    node->key_record = buffer + record;
    char *key = node->key_record + 4;
    // The key is moved into the I/O area before its old buffer is released. From then on
    // position_word2 points inside the area and must not be freed by itself.
    std::memcpy(key, pli::key_buffer(f), k);
    release(f->position_word2);
    f->position_word2 = reinterpret_cast<intptr_t>(key);
    node->access_word = reinterpret_cast<intptr_t>(key + k);
    f->record_cell = key + 2 * k;
    f->restart_flags |= 0x80;
  }

  static void release(intptr_t block) {
    void *p = reinterpret_cast<void *>(block);
    if (p != nullptr)
      ORXPPGDL(0, &p);
  }

  // Step 9.
  bool preformat() {
    PLI_FCB *f = fcb();
    const PLI_TITLE_OPTIONS &o = *c->title;
    // RECCOUNT sets how many records are made; without a positive value there are 50.
    const int32_t count = (o.option3 & 0x08) && o.reccount > 0 ? o.reccount : 50;
    char *record = f->record_buffer;
    for (int32_t n = 1; n <= count; ++n) {
      std::memset(record, ' ', static_cast<size_t>(f->physical_length));
      char number[kRelativeKey + 1];
      // Right-justified with leading blanks, so record 12 gets eight blanks and "12", and the keys
      // sort in numeric order.
      std::snprintf(number, sizeof number, "%10d", n);
      std::memcpy(record, number, kRelativeKey);
      // The two bytes after the key are written only when the record has room for them, that is
      // from 12 bytes on.
      if (f->physical_length >= kRelativeKey + 2)
        std::memcpy(record + kRelativeKey, "FF", 2);
      if (call(m.insert, record, f->physical_length, pli::key_buffer(f)) != 0) {
        pli::open_failure(c, 51, m.create_failed);
        return false;
      }
    }
    return true;
  }

  // Step 10.
  bool check_organization() {
    // Checked on the final values, after an existing file's organization and key have been
    // learned. An organization still unknown at this point is refused.
    PLI_FCB *f = fcb();
    const uint32_t a = f->attributes;
    const bool genkey = (f->format_flags & 0x80) != 0;
    const uint8_t org = f->organization;
    bool bad;
    if (consecutive(org))
      bad = (a & PLI_ATTR_DIRECT) || genkey || f->key_length != 7 || f->key_position != 0;
    else if (org == 32)
      bad = genkey || f->key_length != 10 || f->key_position != 0;
    else if (org == 64)
      bad = (a & PLI_ATTR_DIRECT) && genkey;
    else
      bad = true;
    if (bad)
      pli::open_failure(c, 34);
    return !bad;
  }

  // Step 11.
  void position_at_end() {
    PLI_FCB *f = fcb();
    const uint32_t a = f->attributes;
    // Only an existing file opened SEQUENTIAL for OUTPUT, or with 0x10 set, needs this. Reading
    // the last record also brings its key into the key buffer.
    if (!exists || !(a & PLI_ATTR_SEQUENTIAL) ||
        !((a & PLI_ATTR_OUTPUT) || (f->format_flags & 0x10)))
      return;
    const int16_t status =
        call(m.get_last, f->record_buffer, f->physical_length, pli::key_buffer(f));
    // Status 9 is accepted like 0, so a file without a last record can still be opened.
    if (status == 0 || status == 9)
      return;
    if ((a & PLI_ATTR_RECORD) && (f->format_flags & 0x10))
      pli::open_failure(c, 204);
    else
      pli::open_failure(c, 51, m.position_failed, static_cast<uint32_t>(status));
  }

  void run() {
    PLI_FCB *f = fcb();
    c->flags &= static_cast<uint8_t>(~PLI_OPEN_OPENED);
    // The keyed managers keep record files only.
    if (c->attributes & PLI_ATTR_STREAM) {
      pli::open_failure(c, 2);
      return;
    }
    if (!prepare())
      return;
    // The key length may still be 0 or less here when an existing file has yet to supply it, so
    // 256 bytes are added to whatever is known.
    const auto key_space = static_cast<size_t>(std::max<int16_t>(f->key_length, 0)) + 256;
    auto *position = static_cast<char *>(ORXPPGDA(PLI_KEYED_POSITION_BLOCK));
    std::memset(position, 0, PLI_KEYED_POSITION_BLOCK);
    f->position_word1 = reinterpret_cast<intptr_t>(position);
    auto *key = static_cast<char *>(ORXPPGDA(static_cast<uint32_t>(key_space)));
    std::memset(key, 0, key_space);
    f->position_word2 = reinterpret_cast<intptr_t>(key);
    spec = static_cast<char *>(ORXPPGDA(PLI_KEYED_SPECIFICATION));
    std::memset(spec, 0, PLI_KEYED_SPECIFICATION);
    f->buffer = spec;
    // The manager does not have the file open when this fails, so the work areas are released
    // here. Clearing the words keeps a later pliCloseKeyed from using or freeing them again.
    if ((!exists && !create()) || !open()) {
      release(f->position_word1);
      release(f->position_word2);
      release(reinterpret_cast<intptr_t>(spec));
      f->position_word1 = f->position_word2 = 0;
      f->buffer = nullptr;
      return;
    }
    // From here CLOSE gives the manager's file back.
    c->flags |= PLI_OPEN_OPENED;
    if (exists)
      learn_existing();
    else
      read_specification();
    finish();
    // finish returns nothing; a key mismatch shows only in the subcode, and the steps below need
    // the I/O area it would have skipped.
    if (c->subcode != 0)
      return;
    // Only a RELATIVE file made by this open is filled; one that existed keeps its records.
    if (!exists && f->organization == 32 && !preformat())
      return;
    if (!check_organization())
      return;
    position_at_end();
  }
};

} // namespace

extern "C" {

void pliOpenIsam(PLI_OPEN_CONTEXT *context) { Opener{context, pli::kIsam}.run(); }
void pliOpenBtrieve(PLI_OPEN_CONTEXT *context) { Opener{context, pli::kBtrieve}.run(); }

void pliCloseKeyed(PLI_FCB *fcb) {
  char *position = pli::position_block(fcb);
  // No position block means there is nothing to close. It is cleared below, so a second call does
  // nothing.
  if (position == nullptr)
    return;
  const KeyedManager &m = pli::keyed_manager(fcb);
  // The manager closes the file through the position block, so this comes before the block is
  // released. If the entry cannot be had, the storage is still freed.
  if (PLI_KEYED_ENTRY entry = pli::keyed_entry(m)) {
    int32_t length = 0;
    char key[8] = {};
    entry(m.close, position, nullptr, &length, key, 0);
  }
  void *block = position;
  ORXPPGDL(0, &block);
  fcb->position_word1 = 0;
  if (fcb->io_area == nullptr && fcb->position_word2 != 0) {
    // Failed before the I/O area took over the key buffer.
    void *key = reinterpret_cast<void *>(fcb->position_word2);
    ORXPPGDL(0, &key);
  }
  // Cleared in both cases: after a complete open the key buffer belongs to the I/O area, which is
  // not released here.
  fcb->position_word2 = 0;
}

} // extern "C"
