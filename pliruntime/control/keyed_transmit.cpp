// Record transmission on the ISAM and Btrieve access methods (tables 5 and
// 6): every statement becomes calls of the keyed record manager's entry.
// INDEXED files keep the program's key inside the record; CONSECUTIVE and
// RELATIVE files store a key the run time makes before the program's record.
#include "keyed.h"
#include "orxws20.h"
#include "pli_files.h"
#include "transmit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using pli::current_node;
using pli::KeyedManager;
using pli::set_step;

using namespace pli::transmit_code;

// Steps also set 4 and 5 themselves, when a RELATIVE region turns out to be a dummy or to be
// occupied, so these cases reach their conditions through step_status like the manager's own.
enum : int16_t { kStatusNotFound = 4, kStatusDuplicate = 5, kStatusEnd = 9 };

constexpr int32_t kRelativeKey = 10;
constexpr char kDummy[] = "FF";

bool consecutive(const PLI_FCB *fcb) { return fcb->organization == 0 || fcb->organization == 128; }
bool relative(const PLI_FCB *fcb) { return fcb->organization == 32; }
bool indexed(const PLI_FCB *fcb) { return fcb->organization == 64; }
bool has_key(const PLI_TRANSMIT_NODE *node) {
  return (node->options & (PLI_STMT_KEY | PLI_STMT_KEYFROM)) != 0;
}
size_t key_length(const PLI_FCB *fcb) {
  return static_cast<size_t>(std::max<int16_t>(fcb->key_length, 0));
}
char *work_key(const PLI_TRANSMIT_NODE *node) {
  return reinterpret_cast<char *>(node->access_word);
}

// The generated keys' counters, one per access method.
uint8_t g_counter[2][4];
uint8_t *counter(const PLI_FCB *fcb) {
  return g_counter[&pli::keyed_manager(fcb) == &pli::kBtrieve ? 1 : 0];
}

void record(PLI_TRANSMIT_NODE *node, uint8_t code) { pliTransmitRecord(node, code); }

// One call of the manager: data in the record buffer, key in the key buffer.
int16_t call(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, uint16_t op, int32_t length) {
  // The entry gets this field's address, and after a read the later steps take it as the length of
  // the record read, so it must be set anew before each call.
  node->data_length = length;
  const PLI_KEYED_ENTRY entry = pli::keyed_entry(pli::keyed_manager(fcb));
  node->status = entry == nullptr ? 2
                                  : entry(op, pli::position_block(fcb), node->record_buffer,
                                          &node->data_length, pli::key_buffer(fcb), 0);
  return static_cast<int16_t>(node->status);
}
int16_t read_with(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, uint16_t op) {
  return call(fcb, node, op, fcb->physical_length);
}

// At least 12 bytes must have been read before offsets 10 and 11 are looked at; with fewer, the
// buffer could still show the mark of an earlier record.
bool dummy(const PLI_FCB *fcb, const PLI_TRANSMIT_NODE *node) {
  return relative(fcb) && node->data_length >= kRelativeKey + 2 &&
         std::memcmp(node->record_buffer + kRelativeKey, kDummy, 2) == 0;
}

// The key of the record in the record buffer.
const char *record_key(const PLI_FCB *fcb, const PLI_TRANSMIT_NODE *node) {
  return indexed(fcb) ? node->record_buffer + fcb->key_position : node->record_buffer;
}

void save_last_key(PLI_FCB *fcb, const char *key) {
  std::memmove(pli::last_key(fcb), key, key_length(fcb));
}

// The next key "ORX" + counter: the last byte first, each from 1 to 255.
void next_generated_key(PLI_FCB *fcb, char *key) {
  uint8_t *c = counter(fcb);
  // A byte at 255 goes back to 1 and carries to the left: 1 1 1 255 becomes 1 1 2 1. As memcmp
  // compares unsigned bytes, the new key lies above the old one as long as not all four bytes
  // stand at 255.
  for (int i = 3; i >= 0; --i) {
    if (c[i] < 255) {
      ++c[i];
      break;
    }
    c[i] = 1;
  }
  std::memcpy(key, "ORX", 3);
  std::memcpy(key + 3, c, 4);
}

