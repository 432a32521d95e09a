#include "call_frames.hpp"

#include "dwarf_locations.hpp"
#include "dwarf_storage.hpp"
#include "elf_program.hpp"
#include "frame_program.hpp"

#include <dwarf.h>
#include <gelf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dbgtwin {

namespace {

constexpr int last_rule_column = 8;
constexpr int stack_pointer_column = 4;

enum Rule : uint8_t {
  undefined = 0,
  same_value = 1,
  at_cfa = 2,
  value_cfa = 3,
  in_register = 4,
  at_expression = 5,
  value_expression = 6,
};

// What a row says: the library's frame, or the state read here.
struct Row_Answers {
  Dwarf_Frame *frame = nullptr;
  const Frame_State *state = nullptr;

  int cfa(Dwarf_Op *memory, Dwarf_Op **ops, size_t *count) const {
    if (frame != nullptr)
      return dwarf_frame_cfa(frame, ops, count);
    frame_cfa(*state, memory, ops, count);
    return 0;
  }
  int reg(int column, Dwarf_Op *memory, Dwarf_Op **ops, size_t *count) const {
    if (frame != nullptr)
      return dwarf_frame_register(frame, column, memory, ops, count);
    frame_register(*state, column, memory, ops, count);
    return 0;
  }
};

void put_rule(Bytes &out, int column, Rule rule) {
  put8(out, static_cast<uint8_t>(column));
  put8(out, rule);
}

// OPS as the address or value CFA + offset, when they are that.
bool cfa_offset(const Dwarf_Op *ops, size_t count, int64_t &offset) {
  if (count == 0 || ops[0].atom != DW_OP_call_frame_cfa)
    return false;
  if (count == 1) {
    offset = 0;
    return true;
  }
  if (count == 2 && ops[1].atom == DW_OP_plus_uconst) {
    offset = static_cast<int32_t>(static_cast<uint32_t>(ops[1].number));
    return true;
  }
  return false;
}

// The rule of COLUMN in ROW; false when the register keeps its value.
bool put_register_rule(Bytes &out, const Row_Answers &row, int column) {
  Dwarf_Op memory[3];
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  if (row.reg(column, memory, &ops, &count) != 0)
    return false;
  if (count == 0) {
    // The library calls EAX, ECX and EDX undefined in a caller unless told
    // otherwise; a debugger takes a register the rules do not name as kept.
    if (ops == nullptr || (column <= 2))
      return false;
    put_rule(out, column, undefined);
    return true;
  }
  const bool value = ops[count - 1].atom == DW_OP_stack_value;
  const size_t used = value ? count - 1 : count;
  int64_t offset = 0;
  if (cfa_offset(ops, used, offset) && offset >= INT32_MIN && offset <= INT32_MAX) {
    put_rule(out, column, value ? value_cfa : at_cfa);
    put32(out, static_cast<uint32_t>(offset));
    return true;
  }
  if (used == 1 && ops[0].atom == DW_OP_regx && ops[0].number <= 0xFF && !value) {
    put_rule(out, column, in_register);
    put8(out, static_cast<uint8_t>(ops[0].number));
    return true;
  }
  Bytes expression;
  if (!encode_operations(ops, used, nullptr, expression) || expression.size() > UINT16_MAX)
    return false;
  put_rule(out, column, value ? value_expression : at_expression);
  put_expression(out, expression);
  return true;
}

// ROW over [START, END) after OUT's bytes; false, and OUT as it was, when its CFA cannot be
// said.
bool put_row(Bytes &out, const Row_Answers &row, uint64_t start, uint64_t end) {
  Dwarf_Op memory[1];
  Dwarf_Op *ops = nullptr;
  size_t count = 0;
  if (row.cfa(memory, &ops, &count) != 0 || count == 0)
    return false;
  const size_t begin = out.size();
  put32(out, static_cast<uint32_t>(start));
  put32(out, static_cast<uint32_t>(end - start));
  if (count == 1 && ops[0].atom == DW_OP_bregx && ops[0].number <= 0xFF) {
    put8(out, 0);
    put8(out, static_cast<uint8_t>(ops[0].number));
    put32(out, static_cast<uint32_t>(ops[0].number2));
  } else if (count == 1 && ops[0].atom >= DW_OP_breg0 && ops[0].atom <= DW_OP_breg31) {
    put8(out, 0);
    put8(out, static_cast<uint8_t>(ops[0].atom - DW_OP_breg0));
    put32(out, static_cast<uint32_t>(ops[0].number));
  } else {
    Bytes expression;
    if (!encode_operations(ops, count, nullptr, expression) || expression.size() > UINT16_MAX) {
      out.resize(begin);
      return false;
    }
    put8(out, 1);
    put_expression(out, expression);
  }
  const size_t count_at = out.size();
  put8(out, 0);
  uint8_t rules = 0;
  for (int column = 0; column <= last_rule_column; ++column)
    if (column != stack_pointer_column && put_register_rule(out, row, column))
      ++rules;
  out[count_at] = rules;
  return true;
}

// STATE's row over [START, END) after OUT's bytes, as put_row would put it, with its frame
// base into BASES when given; false, and nothing put, when a register beyond a byte is named
// (put_row then says it as an expression) or the CFA is not known.
bool put_state_row(Bytes &out, const Frame_State &state, uint64_t start, uint64_t end,
                   Frame_Rows *bases) {
  if (!state.cfa_defined || state.cfa_register > 0xFF)
    return false;
  for (int column = 0; column <= last_rule_column; ++column)
    if (state.rules[column].kind == Frame_Rule::reg &&
        static_cast<uint64_t>(state.rules[column].value) > 0xFF)
      return false;
  if (bases != nullptr) {
    constexpr uint64_t ebp = 5;
    bases->add(start, end,
               state.cfa_register == ebp
                   ? Frame_Base{true, false, static_cast<int64_t>(state.cfa_offset)}
                   : Frame_Base{});
  }
  put32(out, static_cast<uint32_t>(start));
  put32(out, static_cast<uint32_t>(end - start));
  put8(out, 0);
  put8(out, static_cast<uint8_t>(state.cfa_register));
  put32(out, static_cast<uint32_t>(state.cfa_offset));
  const size_t count_at = out.size();
  put8(out, 0);
  uint8_t rules = 0;
  for (int column = 0; column <= last_rule_column; ++column) {
    if (column == stack_pointer_column)
      continue;
    const Frame_Rule &rule = state.rules[column];
    switch (rule.kind) {
    case Frame_Rule::unspecified:
    case Frame_Rule::undefined:
      // As put_register_rule: EAX, ECX and EDX are taken as kept.
      if (column <= 2)
        continue;
      put_rule(out, column, undefined);
      break;
    case Frame_Rule::same_value:
      continue;
    case Frame_Rule::offset:
    case Frame_Rule::val_offset:
      put_rule(out, column, rule.kind == Frame_Rule::val_offset ? value_cfa : at_cfa);
      put32(out, static_cast<uint32_t>(rule.value));
      break;
    case Frame_Rule::reg:
      put_rule(out, column, in_register);
      put8(out, static_cast<uint8_t>(rule.value));
      break;
    }
    ++rules;
  }
  out[count_at] = rules;
  return true;
}

struct Row_Span {
  uint64_t start, end;
  size_t offset, size; // in the rows' bytes
};

struct Row_Sink {
  Bytes &bytes;
  std::vector<Row_Span> &rows;
  uint64_t &unreadable;
  Frame_Rows *bases;

