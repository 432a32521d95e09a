// Chunked output buffers, output items, record objects and the closing of an object.
#include "fe/fe_out_buf.h"

#include "driver/fe_driver.h"
#include "fe/fe_diagnostics.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orx::fe {
namespace {

// Collects output bytes in chains of chunks and passes them on to files. Each output item has a
// stack of buffers: records go to the top one, and merging pops it and pours its bytes into the
// buffer below, or into the item's file if none is left. Pooled buffers share one free list of
// chunks, refilled from large blocks. Small fixed records are composed in a record object and
// written through the same item. feOutFinishObject comes last: it fills in the header at its saved
// position and then writes the section buffers.
constexpr size_t kPoolBlock = 65536;

struct Pool {
  FeOutChunk *freeList = nullptr;
  uint8_t *bump = nullptr;
  size_t left = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks; // never returned
};

Pool &pool() {
  static Pool p;
  return p;
}

// The caller must ask for at most kPoolBlock bytes, which reserve ensures. With 100 bytes left and
// 300 wanted, a new block is started, the 100 are abandoned and 65236 remain.
uint8_t *fromBump(size_t n) {
  Pool &p = pool();
  if (p.left < n) {
    p.blocks.push_back(std::make_unique<uint8_t[]>(kPoolBlock));
    p.bump = p.blocks.back().get();
    p.left = kPoolBlock;
  }
  uint8_t *out = p.bump;
  p.bump += n;
  p.left -= n;
  return out;
}

void putWord16(uint8_t *at, uint16_t v) {
  if (feOutSettings().bigEndian) {
    at[0] = static_cast<uint8_t>(v >> 8);
    at[1] = static_cast<uint8_t>(v);
  } else {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
  }
}

// 0x01020304 is stored as 01 02 03 04 when bigEndian is set and as 04 03 02 01 otherwise.
void putWord32(uint8_t *at, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    const int shift = feOutSettings().bigEndian ? 24 - 8 * i : 8 * i;
    at[i] = static_cast<uint8_t>(v >> shift);
  }
}

// The record is 16 bytes: a four-byte header, the code at 4, zero at 8 and the value at 12.
void writeValueRecord(int item, uint32_t code, uint32_t value) {
  FeRecordObject r;
  feSetRecordHeader(r, 36, 16, 9, static_cast<uint8_t>(item));
  feSetRecordWord(r, 4, code);
  feSetRecordWord(r, 8, 0);
  feSetRecordWord(r, 12, value);
  r.write();
}

// A pushed buffer takes precedence over the file. With neither, the bytes are dropped.
void writeToItem(FeOutItem &item, const void *data, size_t n) {
  if (item.bufferTop)
    item.bufferTop->appendBytes(data, n);
  else if (item.file && n)
    item.file->writeItems(data, 1, n);
}

} // namespace

FeOutItem &feOutItem(int number) {
  static FeOutItem items[kFeOutItemCount];
  if (number < 0 || number >= kFeOutItemCount)
    throw std::out_of_range("front end: no output item " + std::to_string(number));
  return items[number];
}

FeStringTableItem &feStringTable() {
  static FeStringTableItem t;
  return t;
}

FeOutSettings &feOutSettings() {
  static FeOutSettings s;
  return s;
}

uint32_t &feOutRecordCount() {
  static uint32_t count = 0;
  return count;
}

FeOutChunk *feOutPoolFreeList() { return pool().freeList; }

// Deletes the headers on the free list but keeps the blocks, so chunks still held by a live buffer
// keep valid bytes.
void feOutPoolReset() {
  Pool &p = pool();
  for (FeOutChunk *c = p.freeList; c;) {
    // The header is deleted at the end of the pass, after next has been read from it.
    std::unique_ptr<FeOutChunk> header(c);
    c = c->next;
  }
  p.freeList = nullptr;
  p.bump = nullptr;
  p.left = 0;
}

// A pooled chain is spliced whole onto the front of the free list; otherwise each chunk owns its
// bytes and they are freed with it.
FeOutBuf::~FeOutBuf() {
  if (!first)
    return;
  if (chunkSize == kPooled) {
    FeOutChunk *last = first;
    while (last->next)
      last = last->next;
    last->next = pool().freeList;
    pool().freeList = first;
  } else {
    for (FeOutChunk *c = first; c;) {
      std::unique_ptr<uint8_t[]> data(c->data);
      std::unique_ptr<FeOutChunk> header(c);
      c = c->next;
    }
  }
  first = current = nullptr;
}

