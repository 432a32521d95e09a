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

// PLISRTA: SORT statement, RECORD statement, storage, return code, data set
// prefix, message level, sort technique, then the arguments' descriptors.
// The files are DD:<prefix>IN and DD:<prefix>OUT; return code 0 or 16.
void ORXPBSRA(const void *sort_statement, const void *record_statement, const void *storage,
              int32_t *return_code, const void *prefix, const void *message_level,
              const void *technique, const PLI_DESCRIPTOR *descriptors);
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
