// The object-model evaluator of the TOV run time, as the engine calls it: the
// one object its library's "create" entry hands out. The engine and the
// library each hold their own copy of the cul classes, so nothing here is
// cast dynamically across the two.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstdint>
#include <memory>

class Scope_Node;
class Symbol_Entry_Base;
class Thread_Interface;
class TovTypeScope;

// What buildTypeTree found: its flags, the object's class and the
// evaluator's record of that class (the engine only hands them on).
struct Tov_Status {
  uint16_t bits = 0;
  uint32_t value = 0;
  const void *record = nullptr;
};

// What the engine hands the operations that read the debuggee: the thread of
// the evaluation context.
struct Tov_Thread_Record {
  const void *context = nullptr;
  Thread_Interface *thread = nullptr;
};

class TovEvaluator {
public:
  // The new active flag: 1 when SWITCH is 1, else 0 (inactive answers nothing).
  virtual uint16_t setActive(uint16_t value) = 0;
  // Fills the status (cleared by the callee first); TYPE is read and may be
  // replaced by the tree of the object's dynamic class.
  virtual void buildTypeTree(const Tov_Thread_Record *thread, uint32_t address, TovTypeScope *scope,
                             DbgTypeId *type, Tov_Status *status) = 0;
  // Bits 0 and 2 both set: the address holds an object of the object model.
  virtual void isObject(const Tov_Thread_Record *thread, uint32_t address, uint16_t *answer) = 0;
  // The queries answer 0 for failure; OFFSET is where the data of the class
  // lies from the object's address.
  virtual uint16_t locateWithValues(TovTypeScope *scope, DbgTypeId class_type,
                                    uint32_t *offset) = 0;
  virtual uint16_t locateInObject(const Tov_Thread_Record *thread, uint32_t address,
                                  TovTypeScope *scope, DbgTypeId class_type, uint32_t *offset) = 0;
  virtual uint16_t locate(TovTypeScope *scope, DbgTypeId class_type, DbgTypeId ancestor,
                          uint32_t *offset) = 0;
  // At most SIZE bytes of the class name, its end included.
  virtual uint16_t className(const Tov_Thread_Record *thread, uint32_t address, char *buffer,
                             uint32_t size) = 0;
  // The address of the method a call at the thread's address reaches; 1 when
  // one was found.
  virtual uint16_t resolveMethod(Thread_Interface *thread, uint32_t *address) = 0;
  virtual void releaseTypes() = 0;

protected:
  ~TovEvaluator() = default;
};

// The type scope the operations work in: the debug information of the code
// being evaluated.
class TovTypeScope {
public:
  // The scope one type mapper is kept under; it keeps the symbols handed to it.
  virtual Scope_Node *identity() = 0;
  // The language code of the scope's code (2, 3 and 6 matter); 3 when unknown.
  virtual uint8_t language_code() = 0;
  // Takes the symbol among the identity's symbols.
  virtual void keep_symbol(std::unique_ptr<Symbol_Entry_Base> symbol) = 0;

protected:
  ~TovTypeScope() = default;
};

// The library's export "create": operation 0 with the engine's services gives
// the object at OBJECT (one use more); operation 1 without services releases it.
using Tov_Create_Entry = uint16_t (*)(uint32_t operation, void *services, TovEvaluator **object);
