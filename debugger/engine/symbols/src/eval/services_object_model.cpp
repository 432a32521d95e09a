// The object-model queries, passed to the TOV evaluator when one is loaded.
#include "eval/evaluation_context.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "eval/tov_evaluator.hpp"
#include "idsl/thread.hpp"
#include "readers/debug_records.hpp"
#include "services_routines.hpp"

namespace services {

namespace {

// Null means either no manager or no evaluator loaded, and callers need not tell the two apart.
// The cast is unchecked, so what the manager holds must really be a TovEvaluator.
TovEvaluator *tov() {
  Evaluator_Manager *manager = owner();
  return manager == nullptr ? nullptr : static_cast<TovEvaluator *>(manager->tov_evaluator());
}

// A symbol the evaluator made, kept among the scope's own.
class Kept_Symbol final : public Symbol_Entry {
public:
  // The base class is initialised before the member, so the record is read while MADE still owns
  // its symbol; only then is it moved.
  Kept_Symbol(std::unique_ptr<Symbol_Entry_Base> made, Scope_Node *scope)
      : Symbol_Entry(made->record(), scope), made_(std::move(made)) {}
  IString name() const override { return made_->name(); }
  IString second_name() const override { return made_->second_name(); }

private:
  // Both names are answered by this object, so it has to live as long as the wrapper.
  std::unique_ptr<Symbol_Entry_Base> made_;
};

// The context's thread and type scope, as the object-model evaluator is handed them.
class Tov_Request final : public TovTypeScope {
public:
  // One request serves one query and lives on the caller's stack. The evaluator is handed pointers
  // into it, to the record and to the scope interface, so it must outlast the call.
  explicit Tov_Request(DbgContext context) : context_(context) {
    record_.context = context;
    record_.thread = thread_of(context);
  }
  const Tov_Thread_Record *thread() const { return &record_; }
  TovTypeScope *scope() { return this; }

