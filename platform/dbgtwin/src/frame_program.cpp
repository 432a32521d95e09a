/*
 * Walks a call-frame section and interprets its instructions, turning each FDE into rows of
 * register rules. frame_section gathers the CIEs and FDEs; frame_rows then runs an entry's CIE
 * program over the ABI defaults and the FDE's own program after it, both through run_cfi.
 * frame_cfa and frame_register express a row's state as DWARF operations. The gathered entries
 * point into libelf's section data, so the Elf must stay open while a Frame_Section is in use.
 * What cannot be read is reported by a false result, a null program or the passed flag.
 */
#include "frame_program.hpp"

#include "dwarf_leb.hpp"
#include "elf_sections.hpp"

#include <dwarf.h>
#include <gelf.h>

#include <algorithm>
#include <map>
#include <string_view>

namespace dbgtwin {

namespace {

// Pointer encodings of .eh_frame (DW_EH_PE_*).
constexpr uint8_t pe_omit = 0xFF;
// The low four bits give the field's size and sign, bits 4 to 6 what is added to it: 0x1B is a
// signed four-byte value (0x0B) relative to the field's own address (0x10).
constexpr uint8_t pe_format = 0x0F;
constexpr uint8_t pe_application = 0x70;
constexpr uint8_t pe_pcrel = 0x10;

struct Section_Data {
  Elf_Data *data = nullptr;
  uint64_t address = 0;
};

Section_Data section_data(Elf *elf, std::string_view wanted) {
  GElf_Shdr header;
  // A NOBITS section has a header but no bytes in the file, so the search goes past it.
  Elf_Scn *section = section_named(elf, wanted, header,
                                   [](const GElf_Shdr &h) { return h.sh_type != SHT_NOBITS; });
  Elf_Data *data = section == nullptr ? nullptr : elf_getdata(section, nullptr);
  if (data == nullptr || data->d_buf == nullptr)
    return {};
  return {data, header.sh_addr};
}

// A pointer of ENCODING at AT (read from a section at SECTION_ADDRESS whose bytes start at
// BASE); false for encodings the i386 call-frame information does not use for code.
bool read_pointer(uint8_t encoding, const uint8_t *&at, const uint8_t *end, const uint8_t *base,
                  uint64_t section_address, uint64_t &value, bool apply = true) {
  // A pc-relative value counts from the first byte of its field, and AT has moved on by the time
  // it is applied.
  const uint8_t *field = at;
  auto fixed = [&](unsigned size, bool is_signed) {
    if (end - at < static_cast<ptrdiff_t>(size))
      return false;
    uint64_t read = 0;
    for (unsigned i = 0; i < size; ++i)
      read |= uint64_t{at[i]} << (8 * i);
    // Sign extension: a four-byte 0xFFFFFFF0 becomes 0xFFFFFFFFFFFFFFF0. Eight bytes are left out,
    // as they need none and a shift by 64 is undefined.
    if (is_signed && size < 8 && (read >> (8 * size - 1)) != 0)
      read |= ~uint64_t{0} << (8 * size);
    at += size;
    value = read;
    return true;
  };
  bool read = false;
  switch (encoding & pe_format) {
  case 0x00: // absptr: the address size
  case 0x03: // udata4
    read = fixed(4, false);
    break;
  case 0x02:
    read = fixed(2, false);
    break;
  case 0x04:
    read = fixed(8, false);
    break;
  case 0x0A:
    read = fixed(2, true);
    break;
  case 0x0B:
    read = fixed(4, true);
    break;
  case 0x0C:
    read = fixed(8, true);
    break;
  case 0x01:
    read = read_uleb(at, end, value);
    break;
  default:
    return false;
  }
  // Without APPLY the value stays raw, neither relocated nor cut to 32 bits: for lengths, and for
  // pointers that are only stepped over.
  if (!read || !apply)
    return read;
  switch (encoding & pe_application) {
  case 0:
    break;
  case pe_pcrel:
    value += section_address + static_cast<uint64_t>(field - base);
    break;
  default:
    return false;
  }
  // Addresses wrap at 32 bits: an unsigned 0xFFFFEFE0 in a field at 0x08050020 sums to
  // 0x10804F000, which is 0x0804F000 here.
  value &= 0xFFFFFFFFu;
  return true;
}

// Little-endian; the caller must have checked that SIZE bytes remain.
uint64_t cfi_fixed(const uint8_t *at, unsigned size) {
  uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i)
    value |= uint64_t{at[i]} << (8 * i);
  return value;
}

// The rules the library starts every CIE with on i386: EBX, EBP, ESI and EDI kept by a callee,
// ESP the CFA itself.
Frame_State abi_state() {
  // EAX, ECX, EDX and EIP stay unspecified until an instruction gives them a rule.
  Frame_State state;
  for (int column : {3, 5, 6, 7})
    state.rules[column].kind = Frame_Rule::same_value;
  state.rules[4].kind = Frame_Rule::val_offset;
  return state;
}

// Runs the instructions [AT, END) on STATE. With ROWS, they are an FDE's over [START, LIMIT)
// whose CIE left INITIAL, and each row is added as the location moves past it; without, a
// CIE's, which may not move it.
bool run_cfi(const Frame_Cie &cie, const uint8_t *at, const uint8_t *end, Frame_State &state,
             const Frame_State *initial, uint64_t start, uint64_t limit,
             std::vector<Frame_Row> *rows) {
  // The stack belongs to one run, so an FDE cannot restore a state its CIE remembered.
  std::vector<Frame_State> remembered;
  uint64_t row_start = start;
  // Registers past the nine columns are accepted and dropped, so a rule for one of them does not
  // cost the whole entry.
  auto set = [&](uint64_t reg, Frame_Rule::Kind kind, int64_t value) {
    if (reg > 0xFFFF)
      return false;
    if (reg < frame_rule_columns)
      state.rules[reg] = {kind, value};
    return true;
  };
  auto advance = [&](uint64_t delta) {
    if (rows == nullptr)
      return false;
    // Moves are counted in units of the CIE's code alignment; a sum that wraps is refused below.
    const uint64_t loc = row_start + delta * cie.code_alignment;
    if (loc < row_start)
      return false;
    // A move of zero adds no row: the rules set before and after it end up in the same one. The
    // row is stored with the state as it stands, before the instructions that follow the move
    // change it.
    if (loc > row_start && row_start < limit) {
      rows->push_back({row_start, std::min(loc, limit), state});
      row_start = loc;
    }
    return true;
  };
  while (at < end) {
    // Past the end of the FDE's code the remaining instructions can affect no row, so they are not
    // even decoded.
    if (rows != nullptr && row_start >= limit)
      return true;
    const uint8_t opcode = *at++;
    uint64_t reg = 0, unsigned_value = 0;
    int64_t signed_value = 0;
    bool ok = true;
    // The top two bits are an opcode with its operand in the low six; when they are zero the whole
    // byte is the opcode. With a data alignment of -4, the bytes 0x85 0x02 give register 5 the
    // offset 2 * -4 = -8: EBP is saved at CFA-8.
    switch (opcode & 0xC0) {
    case DW_CFA_advance_loc:
      ok = advance(opcode & 0x3F);
      break;
    case DW_CFA_offset:
      // The product is taken unsigned, where wrapping is defined, and only then read as signed.
      ok = read_uleb(at, end, unsigned_value) &&
           set(opcode & 0x3F, Frame_Rule::offset,
               static_cast<int64_t>(unsigned_value * static_cast<uint64_t>(cie.data_alignment)));
      break;
    case DW_CFA_restore:
      reg = opcode & 0x3F;
      // Restoring means going back to the rule the CIE left, so it fails in a CIE's own program,
      // which has no INITIAL.
      ok = initial != nullptr &&
           (reg >= frame_rule_columns || (state.rules[reg] = initial->rules[reg], true));
      break;
    default:
      switch (opcode) {
      case DW_CFA_nop:
        break;
      case DW_CFA_advance_loc1:
      case DW_CFA_advance_loc2:
      case DW_CFA_advance_loc4: {
        const unsigned size = opcode == DW_CFA_advance_loc1   ? 1
                              : opcode == DW_CFA_advance_loc2 ? 2
                                                              : 4;
        ok = end - at >= size && advance(cfi_fixed(at, size));
        at += size;
        break;
      }
      case DW_CFA_offset_extended:
      case DW_CFA_val_offset:
        ok = read_uleb(at, end, reg) && read_uleb(at, end, unsigned_value) &&
             set(reg, opcode == DW_CFA_val_offset ? Frame_Rule::val_offset : Frame_Rule::offset,
                 static_cast<int64_t>(unsigned_value * static_cast<uint64_t>(cie.data_alignment)));
        break;
      case DW_CFA_offset_extended_sf:
      case DW_CFA_val_offset_sf:
        ok = read_uleb(at, end, reg) && read_sleb(at, end, signed_value) &&
             set(reg, opcode == DW_CFA_val_offset_sf ? Frame_Rule::val_offset : Frame_Rule::offset,
                 static_cast<int64_t>(static_cast<uint64_t>(signed_value) *
                                      static_cast<uint64_t>(cie.data_alignment)));
        break;
      case DW_CFA_GNU_negative_offset_extended:
        // The operand is negated before scaling: 2 with a data alignment of -4 gives +8.
        ok = read_uleb(at, end, reg) && read_uleb(at, end, unsigned_value) &&
             set(reg, Frame_Rule::offset,
                 static_cast<int64_t>((0 - unsigned_value) *
                                      static_cast<uint64_t>(cie.data_alignment)));
        break;
      case DW_CFA_restore_extended:
        ok = initial != nullptr && read_uleb(at, end, reg) && reg <= 0xFFFF;
        if (ok && reg < frame_rule_columns)
          state.rules[reg] = initial->rules[reg];
        break;
      case DW_CFA_undefined:
      case DW_CFA_same_value:
        ok = read_uleb(at, end, reg) &&
             set(reg, opcode == DW_CFA_undefined ? Frame_Rule::undefined : Frame_Rule::same_value,
                 0);
        break;
      case DW_CFA_register:
        ok = read_uleb(at, end, reg) && read_uleb(at, end, unsigned_value) &&
             set(reg, Frame_Rule::reg, static_cast<int64_t>(unsigned_value));
        break;
      case DW_CFA_remember_state:
        // The whole state is kept, the CFA as well as the register rules, and restoring brings
        // back both.
        remembered.push_back(state);
        break;
      case DW_CFA_restore_state:
        ok = !remembered.empty();
        if (ok) {
          state = remembered.back();
          remembered.pop_back();
        }
        break;
      case DW_CFA_def_cfa:
      case DW_CFA_def_cfa_sf:
        // The plain form holds the offset in bytes, the _sf form in units of the data alignment. A
        // failed read still writes to STATE below, which does no harm as frame_rows drops the
        // state of a failed run.
        ok = read_uleb(at, end, reg);
        if (opcode == DW_CFA_def_cfa)
          ok = ok && read_uleb(at, end, unsigned_value);
        else if ((ok = ok && read_sleb(at, end, signed_value)))
          unsigned_value =
              static_cast<uint64_t>(signed_value) * static_cast<uint64_t>(cie.data_alignment);
        state.cfa_defined = true;
        state.cfa_register = reg;
        state.cfa_offset = unsigned_value;
        break;
      case DW_CFA_def_cfa_register:
        // Only the register changes. After a push of EBP and a move of ESP to it, the CFA goes
        // from ESP+8 to EBP+8 this way.
        ok = state.cfa_defined && read_uleb(at, end, state.cfa_register);
        break;
      case DW_CFA_def_cfa_offset:
        ok = state.cfa_defined && read_uleb(at, end, state.cfa_offset);
        break;
      case DW_CFA_def_cfa_offset_sf:
        ok = state.cfa_defined && read_sleb(at, end, signed_value);
        state.cfa_offset =
            static_cast<uint64_t>(signed_value) * static_cast<uint64_t>(cie.data_alignment);
        break;
      case DW_CFA_GNU_args_size:
        // The operand is read only to step over it; it changes no rule.
        ok = read_uleb(at, end, unsigned_value);
        break;
      default: // expressions, DW_CFA_set_loc and what is not i386's: the library's
        ok = false;
        break;
      }
    }
    if (!ok)
      return false;
  }
  // The last row runs to the end of the code. For code from 0x1000 to 0x1010 with moves of 1 and
  // 2, the rows start at 0x1000, 0x1001 and 0x1003; without moves there is a single row.
  if (rows != nullptr && row_start < limit)
    rows->push_back({row_start, limit, state});
  return true;
}

} // namespace

