// A fake engine for the PL/I evaluator's tests: memory ranges at i386
// addresses, call-stack items with contexts and frame bases, symbol entries
// (word 2 the frame offset), visibility per context, a log of the words
// called and switches that make any word fail or a read come back short.
#pragma once

#include "eval/evaluator_interface.h"
#include "readers/debug_records.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plifake {

// Service word numbers.
enum Word : int {
  w_read_memory = 8,
  w_write_memory = 9,
  w_context_type = 11,
  w_containing_context = 12,
  w_call_stack_count = 14,
  w_call_stack_entry = 15,
  w_search_symbol = 16,
  w_symbol_within = 19,
};

using Bytes = std::vector<uint8_t>;

class FakeServices {
public:
  FakeServices();
  ~FakeServices();
  FakeServices(const FakeServices &) = delete;
  FakeServices &operator=(const FakeServices &) = delete;

  // The service table; words made empty are null. One fake is current at a time.
  DbgExprServiceTable table();

  // A context handle; distinct per number.
  static DbgContext context(int n) { return reinterpret_cast<DbgContext>(uintptr_t{0x1000} + n); }

  // Memory: ranges that do not overlap; a read or write must lie in one of them.
  void map(uint32_t address, Bytes bytes);
  Bytes peek(uint32_t address, uint32_t length) const;
  // Writes into a mapped range; false when no range holds them.
  bool poke(uint32_t address, const Bytes &bytes);
  bool short_reads = false; // reads answer one byte fewer than asked

  // Call stack of every context: items from the innermost outwards.
  std::vector<DbgCallStackEntry> stack;
  // Symbol entries by name (the engine's frame-variable records, with the
  // frame offset), and the contexts that see each.
  const void *symbol(const std::string &name, uint32_t frame_offset,
                     const std::set<DbgContext> &visible_in);

  std::map<int, uint16_t> fail; // word → code it answers
  std::set<int> empty;          // words left null
  std::vector<int> log;
  std::vector<std::pair<uint32_t, uint32_t>> reads; // address, length of each read
  int calls(int word) const;

  // What the services reach.
  std::map<uint32_t, Bytes> memory;
  std::map<std::string, const void *> names;
  std::deque<Frame_Variable_Record> records;
  std::map<const void *, std::set<DbgContext>> visibility;
};

} // namespace plifake
