// The module and part toolkit bindings: no state of their own; each call
// goes to the session's toolkit handle, a failure is fatal.
#pragma once

#include <cstdint>

class ModuleTK {
public:
  struct Changed {
    uint32_t id = 0; // 0 after the last
    uint8_t flags = 0;
    uint32_t word = 0;
  };
  // A change flag of a module that was removed.
  static constexpr uint8_t removedFlag = 0x20;
  // The changed module after AFTER (0: the first).
  Changed nextChangedModule(uint32_t after);
  // The module that holds part PARTID.
  uint32_t partModule(uint16_t partId);
};

class PartTK {
public:
  struct Changed {
    uint16_t id = 0; // 0 after the last
    uint8_t flags = 0;
    uint32_t word = 0;
  };
  static constexpr uint8_t removedFlag = 0x10;
  Changed nextChangedPart(uint16_t after);
};
