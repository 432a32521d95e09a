// The fake toolkit's shared state: script, log, text arena and the worker
// thread that posts completions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tkfake::detail {

struct Value {
  bool isText = false;
  long long number = 0;
  std::string text;
};
using Values = std::vector<Value>;
// A scripted answer, shared with the script: handing it out copies no texts.
class Answer {
public:
  Answer() = default;
  explicit Answer(Values values) : values_(std::make_shared<const Values>(std::move(values))) {}
  size_t size() const { return values_ ? values_->size() : 0; }
  bool empty() const { return size() == 0; }
  const Value &operator[](size_t index) const { return (*values_)[index]; }

private:
  std::shared_ptr<const Values> values_;
};

enum class Channel { connection, debug };

// Whether calls are written to the log; when not, no argument text is made.
bool recording();

// Log argument forms.
std::string text(const char *value);
std::string number(long long value);
std::string pointer(const void *value);

// A synchronous action (no completion): logs, answers its scripted code.
uint16_t action(const char *name, const std::string &arguments);
// A queued request: logs, answers its scripted code and on 0 queues the
// completion with TOKEN on CHANNEL.
uint16_t request(const char *name, const std::string &arguments, Channel channel, uint16_t token);
// A query: logs; the scripted answer (copied) or none, then marked.
bool query(const char *name, const std::string &arguments, Answer &answer);
// As query, READ(answer) run under the state's lock instead of a copy (it may
// keep texts).
bool queryWith(const char *name, const std::string &arguments, void (*read)(const Answer &, void *),
               void *context);
template <typename Read> bool queryWith(const char *name, const std::string &arguments, Read read) {
  return queryWith(
      name, arguments,
      [](const Answer &answer, void *context) { (*static_cast<Read *>(context))(answer); }, &read);
}
// As query, but a name without an answer is no unscripted call.
bool queryIfScripted(const char *name, const std::string &arguments, Answer &answer);

// The scripted conduit ("conduit PATH"): the file's lines, and the lines it
// holds and has been sent (0, 0: none).
struct Conduit {
  bool active = false;
  std::vector<std::string> lines;
  uint8_t attribute = 0; // of every line
  uint32_t heldFirst = 0, heldLast = 0, pendingFirst = 0, pendingLast = 0;
};
Conduit &conduitLocked();
void lockState();
void unlockState();
// Runs WORK on the conduit under the state's lock.
template <typename Work> void withConduit(Work work) {
  lockState();
  try {
    work(conduitLocked());
  } catch (...) {
    unlockState();
    throw;
  }
  unlockState();
}

// A node of a monitor's scripted tree ("monnode ID MONITOR PARENT KIND
// "NAME" "VALUE" REP ITEMS [ALLOWED...]"): its handle is its address, stable
// until a reset; a line for a known id changes its fields in place.
struct MonitorNode {
  uint32_t id = 0;
  uint16_t monitor = 0;
  uint32_t parent = 0; // 0: the monitor's root
  uint8_t kind = 3;
  std::string name, value;
  uint32_t representation = 0;
  uint32_t items = 0; // the aggregate's element count
  std::vector<uint16_t> allowed;
  std::vector<uint32_t> children; // ids, in item order
};
// A query about the scripted node HANDLE, all under one lock: when the fake
// handed the node out, the call is logged and a scripted answer of NAME used
// up as queryIfScripted does, and FILL(node) runs (it may keep texts); false
// when the node is not known.
bool treeQuery(const char *name, const std::string &arguments, const void *handle,
               void (*fill)(const MonitorNode &, void *), void *context);
template <typename Fill>
bool treeQuery(const char *name, const std::string &arguments, const void *handle, Fill fill) {
  return treeQuery(
      name, arguments, handle,
      [](const MonitorNode &node, void *context) { (*static_cast<Fill *>(context))(node); }, &fill);
}
// As treeQuery, for the root of MONITOR: the root, or null (nothing logged).
const MonitorNode *rootQuery(const char *name, const std::string &arguments, uint16_t monitor);
// Child N (1-based) of NODE, or null.
const MonitorNode *monitorChild(const MonitorNode &node, uint32_t n);

// A line of a storage view's scripted cache ("stgline ID LINE "ADDRESS1"
// "ADDRESS2" "CONTENTS1" "CONTENTS2""): its address and contents texts of
// kinds 1 and 2; a line for a known ID and LINE replaces its texts.
struct StorageLine {
  std::string address[2], contents[2];
};
// The text of KIND (1 or 2) of LINE of view ID into TEXT; false when that
// line is not scripted or KIND is neither.
bool storageLineText(uint16_t id, int32_t line, bool contents, uint32_t kind, std::string &text);

void setMessageNumber(Channel channel, uint16_t message);
void setNotifyWindow(void *window);
uint16_t lastReturnCode();
// Counts the resets: state kept outside (a held type table) is stale after one.
unsigned resetGeneration();

// Storage that lives until the next completion is posted.
void *keepBytes(size_t size);
const char *keepText(const std::string &value);
template <typename T> T *keepArray(size_t count) {
  return static_cast<T *>(keepBytes(sizeof(T) * (count == 0 ? 1 : count)));
}

// Answer fields after the return code (index 0 is the code).
inline uint16_t code(const Answer &answer) {
  return answer.empty() ? 0 : static_cast<uint16_t>(answer[0].number);
}
inline long long numberAt(const Answer &answer, size_t index) {
  return index < answer.size() ? answer[index].number : 0;
}
inline const std::string &textAt(const Answer &answer, size_t index) {
  static const std::string none;
  return index < answer.size() ? answer[index].text : none;
}
// The texts from INDEX on, kept, as a toolkit-owned array.
char **keepTextList(const Answer &answer, size_t index, uint32_t &count);

} // namespace tkfake::detail
