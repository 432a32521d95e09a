/*
 * Decodes three binary tables (call frame rows, code symbols and call targets) into sorted lists
 * that are searched by address. A bounds-checked cursor does the reading, and its failure flag
 * ends a table's loop at the first truncated entry, keeping the entries before it. Program_Tables
 * builds a table on first request and then releases the region's window, so the tables must hold
 * copies of what they need. Frame rows are indexed by place and decoded again at lookup, while
 * symbols and calls are stored decoded. The call targets also serve to rebuild the tail calls
 * missing between a caller and the function it ended up in.
 */
#include "readers/program_tables.hpp"

#include "byte_reader.hpp"

#include <algorithm>
#include <cctype>

namespace {

// Reads fields of a table in order; a field past the end marks the read as failed.
struct Table_Cursor {
  const uint8_t *bytes;
  uint64_t length;
  uint64_t at = 0;
  bool failed = false;

  // The failure is sticky: once a read has run past the end, later reads fail too and give zeros,
  // so callers may read several fields and test failed once. The sum is 64-bit, so a 32-bit count
  // cannot wrap it.
  bool has(uint64_t count) {
    if (at + count > length)
      failed = true;
    return !failed;
  }
  uint8_t u8() {
    if (!has(1))
      return 0;
    return bytes[at++];
  }
  uint16_t u16() {
    if (!has(2))
      return 0;
    const uint16_t value = bytes::u16(bytes, length, at);
    at += 2;
    return value;
  }
  uint32_t u32() {
    if (!has(4))
      return 0;
    const uint32_t value = bytes::u32(bytes, length, at);
    at += 4;
    return value;
  }
  // An expression: its u16 length and its operations.
  const uint8_t *expression(uint16_t &size) {
    size = u16();
    if (!has(size))
      return nullptr;
    const uint8_t *start = bytes + at;
    at += size;
    return start;
  }
  // A name: a length byte below 0x80, else four big-endian bytes with the top bit set.
  std::string name() {
    uint32_t size = u8();
    if ((size & 0x80) != 0) {
      size = (size & 0x7F) << 24;
      size |= uint32_t{u8()} << 16;
      size |= uint32_t{u8()} << 8;
      size |= u8();
    }
    if (!has(size))
      return {};
    std::string text(reinterpret_cast<const char *>(bytes + at), size);
    at += size;
    return text;
  }
};

// Decodes one row at the cursor, leaving the cursor at the next row. False means truncated data or
// an unknown rule kind.
bool read_row(Table_Cursor &cursor, Call_Frame_Row &row) {
  row = Call_Frame_Row{};
  row.start = cursor.u32();
  row.length = cursor.u32();
  row.cfa_by_expression = cursor.u8() != 0;
  if (row.cfa_by_expression) {
    row.cfa_expression = cursor.expression(row.cfa_length);
  } else {
    row.cfa_register = cursor.u8();
    row.cfa_offset = static_cast<int32_t>(cursor.u32());
  }
  const uint8_t count = cursor.u8();
  for (uint8_t i = 0; i < count && !cursor.failed; ++i) {
    const uint8_t column = cursor.u8();
    Call_Frame_Rule rule;
    rule.kind = static_cast<Call_Frame_Rule::Kind>(cursor.u8());
    switch (rule.kind) {
    case Call_Frame_Rule::undefined:
    case Call_Frame_Rule::same_value:
      break;
    case Call_Frame_Rule::at_cfa:
    case Call_Frame_Rule::value_cfa:
      rule.offset = static_cast<int32_t>(cursor.u32());
      break;
    case Call_Frame_Rule::in_register:
      rule.reg = cursor.u8();
      break;
    case Call_Frame_Rule::at_expression:
    case Call_Frame_Rule::value_expression:
      rule.expression = cursor.expression(rule.length);
      break;
    default:
      // The size of an unknown rule's operand is not known, so nothing after it could be read in
      // step.
      return false;
    }
    // A rule for a column outside the row's array is dropped only after its operand was read,
    // which keeps the cursor aligned.
    if (column < Call_Frame_Row::columns)
      row.rules[column] = rule;
  }
  return !cursor.failed;
}

} // namespace

Call_Frame_Table::Call_Frame_Table(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  Table_Cursor cursor{bytes_.data(), bytes_.size()};
  const uint32_t count = cursor.u32();
  // The count comes from the data, so the reservation is also bounded by the size: a row takes at
  // least 12 bytes, and dividing by 10 leaves room to spare.
  rows_.reserve(std::min<uint64_t>(count, bytes_.size() / 10));
  Call_Frame_Row row;
  for (uint32_t i = 0; i < count && !cursor.failed; ++i) {
    const uint64_t offset = cursor.at;
    if (!read_row(cursor, row))
      break;
    // row_at() searches by start address, so a row that would break the ascending order is left
    // out, as is an empty one. Reading goes on after either.
    if (row.length != 0 && (rows_.empty() || row.start >= rows_.back().start))
      rows_.push_back({row.start, row.length, static_cast<uint32_t>(offset)});
  }
}

