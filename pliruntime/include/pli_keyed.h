// The call interface of the keyed record managers behind the ISAM
// ("ORXWS20F") and Btrieve ("ORXWSBV") access methods: one entry, named as
// its library, taking an operation number, the file's 128-byte position
// block, a data buffer, the data length (in: the buffer's length, out: the
// record's), a key buffer and a key number; the answer is a status, 0 for
// success.
#pragma once

#include <cstdint>

extern "C" {

using PLI_KEYED_ENTRY = int16_t (*)(uint16_t operation, void *position_block, void *data,
                                    int32_t *data_length, void *key, int16_t key_number);

constexpr int PLI_KEYED_POSITION_BLOCK = 128;
constexpr int PLI_KEYED_SPECIFICATION = 32;

} // extern "C"