Frame_Section frame_section(Elf *elf, const char *name, bool eh_frame) {
  Frame_Section out;
  const Section_Data section = section_data(elf, name);
  if (section.data == nullptr)
    return out;
  const unsigned char *ident = reinterpret_cast<const unsigned char *>(elf_getident(elf, nullptr));
  if (ident == nullptr)
    return out;
  const auto *base = static_cast<const uint8_t *>(section.data->d_buf);
  struct Known_Cie {
    uint8_t encoding; // of its FDEs' addresses; pe_omit when they cannot be read
    bool augmented;   // its FDEs have augmentation data
    size_t index;
  };
  // Keyed by the CIE's offset in the section, which is what an FDE's CIE_pointer is looked up by.
  std::map<Dwarf_Off, Known_Cie> cies;
  Dwarf_Off offset = 0, next = 0;
  for (;;) {
    Dwarf_CFI_Entry entry;
    const int status = dwarf_next_cfi(ident, section.data, eh_frame, offset, &next, &entry);
    if (status > 0)
      break;
    if (status < 0) {
      out.passed = true;
      // After a bad entry the walk goes on only if the library found a later offset, or it would
      // never end.
      if (next == static_cast<Dwarf_Off>(-1) || next <= offset)
        break;
      offset = next;
      continue;
    }
    if (dwarf_cfi_cie_p(&entry)) {
      uint8_t encoding = 0; // absolute addresses, as .debug_frame has them
      const char *augmentation = entry.cie.augmentation;
      const uint8_t *at = entry.cie.augmentation_data;
      const uint8_t *end = at == nullptr ? nullptr : at + entry.cie.augmentation_data_size;
      bool understood = augmentation != nullptr && (augmentation[0] == 'z' || augmentation[0] == 0);
      for (const char *c = augmentation == nullptr ? "" : augmentation + 1;
           understood && *c != 0 && at != nullptr; ++c) {
        // The letters describe the augmentation data in order, so each must consume its own bytes
        // for R to be read from the right place. In "zPLR" the FDE encoding comes after the
        // personality's encoding and pointer and the L byte. S and B have no data.
        if (*c == 'R' && at < end) {
          encoding = *at++;
        } else if (*c == 'L' && at < end) {
          ++at;
        } else if (*c == 'P' && at < end) {
          const uint8_t personality = *at++;
          uint64_t ignored = 0;
          understood = read_pointer(personality & 0x0F, at, end, base, 0, ignored, false);
        } else if (*c != 'S' && *c != 'B') {
          // How much data an unknown letter takes cannot be told, so nothing after it can be
          // located.
          understood = false;
        }
      }
      Frame_Cie cie;
      cie.code_alignment = entry.cie.code_alignment_factor;
      cie.data_alignment = entry.cie.data_alignment_factor;
      cie.initial = entry.cie.initial_instructions;
      cie.initial_end = entry.cie.initial_instructions_end;
      cie.fde_encoding = encoding;
      // A CIE that was not understood is recorded too, so that its FDEs set passed. The index is
      // taken before the push_back below and so names the CIE about to be added.
      cies[offset] = {understood ? encoding : pe_omit,
                      augmentation != nullptr && augmentation[0] == 'z', out.cies.size()};
      out.cies.push_back(cie);
    } else {
      auto cie = cies.find(entry.fde.CIE_pointer);
      const uint8_t encoding = cie == cies.end() ? pe_omit : cie->second.encoding;
      const uint8_t *at = entry.fde.start;
      uint64_t start = 0, length = 0;
      // The length has the format of the start address but is a count, so it is read raw. The end
      // is exclusive and may be 0x100000000, for code reaching the top of the address space.
      if (encoding != pe_omit &&
          read_pointer(encoding, at, entry.fde.end, base, section.address, start) &&
          read_pointer(encoding & pe_format, at, entry.fde.end, base, 0, length, false) &&
          length != 0 && start + length <= 0x100000000ull) {
        Frame_Entry fde{start, start + length, nullptr, nullptr, cie->second.index};
        uint64_t skipped = 0;
        // Augmentation data, led by its length, stands between the addresses and the instructions.
        // If it cannot be skipped the entry keeps its range with a null program, and frame_rows
        // refuses it.
        if (!cie->second.augmented || (read_uleb(at, entry.fde.end, skipped) &&
                                       skipped <= static_cast<uint64_t>(entry.fde.end - at))) {
          fde.program = at + skipped;
          fde.program_end = entry.fde.end;
        }
        out.entries.push_back(fde);
      } else if (encoding == pe_omit || length != 0) {
        out.passed = true;
      }
    }
    offset = next;
  }
  return out;
}

