// The request record the engine builds for an expression text, validated once and evaluated
// as often as it asks.
#pragma once

#include "eval/eval_scope.h"
#include "eval/evaluator_interface.h"
#include "eval/front_end_embedding.h"

#include <cstdint>
#include <memory>
#include <string>

struct DbgTreeNodeData;

struct DbgExprIntRepData {
  std::string text; // the expression text followed by one blank
  std::unique_ptr<orx::cx::FeCompilation> compilation;
  // The scope records the compilation's names were found in, kept for its runs.
  orx::cx::ScopeState scopes;
  orx::cx::EvalScope *startScope = nullptr;
  orx::cx::EvalScope *fileScope = nullptr;
  uint32_t fileScopeKnown = 0;
  DbgContext validationContext = nullptr;
  orx::cx::ValueStackItem *typeResult = nullptr; // the caller's; not owned
  uint32_t flags = 0;
  uint16_t rootRep = 0;
  DbgTreeNodeData *rootNode = nullptr; // kept by DbgResultAddressPossible, owned
  uint32_t language = 0;               // 1 C, 2 C++
  uint32_t reverseBytes = 0;
  std::string compiledType; // the type text of the last compilation
};

namespace orx::cx {

// The truth of an item's value: 8 true, 9 false, 11 when it cannot be tested.
uint16_t truthValue(const ValueStackItem &item);

// Where the front end's errors go while a request is compiled or run: each one is traced and
// fails the request.
void reportFrontEndError(const char *text, int severity, int column);

} // namespace orx::cx
