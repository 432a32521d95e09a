// The intermediate-code records the front end writes: operators, constants and small payloads,
// built in the one shared record object and written to a numbered output stream. Every payload
// word is stored field by field in the target's byte order.
#pragma once

#include "fe/fe_out_buf.h"

#include <cstdint>

namespace orx::fe {

// The record object: a 4-byte header (16-bit length, operator, format), the payload and the
// number of the stream it goes to. Streams are the output items; a stream marked uncounted is a
// side stream whose records leave the record count alone.
using FeIlRecord = FeRecordObject;

// The record object every emitter shares.
FeIlRecord &feIlRecord();

// Format 1, or 25 for operators 18 to 23; no payload.
void feEmitOpRecord(FeIlRecord &record, uint8_t op, uint8_t stream);
// Format 4: an 8-bit value.
void feEmitByteRecord(FeIlRecord &record, uint8_t op, uint8_t value, uint8_t stream);
// Format 5: a 32-bit value and an 8-bit value.
void feEmitWordByteRecord(FeIlRecord &record, uint8_t op, uint32_t word, uint8_t value,
                          uint8_t stream);
// Format 9: an operand and two constant words; format 13 (the two words in the other order) for
// operators 6, 12, 26, 29 and 30.
void feEmitConstRecord(FeIlRecord &record, uint8_t op, uint32_t operand, uint32_t first,
                       uint32_t second, uint8_t stream);
// Format 3, or 36 for operators 6, 12, 26, 29 and 30: two 32-bit values.
void feEmitPairRecord(FeIlRecord &record, uint8_t op, uint32_t first, uint32_t second,
                      uint8_t stream);
// Format 2 for operators 4, 5, 24, 54, 62, 74 and 105, else 18: one 32-bit value.
void feEmitWordRecord(FeIlRecord &record, uint8_t op, uint32_t value, uint8_t stream);

} // namespace orx::fe
