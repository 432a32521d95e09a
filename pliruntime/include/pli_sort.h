// The sort built-ins PLISRTA and the sort library's command built from the
// SORT and RECORD statements.
#pragma once

#include "pli_types.h"

#include <cstdint>
#include <string>

extern "C" {

// One key of the SORT statement.
struct PLI_SORT_KEY {
  int32_t start;    // first byte, from 1
  int32_t length;   // bytes
  int16_t type;     // 1 CH, 2 ZD, 3 PD, 4 FI, 5 BI, 6 float
  int16_t order;    // 1 ascending, -1 descending
  int32_t sequence; // position in the statement, from 1
  int32_t field;    // field of the sort command that holds the key
};

// An E15 or E35 procedure as an ENTRY argument: the entry, its environment
// word, and for E15 the descriptor of the value it returns, for E35 the
// linkage word (bit 8: FIXED records go as a locator pair).
struct PLI_SORT_EXIT {
  void *entry;
  void *environment;
  union {
    const PLI_DESCRIPTOR *result;
    uintptr_t linkage;
  };
};
// E15 leaves its record in `result` (a VARYING string or the fixed string of
// its descriptor) and sets the return code with PLIRETC (8 ends the input,
// 16 ends the sort).
using PLI_SORT_E15 = void (*)(void *result, void *environment);
// E35 gets one sorted record as a CHARACTER argument.
using PLI_SORT_E35 = void (*)(const void *record, const PLI_DESCRIPTOR *descriptor,
                              void *environment);
using PLI_SORT_E35_LOCATOR = void (*)(const void *const *locator, void *environment);

// PLISRTA: SORT statement, RECORD statement, storage, return code, data set
// prefix, message level, sort technique, then the arguments' descriptors.
// The files are DD:<prefix>IN and DD:<prefix>OUT; return code 0 or 16.
void ORXPBSRA(const void *sort_statement, const void *record_statement, const void *storage,
              int32_t *return_code, const void *prefix, const void *message_level,
              const void *technique, const PLI_DESCRIPTOR *descriptors);
// PLISRTB (E15 to the output file), PLISRTC (input file to E35) and PLISRTD
// (E15 to E35) through work files named by the prefix.
void ORXPBSRB(const void *sort_statement, const void *record_statement, const void *storage,
              int32_t *return_code, PLI_SORT_EXIT e15, const void *prefix,
              const void *message_level, const void *technique, const PLI_DESCRIPTOR *descriptors);
void ORXPBSRC(const void *sort_statement, const void *record_statement, const void *storage,
              int32_t *return_code, PLI_SORT_EXIT e35, const void *prefix,
              const void *message_level, const void *technique, const PLI_DESCRIPTOR *descriptors);
void ORXPBSRD(const void *sort_statement, const void *record_statement, const void *storage,
              int32_t *return_code, PLI_SORT_EXIT e15, PLI_SORT_EXIT e35, const void *prefix,
              const void *message_level, const void *technique, const PLI_DESCRIPTOR *descriptors);
// The host sort entries: the same arguments, the sort done by the interface
// module "k590/_ORXPXASM".
void ORXPSRTA(const void *sort_statement, const void *record_statement, const void *storage,
              int32_t *return_code, const void *prefix, const void *message_level,
              const void *technique, const PLI_DESCRIPTOR *descriptors);
void ORXPSRTB(const void *sort_statement, const void *record_statement, const void *storage,
              int32_t *return_code, PLI_SORT_EXIT e15, const void *prefix,
              const void *message_level, const void *technique, const PLI_DESCRIPTOR *descriptors);
void ORXPSRTC(const void *sort_statement, const void *record_statement, const void *storage,
              int32_t *return_code, PLI_SORT_EXIT e35, const void *prefix,
              const void *message_level, const void *technique, const PLI_DESCRIPTOR *descriptors);
void ORXPSRTD(const void *sort_statement, const void *record_statement, const void *storage,
              int32_t *return_code, PLI_SORT_EXIT e15, PLI_SORT_EXIT e35, const void *prefix,
              const void *message_level, const void *technique, const PLI_DESCRIPTOR *descriptors);
// Feeds the work file's records to E35: 0, or 16.
int32_t pliSortFeedE35(const char *path, int32_t size, int32_t type, const PLI_SORT_EXIT *e35);
// Sets the environment variable of "name=value"; 0, or 1 when that fails.
int32_t ORXPBPTE(const char *text);

void pliSortPrefix(const void *argument, const PLI_DESCRIPTOR *descriptor, char prefix[5]);
// The file definition DD:<prefix>IN (direction 0) or OUT (1); 0, or the
// ERROR subcode raised.
int32_t pliSortFindFile(const char *prefix, int32_t direction, char *name, int32_t *size,
                        int32_t *type, int32_t *delimited);
// 0, or the ERROR subcode raised.
int32_t pliSortParseSortStatement(const void *statement, const PLI_DESCRIPTOR *descriptor,
                                  PLI_SORT_KEY *keys, int32_t *count);
int32_t pliSortParseRecordStatement(const void *statement, const PLI_DESCRIPTOR *descriptor,
                                    char *record_type, int32_t *length);
// Orders the keys by start (or by sequence); equal values keep their order.
void pliSortOrderKeys(PLI_SORT_KEY *keys, int32_t count, int32_t by_sequence);

} // extern "C"

// Appends the sort command for the keys, record type ('F' or 'V'), record
// size, TYPE code and DELIMIT flag; the keys get their field numbers.
void pliSortBuildCommand(std::string *command, PLI_SORT_KEY *keys, int32_t count, char record_type,
                         int32_t size, int32_t type, int32_t delimited);