bool frame_rows(const Frame_Section &section, const Frame_Entry &entry,
                std::vector<Frame_Row> &rows) {
  if (entry.program == nullptr || entry.cie >= section.cies.size())
    return false;
  const Frame_Cie &cie = section.cies[entry.cie];
  Frame_State initial = abi_state();
  // Run without rows, so a CIE that tries to move the location fails.
  if (!run_cfi(cie, cie.initial, cie.initial_end, initial, nullptr, 0, 0, nullptr))
    return false;
  // INITIAL must stay untouched beside the working copy, as the restore instructions read it.
  Frame_State state = initial;
  const size_t before = rows.size();
  if (run_cfi(cie, entry.program, entry.program_end, state, &initial, entry.start, entry.end,
              &rows))
    return true;
  // Takes back the rows a failed run added, leaving those the caller already had.
  rows.resize(before);
  return false;
}

// MEMORY needs room for one operation. An undefined CFA gives null OPS and a count of 0.
void frame_cfa(const Frame_State &state, Dwarf_Op *memory, Dwarf_Op **ops, size_t *count) {
  if (!state.cfa_defined) {
    *ops = nullptr;
    *count = 0;
    return;
  }
  memory[0] = Dwarf_Op{};
  memory[0].atom = DW_OP_bregx;
  memory[0].number = state.cfa_register;
  memory[0].number2 = state.cfa_offset;
  *ops = memory;
  *count = 1;
}

