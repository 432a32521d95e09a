// The object-model evaluator of the TOV run time, as the engine calls it: the
// one object its library's "create" entry hands out.
#pragma once

#include <cstdint>

struct Tov_Status {
  uint16_t bits = 0;
  uint32_t value = 0;
  uint32_t word = 0;
};

class TovEvaluator {
public:
  // Bits 0 and 2 both set: the address holds an object of the object model.
  virtual void isObject(void *thread, uint32_t address, uint16_t *answer) = 0;
  // Fills the status (cleared by the callee first); LOCATION is read and written.
  virtual void buildTypeTree(void *thread, uint32_t address, void *program_model,
                             uint32_t location[2], Tov_Status *status) = 0;
  // The queries answer 0 for failure.
  virtual uint16_t locateWithValues(void *program_model, uint32_t first, uint32_t second) = 0;
  // OFFSET: where the data of the class CLASS_TYPE lies from the object's address.
  virtual uint16_t locateInObject(void *thread, uint32_t address, void *program_model,
                                  const uint32_t class_type[2], uint32_t *offset) = 0;
  virtual uint16_t locate(void *program_model, uint32_t first, uint32_t second, uint32_t third) = 0;
  // At most SIZE bytes of the class name, its end included.
  virtual uint16_t className(void *thread, uint32_t address, char *buffer, uint32_t size) = 0;
  // The address of the method a call at the thread's address reaches; 1 when
  // one was found. None without the object model's run time.
  virtual uint16_t resolveMethod(void *, uint32_t *) { return 0; }
  virtual void releaseTypes() = 0;

protected:
  ~TovEvaluator() = default;
};

// The library's export "create": operation 0 with the engine's services gives
// the object at OBJECT (one use more); operation 1 without services releases it.
using Tov_Create_Entry = uint16_t (*)(uint32_t operation, void *services, TovEvaluator **object);
