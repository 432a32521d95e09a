// Intermediate-code output: chunked record buffers, output items, record objects and the closing
// of an object. Every record starts with a 16-bit length (header included), a kind and a format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orx::fe {

// A binary output file as the front end's file objects provide it.
class FeOutFile {
public:
  virtual ~FeOutFile() = default;
  virtual void writeItems(const void *data, size_t size, size_t count) = 0;
  virtual int64_t getPosition() = 0;
  virtual void setPosition(int64_t position) = 0;
};

struct FeOutChunk {
  FeOutChunk *next = nullptr;
  uint8_t *data = nullptr;
  uint32_t size = 0;
  uint32_t remaining = 0;
  uint32_t used() const { return size - remaining; }
};

class FeOutBuf;

struct FeOutItem {
  uint8_t uncounted = 0; // records of an item with this byte 0 are counted
  FeOutFile *file = nullptr;
  FeOutBuf *bufferTop = nullptr;
  int64_t headerPos = 0;
  uintptr_t word = 0;
};

inline constexpr int kFeOutItemCount = 16;
// The driver's output items, by number (item 1 is the main intermediate-code file).
FeOutItem &feOutItem(int number);

// The string-table item: its running size and its file.
struct FeStringTableItem {
  uint32_t size = 0;
  FeOutFile *file = nullptr;
};
FeStringTableItem &feStringTable();

// What the output layer takes from the target and the code-generation settings.
struct FeOutSettings {
  bool bigEndian = false;
  int16_t chunkSize = 512; // of section buffers
  bool writeCode5 = false;
  uint32_t code5Value = 0;
  int optimisationLevel = 0;
  uint32_t optimisation[2] = {0, 0};
  bool debugInfo = false;
  // Writes the end record (kind 54) to item 1.
  std::function<void()> endRecord;
  // Writes a designation's record (kind 32 or 43).
  std::function<void(uint8_t recordKind)> designationRecord;
  // The third kind a designation may take besides 0 and 1.
  uint8_t thirdDesignationKind = 2;
};
FeOutSettings &feOutSettings();

// Records written to counted items so far.
uint32_t &feOutRecordCount();

class FeOutBuf {
public:
  static constexpr int16_t kPooled = 512; // chunks come from the shared pool

  FeOutBuf(FeOutItem *owner, int16_t chunkSize) : owner(owner), chunkSize(chunkSize) {}
  ~FeOutBuf();
  FeOutBuf(const FeOutBuf &) = delete;
  FeOutBuf &operator=(const FeOutBuf &) = delete;

  // N zeroed bytes at the end of the buffer.
  uint8_t *reserve(size_t n);
  uint8_t *appendBytes(const void *source, size_t n);
  // Reserves LENGTH bytes and writes the record header (in the target's byte order).
  uint8_t *newRecord(uint8_t kind, uint16_t length, uint8_t format);
  // Appends the used bytes of every chunk to TARGET, or writes them to ITEM's file (the owner's
  // when ITEM is null).
  void flush(FeOutBuf *target, FeOutItem *item = nullptr);

  FeOutItem *owner;
  FeOutBuf *next = nullptr;
  FeOutChunk *first = nullptr;
  FeOutChunk *current = nullptr;
  int16_t chunkSize;
};

uint8_t *feOutNewRecordFor(FeOutItem &item, uint8_t kind, uint16_t length, uint8_t format);
void feOutPushBuffer(FeOutItem &item);
void feOutPushGiven(FeOutItem &item, FeOutBuf *buffer);
// The top buffer, unlinked; the caller owns it (null when the stack is empty).
FeOutBuf *feOutPopBuffer(FeOutItem &item);
// The item's top buffer flushed into the one below it and destroyed.
void feOutMergeTop(FeOutItem &item);
// BUFFER flushed into the item's top buffer and destroyed.
void feOutMergeInto(FeOutItem &item, FeOutBuf *buffer);
// Gives a pooled buffer's free tail of 80 bytes or more back to the pool.
void feOutTrimBuffer(FeOutBuf &buffer);
void feOutFlushToItem(FeOutBuf &buffer, int item);
// The pool's free chunks (head of the list), for inspection.
FeOutChunk *feOutPoolFreeList();
// Forgets the free chunks and starts a new bump block (a new compilation starts from here).
void feOutPoolReset();

// A record that writes itself to its item.
class FeRecordObject {
public:
  virtual ~FeRecordObject() = default;
  virtual void write();
  // SIZE bytes of the image, then COUNT bytes of DATA; TEXT (when given) goes to the string table.
  virtual void writeWithText(size_t size, size_t count, const void *data, const char *text);

  uint8_t image[44] = {};
  uint8_t item = 0;
  uint8_t scratch[13] = {};
  uint16_t length = 0; // host order
};
void feSetRecordHeader(FeRecordObject &record, uint8_t kind, uint16_t length, uint8_t format,
                       uint8_t item);
// Stores a 32-bit body word at OFFSET of the image in the target's byte order.
void feSetRecordWord(FeRecordObject &record, size_t offset, uint32_t value);

// Seven counters and the section buffers 7 to 15, owned by item 1.
class FeSectionBuffers {
public:
  FeSectionBuffers();
  ~FeSectionBuffers();
  FeSectionBuffers(const FeSectionBuffers &) = delete;
  FeSectionBuffers &operator=(const FeSectionBuffers &) = delete;

  FeOutBuf &buffer(int position) { return *buffers[position - 7]; }

  uint32_t counters[7] = {};
  FeOutBuf *buffers[9] = {};
};
// Writes the header records at item 1's header position and the sections after them.
void feOutFinishObject(FeSectionBuffers &sections);

// Which output file a marker names: a kind and the file's name.
class FeOutputDesignation {
public:
  explicit FeOutputDesignation(const char *name = "");
  // A designation with a name writes its records when it goes (kind 32 for kind 1, then 43).
  ~FeOutputDesignation();
  FeOutputDesignation(const FeOutputDesignation &) = delete;
  FeOutputDesignation &operator=(const FeOutputDesignation &) = delete;

  uint8_t kind = 0;
  std::string name;
};
// Takes KIND and a copy of NAME and answers 0; another kind than 0, 1 and the third kind leaves
// the designation alone and is answered. A null name is message 3764 and a fatal stop.
int feSetMarkerName(FeOutputDesignation &designation, int kind, const char *name);

} // namespace orx::fe
