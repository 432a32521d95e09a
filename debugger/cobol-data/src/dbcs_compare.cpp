// QTRGHDEQ, QTRGHDLT and QTRGHDGT: a native DBCS text against a host DBCS
// item, byte by byte after conversion; the shorter side counts as padded with
// DBCS blanks.
#include "cobol_data.h"
#include "compare_call.hpp"
#include "dbcs_program.hpp"

#include <vector>

namespace cobol_data {

namespace {

constexpr unsigned char kNativeDbcsBlank[2] = {0x81, 0x40};

// Statement numbers of message 232 for codes 35 and 40, by relation.
constexpr int32_t kSites[3][2] = {{362, 371}, {419, 428}, {476, 485}};

// Returns the sign of the first difference between unsigned bytes. With 2 bytes against 4,
// positions 2 and 3 of the shorter side read as 0x81 and 0x40. The modulo stays in step with the
// characters because both lengths are even.
int order(const unsigned char *first, int32_t firstBytes, const unsigned char *second,
          int32_t secondBytes) {
  const int32_t longest = firstBytes > secondBytes ? firstBytes : secondBytes;
  for (int32_t i = 0; i < longest; ++i) {
    const unsigned char a = i < firstBytes ? first[i] : kNativeDbcsBlank[(i - firstBytes) % 2];
    const unsigned char b = i < secondBytes ? second[i] : kNativeDbcsBlank[(i - secondBytes) % 2];
    if (a != b)
      return a < b ? -1 : 1;
  }
  return 0;
}

// The result is cleared before any check, so a refused pair leaves 0. The second operand is
// checked first, so return code 2 wins when both are wrong.
void compare(Relation relation, const CobItemDesc *desc1, const void *data1,
             const CobItemDesc *desc2, const void *data2, int32_t *result) {
  *result = 0;
  const uint16_t n = normalisedHostCode(desc2->type);
  if (n != COBT_DBCS && n != COBT_DBCS_JUST) {
    dbcsProgram().returnCode() = 2;
    return;
  }
  // The native side must carry code 10, although its bytes are read as DBCS characters.
  if (desc1->type != COBT_ALPHANUMERIC) {
    dbcsProgram().returnCode() = 1;
    return;
  }
  // Odd lengths lose their last byte: 7 bytes are 3 characters, so 6 bytes are converted.
  const int32_t secondBytes = 2 * dbcsCharacters(desc2->length);
  // The extra byte keeps the work area non-empty when the item has no characters.
  std::vector<unsigned char> tstr(static_cast<size_t>(secondBytes) + 1);
  int32_t cell = secondBytes;
  const auto *second = static_cast<const unsigned char *>(data2) + dbcsOffset(desc2->start);
  // A failed conversion writes its message and the comparison still goes on with the work area as
  // it stands. The statement table is indexed by the relation's value, so its rows must follow the
  // enum order: Less with code 40 picks 428.
  if (_qtrConvToASCII(second, -secondBytes, tstr.data(), &cell) != 0)
    writeConversionFailure(1, "TSTR", kDbcsProgramName,
                           kSites[static_cast<int>(relation)][n == COBT_DBCS_JUST ? 1 : 0]);
  const int32_t firstBytes = 2 * dbcsCharacters(desc1->length);
  const auto *first = static_cast<const unsigned char *>(data1) + dbcsOffset(desc1->start);
  const int sign = order(first, firstBytes, tstr.data(), secondBytes);
  const bool holds = relation == Relation::Equal  ? sign == 0
                     : relation == Relation::Less ? sign < 0
                                                  : sign > 0;
  if (holds)
    *result = 1;
}

// The comparison runs inside the shared DBCS program, through which its return codes are set.
uint16_t entry(Relation relation, const CobItemDesc *desc1, const void *data1,
               const CobItemDesc *desc2, const void *data2, int32_t *result) {
  return dbcsProgram().run([&] { compare(relation, desc1, data1, desc2, data2, result); });
}

} // namespace

} // namespace cobol_data

extern "C" {

uint16_t QTRGHDEQ(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result) {
  return cobol_data::entry(cobol_data::Relation::Equal, desc1, data1, desc2, data2, result);
}

uint16_t QTRGHDLT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result) {
  return cobol_data::entry(cobol_data::Relation::Less, desc1, data1, desc2, data2, result);
}

uint16_t QTRGHDGT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result) {
  return cobol_data::entry(cobol_data::Relation::Greater, desc1, data1, desc2, data2, result);
}

} // extern "C"