// MEMORY needs room for three operations, the most a val_offset rule takes.
void frame_register(const Frame_State &state, int column, Dwarf_Op *memory, Dwarf_Op **ops,
                    size_t *count) {
  const Frame_Rule rule =
      column >= 0 && column < frame_rule_columns ? state.rules[column] : Frame_Rule{};
  size_t used = 0;
  auto op = [&](uint8_t atom, uint64_t number) {
    memory[used] = Dwarf_Op{};
    memory[used].atom = atom;
    memory[used].number = number;
    ++used;
  };
  switch (rule.kind) {
  // Both this case and same_value return a count of 0; the OPS pointer tells them apart, non-null
  // here and null there.
  case Frame_Rule::unspecified:
  case Frame_Rule::undefined:
    *ops = memory;
    break;
  case Frame_Rule::same_value:
    *ops = nullptr;
    break;
  case Frame_Rule::offset:
  case Frame_Rule::val_offset:
    op(DW_OP_call_frame_cfa, 0);
    // A negative offset works through wrapping: -8 is added as 0xFFFFFFFFFFFFFFF8 and gives CFA-8.
    if (rule.value != 0)
      op(DW_OP_plus_uconst, static_cast<uint64_t>(rule.value));
    // Marks the sum as the register's value itself, not the address where it was saved.
    if (rule.kind == Frame_Rule::val_offset)
      op(DW_OP_stack_value, 0);
    *ops = memory;
    break;
  case Frame_Rule::reg:
    op(DW_OP_regx, static_cast<uint64_t>(rule.value));
    *ops = memory;
    break;
  }
  *count = used;
}

} // namespace dbgtwin
