// The C++ evaluator's module-level state: the value-stack item, the error state, the
// per-request words every step shares and the trace facility.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace orx::cx {

struct EvalScope;

// One value on the value stack; type and evaluation results handed to the engine are items too.
struct ValueStackItem {
  std::unique_ptr<unsigned char[]> value; // null: the value was not read
  uint32_t valueBytes = 0;                // the length of the value buffer
  std::unique_ptr<char[]> typeText;       // null until some step builds it
  DbgTypeId typeId;
  uint32_t valueClass = 0; // 1 in memory at address, 2 in a register, 3 held in value
  uint32_t isStringLiteral = 0;
  uint32_t isAddressValue = 0;
  EvalScope *scope = nullptr;
  uint32_t size = 0;         // bytes of value (class 3)
  const void *reg = nullptr; // the register descriptor (class 2)
  uint32_t address = 0;
  uint32_t resultCode = 0;
  std::unique_ptr<ValueStackItem> next;
  uint32_t isArray = 0;
  uint32_t isPointerFromReference = 0;
  uint32_t isClassObject = 0;
  uint32_t nowhere = 0; // what of a variable kept nowhere the item is (Nowhere_Part)
  void *request = nullptr;
  void *treeRoot = nullptr;

  void setTypeText(const char *text);
  // A new zero-filled value buffer of N bytes (none for 0); false when memory runs out.
  bool allocateValue(uint32_t n);
  void dropValue() {
    value.reset();
    valueBytes = 0;
  }
};

using ItemPtr = std::unique_ptr<ValueStackItem>;

// What of a variable the compiler kept nowhere (which has no value) an item validated is: its
// parts are named through an address it has not, and have no value, as gdb's <optimized out>;
// what is read through a pointer or reference it holds is not known at all.
enum Nowhere_Part : uint32_t {
  nowhere_none = 0,
  nowhere_address = 1,      // the variable's own address: none to give
  nowhere_part_address = 2, // the address of a member or element of it
  nowhere_value = 3,        // the variable, a member or an element of it
  nowhere_reference = 4,    // a reference it is or holds, read
  nowhere_referent = 5,     // the object that reference refers to
};

// Error codes of evalError.
enum : uint32_t {
  errNone = 0,
  errNotSupported = 1,
  errNotApplicable = 3,
  errDivideByZero = 4,
  errNotAvailable = 10,
  errEmptyStack = 14,
  errStringLiteral = 15,
  errFrontEnd = 16,
  errAccessRefused = 17,
  errRecompile = 18,
  errAccessReported = 19,
  errInternal = 99,
};

struct EvalState {
  // Set up once by the first DbgInitialize.
  bool initialised = false;
  DbgExprServiceTable services{};
  uint16_t defaultRep[16] = {};
  uint32_t dbcsMode = 0;
  uint16_t dbcsSwitch = 0; // the front end's double-byte character switch
  uint16_t wcharNameLength = 0;
  uint32_t traceOn = 0;
  uint32_t traceInternals = 0;
  std::string traceFileName;
  std::FILE *traceFile = nullptr;
  uint32_t noBase = 0;
  uint32_t noClass = 0;

  // Per request.
  ItemPtr stackTop;
  uint32_t evalError = 0;
  uint32_t frontEndError = 0;
  uint32_t validating = 0;
  uint32_t divideByZero = 0;
  uint32_t valueMissing = 0;
  uint32_t wantValueCopy = 0;
  uint32_t requestFlags = 0;     // the object-model access word of the request
  uint32_t formatValueClass = 1; // the value class of the item being formatted
  DbgContext currentContext = nullptr;
  void *currentRequest = nullptr;
  EvalScope *currentScope = nullptr;
  EvalScope *fileScope = nullptr;
  uint32_t fileScopeKnown = 0;
  EvalScope *scopeChain = nullptr;
  uint16_t contextMode = 0;
  uint32_t reverseBytes = 0;
  // The request's program is C++: truth values are bool, true and false are its constants.
  uint32_t cplusplus = 0;

  // The last bit-field value read.
  int64_t bitFieldWord = 0;
};

EvalState &evalState();
inline uint32_t &evalError() { return evalState().evalError; }

// Trace lines: written only while tracing is on; verbose ones only with the internals too.
void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void traceVerbose(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Reads DEBUGCX and DEBUGCX_FILE and opens the trace file they ask for.
void readTraceOptions();
// Closes the trace file when one is open; the switches stay as they are.
void closeTraceFile();
// The default representations of the type classes as the evaluator starts with them.
void resetDefaultRepresentations();
// Sets dbcsMode from the ANSI code page and DEBUGDBCS.
void chooseDoubleByteMode();

} // namespace orx::cx
