// StorageTK: the binding through which the storage windows, their manager
// and the expression dialog ask the toolkit about storage views. Queries
// read the toolkit's cache; requests queue one toolkit command and wait for
// the engine's reply. It keeps no storage state; every holder makes its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class IWindow;
class SessionServices;

// The change flags of a changed storage view.
enum StorageChangeBits : uint16_t {
  STGCHG_TITLE = 0x0020,
  STGCHG_RECREATE = 0x0010,
  STGCHG_REBUILD = 0x0400,
  STGCHG_CONTENTS = 0x0800,
  STGCHG_NEW = 0x4000,
  STGCHG_DELETED = 0x8000,
};

// Lines to keep formatted, relative to the base address's line 0.
struct StorageLineRange {
  int32_t first = 0;
  int32_t last = 0;
};

// An address text and the two position words (line number, unit offset).
struct StoragePosition {
  std::string text;
  uint32_t line = 0;
  uint32_t offset = 0;
};

// The program context an expression is evaluated in.
struct StorageContext {
  uint32_t thread = 0;
  uint16_t partId = 0;
  uint32_t line = 0;
  uint16_t view = 0;
  uint32_t column = 0;
  uint32_t entry = 0;
};

struct StorageStyle {
  uint8_t unit = 0;
  uint8_t style = 0;
  uint32_t unitsPerLine = 0;
};

// It asks the session services it is made with.
class StorageTK {
public:
  explicit StorageTK(SessionServices &services) : services_(services) {}

  // The request codes, each also the toolkit token of its request.
  static constexpr uint16_t openToken = 20, setRangeToken = 21, setStyleToken = 23, closeToken = 27,
                            updateToken = 28;
  // The engine's answers the requests look at.
  static constexpr uint16_t ambiguousCode = 273, styleRefused = 282;

  struct OpenRequest {
    StorageLineRange range;
    uint8_t style = 1;
    uint32_t unitsPerLine = 16;
    uint8_t unit = 1;
    uint8_t fixedAddress = 0;
    std::string expression;
    StorageContext context;
    // What the storage manager stores the new window in while the reply is
    // taken in.
    void *target = nullptr;
    // Shows the engine's message and owns the context choice; none shows
    // no message.
    IWindow *owner = nullptr;
  };

  // ---- Requests ----
  // True when the view was opened (its window exists by then).
  bool open(const OpenRequest &request);
  void close(uint16_t id);
  // True when the engine took the new range; no context sends zeros.
  bool setRange(uint16_t id, const std::string &expression, uint8_t enablementA,
                uint8_t fixedAddress, const StorageContext *context, int32_t first, int32_t last);
  // False when done; true when refused, failed or not sent (the settings
  // dialog stays open then).
  bool setStyle(const StoragePosition &position, uint16_t id, uint8_t unit, uint8_t style,
                uint32_t unitsPerLine);
  // True when the engine wrote the storage.
  bool update(uint16_t id, const StoragePosition &position, const std::string &newText,
              uint32_t kind, uint32_t count);

  // ---- Queries ----
  // The next changed view after AFTER_ID (0: from the first) and its flags;
  // 0 when there are no more.
  uint16_t getNextChanged(uint16_t afterId, uint16_t &flags);
  // None when the view's context names no part.
  std::optional<StorageContext> queryContext(uint16_t id);
  StorageStyle queryStyle(uint16_t id);
  std::string queryExpression(uint16_t id);
  void queryEnablement(uint16_t id, uint8_t &enablementA, uint8_t &fixedAddress);
  StorageLineRange queryRange(uint16_t id);
  StorageLineRange queryChanged(uint16_t id);
  StoragePosition queryBase(uint16_t id);
  // KIND 1 or 2: which of the line's two texts.
  std::string lineAddress(uint16_t id, int32_t line, uint32_t kind);
  std::string lineContents(uint16_t id, int32_t line, uint32_t kind);

private:
  SessionServices &services_;
};
