// Failure numbers, message inserts and the evaluator's two named conditions.
#include "pli_eval.hpp"

#include "orxws20.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plieval {

namespace {

// A named condition: its first word addresses its VARYING name.
struct NamedCondition {
  const void *name;
};

// The first two bytes are the length, low byte first: 10, 0 means the ten characters that follow.
// A longer or shorter name needs its prefix changed with it.
constexpr uint8_t kEscapeName[] = {10, 0, 'E', 'X', 'P', '_', 'E', 'S', 'C', 'A', 'P', 'E'};
constexpr uint8_t kNeglenName[] = {10, 0, 'E', 'X', 'P', '_', 'N', 'E', 'G', 'L', 'E', 'N'};
NamedCondition EXP_ESCAPE{kEscapeName};
NamedCondition EXP_NEGLEN{kNeglenName};

constexpr int kInsertSlots = 16;
struct {
  int32_t count;
  // Each slot holds up to 256 characters and a terminating zero, hence 257.
  char slots[kInsertSlots][257];
} MESSAGE_INSERTS{};

int lastNumber = 0;
std::vector<int> numbers;

// Insert numbers start at 1, so insert 1 is slots[0]; a number outside 1 to 16 gives null, which
// callers must test.
char *slot(int n) { return n >= 1 && n <= kInsertSlots ? MESSAGE_INSERTS.slots[n - 1] : nullptr; }

// The count is the highest insert number set and is not lowered here, so setting insert 1 after
// insert 3 leaves it at 3.
void raiseCount(int n) {
  if (MESSAGE_INSERTS.count < n)
    MESSAGE_INSERTS.count = n;
}

[[noreturn]] void signal(NamedCondition &condition) {
  ORXPESGN(PLI_CONDITION, &condition);
  // Only reached outside a guarded entry, where nothing can take the condition.
  std::abort();
}

// TEXT (at most 256 characters) as the message's first insert.
void setFirstInsert(std::string_view text) {
  uint8_t varying[2 + 256];
  // The cut to 256 comes before the narrowing to 16 bits; narrowing first would turn a length of
  // 65537 into 1.
  const auto length = static_cast<uint16_t>(std::min<size_t>(text.size(), 256));
  std::memcpy(varying, &length, 2);
  std::memcpy(varying + 2, text.data(), length);
  SET_INSERT_TEXT(1, varying);
}

} // namespace

static uint32_t reports[1200] = {};

void REPORT_MESSAGE(int number) {
  lastNumber = number;
  if (number >= 0 && number < 1200)
    ++reports[number];
  // The log stops at 256 entries until it is cleared, while the counts per number go on. A number
  // outside 0 to 1199 is logged but not counted.
  if (numbers.size() < 256)
    numbers.push_back(number);
}

int lastMessage() { return lastNumber; }

uint32_t reportCount(int number) { return number >= 0 && number < 1200 ? reports[number] : 0; }

const std::vector<int> &messageLog() { return numbers; }

void clearMessageLog() { numbers.clear(); }

void SET_INSERT_TEXT(int n, const void *varying) {
  char *target = slot(n);
  if (target == nullptr)
    return;
  uint16_t prefix;
  std::memcpy(&prefix, varying, 2);
  // The top bit of the prefix is masked off, so 0x8005 copies five characters; the cap leaves room
  // for the terminator.
  const size_t length = std::min<size_t>(prefix & 0x7FFF, 256);
  std::memmove(target, static_cast<const char *>(varying) + 2, length);
  target[length] = '\0';
  raiseCount(n);
}

void SET_INSERT_INT(int n, int32_t value) {
  char buffer[14];
  const char *first = ORXPCI2C(value, buffer);
  // The digits end at the end of the buffer, so the length runs from the first character returned
  // to that end.
  const size_t length = static_cast<size_t>(buffer + sizeof buffer - first);
  uint8_t varying[2 + sizeof buffer];
  const auto prefix = static_cast<uint16_t>(length);
  std::memcpy(varying, &prefix, 2);
  std::memcpy(varying + 2, first, length);
  SET_INSERT_TEXT(n, varying);
}

void SET_INSERT_COUNT(int n) { raiseCount(n); }

int32_t insertCount() { return MESSAGE_INSERTS.count; }

std::string insertText(int n) {
  const char *text = slot(n);
  return text != nullptr ? std::string(text) : std::string();
}

// Zero signals the escape without a report or refusal number, for callers that have no message or
// have already reported theirs.
void fail(int number) {
  if (number != 0) {
    REPORT_MESSAGE(number);
    setRefusal(number);
  }
  signal(EXP_ESCAPE);
}

void refuseBuiltin(std::string_view name) {
  setFirstInsert(name);
  // The refusal is recorded without REPORT_MESSAGE, so neither the log nor lastMessage shows it.
  setRefusal(kBuiltinNotEvaluated);
  signal(EXP_ESCAPE);
}

void failWith(int number, std::string_view insert1) {
  // The insert has to be set first, because fail does not return.
  setFirstInsert(insert1);
  fail(number);
}

void raiseNegativeLength() { signal(EXP_NEGLEN); }

void CHECK_VARYING_LENGTH(const void *data, uint8_t string_class, uint8_t flags) {
  if (string_class != 4 && string_class != 7 && string_class != 11)
    return;
  uint8_t bytes[2];
  std::memcpy(bytes, data, 2);
  // Flag 0x80 means the high byte comes first. Bytes 00 80 are then 128 and pass; without the flag
  // they are 0x8000, whose top bit marks a negative length.
  const auto prefix = static_cast<uint16_t>((flags & 0x80) ? (bytes[0] << 8) | bytes[1]
                                                           : (bytes[1] << 8) | bytes[0]);
  if (prefix & 0x8000)
    raiseNegativeLength();
}

} // namespace plieval
