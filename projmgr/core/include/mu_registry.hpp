// Registered heap blocks and mask lists shared by the build engine and the
// DezoViru front ends.
//
// Every block taken through MU_RegisteredMalloc, MU_RegisteredRealloc or
// MU_RegisteredStrdup is remembered in one process-wide registry, so that a
// run's lists can be released at once with MU_RegisteredFreeAll. Such blocks
// are released with MU_RegisteredFree, never with free().
//
// Mask lists come in two forms: written ("A;B;", every item followed by ';')
// and tokenized (the same buffer with every ';' turned into NUL, so that the
// list ends with two NULs).
#pragma once

#include <iphtypes.hpp>

#include <istring.hpp>

#include <cstdint>
#include <vector>

// One entry of the registry: the address of a registered block.
struct IPHRegisteredEntry {
  void *block;
  bool operator<(const IPHRegisteredEntry &other) const { return block < other.block; }
};

extern "C" {
// Raise IAccessError (the C library's error text and code) when the heap
// is exhausted; nothing is registered then.
void *MU_RegisteredMalloc(IPH_ULONG size);
// A null BLOCK allocates. On failure the old block stays allocated and registered.
void *MU_RegisteredRealloc(void *block, IPH_ULONG size);
// Frees BLOCK (also when it is not registered); a null block is ignored.
void MU_RegisteredFree(void *block);
// A null TEXT gives null and registers nothing.
char *MU_RegisteredStrdup(const char *text);
// Frees every registered block, then empties the registry.
void MU_RegisteredFreeAll();

// 1 when the masks match each other (no case distinction; "*" and "*.*"
// match everything; of two different masks exactly one may hold wildcards).
int MU_MaskMasksEqual(IString mask1, IString mask2);
// Moves CURSOR to the first item of LIST (a leading empty item is skipped),
// or, for a null LIST, to the item after the current one; null at the end.
void MU_MaskGetNextListItem(char *list, char **cursor);
// The first mask of the tokenized LIST that matches NAME, or null.
char *MU_MaskIsNameInListOfMasks(const char *name, char *list);
// Turns a written list into its tokenized form in place; null is ignored.
void MU_TokenizeList(char *list);
// Re-entrant tokenizer: starts at TEXT, or at *CURSOR when TEXT is null.
char *MU_strtok(char *text, const char *delimiters, char **cursor);
// RESULT becomes PATHLIST with every "$(name)" item replaced by the setting
// NAME when there is one; empty items are dropped. Answers RESULT's text.
const char *MU_EnvInterpretPath(const char *pathList, IString &result);
}

// The registry's visitor: frees the entry's block and asks for the next one.
bool freeElementFn(const IPHRegisteredEntry &entry, void *unused);
// The addresses now registered, in ascending order.
std::vector<void *> MU_RegisteredBlocks();
// Counts the calls of MU_RegisteredFreeAll: what was known of registered
// blocks before a change of this number is stale.
uint64_t MU_RegisteredGeneration();
