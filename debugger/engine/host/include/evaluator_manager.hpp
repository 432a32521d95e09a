// What the engine core asks of the evaluator manager.
#pragma once

#include "cul_list.hpp"

#include <istring.hpp>

#include <cstdint>
#include <vector>

class Evaluator_Proxy;
class Language_Handler;

class Evaluator_Manager {
public:
  // Engine language codes.
  virtual std::vector<uint8_t> languages() = 0;
  virtual void language_name(uint8_t language, IString &result) = 0;
  virtual void set_current_language(uint8_t language) = 0;
  virtual std::vector<uint8_t> representation_codes() = 0;
  virtual void representation_name(uint8_t code, IString &result) = 0;
  // The evaluator-services block handed to the evaluators.
  virtual void *service_block() = 0;
  // The name services of the loaded evaluators: the debug readers' language handlers.
  virtual CUL_Pointer_List<Language_Handler> &disassemblers() = 0;
  // The evaluator of a language code, loaded on first use; null when none is.
  virtual Evaluator_Proxy *load_evaluator(uint8_t) { return nullptr; }
  virtual ~Evaluator_Manager() = default;
};