// Step 5 clears up before the statement's own work: it inserts the record of a pending LOCATE and,
// once per output or sequential file, learns the last key. Step 6 is set first as the normal way
// on; the branches below replace it.
void step_located(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 6);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const KeyedManager &m = pli::keyed_manager(fcb);
  if (fcb->statement_flags & 0x20) {
    fcb->statement_flags &= static_cast<uint8_t>(~0x20);
    if (call(fcb, node, m.insert, node->transferred) != 0) {
      // Step 16 leads over 18 to step_status at 19, which turns the failure into a condition. Step
      // 24 lies beyond the table's last index, 23.
      node->continuation = 24;
      set_step(fcb, 16);
      return;
    }
    save_last_key(fcb, record_key(fcb, node));
    if (fcb->state_flags & 0x20) {
      set_step(fcb, 24);
      return;
    }
  }
  // The flag is cleared inside, so this runs once. The read uses the record and key buffers and
  // must therefore come before step 6 puts the statement's key there.
  const uint32_t a = fcb->attributes;
  if ((fcb->state_flags & 0x80) && (a & (PLI_ATTR_OUTPUT | PLI_ATTR_SEQUENTIAL))) {
    // Learn the file's last key from its last record (the first when the
    // direction is reversed; RELATIVE files the other way round).
    fcb->state_flags &= static_cast<uint8_t>(~0x80);
    const bool reversed = (fcb->format_flags & 0x10) != 0;
    const bool last = relative(fcb) ? reversed : !reversed;
    if (read_with(fcb, node, last ? m.get_last : m.get_first) == 0)
      save_last_key(fcb, record_key(fcb, node));
    else
      std::memset(pli::last_key(fcb), 0, key_length(fcb));
    // A failed read just yields a last key of zeros, and no key compares lower than that; its
    // status must not reach step_status as the statement's own.
    node->status = 0;
    // Generated keys go on from the key just learned: "ORX" plus 1 1 1 7 loads 1 1 1 7, and the
    // next key ends in 1 1 1 8. A first byte of 0 means there was none, and the manager's start
    // value is used.
    if (consecutive(fcb)) {
      const char *key = pli::last_key(fcb);
      if (key[0] == 0)
        std::memcpy(counter(fcb), m.counter_start, 4);
      else
        std::memcpy(counter(fcb), key + 3, 4);
    }
  }
}

// Step 6: the key buffer and the key record by organization.
void step_key(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 7);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const size_t k = key_length(fcb);
  char *key = pli::key_buffer(fcb);
  const uint32_t op = node->operation & 0xFF;
  const bool generates = op == PLI_OP_WRITE || op == PLI_OP_LOCATE;
  char *key_record = key - 4;
  if (consecutive(fcb) && generates) {
    next_generated_key(fcb, key);
    const int32_t length = static_cast<int32_t>(4 + k);
    std::memcpy(key_record, &length, 4);
    node->key_record = key_record;
    return;
  }
  // Without a key the key buffer keeps its contents, and a RELATIVE WRITE without KEYFROM first
  // tries the region named there.
  if (!has_key(node) || node->key.key == nullptr)
    return;
  size_t n = node->key.kind >> 16;
  if (node->key.kind & 0x40)
    n *= 2;
  const auto *given = static_cast<const char *>(node->key.key);
  const size_t used = std::min(n, k);
  if (relative(fcb)) {
    // The region number right-aligned in 10 characters, leading zeros blank.
    char field[kRelativeKey];
    std::memset(field, ' ', sizeof field);
    // "00042" gives m = 5 and fills the last five places; the loop then blanks its zeros, leaving
    // eight blanks and "42". The loop stops before the last place so that region 0 stays "0". Of a
    // number longer than 10 characters, the last 10 count.
    const size_t m = std::min<size_t>(n, kRelativeKey);
    std::memcpy(field + kRelativeKey - m, given + n - m, m);
    for (size_t i = 0; i < kRelativeKey - 1 && (field[i] == '0' || field[i] == ' '); ++i)
      field[i] = ' ';
    std::memcpy(key, field, kRelativeKey);
  } else {
    // Padding a generic key with zeros lets the greater-or-equal read start at the lowest key
    // beginning with it; blanks would pass over keys with smaller bytes in those places.
    const bool generic = (fcb->format_flags & 0x80) && op != PLI_OP_WRITE && indexed(fcb);
    std::memset(key, generic ? 0 : ' ', k);
    std::memcpy(key, given, used);
  }
  // Outside RELATIVE files this counts the given bytes, not the padded key: "AB" in a key of 5
  // gives 6. step_read takes the 4 off again to know how many bytes a generic key must match.
  const auto length = static_cast<int32_t>(4 + (relative(fcb) ? kRelativeKey : used));
  // The key record: its length word, then the key buffer's text.
  std::memcpy(key_record, &length, 4);
  node->key_record = key_record;
}

