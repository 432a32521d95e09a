// Emitters of the intermediate-code records.
#include "fe/fe_il_records.h"

#include <cstring>

namespace orx::fe {
namespace {

// The operators whose two words are written swapped.
bool swapsWords(uint8_t op) { return op == 6 || op == 12 || op == 26 || op == 29 || op == 30; }

// The header, and a payload cleared so that padding never carries an earlier record's bytes.
void start(FeIlRecord &r, uint8_t op, uint16_t length, uint8_t format, uint8_t stream) {
  feSetRecordHeader(r, op, length, format, stream);
  std::memset(r.image + 4, 0, length - 4u);
}

} // namespace

FeIlRecord &feIlRecord() {
  static FeIlRecord record;
  return record;
}

void feEmitOpRecord(FeIlRecord &r, uint8_t op, uint8_t stream) {
  start(r, op, 4, op >= 18 && op <= 23 ? 25 : 1, stream);
  r.write();
}

void feEmitByteRecord(FeIlRecord &r, uint8_t op, uint8_t value, uint8_t stream) {
  start(r, op, 8, 4, stream);
  r.image[4] = value;
  r.write();
}

void feEmitWordByteRecord(FeIlRecord &r, uint8_t op, uint32_t word, uint8_t value, uint8_t stream) {
  start(r, op, 12, 5, stream);
  feSetRecordWord(r, 4, word);
  r.image[8] = value;
  r.write();
}

void feEmitConstRecord(FeIlRecord &r, uint8_t op, uint32_t operand, uint32_t first, uint32_t second,
                       uint8_t stream) {
  const bool swapped = swapsWords(op);
  start(r, op, 16, swapped ? 13 : 9, stream);
  feSetRecordWord(r, 4, operand);
  feSetRecordWord(r, 8, swapped ? second : first);
  feSetRecordWord(r, 12, swapped ? first : second);
  r.write();
}

void feEmitPairRecord(FeIlRecord &r, uint8_t op, uint32_t first, uint32_t second, uint8_t stream) {
  start(r, op, 12, swapsWords(op) ? 36 : 3, stream);
  feSetRecordWord(r, 4, first);
  feSetRecordWord(r, 8, second);
  r.write();
}

void feEmitWordRecord(FeIlRecord &r, uint8_t op, uint32_t value, uint8_t stream) {
  const bool plain =
      op == 4 || op == 5 || op == 24 || op == 54 || op == 62 || op == 74 || op == 105;
  start(r, op, 8, plain ? 2 : 18, stream);
  feSetRecordWord(r, 4, value);
  r.write();
}

} // namespace orx::fe
