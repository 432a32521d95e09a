// The object-model queries, passed to the TOV evaluator when one is loaded.
#include "debug_records.hpp"
#include "evaluation_context.hpp"
#include "evaluator_manager.hpp"
#include "services_routines.hpp"
#include "tov_evaluator.hpp"

namespace services {

namespace {

TovEvaluator *tov() {
  Evaluator_Manager *manager = owner();
  return manager == nullptr ? nullptr : static_cast<TovEvaluator *>(manager->tov_evaluator());
}

void *model_of(DbgContext context) { return context->program_object(); }

void *thread_object_of(DbgContext context) { return context->thread_object(); }

uint16_t answer(uint16_t tov_answer) { return tov_answer != 0 ? done : object_model_refused; }

// A query of the object model: 2 without a context, 1 without the evaluator.
template <class Query> uint16_t ask(DbgContext context, Query query) {
  if (context == nullptr)
    return cannot_answer;
  TovEvaluator *evaluator = tov();
  if (evaluator == nullptr)
    return no_object_model;
  return answer(query(*evaluator));
}

// Asks for the type tree at the address and turns its status into flags and a value.
Tov_Status build(TovEvaluator &evaluator, DbgContext context, uint32_t address,
                 uint32_t location[2], uint32_t *flags, uint32_t *value) {
  Tov_Status status;
  evaluator.buildTypeTree(thread_object_of(context), address, model_of(context), location, &status);
  uint32_t out = 0x40;
  if ((status.bits & 1) != 0) {
    out |= 0x01;
    if ((status.bits & 4) != 0) {
      out |= 0x08;
      *value = status.value;
      out |= (status.bits & 0x10) != 0 ? 0x20 : (status.bits & 0x08) != 0 ? 0x10 : 0;
      out |= (status.bits & 0x02) != 0 ? 0x02 : 0x04;
    }
  }
  *flags = out;
  return status;
}

void set_pair(uint32_t location[2], const Type_Ref &type) {
  location[0] = table_word(type.table);
  location[1] = type.index;
}

} // namespace

uint16_t object_symbol_location(DbgContext context, uint32_t address, const void *record,
                                uint32_t *location, uint32_t *flags, uint32_t *value) {
  if (context == nullptr || record == nullptr || location == nullptr || flags == nullptr ||
      value == nullptr)
    return cannot_answer;
  *flags = 0x40;
  *value = 0;
  TovEvaluator *evaluator = tov();
  if (evaluator == nullptr)
    return no_object_model;
  uint32_t pair[2];
  switch (kind_of(record)) {
  case symbol_frame_variable:
    set_pair(pair, static_cast<const Frame_Variable_Record *>(record)->type);
    break;
  case symbol_offset_variable:
    set_pair(pair, static_cast<const Offset_Variable_Record *>(record)->type);
    break;
  case symbol_static_variable:
  case symbol_public:
    set_pair(pair, static_cast<const Static_Variable_Record *>(record)->type);
    break;
  default:
    return done;
  }
  build(*evaluator, context, address, pair, flags, value);
  // The engine's records keep their type handles: the pair goes to the caller.
  location[0] = pair[0];
  location[1] = pair[1];
  return done;
}

uint16_t object_data_location(DbgContext context, uint32_t address, DbgTypeId type,
                              uint32_t *location, uint32_t *flags, uint32_t *value) {
  if (context == nullptr || location == nullptr || flags == nullptr || value == nullptr)
    return cannot_answer;
  *flags = 0x40;
  *value = 0;
  TovEvaluator *evaluator = tov();
  if (evaluator == nullptr)
    return no_object_model;
  const void *record = nullptr;
  if (get_type_entry(context, type, &record) != done)
    return done;
  uint32_t pair[2];
  set_pair(pair, type);
  build(*evaluator, context, address, pair, flags, value);
  location[0] = pair[0];
  location[1] = pair[1];
  return done;
}

uint16_t tov_is_object(DbgContext context, uint32_t address, uint32_t *result) {
  if (context == nullptr || result == nullptr)
    return cannot_answer;
  TovEvaluator *evaluator = tov();
  if (evaluator == nullptr)
    return no_object_model;
  uint16_t bits = 0;
  evaluator->isObject(thread_object_of(context), address, &bits);
  *result = (bits & 5) == 5 ? 9 : 0;
  return done;
}

uint16_t tov_locate_with_values(DbgContext context, uint32_t first, uint32_t second) {
  return ask(context, [&](TovEvaluator &evaluator) {
    return evaluator.locateWithValues(model_of(context), first, second);
  });
}

uint16_t tov_locate_in_object(DbgContext context, uint32_t address,
                              const DbgObjectLocation *location, uint32_t *offset) {
  if (location == nullptr || offset == nullptr)
    return cannot_answer;
  return ask(context, [&](TovEvaluator &evaluator) {
    return evaluator.locateInObject(thread_object_of(context), address, model_of(context),
                                    location->type, offset);
  });
}

uint16_t tov_locate(DbgContext context, uint32_t first, uint32_t second, uint32_t third) {
  return ask(context, [&](TovEvaluator &evaluator) {
    return evaluator.locate(model_of(context), first, second, third);
  });
}

uint16_t tov_class_name(DbgContext context, uint32_t reference, char *buffer, uint32_t size) {
  TovEvaluator *evaluator = tov();
  if (evaluator == nullptr || context == nullptr || buffer == nullptr || size == 0)
    return cannot_answer;
  return answer(evaluator->className(thread_object_of(context), reference, buffer, size));
}

} // namespace services
