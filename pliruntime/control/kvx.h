// Private interfaces of the KVX access method: the entry table, the node's
// added fields and where a KVX file keeps its work.
#pragma once

#include "orxws20.h"
#include "pli_files.h"
#include "pli_kvx.h"

#include <cstddef>
#include <cstdint>

namespace pli {

enum KvxEntry : int {
  kKvxCloseOfd = 0,
  kKvxDeleteByKey = 3,
  kKvxDeleteCurrent = 4,
  kKvxGetEsn = 7,
  kKvxGetFileInfo = 8,
  kKvxGetRsn = 10,
  kKvxInsert = 11,
  kKvxOpenFile = 12,
  kKvxRead = 13,
  kKvxReadByKey = 14,
  kKvxSelectKeyRange = 15,
  kKvxSelectPosition = 16,
  kKvxUpdateByKey = 17,
  kKvxUpdateCurrent = 18,
  kTranInit = 19,
  kTranReady = 20,
  kTrpcInit = 21,
  kTranStandardEnvironment = 22,
};
constexpr int kKvxEntries = 23;
void *kvx_entry(KvxEntry entry);
template <class T> T kvx(KvxEntry entry) { return reinterpret_cast<T>(kvx_entry(entry)); }

// The second I/O flag byte of the task area: 0x08 loaded, 0x10 the load failed.
constexpr int kKvxFlags = 10;

// The transmission node with the fields the KVX tables add.
struct KvxNode {
  PLI_TRANSMIT_NODE node;
  char *key_area;
  KVX_BUFFER *key_descriptor;
  int32_t esn;
  int32_t rsn;
  char *work;
  int32_t layout;
  // RELATIVE files: the number field's offset among the data, the
  // statement's relative record number and the file's current one.
  int32_t number_offset;
  int32_t statement;
  int32_t current;
  // TYPE CRLF files: the fixed part's length and the variable rest's.
  int32_t fixed_part;
  int32_t variable_rest;
};
constexpr size_t kKvxRecordOffset = (sizeof(KvxNode) + 15) / 16 * 16;
inline KvxNode *kvx_node(PLI_TRANSMIT_NODE *node) { return reinterpret_cast<KvxNode *>(node); }
inline KVX_BUFFER *record_descriptor(PLI_TRANSMIT_NODE *node) {
  return reinterpret_cast<KVX_BUFFER *>(node->record_buffer);
}
inline char *record_data(PLI_TRANSMIT_NODE *node) { return node->record_buffer + KVX_RECORD_HEAD; }
inline KVX_FILE_INFO *file_info(const PLI_FCB *fcb) {
  return reinterpret_cast<KVX_FILE_INFO *>(fcb->position_word1);
}

// The record descriptor reset to the record buffer.
inline void reset_descriptor(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node) {
  KVX_BUFFER *d = record_descriptor(node);
  d->flags = 0;
  d->data = record_data(node);
  d->capacity = fcb->physical_length - KVX_RECORD_HEAD;
  d->length = fcb->logical_length;
}

// A library call with the busy retry; the last status is the node's.
template <class Call> bool kvx_call(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, Call &&entry) {
  int32_t status = entry();
  for (int32_t retries = 0; static_cast<uint32_t>(status) == KVX_BUSY && retries < fcb->retry_count;
       ++retries) {
    ORXPJDLY(fcb->delay);
    status = entry();
  }
  node->status = status;
  return status == 0;
}

// The status step's table: a failure status recorded as its condition.
void kvx_record_status(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node);

// The file's key save area (INDEXED files).
inline char *key_save(const PLI_FCB *fcb) { return static_cast<char *>(fcb->record_cell); }

extern const PLI_TRANSMIT_STEP kKvxConsecutiveSteps[24];
extern const PLI_TRANSMIT_STEP kKvxIndexedSteps[24];
extern const PLI_TRANSMIT_STEP kKvxRelativeSteps[24];

} // namespace pli
