// Least bodies of storage watches until run control lands: no watch can be
// set.
#include "address_space.hpp"

Storage_Watch *Address_Space::set_watch(uint16_t &code, const Location &, uint32_t, uint8_t,
                                        Trigger_Condition *) {
  code = 1;
  return nullptr;
}

void Address_Space::remove_watch(Storage_Watch *) {}
