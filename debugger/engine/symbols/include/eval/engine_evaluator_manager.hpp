// The evaluator manager of the engine: finds each language's evaluator
// library through the host services, binds it and keeps its proxy.
#pragma once

#include "eval/evaluator_manager.hpp"

#include <memory>

class CUL_OS_Services;
class Evaluator_Services;

// Each Evaluator_Record owns its language's proxy, so a raw proxy pointer taken from a record
// dangles once that record or the manager is destroyed.
class Engine_Evaluator_Manager : public Evaluator_Manager {
public:
  // The context is what the services block is built with; the configuration
  // word is not used.
  Engine_Evaluator_Manager(CUL_OS_Services *os, const IString &search_path, void *context,
                           int32_t configuration);
  // Evaluator_Services is only declared here, so the destructor has to be defined where that type
  // is complete; otherwise unique_ptr cannot delete services_.
  ~Engine_Evaluator_Manager() override;

  const std::vector<uint8_t> &representation_codes() override;
  void representation_name(uint8_t code, IString &result) override;
  const std::vector<uint8_t> &type_codes() override;
  void type_name(uint8_t code, IString &result) override;
  // Refers to the live member, not a copy: an iterator held by a caller is invalidated if the
  // vector reallocates.
  const std::vector<uint8_t> &loaded_languages() override { return loaded_languages_; }
  // Reads 0 until a language is set, and 0 is the code find_or_add_record answers with null.
  uint8_t current_language() override { return current_language_; }
  void set_current_language(uint8_t language) override;
  void language_name(uint8_t language, IString &result) override;
  CUL_Pointer_List<Language_Handler> &disassemblers() override { return disassemblers_; }
  CUL_Pointer_List<Type_Rep_Entry> &types_for_language(CUL_Pointer_List<Type_Rep_Entry> &list,
                                                       uint8_t language) override;
  // All three arguments are bytes, so swapped ones still compile; the order is language, type
  // code, representation.
  void set_default_representation(uint8_t language, uint8_t type_code,
                                  uint8_t representation) override;
  void drop_thread_stack(void *thread) override;
  IString &message_text(IString &result, uint32_t number) override;
  IString &message_text_with_inserts(IString &result, uint32_t number,
                                     const std::vector<IString> &inserts) override;
  Evaluator_Proxy *load_evaluator(uint8_t language) override;
  // Program and thread are both untyped pointers, so the compiler accepts them in either order;
  // program comes first.
  Evaluated_Expression *expression_in_frame(const IString &text, Unit_Scope *module, void *program,
                                            void *thread, IString &message) override;
  Evaluated_Expression *expression_at_location(Program_Location *location, const IString &text,
                                               void *program, void *thread,
                                               IString &message) override;
  Evaluated_Expression *expression_for_symbol(Symbol_Entry *symbol, void *program, void *thread,
                                              IString &message) override;
  void *tov_evaluator() override;

  // What the manager keeps of one language.
  struct Evaluator_Record {
    uint8_t language = 0;
    // Plain pointers: destroying this vector unloads no library by itself.
    std::vector<void *> library_handles;
    std::unique_ptr<Evaluator_Proxy> proxy;
    std::vector<uint8_t> pending_types;
    std::vector<uint8_t> pending_representations;
  };
  // The record of a language, made on first request; null for language 0.
  Evaluator_Record *find_or_add_record(uint8_t language);
  const std::vector<std::unique_ptr<Evaluator_Record>> &records() const { return records_; }
  CUL_Pointer_List<Type_Rep_Entry> &engine_type_entries() { return engine_type_entries_; }
  Evaluator_Services *services() const { return services_.get(); }

private:
  // Takes a reference, so the null record of language 0 must be ruled out before the call.
  void apply_pending_representations(Evaluator_Record &record);

  CUL_OS_Services *os_;
  IString search_path_;
  // Held through unique_ptr so that a record's address stays the same when the vector grows.
  std::vector<std::unique_ptr<Evaluator_Record>> records_;
  CUL_Pointer_List<Language_Handler> disassemblers_;
  // Members are destroyed in reverse order, so this block goes before records_ unless the
  // destructor body empties the records first.
  std::unique_ptr<Evaluator_Services> services_;
  std::vector<uint8_t> loaded_languages_;
  CUL_Pointer_List<Type_Rep_Entry> engine_type_entries_;
  uint8_t current_language_ = 0;
};

// The makers of evaluated expressions behind the manager's expression operations.
Evaluated_Expression *make_expression_in_frame(Evaluator_Manager &manager, const IString &text,
                                               Unit_Scope *module, void *program, void *thread,
                                               IString &message);
// Engine_Evaluated_Expression copies the location but stores the manager's plain pointer, so the
// manager must outlive such an expression while the caller's location need not.
Evaluated_Expression *make_expression_at_location(Evaluator_Manager &manager,
                                                  Program_Location *location, const IString &text,
                                                  void *program, void *thread, IString &message);
Evaluated_Expression *make_expression_for_symbol(Evaluator_Manager &manager, Symbol_Entry *symbol,
                                                 void *program, void *thread, IString &message);
