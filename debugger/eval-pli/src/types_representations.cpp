// The engine types the evaluator offers, their representations and defaults.
#include "expression_entries.hpp"
#include "pli_eval.hpp"

#include "orxws20.h"

namespace {

// A row gives an engine type, how many of its representations count, and their codes with the
// type's own form first. Type 4 has a single one, so its second slot is filler.
struct TypeReps {
  uint32_t type;
  uint32_t count;
  uint32_t reps[2];
};

constexpr TypeReps kTypeReps[] = {
    {1, 2, {6, 1}}, {2, 2, {8, 1}}, {4, 1, {9, 0}}, {9, 2, {2, 1}}, {11, 2, {4, 1}}};

// The caller gets a pointer to REPS, which the next successful query overwrites, so the list has
// to be used or copied before then. An unknown type gives 53 and a count of 0.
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

// The count is written out here and not taken from kTypeReps, so a type added there has to be
// counted here as well.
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
        // The lookup above succeeded, so type_code is one of the table's codes, 1 to 11, and the
        // index lies between 0 and 10.
        CRT_TYPEDEFAULTS[type_code - 1] = representation;
        return 54;
      }
    }
    return 55;
  });
}

} // extern "C"

namespace {

uint16_t resultClasses[2];
uint16_t resultReps[2];

} // namespace

extern "C" uint16_t DBGQUERYRESULTTYPE(TypeResultInfo info, TreeNodeInfo node, uint16_t *count,
                                       const uint16_t **kinds, const uint16_t **representations,
                                       uint16_t *default_position, const char **type_name) {
  return plieval::guarded("DBGQUERYRESULTTYPE", uint16_t{17}, [&]() -> uint16_t {
    *kinds = resultClasses;
    *representations = resultReps;
    *count = 0;
    *default_position = 0;
    *type_name = nullptr;
    // A node takes precedence; without one the result's own operand is described.
    const auto *operand = reinterpret_cast<const EXP_OPERAND *>(node);
    if (operand == nullptr && info != nullptr)
      operand = reinterpret_cast<const EXPR_RESULT *>(info)->operand;
    if (operand == nullptr || operand->kind == 0 || operand->type == nullptr)
      return 16;
    if (operand->kind == 2) {
      *count = 1;
      // The engine's node kinds, which pass through unchanged.
      const bool array = operand->array_descriptor != nullptr;
      resultClasses[0] = array ? DBG_NODE_ARRAY : DBG_NODE_STRUCT;
      resultReps[0] = 0;
      // The array's own block replaces the result's snapshot, so the member, update and formatting
      // calls that follow work with it.
      if (array && operand->block != nullptr && info != nullptr)
        reinterpret_cast<EXPR_RESULT *>(info)->snapshot = operand->block;
      return 16;
    }
    *count = 2;
    resultClasses[0] = resultClasses[1] = 0;
    const uint8_t code = operand->type->arith.type;
    const uint32_t engine_type =
        code == plieval::t_float       ? 2
        : code == plieval::t_pointer   ? 4
        : code == plieval::t_fixed_dec ? 9
        : code == plieval::t_fixed_bin || code == plieval::t_bit || code == plieval::t_bit_varying
            ? 11
            : 1;
    for (const TypeReps &entry : kTypeReps) {
      if (entry.type != engine_type)
        continue;
      resultReps[0] = static_cast<uint16_t>(entry.reps[0]);
      resultReps[1] = 1; // every scalar, a pointer too, offers the hexadecimal form
      // Position 0 is the type's own form and 1 the hexadecimal one. FIXED BIN is engine type 11
      // with form 4: a default of 4 keeps position 0, a default of 1 selects position 1.
      if (resultReps[0] != CRT_TYPEDEFAULTS[engine_type - 1])
        *default_position = 1;
    }
    return 16;
  });
}
