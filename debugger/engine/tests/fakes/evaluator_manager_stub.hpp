// An evaluator manager that loads nothing: empty lists, empty names and no
// evaluators. Test fakes derive from it and answer what their tests need.
#pragma once

#include "eval/evaluator_manager.hpp"

// Queries are answered from the four public members or with a fixed empty, zero or null value, so
// a derived fake overrides only what it scripts, or just fills a member.
class Stub_Evaluator_Manager : public Evaluator_Manager {
public:
  const std::vector<uint8_t> &representation_codes() override { return representations; }
  // Overwrites result, so text the caller left there does not survive.
  void representation_name(uint8_t, IString &result) override { result = IString(); }
  const std::vector<uint8_t> &type_codes() override { return types; }
  void type_name(uint8_t, IString &result) override { result = IString(); }
  const std::vector<uint8_t> &loaded_languages() override { return language_codes; }
  // Stays 0 whatever set_current_language() was given, as that call keeps nothing.
  uint8_t current_language() override { return 0; }
  void set_current_language(uint8_t) override {}
  void language_name(uint8_t, IString &result) override { result = IString(); }
  // Answers the member itself, not a copy, so changes by a caller stay for the next call.
  CUL_Pointer_List<Language_Handler> &disassemblers() override { return handlers; }
  // The caller's list comes back unchanged, with what it already held.
  CUL_Pointer_List<Type_Rep_Entry> &types_for_language(CUL_Pointer_List<Type_Rep_Entry> &list,
                                                       uint8_t) override {
    return list;
  }
  void set_default_representation(uint8_t, uint8_t, uint8_t) override {}
  void drop_thread_stack(void *) override {}
  IString &message_text(IString &result, uint32_t) override { return result = IString(); }
  IString &message_text_with_inserts(IString &result, uint32_t,
                                     const std::vector<IString> &) override {
    return result = IString();
  }
  Evaluator_Proxy *load_evaluator(uint8_t) override { return nullptr; }
  // Like the other two expression calls, answers null and leaves the IString argument as it was.
  Evaluated_Expression *expression_in_frame(const IString &, Unit_Scope *, void *, void *,
                                            IString &) override {
    return nullptr;
  }
  Evaluated_Expression *expression_at_location(Program_Location *, const IString &, void *, void *,
                                               IString &) override {
    return nullptr;
  }
  Evaluated_Expression *expression_for_symbol(Symbol_Entry *, void *, void *, IString &) override {
    return nullptr;
  }
  void *tov_evaluator() override { return nullptr; }

  // Filled directly by the maker or the test. The code queries answer references to these vectors,
  // so the manager must outlive their readers.
  std::vector<uint8_t> language_codes;
  std::vector<uint8_t> representations;
  std::vector<uint8_t> types;
  CUL_Pointer_List<Language_Handler> handlers;
};