  // One mapper per unit: the scope of the module context when there is one.
  Scope_Node *identity() override {
    DbgContext module = nullptr;
    // The pointer is tested as well as the code, because done can come with a null module. Without
    // a module the context's own scope stands in.
    if (get_module_context(context_, &module) == done && module != nullptr)
      return scope_of(module);
    return scope_of(context_);
  }
  uint8_t language_code() override { return 3; }
  // The symbol goes to the scope that identity() gives, so it outlives this request. Without such
  // a scope it is destroyed on return.
  void keep_symbol(std::unique_ptr<Symbol_Entry_Base> symbol) override {
    Scope_Node *scope = identity();
    if (scope != nullptr && symbol != nullptr)
      scope->add_symbol(std::make_unique<Kept_Symbol>(std::move(symbol), scope));
  }

private:
  DbgContext context_;
  Tov_Thread_Record record_;
};

// The evaluator reports success as any non-zero number; zero is its refusal.
uint16_t answer(uint16_t tov_answer) { return tov_answer != 0 ? done : object_model_refused; }

// A query of the object model: 2 without a context, 1 without the evaluator.
template <class Query> uint16_t ask(DbgContext context, Query query) {
  if (context == nullptr)
    return cannot_answer;
  TovEvaluator *evaluator = tov();
  if (evaluator == nullptr)
    return no_object_model;
  Tov_Request request(context);
  return answer(query(*evaluator, request));
}

// Asks for the type tree at the address and turns its status into flags and a value.
Tov_Status build(TovEvaluator &evaluator, DbgContext context, uint32_t address, DbgTypeId &type,
                 uint32_t *flags, uint32_t *value) {
  // TYPE goes in as the declared type and may come back changed by the evaluator, so callers read
  // it again after this call.
  Tov_Status status;
  Tov_Request request(context);
  evaluator.buildTypeTree(request.thread(), address, request.scope(), &type, &status);
  uint32_t out = 0x40;
  // Without bit 1 the flags stay 0x40 and *value is not written, nor is it without bit 4; callers
  // therefore set it to 0 first.
  if ((status.bits & 1) != 0) {
    out |= 0x01;
    if ((status.bits & 4) != 0) {
      out |= 0x08;
      *value = status.value;
      // Bit 0x10 wins over 0x08 when both are set. Status bits 0x0F give 0x40, 0x01, 0x08, 0x10
      // and 0x02, together 0x5B; status bits 0x15 give 0x6D.
      out |= (status.bits & 0x10) != 0 ? 0x20 : (status.bits & 0x08) != 0 ? 0x10 : 0;
      out |= (status.bits & 0x02) != 0 ? 0x02 : 0x04;
    }
  }
  *flags = out;
  return status;
}

// The pair of words the caller keeps: the table's word, then the index.
void set_pair(uint32_t location[2], const Type_Ref &type) {
  location[0] = table_word(type.table);
  location[1] = type.index;
}

// Takes the two words in the order set_pair writes them.
Type_Ref type_of_pair(uint32_t first, uint32_t second) {
  Type_Ref type;
  type.table = table_of_word(first);
  type.index = second;
  return type;
}

} // namespace

uint16_t object_symbol_location(DbgContext context, uint32_t address, const void *record,
                                uint32_t *location, uint32_t *flags, uint32_t *value) {
  if (context == nullptr || record == nullptr || location == nullptr || flags == nullptr ||
      value == nullptr)
    return cannot_answer;
  *flags = 0x40;
  *value = 0;
  // The flags and value are set before this test, so they are defined even when no evaluator is
  // loaded.
  TovEvaluator *evaluator = tov();
  if (evaluator == nullptr)
    return no_object_model;
  Type_Ref type;
  switch (kind_of(record)) {
  case symbol_frame_variable:
    type = static_cast<const Frame_Variable_Record *>(record)->type;
    break;
  case symbol_offset_variable:
    type = static_cast<const Offset_Variable_Record *>(record)->type;
    break;
  // Both kinds are read through the one record type, so their type field must lie at the same
  // place.
  case symbol_static_variable:
  case symbol_public:
    type = static_cast<const Static_Variable_Record *>(record)->type;
    break;
  default:
    // Other kinds of record carry no type to ask about: the answer is done with flags 0x40, and
    // the location is left untouched.
    return done;
  }
  build(*evaluator, context, address, type, flags, value);
  // The engine's records keep their type handles: the pair goes to the caller.
  set_pair(location, type);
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
  // Only the existence of the entry matters; the record is not used. An unknown type is answered
  // as done with flags 0x40 and no location.
  if (get_type_entry(context, type, &record) != done)
    return done;
  build(*evaluator, context, address, type, flags, value);
  // TYPE is this function's own copy, so the pair shows what the evaluator made of it while the
  // caller's handle stays the same.
  set_pair(location, type);
  return done;
}

uint16_t tov_is_object(DbgContext context, uint32_t address, uint32_t *result) {
  if (context == nullptr || result == nullptr)
    return cannot_answer;
  TovEvaluator *evaluator = tov();
  if (evaluator == nullptr)
    return no_object_model;
  uint16_t bits = 0;
  Tov_Request request(context);
  // Bits 1 and 4 must both be set: 0x07 gives 9, while 0x04 alone gives 0. The 9 is the 0x01 and
  // 0x08 that build() sets for the same two bits. An address without an object is still answered
  // as done.
  evaluator->isObject(request.thread(), address, &bits);
  *result = (bits & 5) == 5 ? 9 : 0;
  return done;
}

uint16_t tov_locate_with_values(DbgContext context, uint32_t first, uint32_t second) {
  return ask(context, [&](TovEvaluator &evaluator, Tov_Request &request) {
    // The evaluator needs somewhere to put the offset, but the caller learns only whether it was
    // found.
    uint32_t offset = 0;
    return evaluator.locateWithValues(request.scope(), type_of_pair(first, second), &offset);
  });
}

uint16_t tov_locate_in_object(DbgContext context, uint32_t address,
                              const DbgObjectLocation *location, uint32_t *offset) {
  // This comes before ask() because the query reads through LOCATION. Here the offset does go to
  // the caller.
  if (location == nullptr || offset == nullptr)
    return cannot_answer;
  return ask(context, [&](TovEvaluator &evaluator, Tov_Request &request) {
    return evaluator.locateInObject(request.thread(), address, request.scope(),
                                    type_of_pair(location->type[0], location->type[1]), offset);
  });
}

uint16_t tov_locate(DbgContext context, uint32_t first, uint32_t second, uint32_t third) {
  // The class and the ancestor share the first pair's table.
  return ask(context, [&](TovEvaluator &evaluator, Tov_Request &request) {
    uint32_t offset = 0;
    // SECOND is the index of the class and THIRD that of the ancestor, both in the table that
    // FIRST names.
    return evaluator.locate(request.scope(), type_of_pair(first, second),
                            type_of_pair(first, third), &offset);
  });
}

uint16_t tov_class_name(DbgContext context, uint32_t reference, char *buffer, uint32_t size) {
  TovEvaluator *evaluator = tov();
  // A missing evaluator gives cannot_answer here, not the no_object_model of the other queries. A
  // size of 0 is refused, so the evaluator gets room for at least one character.
  if (evaluator == nullptr || context == nullptr || buffer == nullptr || size == 0)
    return cannot_answer;
  Tov_Request request(context);
  return answer(evaluator->className(request.thread(), reference, buffer, size));
}

} // namespace services
