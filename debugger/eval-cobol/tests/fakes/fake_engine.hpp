// A fake engine for the COBOL evaluator's tests: a storage image, debug type
// entries, symbols, registers, contexts and call-stack entries behind a service
// table, a log of the words called and switches that make words fail or empty.
#pragma once

#include "eval/evaluator_interface.h"
#include "readers/debug_records.hpp"
#include "readers/type_records.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cobfake {

// Service word numbers.
enum Word : int {
  w_type_entry = 0,
  w_find_register = 1,
  w_register_type = 2,
  w_read_register = 3,
  w_write_register = 4,
  w_section_address = 5,
  w_convert_address = 6,
  w_address_range = 7,
  w_read_memory = 8,
  w_write_memory = 9,
  w_context_mode = 10,
  w_context_type = 11,
  w_containing_context = 12,
  w_call_stack_count = 14,
  w_call_stack_entry = 15,
  w_context_symbol = 18,
  w_symbol_within = 19,
  w_object_data_location = 21,
  w_class_data_offset = 24,
  w_class_name = 26,
  w_search_symbols = 27,
};

// The object model behind words 21, 24 and 26. Absent, they answer as the
// engine does without a TOV evaluator: 1, 1 and 2.
struct FakeObjectModel {
  bool present = false;
  DbgObjectLocation location{{0x51, 0x52}, 0x49, 7}; // word 21's answer
  std::map<uint32_t, uint32_t> data_offsets;         // object → class data offset (word 24)
  std::map<uint32_t, std::string> class_names;       // reference → class name (word 26)
  // What the words were asked last.
  DbgContext context = nullptr;
  uint32_t object = 0;
  DbgTypeId class_type;
  DbgObjectLocation handed{};
  uint32_t name_size = 0;
};

struct FakeContext {
  uint16_t type = 1; // 1 outermost, 2 with a symbol of its own
  uint16_t mode = 2;
  FakeContext *outer = nullptr;
  const void *symbol = nullptr;
  std::map<std::string, std::vector<const void *>> names;
};

struct FakeRegister {
  uint16_t value_class = 1;
  uint16_t bits = 32;
  unsigned char value[16] = {};
  uint16_t read_code = 0;
  unsigned char written[16] = {};
  int writes = 0;
};

struct Member {
  const char *name;
  DbgTypeId type;
  uint32_t offset;
};

class FakeEngine {
public:
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine &) = delete;
  FakeEngine &operator=(const FakeEngine &) = delete;

  // The service table; words made empty are null.
  DbgExprServiceTable table() const;

  // Storage: the image covers [base, base + size).
  static constexpr uint32_t base = 0x10000;
  std::vector<unsigned char> memory = std::vector<unsigned char>(0x10000, 0);
  void poke(uint32_t address, const std::vector<unsigned char> &bytes);
  std::vector<unsigned char> peek(uint32_t address, uint32_t length) const;
  bool short_reads = false; // reads answer one byte fewer than asked
  bool short_writes = false;

  // Type entries.
  DbgTypeId item(const std::string &descriptor);
  DbgTypeId group(const std::vector<Member> &members, uint32_t size);
  DbgTypeId array(DbgTypeId element, uint32_t total);
  DbgTypeId pointer(uint32_t flags, DbgTypeId target = {});
  DbgTypeId alias(DbgTypeId target);
  // A class (kind 6) whose data members (kind 8) are MEMBERS.
  DbgTypeId klass(const std::vector<Member> &members);

  // Symbols of the main context.
  FakeContext main;
  const void *static_symbol(const std::string &name, uint32_t offset, DbgTypeId type,
                            FakeContext *context = nullptr);
  const void *member_symbol(const std::string &name, const void *record,
                            FakeContext *context = nullptr);
  const void *frame_symbol(const std::string &name, uint32_t offset, DbgTypeId type,
                           FakeContext *context);
  uint32_t section_base = base; // section 1's load address
  // The context symbol of a method of the class KLASS (kind 17).
  const void *method_symbol(DbgTypeId klass);

  FakeObjectModel objects;

  std::map<std::string, FakeRegister> registers;
  std::vector<DbgCallStackEntry> call_stack;
  std::deque<FakeContext> contexts;

  // Switches and log.
  std::map<int, uint16_t> fail; // word → code it answers
  std::set<int> empty;          // words left null
  std::vector<int> log;
  int calls(int word) const;

  DbgContext context(FakeContext *c = nullptr) {
    return reinterpret_cast<DbgContext>(c == nullptr ? &main : c);
  }

  // Internal: what the services reach.
  std::deque<std::unique_ptr<unsigned char[]>> records;
  std::deque<std::string> texts;
  std::vector<const void *> entries;
  std::vector<DbgSymbolChain> chain;
  template <typename T> T *make() {
    auto bytes = std::make_unique<unsigned char[]>(sizeof(T));
    T *record = new (bytes.get()) T();
    records.push_back(std::move(bytes));
    return record;
  }
  DbgTypeId add_entry(const void *record);
  const char *keep(const std::string &text) {
    texts.push_back(text);
    return texts.back().c_str();
  }
};

// The engine the service words reach.
FakeEngine *current();

} // namespace cobfake