// Returns n contiguous zeroed bytes, which don't move when more is appended. A request that
// doesn't fit opens a new chunk and leaves the rest of the old one unused. With a chunk size of
// 512, asking for 100 allocates 512 and asking for 700 allocates 1400.
uint8_t *FeOutBuf::reserve(size_t n) {
  if (!current || current->remaining < n) {
    size_t c = static_cast<size_t>(chunkSize > 0 ? chunkSize : 1);
    if (c < n)
      c = 2 * n;
    FeOutChunk *chunk = nullptr;
    if (chunkSize == kPooled) {
      // First fit on the free list. The test is strict, so a chunk of exactly n bytes is passed
      // over.
      for (FeOutChunk **link = &pool().freeList; *link; link = &(*link)->next)
        if ((*link)->size > n) {
          chunk = *link;
          *link = chunk->next;
          // A returned chunk still carries its old fill level.
          chunk->remaining = chunk->size;
          break;
        }
    }
    if (!chunk) {
      auto header = std::make_unique<FeOutChunk>();
      if (chunkSize != kPooled) {
        header->data = std::make_unique<uint8_t[]>(c).release();
      } else if (c <= kPoolBlock) {
        header->data = fromBump(c);
      } else {
        // Larger than a pool block: a block of its own, kept by the pool like the others.
        pool().blocks.push_back(std::make_unique<uint8_t[]>(c));
        header->data = pool().blocks.back().get();
      }
      header->size = header->remaining = static_cast<uint32_t>(c);
      chunk = header.release();
    }
    // Reused chunks hold old bytes, and newRecord sets just the header, so the rest of a record
    // must start as zero.
    std::memset(chunk->data, 0, chunk->size);
    chunk->next = nullptr;
    if (current)
      current->next = chunk;
    else
      first = chunk;
    current = chunk;
  }
  uint8_t *out = current->data + current->used();
  current->remaining -= static_cast<uint32_t>(n);
  return out;
}

uint8_t *FeOutBuf::appendBytes(const void *source, size_t n) {
  uint8_t *out = reserve(n);
  if (n)
    std::memcpy(out, source, n);
  return out;
}

// The length includes the four header bytes, so it must be at least 4. The caller fills in the
// remainder through the returned pointer.
uint8_t *FeOutBuf::newRecord(uint8_t kind, uint16_t length, uint8_t format) {
  uint8_t *r = reserve(length);
  putWord16(r, length);
  r[2] = kind;
  r[3] = format;
  return r;
}

// Copies the used bytes to target, or else to the file of item or of the owner. The buffer isn't
// emptied, so a second flush writes the same bytes again.
void FeOutBuf::flush(FeOutBuf *target, FeOutItem *item) {
  FeOutItem *to = item ? item : owner;
  for (FeOutChunk *c = first; c; c = c->next) {
    if (!c->used())
      continue;
    if (target)
      target->appendBytes(c->data, c->used());
    else if (to && to->file)
      to->file->writeItems(c->data, 1, c->used());
  }
}

uint8_t *feOutNewRecordFor(FeOutItem &item, uint8_t kind, uint16_t length, uint8_t format) {
  if (!item.bufferTop)
    throw std::logic_error("front end: output item without a buffer");
  return item.bufferTop->newRecord(kind, length, format);
}

void feOutPushBuffer(FeOutItem &item) {
  feOutPushGiven(item, std::make_unique<FeOutBuf>(&item, FeOutBuf::kPooled).release());
}

void feOutPushGiven(FeOutItem &item, FeOutBuf *buffer) {
  buffer->next = item.bufferTop;
  item.bufferTop = buffer;
}

// Ownership of the returned buffer passes to the caller. An empty stack gives null.
FeOutBuf *feOutPopBuffer(FeOutItem &item) {
  FeOutBuf *top = item.bufferTop;
  if (top) {
    item.bufferTop = top->next;
    top->next = nullptr;
  }
  return top;
}

void feOutMergeTop(FeOutItem &item) {
  // Popping first makes bufferTop the buffer below; otherwise the buffer would be flushed into
  // itself.
  std::unique_ptr<FeOutBuf> top(feOutPopBuffer(item));
  if (top)
    top->flush(item.bufferTop, &item);
}

// Takes ownership of buffer and destroys it after copying. It must already be off the item's
// stack.
void feOutMergeInto(FeOutItem &item, FeOutBuf *buffer) {
  std::unique_ptr<FeOutBuf> gone(buffer);
  if (gone)
    gone->flush(item.bufferTop, &item);
}

// Gives the unused end of the last pooled chunk back as a free chunk of its own, unless it is
// under 80 bytes. A chunk of 1000 with 300 remaining becomes a full chunk of 700 and a free one of
// 300.
void feOutTrimBuffer(FeOutBuf &buffer) {
  FeOutChunk *c = buffer.current;
  if (buffer.chunkSize != FeOutBuf::kPooled || !c || c->remaining < 80)
    return;
  auto tail = std::make_unique<FeOutChunk>();
  // The tail is worked out before size and remaining change, since the used length depends on
  // them. Its own remaining is set by reserve when it is taken.
  tail->data = c->data + c->used();
  tail->size = c->remaining;
  tail->next = pool().freeList;
  pool().freeList = tail.release();
  c->size = c->used();
  c->remaining = 0;
}

