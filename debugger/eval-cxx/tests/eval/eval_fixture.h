// A fresh evaluator state over a fake engine for each test.
#pragma once

#include "eval/debug_types.h"
#include "eval/eval_state.h"
#include "eval/value_stack.h"
#include "fake_engine.h"
#include "readers/type_records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace orx::cx {

class EvalTest : public ::testing::Test {
protected:
  void SetUp() override {
    closeTraceFile();
    evalState() = EvalState{};
    evalState().services = engine.table();
    evalState().contextMode = 2;
    evalState().currentContext = engine.context();
  }
  void TearDown() override {
    stackClear();
    closeTraceFile();
    evalState() = EvalState{};
  }

  DbgContext context() const { return engine.context(); }

  // A held value of a built-in type.
  static ItemPtr held(uint32_t code, const void *bytes, uint32_t size) {
    ItemPtr item = stackItemNew(size);
    std::memcpy(item->value.get(), bytes, size);
    item->typeId = DbgTypeId{nullptr, code};
    item->valueClass = 3;
    item->size = size;
    return item;
  }
  template <class T> static ItemPtr heldOf(uint32_t code, T value) {
    return held(code, &value, sizeof value);
  }
  template <class T> static T valueOf(const ValueStackItem &item) {
    T out{};
    std::memcpy(&out, item.value.get(), sizeof out);
    return out;
  }
  // An integer result by its size: C++'s truth values are bools of one byte.
  static int32_t integerOf(const ValueStackItem &item) {
    if (isPrimitive(item.typeId) && item.typeId.index == codeBool)
      return item.value[0];
    return valueOf<int32_t>(item);
  }

  // A class entry NAME of SIZE bytes with the member list MEMBERS, declared as a type name in
  // DECLARED_IN when one is given.
  DbgTypeId classEntry(const char *name, uint32_t size, DbgContext declaredIn = nullptr,
                       DbgTypeId members = {}) {
    Class_Type c;
    c.name = engine.text(name);
    c.byte_size = size;
    c.item_list = members;
    const DbgTypeId type = engine.addType(c);
    if (declaredIn != nullptr)
      declareType(declaredIn, name, type);
    return type;
  }
  void declareType(DbgContext where, const char *name, DbgTypeId type) {
    Named_Type_Record udt;
    udt.kind = symbol_udt;
    udt.type = type;
    engine.declare(where, name, udt);
  }

  cxfake::FakeEngine engine;
};

} // namespace orx::cx