// Builds the stored record from the operand: the prefix key, then the data.
// The data's length, or -1 when a condition stops the statement.
int32_t build_record(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, const char *prefix_key) {
  const int32_t prefix = pli::key_prefix(fcb);
  int32_t v = std::max(node->record.length, 0);
  if (v == 0) {
    record(node, kZeroLength);
    return -1;
  }
  // An INDEXED record must reach the end of its key: with a key of 5 at offset 10, 14 bytes are
  // refused and 15 pass.
  if (indexed(fcb) && v < fcb->key_position + fcb->key_length) {
    record(node, kKeyLength);
    return -1;
  }
  // The condition is recorded, but the record still goes out, cut to size: with a logical length
  // of 80 and a prefix of 10, 100 bytes of data become 70.
  if (v > fcb->logical_length - prefix) {
    record(node, kLongerVariable);
    v = fcb->logical_length - prefix;
  }
  // The operand may lie in this same buffer, since READ SET hands out an address inside it. Hence
  // memmove, and the prefix goes in only after the data has been moved.
  std::memmove(node->record_buffer + prefix, node->record.data, static_cast<size_t>(v));
  if (prefix > 0)
    std::memmove(node->record_buffer, prefix_key, static_cast<size_t>(prefix));
  return v + prefix;
}

// Steps also call this on entry, before anything has failed: a plain return then leads to
// step_status, which follows the continuation when the status is 0 and goes to 24 otherwise.
void fail_at_status(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, int32_t continuation) {
  node->continuation = continuation;
  set_step(fcb, 16);
}

// With KEY the record is read first, which makes it the current one for the update or erase;
// without KEY the record of the last READ is meant.
void step_delete(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const KeyedManager &m = pli::keyed_manager(fcb);
  fail_at_status(fcb, node, 24);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  if (has_key(node)) {
    if (read_with(fcb, node, m.read_equal) == 0 && dummy(fcb, node))
      node->status = kStatusNotFound;
    if (node->status != 0)
      return;
  } else {
    node->data_length = fcb->last_length;
  }
  if (relative(fcb)) {
    // The region stays, as a dummy.
    const int32_t length = fcb->physical_length;
    std::memset(node->record_buffer + kRelativeKey, ' ',
                static_cast<size_t>(length - kRelativeKey));
    std::memcpy(node->record_buffer + kRelativeKey, kDummy, 2);
    call(fcb, node, m.update, length);
    return;
  }
  call(fcb, node, m.erase, node->data_length);
}

