// The record-level file access library RDX ("rdxsvc"): the entries the run
// time calls, bound by name once the library is enabled, and the objects its
// buffers hold. Every entry answers 0 for success; after a failure the reply
// message (its 16-bit code at offset 4) tells why.
#pragma once

#include <cstdint>

extern "C" {

// Objects in RDX buffers: a 32-bit length counting the whole object, a
// 16-bit code point, then the data.
struct PLI_RDX_OBJECT {
  int32_t length;
  uint16_t code_point;
  char data[1];
};
constexpr int32_t PLI_RDX_HEADER = 6;
enum : uint16_t {
  PLI_RDX_RECORD = 0x144A,
  PLI_RDX_RECORD_NUMBER = 0x1430, // 16 bytes: the number as 10 characters
  PLI_RDX_KEY = 0x1115,
  PLI_RDX_KEY_GENERIC = 0x1445,
  PLI_RDX_KEY_EXACT = 0x1447,
};
// File classes, record-length classes and other code values.
enum : int32_t {
  PLI_RDX_SEQUENTIAL = 5179,
  PLI_RDX_RELATIVE = 5132,
  PLI_RDX_KEYED = 5150,
  PLI_RDX_FIXED = 5166,
  PLI_RDX_VARIABLE = 5169,
  PLI_RDX_DUPLICATES = 5153,
  PLI_RDX_CAPABLE = 0xF1,
};

// One attribute of a path query: its record length, a status word (nonzero
// when the library answered it), the name and the value. A key definition
// holds the key length in value[0] and the key position (one-based) in value[1].
struct PLI_RDX_ATTRIBUTE {
  int32_t length;
  uint16_t status;
  uint16_t name_length;
  char name[16];
  int32_t value[2];
};
constexpr int PLI_RDX_ATTRIBUTES = 13;

using PLI_RDX_OPEN = int32_t (*)(const char *name, intptr_t *handle, int32_t access_method,
                                 int32_t intent, int32_t sharing, int32_t, int32_t);
using PLI_RDX_QUERY = int32_t (*)(const char *name, int32_t level, PLI_RDX_ATTRIBUTE *list,
                                  int32_t count);
using PLI_RDX_DELETE = int32_t (*)(const char *name, int32_t);
using PLI_RDX_CREATE = int32_t (*)(const char *name, int32_t, int32_t record_length,
                                   int32_t length_class, const int32_t *key_definition, int32_t,
                                   int32_t initial, int32_t, int32_t, int32_t initial_again,
                                   int32_t, int32_t file_class, int32_t);
using PLI_RDX_REPLY = int32_t (*)(void *buffer, int32_t length, int32_t);
using PLI_RDX_HANDLE_CALL = int32_t (*)(intptr_t handle);
using PLI_RDX_SET_LAST = int32_t (*)(intptr_t handle, int32_t option, void *buffer, int32_t length);
using PLI_RDX_NEXT = int32_t (*)(intptr_t handle, int32_t option, void *buffer, int32_t length,
                                 int32_t, void *feedback);
using PLI_RDX_SET_NUMBER = int32_t (*)(intptr_t handle, int32_t option, int32_t number,
                                       void *buffer, int32_t length);
using PLI_RDX_INSERT_NUMBER = int32_t (*)(intptr_t handle, int32_t option, void *buffer,
                                          void *reply, int32_t reply_length, int32_t number,
                                          int32_t);
using PLI_RDX_INSERT_EOF = int32_t (*)(intptr_t handle, int32_t option, void *buffer, int32_t,
                                       void *feedback, int32_t feedback_length);
using PLI_RDX_INSERT_KEY = int32_t (*)(intptr_t handle, int32_t option, void *buffer,
                                       int32_t length, int32_t);
using PLI_RDX_MODIFY = int32_t (*)(intptr_t handle, int32_t option, void *buffer);
using PLI_RDX_DELETE_RECORD = int32_t (*)(intptr_t handle, int32_t);
using PLI_RDX_SET_KEY = int32_t (*)(intptr_t handle, int32_t option, void *key, int32_t relation,
                                    void *buffer, int32_t length);

} // extern "C"
