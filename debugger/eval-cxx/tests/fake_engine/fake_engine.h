// A stand-in for the engine's service routines: type entries, symbols, registers and memory set
// up by a test, and a log of every call.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orx::cxfake {

struct FakeRegister {
  std::string name;
  uint16_t valueClass = 1;
  uint16_t bits = 32;
  std::vector<unsigned char> bytes;
  uint16_t readCode = 0;
};

// One context: a function's (type 1) or a block's (type 2), with the symbols declared in it.
struct FakeContext {
  uint16_t type = 1;
  FakeContext *outer = nullptr;
  const void *owner = nullptr; // the function's symbol
  std::vector<std::pair<std::string, const void *>> symbols;
};

class FakeEngine {
public:
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine &) = delete;
  FakeEngine &operator=(const FakeEngine &) = delete;

  // The engine the service routines answer for (the last one made).
  static FakeEngine &current();

  DbgExprServiceTable table() const;
  DbgContext context() const;

  // Keeps a copy of RECORD as a type entry and answers its identity.
  template <class Record> DbgTypeId addType(const Record &record) {
    return keepType(std::make_shared<Record>(record));
  }
  // Replaces the entry behind an identity addType gave.
  template <class Record> void setType(DbgTypeId type, const Record &record) {
    types_[type.index] = std::make_shared<Record>(record);
  }
  // A symbol found by name whatever the kind mask.
  template <class Record> const Record *addSymbol(const std::string &name, const Record &record) {
    auto kept = std::make_shared<Record>(record);
    symbols_[name] = kept;
    return kept.get();
  }
  // A new context inside OUTER (null: none).
  DbgContext addContext(uint16_t type, DbgContext outer, const void *owner = nullptr);
  // Declares RECORD under NAME in CONTEXT.
  template <class Record>
  const Record *declare(DbgContext context, const std::string &name, const Record &record) {
    auto kept = std::make_shared<Record>(record);
    records_.push_back(kept);
    fakeContext(context)->symbols.emplace_back(name, kept.get());
    return kept.get();
  }
  static FakeContext *fakeContext(DbgContext context) {
    return reinterpret_cast<FakeContext *>(context);
  }
  std::vector<DbgCallStackEntry> callStack;
  std::map<uint32_t, uint32_t> sections;
  uint32_t moduleBase = 0;
  // The object-model evaluator: loaded or not, and the displacement it answers.
  bool objectModel = false;
  uint32_t objectDisplacement = 0;
  uint32_t objectFlags = 64; // the location flags word 21 answers

  // Keeps a zero-terminated text for the records' name fields.
  const char *text(const std::string &value);

  void poke(uint32_t address, const std::vector<unsigned char> &bytes);
  std::vector<unsigned char> peek(uint32_t address, uint32_t length) const;
  // Reads of the range come back with code 6 after SHORT_COUNT bytes.
  void shortReads(uint32_t shortCount) { shortCount_ = shortCount; }
  void addRegister(const FakeRegister &reg) { registers_.push_back(reg); }
  const FakeRegister *findRegister(const std::string &name) const;

  uint16_t contextMode = 2;
  // Calls per service word.
  uint32_t calls[31] = {};
  // The bytes of each write, in order.
  std::vector<std::vector<unsigned char>> writes;

  // Service routines.
  uint16_t getTypeEntry(DbgTypeId type, const void **record);
  uint16_t readMemory(uint32_t address, uint32_t length, void *buffer, uint32_t *count);
  uint16_t writeMemory(uint32_t address, uint32_t length, const void *bytes, uint32_t *count);
  uint16_t searchSymbol(DbgContext context, const char *name, const void **record);
  uint16_t searchType(DbgContext context, DbgTypeId type, DbgContext *scope);
  FakeRegister *registerAt(const void *reg);

private:
  DbgTypeId keepType(std::shared_ptr<void> record);

  std::map<uint32_t, std::shared_ptr<void>> types_;
  std::map<std::string, std::shared_ptr<void>> symbols_;
  std::map<uint32_t, unsigned char> memory_;
  std::deque<std::string> texts_;
  std::deque<FakeRegister> registers_;
  uint32_t nextIndex_ = 0x1000;
  uint32_t shortCount_ = UINT32_MAX;
  std::deque<FakeContext> contexts_;
  std::vector<std::shared_ptr<void>> records_;
};

} // namespace orx::cxfake
