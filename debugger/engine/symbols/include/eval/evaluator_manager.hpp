// The engine's owner of the expression evaluators: loads each language's
// evaluator library, keeps one proxy per language, the current language and
// the default representations, and names languages, types and representations.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>
#include <vector>

class Evaluated_Expression;
class Evaluator_Proxy;
class Language_Handler;
class Program_Location;
class Symbol_Entry;
class Type_Rep_Entry;
class Unit_Scope;

class Evaluator_Manager {
public:
  Evaluator_Manager() = default;
  Evaluator_Manager(const Evaluator_Manager &) = delete;
  Evaluator_Manager &operator=(const Evaluator_Manager &) = delete;
  virtual ~Evaluator_Manager() = default;

  // Representation codes 1 to 17, the same list on every call.
  virtual const std::vector<uint8_t> &representation_codes() = 0;
  virtual void representation_name(uint8_t code, IString &result) = 0;
  // Type codes 1 to 18, the same list on every call.
  virtual const std::vector<uint8_t> &type_codes() = 0;
  virtual void type_name(uint8_t code, IString &result) = 0;
  // 1 first, then every language whose evaluator was bound at construction.
  virtual const std::vector<uint8_t> &loaded_languages() = 0;
  virtual uint8_t current_language() = 0;
  // Only a loaded language becomes current.
  virtual void set_current_language(uint8_t language) = 0;
  virtual void language_name(uint8_t language, IString &result) = 0;
  // The name services of the evaluators loaded at construction: the debug
  // readers' language handlers.
  virtual CUL_Pointer_List<Language_Handler> &disassemblers() = 0;
  // Appends the language's type entries, which stay the manager's.
  virtual CUL_Pointer_List<Type_Rep_Entry> &
  types_for_language(CUL_Pointer_List<Type_Rep_Entry> &list, uint8_t language) = 0;
  // Kept until the language's evaluator is bound when it is not yet.
  virtual void set_default_representation(uint8_t language, uint8_t type_code,
                                          uint8_t representation) = 0;
  virtual void drop_thread_stack(void *thread) = 0;
  virtual IString &message_text(IString &result, uint32_t number) = 0;
  virtual IString &message_text_with_inserts(IString &result, uint32_t number,
                                             const std::vector<IString> &inserts) = 0;
  // The evaluator of a language code, loaded on first use; null when none is.
  virtual Evaluator_Proxy *load_evaluator(uint8_t language) = 0;
  // In the module scope of MODULE's unit, at none of its lines: what a part
  // without a place of its own, or without debug information, evaluates.
  virtual Evaluated_Expression *expression_in_frame(const IString &text, Unit_Scope *module,
                                                    void *program, void *thread,
                                                    IString &message) = 0;
  virtual Evaluated_Expression *expression_at_location(Program_Location *location,
                                                       const IString &text, void *program,
                                                       void *thread, IString &message) = 0;
  virtual Evaluated_Expression *expression_for_symbol(Symbol_Entry *symbol, void *program,
                                                      void *thread, IString &message) = 0;
  // The object-model evaluator when it is loaded, else null.
  virtual void *tov_evaluator() = 0;

  // The evaluator-services block handed to the evaluators; null when there is none.
  void *service_block() const { return service_block_; }

protected:
  void set_service_block(void *block) { service_block_ = block; }

private:
  void *service_block_ = nullptr;
};
