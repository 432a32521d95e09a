// Meta strings of action commands, and the source list they expand over.
#pragma once

#include "iphtypes.hpp"

#include <istring.hpp>

#include <cstdint>

// One file of an action's source list.
struct LIST_OF_SOURCE_ENTRY {
  uint32_t valid; // 1: the file takes part; other values are skipped
  const char *fileName;
};

// The source list an action builds: counts, then the entries.
struct LIST_OF_SOURCE {
  uint32_t count;      // number of entries
  uint32_t validCount; // entries marked valid
  LIST_OF_SOURCE_ENTRY entry[1];
};

extern "C" {
// 0 when the whole line was expanded, 87 at a fault (the result then holds
// the expansion of the text before the faulty '%').
IPH_ULONG IphExpandMetaString(const IString &metaLine, const LIST_OF_SOURCE *sources,
                              const IString &target, const IString &makefile,
                              const IString &directory, const IString &project,
                              const IString &runOptions, IString &result);
IPH_ULONG IphIsMetaString(const IString &text);
IPH_ULONG IphMetaQueryPercentAZ(const IString &text);
}