void feOutFlushToItem(FeOutBuf &buffer, int item) { buffer.flush(nullptr, &feOutItem(item)); }

void FeRecordObject::write() {
  FeOutItem &to = feOutItem(item);
  if (!to.uncounted)
    ++feOutRecordCount();
  writeToItem(to, image, length);
}

// Writes size bytes of the image, capped at the image's length, then count bytes of data to the
// same item. The text goes to the string table's file without its terminating zero.
void FeRecordObject::writeWithText(size_t size, size_t count, const void *data, const char *text) {
  FeOutItem &to = feOutItem(item);
  if (!to.uncounted)
    ++feOutRecordCount();
  writeToItem(to, image, size < sizeof image ? size : sizeof image);
  if (count)
    writeToItem(to, data, count);
  if (text) {
    FeStringTableItem &strings = feStringTable();
    const size_t n = std::strlen(text);
    if (strings.file && n)
      strings.file->writeItems(text, 1, n);
  }
}

void feSetRecordHeader(FeRecordObject &record, uint8_t kind, uint16_t length, uint8_t format,
                       uint8_t item) {
  if (length > sizeof record.image)
    throw std::length_error("front end: record longer than a record object");
  record.length = length;
  putWord16(record.image, length);
  record.image[2] = kind;
  record.image[3] = format;
  record.item = item;
}

void feSetRecordWord(FeRecordObject &record, size_t offset, uint32_t value) {
  if (offset + 4 > sizeof record.image)
    throw std::out_of_range("front end: record word outside the image");
  putWord32(record.image + offset, value);
}

FeSectionBuffers::FeSectionBuffers() {
  for (FeOutBuf *&b : buffers)
    b = std::make_unique<FeOutBuf>(&feOutItem(1), feOutSettings().chunkSize).release();
}

FeSectionBuffers::~FeSectionBuffers() {
  for (FeOutBuf *b : buffers)
    std::unique_ptr<FeOutBuf> gone(b);
}

// Item 1 must have no buffer pushed here, because the value records would then go into it and not
// to the header position. The space at headerPos must hold the records written there: three, plus
// one for code 5 and two for optimisation, so up to 96 bytes.
void feOutFinishObject(FeSectionBuffers &s) {
  FeOutItem &main = feOutItem(1);
  const FeOutSettings &settings = feOutSettings();
  if (!main.file)
    throw std::logic_error("front end: the intermediate-code file is not open");
  const int64_t end = main.file->getPosition();
  main.file->setPosition(main.headerPos);
  writeValueRecord(1, 14, feStringTable().size);
  writeValueRecord(1, 1, s.counters[5]);
  writeValueRecord(1, 2, s.counters[6]);
  if (settings.writeCode5)
    writeValueRecord(1, 5, settings.code5Value);
  if (settings.optimisationLevel > 1) {
    writeValueRecord(1, 3, settings.optimisation[0]);
    writeValueRecord(1, 4, settings.optimisation[1]);
  }
  // Back to the old end, so the sections follow what was already written.
  main.file->setPosition(end);
  // The order is part of the output: section 13 comes before 11.
  for (int position : {7, 8, 9, 10, 13, 11, 12, 15})
    s.buffer(position).flush(nullptr, &main);
  if (settings.debugInfo) {
    writeValueRecord(1, 12, s.counters[0]);
    writeValueRecord(1, 11, s.counters[1]);
    writeValueRecord(1, 10, s.counters[2]);
    writeValueRecord(1, 9, s.counters[3]);
    writeValueRecord(1, 13, s.counters[4]);
    s.buffer(14).flush(nullptr, &main);
    if (settings.endRecord)
      settings.endRecord();
  }
}

FeOutputDesignation::FeOutputDesignation(const char *n) : name(n ? n : "") {}

// The closing records are emitted when the object goes out of scope: 32 and then 43 for kind 1,
// just 43 for other kinds. An empty name emits nothing.
FeOutputDesignation::~FeOutputDesignation() {
  const auto &emit = feOutSettings().designationRecord;
  if (name.empty() || !emit)
    return;
  if (kind == 1)
    emit(32);
  emit(43);
}

// Returns 0 once kind and name are stored. A kind that isn't accepted is returned as it came and d
// stays unchanged; since 0 is accepted, a refusal is never 0.
int feSetMarkerName(FeOutputDesignation &d, int kind, const char *name) {
  if (!name) {
    // Inside the debugger a missing name stops the request, not the process.
    feReportNoPosition(3764);
    feExit(12);
  }
  if (kind != 0 && kind != 1 && kind != feOutSettings().thirdDesignationKind)
    return kind;
  d.kind = static_cast<uint8_t>(kind);
  d.name = name;
  return 0;
}

} // namespace orx::fe
