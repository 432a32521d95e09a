// The embedded front end as the evaluator's requests use it: started once per pass, fed one
// expression text at a time, and keeping what a compilation made so it can be run again.
#pragma once

#include <cstdint>
#include <string>

namespace orx::fe {
class FeExpr;
class FeScope;
} // namespace orx::fe

namespace orx::cx {

struct EvalScope;

// What one compiled expression keeps between its runs (owned by its request).
struct FeCompilation {
  FeCompilation() = default;
  FeCompilation(const FeCompilation &) = delete;
  FeCompilation &operator=(const FeCompilation &) = delete;
  ~FeCompilation();

  uint32_t cplusplus = 1;         // 0: compiled as C
  fe::FeScope *feScope = nullptr; // the front-end scope of the starting scope (counted)
  fe::FeExpr *holder = nullptr;   // the checked tree's root (counted)
  EvalScope *startScope = nullptr;
  void *identBuckets = nullptr; // the identifier table of this compilation
  uint32_t identCount = 0;
  // The first error the front end reported while compiling or running (0: none).
  int firstMessage = 0;
  std::string firstMessageText;
};

// Starts the embedded front end (a started one is first shut down); answers 1.
uint16_t feStart();
// Ends the front end (the evaluator is terminated).
void feShutdown();
// Compile as C (0) or C++ (non-zero); the keyword table follows.
void feSetLanguage(uint32_t cplusplus);

// Parses, checks and generates TEXT from START; the result type's text, or null (the errors are
// in COMP). FLAG receives bit 6 of the root's flags.
const char *compileExpression(const char *text, EvalScope *start, uint8_t *flag,
                              FeCompilation &comp);
// Generates the compiled root again: its value is left on the value stack.
const char *runCompiledExpr(uint8_t *flag, FeCompilation &comp);
// Releases what the compilation made (COMP itself stays the caller's).
void freeCompilation(FeCompilation &comp);

// The front-end scope for an evaluator scope; null stands for the global scope.
fe::FeScope *feScopeForEvalScope(EvalScope *scope);

// Why the latest compilation was refused, where the front end names what the evaluator does
// not take (a call of the program's functions, a store); empty otherwise.
const std::string &feRefusal();

// Letter case ignored, as unsigned bytes: -1, 0 or 1.
int feCompareNoCase(const char *a, const char *b);

} // namespace orx::cx
