// The library's one evaluator object: the engine's questions about objects
// of the TOV object model.
#pragma once

#include "cul/cul_list.hpp"
#include "eval/tov_evaluator.hpp"

#include <cstdint>
#include <vector>

class CUL_OS_Services;
class TovTypeMapper;
struct TovClassRecord;

class TovEvaluatorObject final : public TovEvaluator {
public:
  explicit TovEvaluatorObject(CUL_OS_Services *services);
  // As releaseTypes, then the mapper list goes.
  ~TovEvaluatorObject();
  TovEvaluatorObject(const TovEvaluatorObject &) = delete;
  TovEvaluatorObject &operator=(const TovEvaluatorObject &) = delete;

  uint16_t setActive(uint16_t value) override;
  void buildTypeTree(const Tov_Thread_Record *thread, uint32_t address, TovTypeScope *scope,
                     DbgTypeId *type, Tov_Status *status) override;
  void isObject(const Tov_Thread_Record *thread, uint32_t address, uint16_t *flags) override;
  uint16_t locateWithValues(TovTypeScope *scope, DbgTypeId class_type, uint32_t *offset) override;
  uint16_t locateInObject(const Tov_Thread_Record *thread, uint32_t address, TovTypeScope *scope,
                          DbgTypeId class_type, uint32_t *offset) override;
  uint16_t locate(TovTypeScope *scope, DbgTypeId class_type, DbgTypeId ancestor,
                  uint32_t *offset) override;
  uint16_t className(const Tov_Thread_Record *thread, uint32_t address, char *buffer,
                     uint32_t size) override;
  uint16_t resolveMethod(Thread_Interface *thread, uint32_t *address) override;
  void releaseTypes() override;

  bool active() const { return active_ == 1; }
  Thread_Interface *current_thread() const { return thread_; }
  void set_current_thread(Thread_Interface *thread) { thread_ = thread; }
  // LENGTH bytes at the debuggee address through the current thread; the count read.
  uint32_t read(uint32_t address, uint32_t length, void *destination);
  // The mapper of the scope, or null.
  TovTypeMapper *mapper_of(TovTypeScope *scope);
  uint32_t mapper_count() const { return mappers_.count(); }

  // buildTypeTree without a new current thread: the tree of a member.
  void build_member(uint32_t address, TovTypeScope *scope, DbgTypeId &type, Tov_Status &status);

  // One step of the type-tree walk (buildTypeTree's recursion).
  struct Walk;
  void walk(Walk &walk, uint32_t address, DbgTypeId &type);

private:
  void set_thread(const Tov_Thread_Record *thread);
  TovTypeMapper *make_mapper(TovTypeScope *scope);
  void walk_class(Walk &walk, uint32_t address, void *node, DbgTypeId &type);
  void map_object(Walk &walk, uint32_t address, DbgTypeId &type);

  Thread_Interface *thread_ = nullptr;
  uint16_t active_ = 1;
  CUL_OS_Services *services_;
  CUL_List mappers_;
};

// The memory-read hook TOVDBG calls: reads through the library's object, 0 without one.
uint32_t tov_peek(uint32_t address, uint32_t length, void *destination);
// The object the hook reads through (the first made of those alive), or null.
TovEvaluatorObject *tov_current_object();
