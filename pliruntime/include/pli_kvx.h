// The client libraries of the KVX file server (outside the system): the
// entries the run time binds by name from "libTarKvx" and "libTarrock", the
// buffer descriptors they read and fill, and the file information they give.
// Every entry answers a 32-bit status, 0 for success.
#pragma once

#include <cstdint>

extern "C" {

// A buffer descriptor, followed by its data area. The record form's head is
// 24 bytes, the key form's 28.
struct KVX_BUFFER {
  int32_t flags;
  int32_t second; // key form only; 0
  void *data;
  int32_t capacity;
  int32_t length;
  int32_t sixth; // key form only; 0
};
constexpr int32_t KVX_RECORD_HEAD = 24;
constexpr int32_t KVX_KEY_HEAD = 28;

struct KVX_FIELD {
  const char *name;
  int32_t word2;
  int32_t length;
  int32_t word4;
};
struct KVX_INDEX {
  const char *key_field;
  int32_t descending;
};
// The file information the server fills (organization 0 sequential,
// 1 relative, 2 keyed).
struct KVX_FILE_INFO {
  int32_t word1;
  int32_t organization;
  int32_t field_count;
  const KVX_FIELD *fields;
  int32_t primary_index;
  int32_t word6, word7;
  const KVX_INDEX *primary;
};

enum : uint32_t {
  KVX_NOT_AVAILABLE = 0x7715A022,
  KVX_END = 0x7715A017,
  KVX_BUSY = 0x7715A03C,
};

using KVX_OPEN_FILE = int32_t (*)(const char *name, const int32_t *options, int32_t count,
                                  intptr_t *ofd);
using KVX_GET_FILE_INFO = int32_t (*)(intptr_t ofd, KVX_FILE_INFO *info);
using KVX_SELECT_KEY_RANGE = int32_t (*)(intptr_t ofd, int32_t index, int32_t, const void *,
                                         int32_t, const void *, int32_t direction);
using KVX_SELECT_POSITION = int32_t (*)(intptr_t ofd, int32_t index, int32_t, const void *key);
using KVX_DELETE_BY_KEY = int32_t (*)(intptr_t ofd, int32_t index, const void *key);
using KVX_UPDATE_BY_KEY = int32_t (*)(intptr_t ofd, int32_t index, const void *key,
                                      KVX_BUFFER *record);
using KVX_OFD_CALL = int32_t (*)(intptr_t ofd);
using KVX_READ = int32_t (*)(intptr_t ofd, int32_t direction, int32_t, KVX_BUFFER *record);
using KVX_READ_BY_KEY = int32_t (*)(intptr_t ofd, int32_t index, const void *key, int32_t,
                                    KVX_BUFFER *record);
using KVX_RECORD_CALL = int32_t (*)(intptr_t ofd, KVX_BUFFER *record);
using KVX_GET_NUMBER = int32_t (*)(intptr_t ofd, int32_t *number);
using KVX_TRAN_CALL = int32_t (*)(int32_t);
using KVX_TRAN_ENVIRONMENT = int32_t (*)();

} // extern "C"
