// IPHUtilCircularBuffer: a ring of text records in shared memory.
#include "iphtrace.hpp"

#include <ierrinfo.hpp>
#include <windows.h>

#include <bit>
#include <cstring>
#include <ctime>
#include <unistd.h>

// Passes text records from writers to a reader through a ring in a block that the caller supplies
// and keeps. The read index rests on the last slot consumed and the write index on the next slot
// to fill, so the ring is empty when they are neighbours. A record is twelve bytes of thread,
// process and clock, then the text and a zero byte. Writers take both locks; read() takes neither,
// so a ring serves one reader at a time.
static_assert(std::endian::native == std::endian::little, "the ring words are little-endian");

namespace {
constexpr unsigned kLength = 4, kRead = 8, kWrite = 12;
}

// Attaches to a ring that is already set up; length and indexes stay as found.
IPHUtilCircularBuffer::IPHUtilCircularBuffer(char *memory) : header_(memory) {}

IPHUtilCircularBuffer::IPHUtilCircularBuffer(char *memory, unsigned int size) : header_(memory) {
  // The ring starts 16 bytes into the block and stops 4 bytes before its end: size 1044 gives
  // length 1024.
  word(kLength).store(size - 20);
  word(kRead).store(0);
  word(kWrite).store(1);
}

IPHUtilCircularBuffer::~IPHUtilCircularBuffer() = default;

std::atomic<uint32_t> &IPHUtilCircularBuffer::word(unsigned offset) const {
  return *reinterpret_cast<std::atomic<uint32_t> *>(header_ + offset);
}

void IPHUtilCircularBuffer::empty() {
  std::lock_guard<std::mutex> hold(writeLock_);
  lockAcrossProcesses();
  word(kRead).store(0);
  word(kWrite).store(1);
  unlockAcrossProcesses();
}

void IPHUtilCircularBuffer::write(const char *text) {
  std::lock_guard<std::mutex> hold(writeLock_);
  lockAcrossProcesses();
  const uint32_t length = this->length();
  const uint32_t r = word(kRead).load(std::memory_order_acquire);
  uint32_t w = word(kWrite).load(std::memory_order_relaxed);
  // With length 100, read 0 and write 1 this gives -2, hence 98 free slots.
  long long free = static_cast<long long>(r) - w - 1;
  if (free < 0)
    free += length;
  unsigned char *ring = this->ring();
  // Fourteen slots are the least that will do: twelve for the fields, one character and the zero
  // byte.
  if (free <= 13) {
    // Mark the newest record: a later one was lost.
    ring[w >= 2 ? w - 2 : w + length - 2] = 1;
    unlockAcrossProcesses();
    return;
  }
  const uint32_t fields[3] = {static_cast<uint32_t>(GetCurrentThreadId()),
                              static_cast<uint32_t>(::getpid()),
                              static_cast<uint32_t>(std::clock())};
  for (uint32_t field : fields)
    for (int byte = 0; byte < 4; ++byte) {
      ring[w] = static_cast<unsigned char>(field >> (8 * byte));
      w = nextIndex(w);
    }
  for (const char *p = text; p != nullptr && *p != '\0'; ++p) {
    // Keeps a slot for the zero byte and stops the write index short of the read index; longer
    // text is cut here.
    if (nextIndex(nextIndex(w)) == r)
      break;
    ring[w] = static_cast<unsigned char>(*p);
    w = nextIndex(w);
  }
  ring[w] = 0;
  // The release store comes after the record's bytes, so a reader that sees the new index also
  // sees the whole record.
  word(kWrite).store(nextIndex(w), std::memory_order_release);
  signalData();
  unlockAcrossProcesses();
}

IPHUtilCircularBufferRecord IPHUtilCircularBuffer::read() {
  // Wait only while the ring is empty: one post may stand for several
  // records, and one may stand for records that empty() dropped.
  while (nextIndex(word(kRead).load()) == word(kWrite).load(std::memory_order_acquire))
    waitForData();
  uint32_t r = word(kRead).load();
  const uint32_t w = word(kWrite).load(std::memory_order_acquire);
  if (r == w) {
    IAssertionFailure failure("read != write");
    failure.addLocation(IExceptionLocation("utilcirc", "IPHUtilCircularBuffer::read()", 166));
    throw failure;
  }
  const uint32_t length = this->length();
  unsigned char *ring = this->ring();
  IPHUtilCircularBufferRecord record;
  uint32_t *fields[3] = {&record.threadId, &record.processId, &record.clockStamp};
  uint32_t p = nextIndex(r);
  for (uint32_t *field : fields) {
    uint32_t value = 0;
    for (int byte = 0; byte < 4; ++byte) {
      value |= static_cast<uint32_t>(ring[p]) << (8 * byte);
      p = nextIndex(p);
    }
    *field = value;
  }
  std::string text;
  uint32_t s = p;
  while (p != w && ring[p] != 0) {
    // The text goes on at slot 0, so the piece up to the last slot is copied first. Moving the
    // read index to 0 gives back only slots already copied.
    if (p == length - 1) {
      text.append(reinterpret_cast<const char *>(ring + s), p + 1 - s);
      word(kRead).store(0, std::memory_order_release);
      p = 0;
      s = 0;
      continue;
    }
    ++p;
  }
  // A 1 in the slot before the zero byte is the mark write() leaves over the last character. It
  // must become a blank before the final append copies it.
  const uint32_t before = p == 0 ? length - 1 : p - 1;
  if (ring[before] == 1) {
    record.overflow = 1;
    ring[before] = ' ';
    if (before == length - 1 && p == 0 && !text.empty())
      text.back() = ' '; // the mark was taken with the first piece
  }
  text.append(reinterpret_cast<const char *>(ring + s), p - s);
  record.text = IString(std::move(text));
  // The read index stops on the zero byte, so the next record starts one slot further on.
  word(kRead).store(p, std::memory_order_release);
  return record;
}