  void add(const Row_Answers &row, uint64_t start, uint64_t end) {
    if (bases != nullptr) {
      Dwarf_Op memory[1];
      Dwarf_Op *ops = nullptr;
      size_t count = 0;
      bases->add(start, end,
                 row.cfa(memory, &ops, &count) == 0 ? cfa_in_ebp_terms(ops, count) : Frame_Base{});
    }
    const size_t offset = bytes.size();
    if (put_row(bytes, row, start, end))
      rows.push_back({start, end, offset, bytes.size() - offset});
    else
      ++unreadable;
  }
};

// The rows of one FDE over RANGE, asked of the library address by address.
void add_library_rows(Dwarf_CFI *cfi, const Frame_Entry &range, Row_Sink &sink) {
  for (uint64_t at = range.start; at < range.end;) {
    Dwarf_Frame *frame = nullptr;
    if (dwarf_cfi_addrframe(cfi, at, &frame) != 0)
      break;
    Dwarf_Addr low = 0, high = 0;
    bool signal = false;
    dwarf_frame_info(frame, &low, &high, &signal);
    const uint64_t end = std::min<uint64_t>(high, range.end);
    if (end <= at) {
      std::free(frame);
      break;
    }
    sink.add(Row_Answers{frame, nullptr}, at, end);
    std::free(frame);
    at = end;
  }
}

// The rows of the FDEs given, each read in one walk of its instructions where it can be (those
// of no other FDE covering its code: the library would find the same), else asked of the
// library; the frame base each gives into BASES, when given.
void add_rows(Dwarf_CFI *cfi, const Frame_Section &section, const std::vector<Frame_Entry> &ranges,
              bool walk, Bytes &bytes, std::vector<Row_Span> &rows, uint64_t &unreadable,
              Frame_Rows *bases) {
  Row_Sink sink{bytes, rows, unreadable, bases};
  std::vector<Frame_Row> read;
  for (const Frame_Entry &range : ranges) {
    read.clear();
    if (walk && frame_rows(section, range, read)) {
      for (const Frame_Row &row : read) {
        const size_t offset = bytes.size();
        if (put_state_row(bytes, row.state, row.start, row.end, bases))
          rows.push_back({row.start, row.end, offset, bytes.size() - offset});
        else
          sink.add(Row_Answers{nullptr, &row.state}, row.start, row.end);
      }
    } else {
      add_library_rows(cfi, range, sink);
    }
  }
}

// Puts RANGES in the order of their code when none overlaps another, so that their rows come
// in the table's order (the table is the same: rows that do not overlap are put in order);
// true, and RANGES as they were, when two overlap (which row a place takes then depends on
// the tables' own order).
bool by_start_unless_overlapping(std::vector<Frame_Entry> &ranges) {
  const std::vector<Frame_Entry> as_they_were = ranges;
  std::sort(ranges.begin(), ranges.end(),
            [](const Frame_Entry &a, const Frame_Entry &b) { return a.start < b.start; });
  for (size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].start < ranges[i - 1].end) {
      ranges = as_they_were;
      return true;
    }
  return false;
}

