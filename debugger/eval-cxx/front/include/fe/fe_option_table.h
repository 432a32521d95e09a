// The front end's option table, its suboption lists and the target mask that
// selects entries.
#pragma once

#include <cstdint>
#include <string_view>

namespace orx::fe {

class FeOptionReceiver;

// An entry that names a plain function instead of a receiver operation.
using FeOptionAction = void (*)(FeOptionReceiver &receiver, const char *text);
inline constexpr int16_t kFeOptionAction = -1;

// Flag bits of an option entry.
enum : uint32_t {
  kFeOptQFamily = 0x1,
  kFeOptNoPrefix = 0x2,
  kFeOptInPragma = 0x4,
  kFeOptRestricted = 0x20,
  kFeOptValue = 0x40,
  kFeOptUnavailable = 0x100, // without an operation: reported as unavailable
  kFeOptBoolean = 0x400,
  kFeOptColonList = 0x1000,
  kFeOptArray = 0x2000,
  kFeOptValueToo = 0x4000,
  kFeOptNumeric = 0x8000,
  kFeOptNoPrefixToo = 0x10000,
  kFeOptEquals = 0x20000,
  kFeOptNextWord = 0x40000,
};

struct FeOptionEntry {
  const char *name;
  uint32_t flags;
  uint16_t
      minLength; // leading characters the text must give; 0 = the whole name
  uint8_t givenPositive;
  int16_t operation; // receiver operation, or kFeOptionAction
  FeOptionAction action;
  uint32_t value;
  uint32_t targetsOn;
  uint32_t targetsOff;
  int32_t
      subList; // first entry of the option's list in the suboption table, or -1
  uint8_t specified;
};

struct FeSubOption {
  const char *text; // null ends a list
  uint32_t minLength;
  int32_t value;
};

inline constexpr int kFeOptionCount = 210;
inline constexpr int kFeSubOptionCount = 171;

// The 210 entries followed by one whose name is null. The parser writes
// minLength, givenPositive and specified; the rest stays as built.
FeOptionEntry *feOptionTable();
const FeSubOption *feSubOptionTable();

// The target mask: 1 at start; each target selection adds its bits.
uint32_t feTargetMask();
void feTargetMaskSelect(int targetCode);
void feTargetMaskReset();
bool feOptionExists(const FeOptionEntry &entry, uint32_t mask = feTargetMask());

// Set while an options pragma is applied; nothing in the evaluator sets it.
uint8_t &fePragmaContext();

// The existing entry of the family whose whole name TEXT is, else the first one
// TEXT abbreviates with at least minLength characters.
const FeOptionEntry *feLookupOption(std::string_view text, bool qFamily,
                                    uint32_t mask = feTargetMask());
// The word of the suboption list at LIST that WORD is, else the first one it
// abbreviates.
const FeSubOption *feLookupSubOption(int32_t list, std::string_view word);

} // namespace orx::fe
