#include "tov_evaluator_object.hpp"

#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/address_space.hpp"
#include "idsl/thread_interface.hpp"
#include "repository_paths.hpp"
#include "tov_repository.hpp"
#include "tov_type_mapper.hpp"
#include "tovdbg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Reads through the thread's memory reader; the count as the reader gives it.
uint32_t read_through(Thread_Interface *thread, uint32_t address, uint32_t length,
                      void *destination) {
  if (address == 0 || thread == nullptr || destination == nullptr || length == 0)
    return 0;
  Address_Space_Interface *reader = thread->memory_reader();
  if (reader == nullptr)
    return 0;
  CUL_Buffer buffer(length, uint8_t(0));
  uint32_t count = reader->read(buffer, Unsigned_Bits(address), length);
  if (count > 0)
    std::memcpy(destination, buffer.bytes(), std::min({count, length, buffer.length()}));
  return count;
}

TovTypeMapper *mapper_at(const CUL_List &list, uint32_t index) {
  TovTypeMapper *mapper = nullptr;
  std::memcpy(&mapper, list.element_at(index), sizeof mapper);
  return mapper;
}

} // namespace

namespace {
// The object the memory-read hook reads through.
TovEvaluatorObject *hook_object = nullptr;
} // namespace

TovEvaluatorObject *tov_current_object() { return hook_object; }

uint32_t tov_peek(uint32_t address, uint32_t length, void *destination) {
  TovEvaluatorObject *object = tov_current_object();
  return object == nullptr ? 0 : object->read(address, length, destination);
}

TovEvaluatorObject::TovEvaluatorObject(CUL_OS_Services *services)
    : services_(services), mappers_(sizeof(TovTypeMapper *), 0) {
  tov::set_repository_paths(tov::filter_repository_paths(std::getenv("TOVIR"), services_));
  tov::retry_repository();
  if (hook_object == nullptr)
    hook_object = this;
  TOVPeek = &tov_peek;
}

TovEvaluatorObject::~TovEvaluatorObject() {
  releaseTypes();
  if (hook_object == this)
    hook_object = nullptr;
}

uint32_t TovEvaluatorObject::read(uint32_t address, uint32_t length, void *destination) {
  return read_through(thread_, address, length, destination);
}

void TovEvaluatorObject::set_thread(const Tov_Thread_Record *thread) {
  thread_ = thread == nullptr ? nullptr : thread->thread;
}

uint16_t TovEvaluatorObject::setActive(uint16_t value) {
  active_ = value == 1 ? 1 : 0;
  return active_;
}

void TovEvaluatorObject::isObject(const Tov_Thread_Record *thread, uint32_t address,
                                  uint16_t *flags) {
  set_thread(thread);
  if (flags == nullptr)
    return;
  *flags = 0;
  if (active() && address != 0 && tovDbgIsObj(address))
    *flags = 5;
}

uint16_t TovEvaluatorObject::className(const Tov_Thread_Record *thread, uint32_t address,
                                       char *buffer, uint32_t size) {
  set_thread(thread);
  if (buffer == nullptr || size == 0 || !tovDbgIsObj(address))
    return 0;
  uint32_t name = tovDbgGetClassName(address);
  if (name == 0)
    return 0;
  uint32_t count = read(name, size, buffer);
  if (count == 0)
    return 0;
  buffer[std::min(count, size) - 1] = 0;
  return 1;
}

uint16_t TovEvaluatorObject::resolveMethod(Thread_Interface *thread, uint32_t *address) {
  thread_ = thread;
  if (address == nullptr)
    return 0;
  *address = 0;
  if (!active() || thread == nullptr)
    return 0;
  HSL_Machine *machine = thread->machine();
  if (machine == nullptr)
    return 0;
  const HSL_Register *eip = machine->register_named("Eip");
  const HSL_Register *esp = machine->register_named("Esp");
  Unsigned_Bits pc_value;
  Unsigned_Bits sp_value;
  uint8_t flag = 0;
  if (eip == nullptr || esp == nullptr || thread->read_register_value(eip, pc_value, flag) != 0 ||
      thread->read_register_value(esp, sp_value, flag) != 0)
    return 0;
  uint32_t pc = pc_value.low_word();
  uint32_t sp = sp_value.low_word();
  // The first argument of the routine just entered, then the second.
  for (uint32_t slot : {4u, 8u}) {
    uint32_t value = 0;
    if (read(sp + slot, 4, &value) == 4 && tovDbgIsObj(value)) {
      *address = tovDbgResolveMethod(value, pc);
      break;
    }
  }
  return *address != 0 ? 1 : 0;
}

TovTypeMapper *TovEvaluatorObject::mapper_of(TovTypeScope *scope) {
  if (scope == nullptr)
    return nullptr;
  const void *identity = scope->identity();
  for (uint32_t i = 0; i < mappers_.count(); ++i) {
    TovTypeMapper *mapper = mapper_at(mappers_, i);
    if (mapper->identity() == identity)
      return mapper;
  }
  return nullptr;
}

TovTypeMapper *TovEvaluatorObject::make_mapper(TovTypeScope *scope) {
  uint8_t language = scope->language_code();
  std::unique_ptr<TovTypeMapper> made;
  if (language == 3 || language == 6)
    made = make_class_mapper(*this, scope, scope->identity());
  else if (language == 2)
    made = make_structure_mapper(*this, scope, scope->identity());
  if (made == nullptr)
    return nullptr;
  TovTypeMapper *mapper = made.release();
  mappers_.append(&mapper);
  return mapper;
}

void TovEvaluatorObject::releaseTypes() {
  if (mappers_.count() == 0)
    return;
  if (std::getenv("DEBUGTOV") != nullptr)
    if (std::FILE *file = std::fopen("tov_zemb_types.out", "w"))
      std::fclose(file);
  // Taken out of the list first: a mapper's destruction reads nothing of it.
  std::vector<TovTypeMapper *> going;
  for (uint32_t i = 0; i < mappers_.count(); ++i)
    going.push_back(mapper_at(mappers_, i));
  while (mappers_.count() != 0)
    mappers_.remove_at(mappers_.count() - 1);
  for (TovTypeMapper *mapper : going) {
    std::unique_ptr<TovTypeMapper> gone(mapper);
  }
}
