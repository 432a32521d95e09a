// The fake engine's service words.
#include "fake_services.hpp"

#include <algorithm>
#include <cstring>

namespace plifake {

namespace {

// The service words are plain functions with no object argument, so they find their fake through
// this pointer. It must be set whenever a word is called.
FakeServices *current = nullptr;

// The call is logged before the lookup, so failing calls count too. An entry whose code is 0 still
// ends the word early, with its outputs untouched.
bool failing(int word, uint16_t *code) {
  current->log.push_back(word);
  auto it = current->fail.find(word);
  if (it == current->fail.end())
    return false;
  *code = it->second;
  return true;
}

// The range holding [address, address + length), or null.
std::pair<uint32_t, Bytes *> rangeOf(uint32_t address, uint32_t length) {
  // upper_bound finds the first range that starts beyond the address, so the one before it is the
  // only candidate. With ranges at 0x1000 and 0x2000, address 0x1800 finds the second and steps
  // back to the first.
  auto it = current->memory.upper_bound(address);
  if (it == current->memory.begin())
    return {0, nullptr};
  --it;
  // The sum is taken in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and seem to fit.
  const uint64_t end = uint64_t{address} + length;
  // A request that runs from one range into the next is refused, even when the two are adjacent.
  if (end > uint64_t{it->first} + it->second.size())
    return {0, nullptr};
  return {it->first, &it->second};
}

uint16_t readMemory(DbgContext, uint32_t address, uint32_t length, void *buffer, uint32_t *count) {
  uint16_t code = 0;
  if (failing(w_read_memory, &code))
    return code;
  // Reads of unmapped addresses are recorded as well, but not those answered by an entry in fail.
  current->reads.emplace_back(address, length);
  auto [start, bytes] = rangeOf(address, length);
  if (bytes == nullptr)
    return 7;
  // A short read still answers 0, so only the count tells the caller. A length of 0 is left alone,
  // as subtracting would wrap.
  const uint32_t given = current->short_reads && length > 0 ? length - 1 : length;
  std::memcpy(buffer, bytes->data() + (address - start), given);
  *count = given;
  return 0;
}

uint16_t writeMemory(DbgContext, uint32_t address, uint32_t length, const void *source,
                     uint32_t *count) {
  uint16_t code = 0;
  if (failing(w_write_memory, &code))
    return code;
  auto [start, bytes] = rangeOf(address, length);
  if (bytes == nullptr)
    return 7;
  std::memcpy(bytes->data() + (address - start), source, length);
  *count = length;
  return 0;
}

uint16_t numCallStackItems(DbgContext, uint16_t *count) {
  uint16_t code = 0;
  if (failing(w_call_stack_count, &code))
    return code;
  *count = static_cast<uint16_t>(current->stack.size());
  return 0;
}

uint16_t callStackEntry(DbgContext, uint16_t index, DbgCallStackEntry *entry) {
  uint16_t code = 0;
  if (failing(w_call_stack_entry, &code))
    return code;
  if (index >= current->stack.size())
    return 3;
  *entry = current->stack[index];
  return 0;
}

uint16_t searchSymbol(DbgContext, const char *name, uint32_t, uint32_t, const void **record) {
  uint16_t code = 0;
  if (failing(w_search_symbol, &code))
    return code;
  // Names match exactly, and the two numeric arguments play no part. On a miss the caller's record
  // stays as it was.
  auto it = current->names.find(name);
  if (it == current->names.end())
    return 2;
  *record = it->second;
  return 0;
}

uint16_t symbolWithin(const void *record, DbgContext context) {
  uint16_t code = 0;
  if (failing(w_symbol_within, &code))
    return code;
  auto it = current->visibility.find(record);
  // A record with no visibility entry is answered like one the context cannot see.
  return it != current->visibility.end() && it->second.count(context) != 0 ? 0 : 1;
}

} // namespace

FakeServices::FakeServices() { current = this; }

FakeServices::~FakeServices() {
  // A newer fake may have taken over, and destroying an older one must not detach it.
  if (current == this)
    current = nullptr;
}

// Taking a table makes this fake current again. The set of empty words is read only here, so it
// must be filled beforehand, while fail is looked up at every call and can change at any time.
DbgExprServiceTable FakeServices::table() {
  current = this;
  DbgExprServiceTable t{};
  t.DbgExprReadMemory = &readMemory;
  t.DbgExprWriteMemory = &writeMemory;
  t.DbgExprGetNumCallStackItems = &numCallStackItems;
  t.DbgExprGetCallStackEntry = &callStackEntry;
  t.DbgExprSearchForSymbolEntry = &searchSymbol;
  t.DbgExprSymbolEntryWithinContext = &symbolWithin;
  if (empty.count(w_read_memory))
    t.DbgExprReadMemory = nullptr;
  if (empty.count(w_write_memory))
    t.DbgExprWriteMemory = nullptr;
  if (empty.count(w_call_stack_count))
    t.DbgExprGetNumCallStackItems = nullptr;
  if (empty.count(w_call_stack_entry))
    t.DbgExprGetCallStackEntry = nullptr;
  if (empty.count(w_search_symbol))
    t.DbgExprSearchForSymbolEntry = nullptr;
  if (empty.count(w_symbol_within))
    t.DbgExprSymbolEntryWithinContext = nullptr;
  return t;
}

// Mapping at an address already used as a start replaces that range; overlap with others is not
// checked.
void FakeServices::map(uint32_t address, Bytes bytes) { memory[address] = std::move(bytes); }

// Tests look at memory here without touching the log or the failure switches. An empty result
// means that no range holds the bytes, or that length was 0.
Bytes FakeServices::peek(uint32_t address, uint32_t length) const {
  auto it = memory.upper_bound(address);
  if (it == memory.begin())
    return {};
  --it;
  if (uint64_t{address} + length > uint64_t{it->first} + it->second.size())
    return {};
  const auto from = it->second.begin() + (address - it->first);
  return Bytes(from, from + length);
}

bool FakeServices::poke(uint32_t address, const Bytes &bytes) {
  auto it = memory.upper_bound(address);
  if (it == memory.begin())
    return false;
  --it;
  if (uint64_t{address} + bytes.size() > uint64_t{it->first} + it->second.size())
    return false;
  std::copy(bytes.begin(), bytes.end(), it->second.begin() + (address - it->first));
  return true;
}

const void *FakeServices::symbol(const std::string &name, uint32_t frame_offset,
                                 const std::set<DbgContext> &visible_in) {
  Frame_Variable_Record variable;
  variable.frame_offset = frame_offset;
  records.push_back(variable);
  // The record's address serves as its handle and as the key for visibility. Appending to a deque
  // leaves existing elements in place, so earlier handles stay valid.
  const void *record = &records.back();
  names[name] = record;
  visibility[record] = visible_in;
  return record;
}

int FakeServices::calls(int word) const {
  int n = 0;
  for (int w : log)
    n += w == word;
  return n;
}

} // namespace plifake