bool overlaps(const std::vector<Frame_Entry> &ranges, const Frame_Entry &range) {
  for (const Frame_Entry &other : ranges)
    if (other.start < range.end && range.start < other.end)
      return true;
  return false;
}

} // namespace

Bytes call_frame_table(const Elf_Program &program, Dropped &dropped, Frame_Rows *debug_rows,
                       Frame_Rows *eh_rows) {
  Elf *elf = program.elf();
  // The rows' bytes after room for their count: the table itself when they come in order.
  Bytes bytes(4, 0);
  std::vector<Row_Span> rows;
  uint64_t unreadable = 0;
  // .debug_frame describes the code it covers; .eh_frame the rest.
  std::vector<Frame_Entry> described;
  if (Dwarf *dwarf = program.dwarf()) {
    Dwarf_CFI *cfi = dwarf_getcfi(dwarf);
    if (cfi != nullptr) {
      const Frame_Section section = frame_section(elf, ".debug_frame", false);
      const bool passed = section.passed;
      described = section.entries;
      const bool overlap = by_start_unless_overlapping(described);
      add_rows(cfi, section, described, !passed && !overlap, bytes, rows, unreadable, debug_rows);
      if (debug_rows != nullptr && (passed || overlap))
        debug_rows->distrust();
    }
  }
  if (Dwarf_CFI *cfi = dwarf_getcfi_elf(elf)) {
    std::vector<Frame_Entry> ranges;
    Frame_Section section = frame_section(elf, ".eh_frame", true);
    const bool passed = section.passed;
    std::vector<Frame_Entry> &all = section.entries;
    const bool overlap = by_start_unless_overlapping(all);
    for (const Frame_Entry &range : all)
      if (!overlaps(described, range))
        ranges.push_back(range);
    add_rows(cfi, section, ranges, !passed && !overlap, bytes, rows, unreadable, eh_rows);
    if (eh_rows != nullptr && (passed || overlap))
      eh_rows->distrust();
    dwarf_cfi_end(cfi);
  }
  for (Frame_Rows *bases : {debug_rows, eh_rows})
    if (bases != nullptr)
      bases->finish();
  for (uint64_t i = 0; i < unreadable; ++i)
    dropped.note("call-frame rows whose frame address cannot be said");
  if (rows.empty())
    return {};
  const auto by_start = [](const Row_Span &a, const Row_Span &b) { return a.start < b.start; };
  bool in_order = true;
  for (size_t i = 1; i < rows.size() && in_order; ++i)
    in_order =
        rows[i - 1].end <= rows[i].start && rows[i - 1].offset + rows[i - 1].size == rows[i].offset;
  if (in_order && rows.front().offset == 4 &&
      rows.back().offset + rows.back().size == bytes.size()) {
    set32(bytes, 0, static_cast<uint32_t>(rows.size()));
    return bytes;
  }
  std::sort(rows.begin(), rows.end(), by_start);
  Bytes out;
  out.reserve(bytes.size() + 4);
  put32(out, 0);
  uint32_t count = 0;
  uint64_t covered = 0;
  for (const Row_Span &row : rows) {
    if (row.start < covered)
      continue; // the FDE of another covers it already
    out.insert(out.end(), bytes.begin() + static_cast<ptrdiff_t>(row.offset),
               bytes.begin() + static_cast<ptrdiff_t>(row.offset + row.size));
    covered = row.end;
    ++count;
  }
  set32(out, 0, count);
  return out;
}

} // namespace dbgtwin