// Finds the last row starting at or below the address, then decodes it from its stored offset. A
// miss leaves row untouched. Expression pointers in the row lead into this table's bytes, so they
// must not outlive it.
bool Call_Frame_Table::row_at(uint32_t address, Call_Frame_Row &row) const {
  auto after = std::upper_bound(rows_.begin(), rows_.end(), address,
                                [](uint32_t a, const Row_Place &r) { return a < r.start; });
  if (after == rows_.begin())
    return false;
  const Row_Place &place = *(after - 1);
  // A row at 0x1000 of length 0x20 holds 0x101F (difference 0x1F) but not 0x1020. The start is
  // never above the address here, so the subtraction cannot wrap.
  if (address - place.start >= place.length)
    return false;
  Table_Cursor cursor{bytes_.data(), bytes_.size(), place.offset};
  return read_row(cursor, row);
}

Code_Symbol_Table::Code_Symbol_Table(const uint8_t *bytes, uint32_t length) {
  Table_Cursor cursor{bytes, length};
  const uint32_t count = cursor.u32();
  // The smallest symbol takes 9 bytes: two u32 fields and a length byte for an empty name.
  symbols_.reserve(std::min<uint64_t>(count, length / 9));
  for (uint32_t i = 0; i < count && !cursor.failed; ++i) {
    Code_Symbol symbol;
    symbol.address = cursor.u32();
    symbol.size = cursor.u32();
    symbol.name = cursor.name();
    if (cursor.failed)
      break;
    symbols_.push_back(std::move(symbol));
  }
  std::stable_sort(symbols_.begin(), symbols_.end(),
                   [](const Code_Symbol &a, const Code_Symbol &b) {
                     // Ordering by name within one address makes the answer of symbol_at()
                     // independent of the order in the table.
                     return a.address != b.address ? a.address < b.address : a.name < b.name;
                   });
}

const Code_Symbol *Code_Symbol_Table::symbol_at(uint32_t address) const {
  auto after = std::upper_bound(symbols_.begin(), symbols_.end(), address,
                                [](uint32_t a, const Code_Symbol &s) { return a < s.address; });
  // From the last symbol at or below the address back, the first that may hold it.
  while (after != symbols_.begin()) {
    const Code_Symbol &symbol = *--after;
    // Size 0 counts as open-ended. With A at 0x100 of size 0x50 and B at 0x120 of size 0x10,
    // address 0x135 lies past B (0x15) and is found in A (0x35).
    if (symbol.size == 0 || address - symbol.address < symbol.size)
      return &symbol;
  }
  return nullptr;
}

// Drops a final dot and number from a name that starts with a lowercase letter and has no
// capitals: "foo.12" becomes "foo", and "foo.1.2" loses just ".2". "Foo.12", "foo12" and "foo."
// come back unchanged.
std::string shown_symbol_name(const std::string &name) {
  if (name.empty() || !std::islower(static_cast<unsigned char>(name[0])))
    return name;
  for (char c : name)
    if (std::isupper(static_cast<unsigned char>(c)))
      return name;
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
    --digits;
  if (digits == name.size() || digits < 2 || name[digits - 1] != '.')
    return name;
  return name.substr(0, digits - 1);
}

const Call_Frame_Table &Program_Tables::call_frames() {
  if (!frames_read_) {
    // Set before the read, so a region that is absent or gives no bytes leaves an empty table and
    // is not tried again.
    frames_read_ = true;
    uint32_t length = 0;
    const uint8_t *data =
        call_frames_region == nullptr ? nullptr : call_frames_region->contents_and_length(length);
    // The bytes are copied here because the window is released below, while row_at() still decodes
    // from them later.
    if (data != nullptr)
      frames_ = Call_Frame_Table(std::vector<uint8_t>(data, data + length));
    if (call_frames_region != nullptr)
      call_frames_region->release_window();
  }
  return frames_;
}

const Code_Symbol_Table &Program_Tables::code_symbols() {
  if (!symbols_read_) {
    symbols_read_ = true;
    uint32_t length = 0;
    const uint8_t *data =
        code_symbols_region == nullptr ? nullptr : code_symbols_region->contents_and_length(length);
    if (data != nullptr)
      symbols_ = Code_Symbol_Table(data, length);
    if (code_symbols_region != nullptr)
      code_symbols_region->release_window();
  }
  return symbols_;
}

const Call_Target_Table &Program_Tables::call_targets() {
  if (!targets_read_) {
    targets_read_ = true;
    uint32_t length = 0;
    const uint8_t *data =
        call_targets_region == nullptr ? nullptr : call_targets_region->contents_and_length(length);
    if (data != nullptr)
      targets_ = Call_Target_Table(data, length);
    if (call_targets_region != nullptr)
      call_targets_region->release_window();
  }
  return targets_;
}

