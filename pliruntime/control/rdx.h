// Private interfaces of the RDX access method: the entry table and where an
// RDX file keeps its work.
#pragma once

#include "pli_files.h"
#include "pli_rdx.h"

#include <cstddef>
#include <cstdint>

namespace pli {

// The entries by name, in the table's order.
enum RdxEntry : int {
  kRdxClose = 1,
  kRdxCreateRecFile = 4,
  kRdxDelete = 5,
  kRdxDeleteRec = 6,
  kRdxGetReplyMessage = 9,
  kRdxInsertRecEOF = 10,
  kRdxInsertRecKey = 11,
  kRdxInsertRecNum = 12,
  kRdxModifyRec = 15,
  kRdxQueryPathInfo = 17,
  kRdxOpen = 18,
  kRdxSetEOF = 21,
  kRdxSetKey = 24,
  kRdxSetKeyFirst = 25,
  kRdxSetKeyLast = 26,
  kRdxSetKeyNext = 28,
  kRdxSetKeyPrevious = 29,
  kRdxSetLast = 30,
  kRdxSetNextRec = 33,
  kRdxSetPrevious = 36,
  kRdxSetRecNum = 37,
};
constexpr int kRdxEntries = 43;
// The entry's address (null until the library is enabled).
void *rdx_entry(RdxEntry entry);
template <class T> T rdx(RdxEntry entry) { return reinterpret_cast<T>(rdx_entry(entry)); }

// The I/O flag byte of the task area: 0x40 RDX is enabled, 0x80 an open tried it.
constexpr int kIoFlags = 9;

// The file's reply-message area (280 bytes) and its key object.
inline char *rdx_reply(const PLI_FCB *fcb) { return reinterpret_cast<char *>(fcb->position_word1); }
inline char *rdx_key_object(const PLI_FCB *fcb) {
  return reinterpret_cast<char *>(fcb->position_word2);
}
constexpr int32_t kRdxReplyLength = 280;
constexpr int32_t kRdxKeyObject = 16; // a key object's room beyond the key
inline size_t rdx_key_length(const PLI_FCB *fcb) {
  return static_cast<size_t>(fcb->key_length > 0 ? fcb->key_length : 0);
}
// After the key object: the statement's record number, then the file's cell:
// the current record number, or the key buffer followed by the last key.
inline char *rdx_statement_number(const PLI_FCB *fcb) {
  return rdx_key_object(fcb) + kRdxKeyObject + rdx_key_length(fcb);
}
inline char *rdx_cell(const PLI_FCB *fcb) { return rdx_statement_number(fcb) + 4; }
inline char *rdx_last_key(const PLI_FCB *fcb) { return rdx_cell(fcb) + rdx_key_length(fcb); }
// The reply code of the next queued message (0 when none); the rest are drained.
uint16_t rdx_drain_replies(char *reply);

extern const PLI_TRANSMIT_STEP kRdxDirectSteps[24];
extern const PLI_TRANSMIT_STEP kRdxSequentialSteps[24];
extern const PLI_TRANSMIT_STEP kRdxKeyedSteps[24];

} // namespace pli
