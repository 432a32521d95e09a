// QTRGCHEQ, QTRGCHLT and QTRGCHGT: a native first operand against an item in
// host form, dispatched on the second operand's normalised code.
#include "decimal_method.hpp"
#include "host_compare_seam.hpp"
#include "host_tables.hpp"

#include <array>

namespace cobol_data {

namespace {

// Where message 36 is written for an unsigned first operand at scale 13.
constexpr int kHostZonedSite = 922;
// The three host bases each lie 72 below their native counterparts in decimal_method.hpp: 1470 -
// 72 = 1398.
constexpr int kHostUnsignedSite = 1398;
constexpr int kHostSignedSite = 1874;

// Indexed by the integer value of Relation, which must stay within 0 to 2. A null entry selects
// the library's own routine.
HostCompare overrides[3] = {nullptr, nullptr, nullptr};

// Each relation has its own program object, which keeps its name and return code apart from the
// other two. All three are built on the first call, whichever relation is asked for.
CobProgram &hostProgram(Relation relation) {
  static CobProgram equal({"QTRGCHEQ", TextSet::Ebcdic, true});
  static CobProgram less({"QTRGCHLT", TextSet::Ebcdic, true});
  static CobProgram greater({"QTRGCHGT", TextSet::Ebcdic, true});
  switch (relation) {
  case Relation::Equal:
    return equal;
  case Relation::Less:
    return less;
  case Relation::Greater:
    break;
  }
  // Greater leaves the switch by break, so this return serves it and every path has a value.
  return greater;
}

HostCompare dbcsRoutine(Relation relation) {
  switch (relation) {
  case Relation::Equal:
    return QTRGHDEQ;
  case Relation::Less:
    return QTRGHDLT;
  case Relation::Greater:
    break;
  }
  return QTRGHDGT;
}

// A run is 19 consecutive codes, one for each scale from 0 to 18, so code - base is the scale. The
// sum is computed as int and cannot wrap at 16 bits.
bool inRun(uint16_t code, uint16_t base) { return code >= base && code <= base + 18; }

void compareHostZoned(const CompareCall &call, int scale) {
  const auto *host = static_cast<const unsigned char *>(call.data2);
  // The digits are translated into a local copy, which leaves the caller's item unchanged and lets
  // the native zoned comparison do the rest. The same table serves the last byte, since it maps
  // signed zones too.
  std::array<unsigned char, 18> native{};
  for (size_t i = 0; i < native.size(); ++i)
    native[i] = HostZonedToAsciiTable[host[i]];
  compareZonedValue(call, native.data(), scale, kHostZonedSite);
}

// Host items differ from native ones in their bytes, so each branch first brings the value to
// native form or calls a routine that does. A code outside these groups, packed included, sets
// return code 2 and leaves the result at 0.
void dispatch(const CompareCall &call) {
  const uint16_t n = call.code2;
  if (n == COBT_ALPHANUMERIC || n == COBT_ALPHANUMERIC_JUST)
    compareHostText(call);
  else if (n == COBT_FLOAT_SHORT || n == COBT_FLOAT_LONG)
    compareHostFloat(call);
  else if (inRun(n, COBT_ZONED))
    compareHostZoned(call, n - COBT_ZONED);
  else if (inRun(n, COBT_BINARY_UNSIGNED))
    compareUnsignedValue(call, readBigEndian(call.data2, 8), n - COBT_BINARY_UNSIGNED,
                         kHostUnsignedSite);
  else if (inRun(n, COBT_BINARY_SIGNED))
    compareSignedValue(call, static_cast<int64_t>(readBigEndian(call.data2, 8)),
                       n - COBT_BINARY_SIGNED, kHostSignedSite);
  else
    call.program.returnCode() = 2;
}

// The result is cleared before any dispatch, so a refused pair of types answers 0 rather than
// whatever the caller had there.
uint16_t hostEntry(Relation relation, const CobItemDesc *desc1, const void *data1,
                   const CobItemDesc *desc2, const void *data2, int32_t *result) {
  CobProgram &program = hostProgram(relation);
  return program.run([&] {
    *result = 0;
    const uint16_t n = normalisedHostCode(desc2->type);
    if (n == COBT_DBCS || n == COBT_DBCS_JUST) {
      // DBCS operands go on with their original descriptors. The called routine writes the result
      // itself, and its return code becomes this program's.
      program.returnCode() = dbcsRoutine(relation)(desc1, data1, desc2, data2, result);
      return;
    }
    // The normalised code goes in as code2 while desc2 still holds the original type, so later
    // steps must test code2.
    dispatch(CompareCall{relation, program, desc1, data1, desc1->type, desc2, data2, n, result});
  });
}

} // namespace

// nativeCompare fetches its routine here on each host-form comparison, so an override takes effect
// from the next call.
HostCompare hostCompare(Relation relation) {
  const auto index = static_cast<int>(relation);
  if (overrides[index])
    return overrides[index];
  switch (relation) {
  case Relation::Equal:
    return QTRGCHEQ;
  case Relation::Less:
    return QTRGCHLT;
  case Relation::Greater:
    break;
  }
  return QTRGCHGT;
}

// The routine stays in place until it is replaced or set to null; the entry points themselves,
// when called directly, do not consult it.
void setHostCompareForTest(Relation relation, HostCompare routine) {
  overrides[static_cast<int>(relation)] = routine;
}

} // namespace cobol_data

extern "C" {

uint16_t QTRGCHEQ(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result) {
  return cobol_data::hostEntry(cobol_data::Relation::Equal, desc1, data1, desc2, data2, result);
}

uint16_t QTRGCHLT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result) {
  return cobol_data::hostEntry(cobol_data::Relation::Less, desc1, data1, desc2, data2, result);
}

uint16_t QTRGCHGT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result) {
  return cobol_data::hostEntry(cobol_data::Relation::Greater, desc1, data1, desc2, data2, result);
}

} // extern "C"
