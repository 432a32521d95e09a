// QTRGCHEQ, QTRGCHLT and QTRGCHGT: the host-form comparisons. Until their
// columns exist they run the frame and refuse every second operand.
#include "host_compare_seam.hpp"

namespace cobol_data {

namespace {

HostCompare overrides[3] = {nullptr, nullptr, nullptr};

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
  return greater;
}

uint16_t hostEntry(Relation relation, int32_t *result) {
  CobProgram &program = hostProgram(relation);
  return program.run([&] {
    *result = 0;
    program.returnCode() = 2;
  });
}

} // namespace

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

void setHostCompareForTest(Relation relation, HostCompare routine) {
  overrides[static_cast<int>(relation)] = routine;
}

} // namespace cobol_data

extern "C" {

uint16_t QTRGCHEQ(const CobItemDesc *, const void *, const CobItemDesc *, const void *,
                  int32_t *result) {
  return cobol_data::hostEntry(cobol_data::Relation::Equal, result);
}

uint16_t QTRGCHLT(const CobItemDesc *, const void *, const CobItemDesc *, const void *,
                  int32_t *result) {
  return cobol_data::hostEntry(cobol_data::Relation::Less, result);
}

uint16_t QTRGCHGT(const CobItemDesc *, const void *, const CobItemDesc *, const void *,
                  int32_t *result) {
  return cobol_data::hostEntry(cobol_data::Relation::Greater, result);
}

} // extern "C"
