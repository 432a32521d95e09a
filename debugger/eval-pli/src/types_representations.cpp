// The engine types the evaluator offers, their representations and defaults.
#include "pli_eval.hpp"

#include "orxws20.h"

namespace {

struct TypeReps {
  uint32_t type;
  uint32_t count;
  uint32_t reps[2];
};

constexpr TypeReps kTypeReps[] = {
    {1, 2, {6, 1}}, {2, 2, {8, 1}}, {4, 1, {9, 0}}, {9, 2, {2, 1}}, {11, 2, {4, 1}}};

uint16_t queryRepresentations(uint32_t type_code, uint32_t *count,
                              const uint32_t **representations) {
  *representations = REPS;
  for (const TypeReps &entry : kTypeReps) {
    if (entry.type == type_code) {
      REPS[0] = entry.reps[0];
      REPS[1] = entry.reps[1];
      *count = entry.count;
      return 52;
    }
  }
  *count = 0;
  return 53;
}

} // namespace

extern "C" {

uint16_t DBGQUERYTYPES(uint32_t *count, const uint32_t **types, uint32_t) {
  ORXINITX();
  *count = 5;
  *types = TYPES;
  return 50;
}

uint16_t DBGQUERYTYPEREPRESENTATIONS(uint32_t type_code, uint32_t *count,
                                     const uint32_t **representations) {
  return plieval::guarded("DBGQUERYTYPEREPRESENTATIONS", uint16_t{53},
                          [&] { return queryRepresentations(type_code, count, representations); });
}

uint16_t DBGSETDEFAULTREP(uint16_t type_code, uint16_t representation) {
  return plieval::guarded("DBGSETDEFAULTREP", uint16_t{55}, [&]() -> uint16_t {
    uint32_t count = 0;
    const uint32_t *list = nullptr;
    if (queryRepresentations(type_code, &count, &list) != 52 || count == 0)
      return 55;
    for (uint32_t i = count; i > 0; --i) {
      if (list[i - 1] == representation) {
        CRT_TYPEDEFAULTS[type_code - 1] = representation;
        return 54;
      }
    }
    return 55;
  });
}

} // extern "C"
