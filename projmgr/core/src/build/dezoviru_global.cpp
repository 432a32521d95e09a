// The process's DezoViru record.
#include "dezoviru_global.hpp"

#include <cstring>

// Holds one record shared by the process and copies names into its fixed-size fields.
_DEZOVIRU_GLOBAL dezoviruGlobal{};

void dezoviruSetName(char (&field)[DEZOVIRU_NAME_SIZE], const char *text) {
  // Null gives an empty name; long text is cut.
  const size_t length = text == nullptr ? 0 : std::min(std::strlen(text), sizeof field - 1);
  if (length != 0)
    std::memcpy(field, text, length);
  field[length] = '\0';
}