void step_write(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const KeyedManager &m = pli::keyed_manager(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  pli::prepare_operand(fcb, node, false);
  fail_at_status(fcb, node, 24);
  const size_t k = key_length(fcb);
  char *key = pli::key_buffer(fcb);
  // Only a lower key is stopped here. An equal one passes, and a duplicate shows later as a
  // status.
  const uint32_t a = fcb->attributes;
  // Keys of sequential output ascend (compared as generated keys are).
  if ((a & PLI_ATTR_SEQUENTIAL) && (a & PLI_ATTR_OUTPUT) &&
      std::memcmp(key, pli::last_key(fcb), std::min<size_t>(k, 7)) < 0) {
    record(node, kLowerKey);
    return;
  }
  if (relative(fcb)) {
    // Find the region the record goes to: a dummy.
    if (node->options & PLI_STMT_KEYFROM) {
      if (read_with(fcb, node, m.read_equal) != 0)
        return;
      if (!dummy(fcb, node)) {
        node->status = kStatusDuplicate;
        return;
      }
    } else if (read_with(fcb, node, m.read_equal) != 0 || !dummy(fcb, node)) {
      // The region named in the key buffer is missing or taken, so the file is searched for a
      // dummy, from the first record if the restart flag is set. When none is left, the failing
      // read ends the loop and step_status reports it.
      bool first = (fcb->restart_flags & 0x80) != 0;
      fcb->restart_flags &= static_cast<uint8_t>(~0x80);
      do {
        if (read_with(fcb, node, first ? m.get_first : m.read_next) != 0)
          return;
        first = false;
      } while (!dummy(fcb, node));
    }
    char region[kRelativeKey];
    // Saved because build_record overwrites the buffer, and the same number has to go back in
    // front of the new data.
    std::memcpy(region, node->record_buffer, kRelativeKey);
    const int32_t length = build_record(fcb, node, region);
    if (length < 0)
      return;
    // Unwritten bytes of the region stay blank.
    std::memset(node->record_buffer + length, ' ',
                static_cast<size_t>(fcb->physical_length - length));
    if (call(fcb, node, m.update, fcb->physical_length) != 0)
      return;
    // step_keyto takes the key from here, because the read below replaces the record buffer.
    std::memcpy(work_key(node), region, kRelativeKey);
    std::memcpy(key, region, kRelativeKey);
    save_last_key(fcb, region);
    // Leave the position after the region; its end is no error here.
    read_with(fcb, node, m.read_next);
    node->status = 0;
    node->continuation = 22;
    return;
  }
  char prefix[256];
  std::memcpy(prefix, key, std::min(k, sizeof prefix));
  const int32_t length = build_record(fcb, node, prefix);
  if (length < 0)
    return;
  // KEYFROM overrules the key inside the program's data; without it the embedded key stands.
  if (indexed(fcb) && (node->options & PLI_STMT_KEYFROM))
    std::memcpy(node->record_buffer + fcb->key_position, key, k);
  std::memcpy(work_key(node), record_key(fcb, node), k);
  if (call(fcb, node, m.insert, length) != 0)
    return;
  save_last_key(fcb, work_key(node));
  node->continuation = 22;
}

// LOCATE stores nothing in the file yet: it checks the length, hands out space in the record
// buffer and leaves flag 0x20, on which step_located does the insert in a later statement.
void step_locate(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const auto *statement = static_cast<const PLI_RECORD_STATEMENT *>(request->statement);
  // Flag and indicator are set to failure first and cleared at the very end, so each early return
  // leaves them standing.
  node->flags |= 0x40;
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 128;
  fail_at_status(fcb, node, 24);
  const int32_t prefix = pli::key_prefix(fcb);
  const int32_t v = node->record.length;
  if (v <= 0) {
    record(node, kZeroLength);
    return;
  }
  if (indexed(fcb) && v < fcb->key_position + fcb->key_length) {
    record(node, kKeyLength);
    return;
  }
  // Unlike WRITE, an overlong record is refused and not cut, since the program itself would fill
  // the buffer past its limit.
  if (v > fcb->logical_length - prefix) {
    record(node, kLongerVariable);
    return;
  }
  node->transferred = v + prefix;
  std::memset(node->record_buffer, ' ', static_cast<size_t>(fcb->physical_length));
  if (prefix > 0)
    std::memcpy(node->record_buffer, pli::key_buffer(fcb), static_cast<size_t>(prefix));
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = node->record_buffer + prefix;
  save_last_key(fcb, pli::key_buffer(fcb));
  fcb->statement_flags |= 0x20;
  node->flags &= static_cast<uint8_t>(~0x40);
  if (statement->locate_indicator != nullptr)
    *statement->locate_indicator = 0;
}

// The record to replace is the one KEY names, read first to make it current, or the one of the
// last READ. Its key is saved in the work key before new data overwrites the buffer.
void step_rewrite(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const KeyedManager &m = pli::keyed_manager(fcb);
  fail_at_status(fcb, node, 24);
  const size_t k = key_length(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  if (node->options & PLI_STMT_FROM) {
    pli::prepare_operand(fcb, node, false);
    if (has_key(node)) {
      if (read_with(fcb, node, m.read_equal) != 0)
        return;
      if (dummy(fcb, node)) {
        node->status = kStatusNotFound;
        return;
      }
    }
    // The current record's key stays.
    std::memcpy(work_key(node), has_key(node) ? record_key(fcb, node) : pli::key_buffer(fcb), k);
    int32_t length = build_record(fcb, node, work_key(node));
    if (length < 0)
      return;
    // The old key goes back over the operand's, so a REWRITE cannot change an INDEXED record's
    // key.
    if (indexed(fcb))
      std::memcpy(node->record_buffer + fcb->key_position, work_key(node), k);
    // A shorter operand does not shorten the record: after a READ of 100 bytes, 80 new ones are
    // sent as 100, the last 20 being what the buffer already held.
    if (!has_key(node))
      length = std::max(length, fcb->last_length);
    call(fcb, node, m.update, relative(fcb) ? fcb->physical_length : length);
    return;
  }
  call(fcb, node, m.update, fcb->last_length);
}

// State flag 0x40 remembers an end already reached: a further sequential READ raises ENDFILE
// without a call, while a READ with KEY still goes to the file.
void step_read_choose(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  fcb->statement_flags &= static_cast<uint8_t>(~0x40);
  if ((fcb->state_flags & 0x40) && !has_key(node)) {
    record(node, kEndfile);
    fail_at_status(fcb, node, 24);
    return;
  }
  node->data_length = fcb->physical_length;
  const uint32_t o = node->options;
  set_step(fcb, (o & PLI_STMT_INTO) ? 13 : (o & PLI_STMT_SET) ? 14 : 15);
}

// Reads one record as a READ without KEY does.
int16_t read_sequential(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  const KeyedManager &m = pli::keyed_manager(fcb);
  const bool backwards = (fcb->format_flags & 0x10) != 0;
  do {
    uint16_t op = backwards ? m.read_previous : m.read_next;
    // The first read uses the flag up. If it stayed set, a dummy at the start would be read over
    // and over.
    if (fcb->restart_flags & 0x80) {
      fcb->restart_flags &= static_cast<uint8_t>(~0x80);
      op = backwards ? m.get_last : m.get_first;
    }
    if (read_with(fcb, node, op) != 0)
      return static_cast<int16_t>(node->status);
  } while (dummy(fcb, node));
  return 0;
}

// Steps 13, 14 and 15 share this code and differ in the continuation: 13 goes on to step_into, 14
// to step_set, and 15 ends without delivering the record.
void step_read(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t step) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  const KeyedManager &m = pli::keyed_manager(fcb);
  set_step(fcb, 16);
  node->continuation = step == 13 ? 20 : step == 14 ? 21 : 24;
  if (step == 13)
    pli::prepare_operand(fcb, node, true);
  if (has_key(node)) {
    const bool generic = (fcb->format_flags & 0x80) && indexed(fcb);
    if (read_with(fcb, node, generic ? m.read_greater_equal : m.read_equal) != 0)
      return;
    // Sequential READs continue from here.
    fcb->restart_flags &= static_cast<uint8_t>(~0x80);
    if (dummy(fcb, node)) {
      node->status = kStatusNotFound;
      return;
    }
    // Greater-or-equal can return a record past the wanted range: for "AB" n is 6, two bytes are
    // compared, and a record with key "ACX" is refused. Step 24 is set directly because the status
    // is 0 and step_status would go on to deliver the record.
    if (generic) {
      int32_t n;
      std::memcpy(&n, node->key_record, 4);
      const auto compared = static_cast<size_t>(std::max(n - 4, 0));
      if (std::memcmp(record_key(fcb, node), static_cast<const char *>(node->key.key),
                      std::min(compared, key_length(fcb))) != 0) {
        record(node, kKeyNotFound);
        set_step(fcb, 24);
      }
    }
    return;
  }
  intptr_t count = 1;
  // Only step 15 can pass over several records; record.data then holds the count itself, not an
  // address. A count of 0 or less reads one record.
  if (step == 15 && (node->options & PLI_STMT_COUNT)) {
    const auto given = reinterpret_cast<intptr_t>(node->record.data);
    if (given > 0)
      count = given;
  }
  for (intptr_t i = 0; i < count; ++i)
    if (read_sequential(fcb, node) != 0)
      return;
}

// Turns the manager's status into a condition. The tests run in order and the first match wins, so
// a number in the outside list is not looked up in the transmission list.
void step_status(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, node->continuation);
  const auto status = static_cast<int16_t>(node->status);
  if (status == 0)
    return;
  const KeyedManager &m = pli::keyed_manager(fcb);
  node->flags |= 0x40;
  set_step(fcb, 24);
  const bool read = (node->operation & 0xFF) == PLI_OP_READ;
  if (status == kStatusEnd) {
    // A keyed request that runs off the end has merely not found its key; only one without a key
    // raises ENDFILE and sets the flag step_read_choose tests.
    if (has_key(node)) {
      record(node, kKeyNotFound);
    } else {
      record(node, kEndfile);
      fcb->state_flags |= 0x40;
    }
  } else if (status == kStatusNotFound) {
    record(node, kKeyNotFound);
  } else if (status == kStatusDuplicate) {
    record(node, kSameKey);
  } else if (pli::among(status, m.outside)) {
    record(node, kOutsideFile);
  } else if (status == 2) {
    record(node, kFileError);
  } else if (status == m.no_space) {
    record(node, kNoSpace);
  } else if (status == 29) {
    record(node, kKeyLength);
  } else if (pli::among(status, m.transmission)) {
    if (read) {
      record(node, kTransmitRead);
    } else {
      record(node, kTransmitOther);
      fcb->state_flags |= 0x02;
    }
  } else {
    record(node, kOtherStatus);
  }
}

