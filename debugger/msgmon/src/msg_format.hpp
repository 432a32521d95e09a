// The 38 parameter formats: each splits a 32-bit parameter into fields and
// renders them with the label texts of the resource library.
#pragma once

#include <cstdint>

// Writes VALUE into *TEXT (a 256-byte text, made with MsgAlloc when null).
using MsgFormatter = void (*)(uint32_t value, char **text);

struct MsgFormatEntry {
  MsgFormatter formatter;
  uint32_t nameTextId;
  char name[256];
};

uint16_t MsgFmtQueryCount();
// The entry of format INDEX (low 16 bits); INDEX must be below the count.
MsgFormatEntry *MsgFmtQueryEntry(uint32_t index);
// Loads every format's name from its text (when the first queue window opens).
void MsgFmtLoadNames();