Call_Target_Table::Call_Target_Table(const uint8_t *bytes, uint32_t length) {
  Table_Cursor cursor{bytes, length};
  const uint32_t count = cursor.u32();
  // An entry takes exactly 13 bytes: three u32 fields and a flag byte.
  calls_.reserve(std::min<uint64_t>(count, length / 13));
  for (uint32_t i = 0; i < count && !cursor.failed; ++i) {
    Call_Target call;
    call.return_address = cursor.u32();
    call.caller = cursor.u32();
    call.callee = cursor.u32();
    call.tail = (cursor.u8() & 1) != 0;
    if (!cursor.failed)
      calls_.push_back(call);
  }
  std::sort(calls_.begin(), calls_.end(), [](const Call_Target &a, const Call_Target &b) {
    return a.return_address < b.return_address;
  });
  // A call seen twice (a block in pieces holds it in each) is one call.
  calls_.erase(std::unique(calls_.begin(), calls_.end(),
                           [](const Call_Target &a, const Call_Target &b) {
                             return a.return_address == b.return_address && a.callee == b.callee &&
                                    a.caller == b.caller;
                           }),
               calls_.end());
  // tails_ points into calls_, so it can be filled only after the sort and the erase; changing
  // calls_ later would leave these pointers wrong.
  for (const Call_Target &call : calls_)
    if (call.tail)
      tails_.push_back(&call);
  std::stable_sort(tails_.begin(), tails_.end(), [](const Call_Target *a, const Call_Target *b) {
    return a->caller < b->caller;
  });
}

const Call_Target *Call_Target_Table::returning_to(uint32_t return_address) const {
  auto found = std::lower_bound(
      calls_.begin(), calls_.end(), return_address,
      [](const Call_Target &call, uint32_t address) { return call.return_address < address; });
  return found != calls_.end() && found->return_address == return_address ? &*found : nullptr;
}

// tails_ is sorted by caller, so the matches form one run starting at the lower bound. No match
// gives an empty list.
std::vector<const Call_Target *> Call_Target_Table::tail_calls_of(uint32_t caller) const {
  auto first =
      std::lower_bound(tails_.begin(), tails_.end(), caller,
                       [](const Call_Target *call, uint32_t c) { return call->caller < c; });
  std::vector<const Call_Target *> out;
  for (; first != tails_.end() && (*first)->caller == caller; ++first)
    out.push_back(*first);
  return out;
}

namespace {

// Chains of tail calls from the function at FROM that end in a call of
// CALLEE; a path is the tail calls taken, outermost first.
void find_chains(const Call_Target_Table &table, uint32_t from, uint32_t callee,
                 std::vector<const Call_Target *> &path,
                 std::vector<std::vector<const Call_Target *>> &found, unsigned &budget) {
  constexpr size_t longest = 64;
  // Depth-first search: path holds the calls taken so far, and each call pushed is popped again
  // before the next is tried. The budget is shared by the whole recursion and counts calls
  // examined, which bounds the work on densely linked functions.
  for (const Call_Target *call : table.tail_calls_of(from)) {
    if (budget == 0 || path.size() >= longest)
      return;
    --budget;
    // A function met again on the way would loop.
    bool again = false;
    for (const Call_Target *passed : path)
      again = again || passed->caller == call->callee;
    // The function at from is not yet a caller on the path, so a direct call to itself needs its
    // own test.
    if (again || call->callee == from)
      continue;
    path.push_back(call);
    if (call->callee == callee)
      found.push_back(path);
    else
      find_chains(table, call->callee, callee, path, found, budget);
    path.pop_back();
  }
}

} // namespace

// Gives the tail calls that surely lie between the call returning to this address and callee.
// Where several chains fit, only their common beginning and end are reported. The result is empty
// for an unknown return address, a tail call, a direct call of callee or no chain.
std::vector<const Call_Target *> Call_Target_Table::tail_chain(uint32_t return_address,
                                                               uint32_t callee) const {
  const Call_Target *call = returning_to(return_address);
  if (call == nullptr || call->tail || call->callee == callee)
    return {};
  std::vector<const Call_Target *> path;
  std::vector<std::vector<const Call_Target *>> chains;
  unsigned budget = 4096;
  find_chains(*this, call->callee, callee, path, chains, budget);
  if (chains.empty())
    return {};
  // What every chain shares from the caller's end, and from the callee's.
  const std::vector<const Call_Target *> &first = chains.front();
  // Both lengths start at the whole first chain and only shrink as the others are compared with
  // it.
  size_t prefix = first.size(), suffix = first.size();
  for (const auto &chain : chains) {
    size_t same = 0;
    while (same < prefix && same < chain.size() && chain[same] == first[same])
      ++same;
    prefix = same;
    size_t tail = 0;
    while (tail < suffix && tail < chain.size() &&
           chain[chain.size() - 1 - tail] == first[first.size() - 1 - tail])
      ++tail;
    suffix = tail;
  }
  std::vector<const Call_Target *> shared(first.begin(), first.begin() + prefix);
  // Chains a,b,d and a,c,d share prefix a and suffix d, so b is skipped and the result is d,a.
  // Taking the larger start keeps calls that lie in both prefix and suffix from being added twice,
  // as with a single chain.
  for (size_t i = std::max(prefix, first.size() - suffix); i < first.size(); ++i)
    shared.push_back(first[i]);
  // Innermost first: the last tail call of the chain was made by the frame nearest the callee.
  return std::vector<const Call_Target *>(shared.rbegin(), shared.rend());
}