void step_into(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  fcb->statement_flags |= 0x80;
  const int32_t prefix = pli::key_prefix(fcb);
  save_last_key(fcb, record_key(fcb, node));
  // Kept with the prefix, moved without it: of 80 bytes read with a 10-character prefix, 70 go to
  // the variable, and 80 are remembered for a DELETE or REWRITE without KEY.
  fcb->last_length = node->data_length;
  pli::move_into_variable(node, node->record_buffer + prefix, node->data_length - prefix, false);
}

void step_set(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  set_step(fcb, 23);
  fcb->statement_flags |= 0x80 | 0x40;
  if (node->record.data != nullptr)
    *static_cast<void **>(node->record.data) = node->record_buffer + pli::key_prefix(fcb);
  save_last_key(fcb, record_key(fcb, node));
  fcb->last_length = node->data_length;
}

void step_keyto(PLI_STATEMENT_REQUEST *, PLI_FCB *fcb, int32_t) {
  set_step(fcb, 24);
  PLI_TRANSMIT_NODE *node = current_node(fcb);
  if (!(node->options & PLI_STMT_KEYTO) || node->key.key == nullptr)
    return;
  // The key of the record read, or the key the WRITE stored.
  const bool write = (node->operation & 0xFF) == PLI_OP_WRITE;
  // After a RELATIVE WRITE the record buffer may already hold the next record, so a WRITE takes
  // its key from the work key.
  const char *key = write ? work_key(node) : record_key(fcb, node);
  const auto capacity = static_cast<int32_t>(node->key.kind >> 16);
  pli::store_keyto(node, key, std::min(capacity, static_cast<int32_t>(key_length(fcb))), true);
}

} // namespace

namespace pli {

// Tables 5 and 6: one design over the two managers.
extern const PLI_TRANSMIT_STEP kKeyedSteps[24] = {
    nullptr,      step_option_check, step_check_keyed, step_node_keyed, step_to_5,
    step_located, step_key,          step_choose,      step_delete,     step_write,
    step_locate,  step_rewrite,      step_read_choose, step_read,       step_read,
    step_read,    step_to_18,        step_to_18,       step_to_19,      step_status,
    step_into,    step_set,          step_to_23,       step_keyto,
};

// With keys 10, 20 and 30 and a failed READ for 15, the first read finds 20 and the step back
// stands on 10, so the next sequential READ gets 20. For 5 nothing lies before 10, and the restart
// flag makes the READ begin there. A generic READ already stands behind the gap and needs just the
// step back. Reversed files are left as they are.
uint8_t reposition_keyed(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  if (fcb->format_flags & 0x10)
    return 0;
  const KeyedManager &m = keyed_manager(fcb);
  const bool generic = (fcb->format_flags & 0x80) != 0;
  // The key of the failed statement is still in the key buffer.
  const int16_t status = read_with(fcb, node, generic ? m.read_previous : m.read_greater_equal);
  if (status == 0) {
    // The next sequential READ continues with the record after the key that
    // was not found: step back one, or start again at the first.
    if (!generic && read_with(fcb, node, m.read_previous) != 0)
      fcb->restart_flags |= 0x80;
    return 0;
  }
  // Finding nothing before a generic key means starting at the first record; finding nothing at or
  // after a full key makes the next sequential READ raise ENDFILE.
  if (generic && status == kStatusEnd)
    fcb->restart_flags |= 0x80;
  else if (status == kStatusEnd || status == kStatusNotFound)
    fcb->state_flags |= 0x40;
  else
    return kReposition;
  return 0;
}

} // namespace pli

extern "C" intptr_t pliTransmitBtrieve(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 5);
  return 0;
}

extern "C" intptr_t pliTransmitIsam(void *request) {
  pli::run_transmission(static_cast<PLI_STATEMENT_REQUEST *>(request), 6);
  return 0;
}
