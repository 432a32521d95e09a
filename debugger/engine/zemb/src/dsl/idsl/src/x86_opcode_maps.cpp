// One- and two-byte opcode maps and their instruction forms.
#include "x86_decoder_state.hpp"

#include <initializer_list>

namespace x86 {
namespace {

using D = Decoder;

// A group's member names, and each again in 16 bytes, zero-padded, as an opcode map keeps its
// mnemonics.
struct Group_Names {
  const char *name[8];
  char text[8][16];
  constexpr Group_Names(const char *n0, const char *n1, const char *n2, const char *n3,
                        const char *n4, const char *n5, const char *n6, const char *n7)
      : name{n0, n1, n2, n3, n4, n5, n6, n7}, text{} {
    for (int i = 0; i < 8; ++i)
      pad_mnemonic(text[i], name[i]);
  }
};

constexpr Group_Names group1_names{"ADD", "OR", "ADC", "SBB", "AND", "SUB", "XOR", "CMP"};
constexpr Group_Names group1_alias_names{"ADD??", "OR??",  "ADC??", "SBB??",
                                         "AND??", "SUB??", "XOR??", "CMP??"};
constexpr Group_Names group2_names{"ROL", "ROR", "RCL", "RCR", "SHL", "SHR", nullptr, "SAR"};
constexpr Group_Names group3_names{"TEST", nullptr, "NOT", "NEG", "MUL", "IMUL", "DIV", "IDIV"};
constexpr Group_Names group45_names{"INC", "DEC", "CALL", "CALL", "JMP", "JMP", "PUSH", nullptr};
constexpr Group_Names group6_names{"SLDT", "STR", "LLDT", "LTR", "VERR", "VERW", nullptr, nullptr};
constexpr Group_Names group7_names{"SGDT", "SIDT",  "LGDT", "LIDT",
                                   "SMSW", nullptr, "LMSW", "INVLPG"};
constexpr Group_Names group8_names{nullptr, nullptr, nullptr, nullptr, "BT", "BTS", "BTR", "BTC"};
constexpr Group_Names shift71_names{nullptr, nullptr, "PSRLW", nullptr,
                                    "PSRAW", nullptr, "PSLLW", nullptr};
constexpr Group_Names shift72_names{nullptr, nullptr, "PSRLD", nullptr,
                                    "PSRAD", nullptr, "PSLLD", nullptr};
constexpr Group_Names shift73_names{nullptr, nullptr, "PSRLQ", nullptr,
                                    nullptr, nullptr, "PSLLQ", nullptr};
const char *const control_registers[8] = {"CR0", "CR1", "CR2", "CR3", "CR4", "CR5", "CR6", "CR7"};
const char *const debug_registers[8] = {"DR0", "DR1", "DR2", "DR3", "DR4", "DR5", "DR6", "DR7"};
const char *const test_registers[8] = {"TR0", "TR1", "TR2", "TR3", "TR4", "TR5", "TR6", "TR7"};

// A group member: decoded ModRM first, then the member's mnemonic (or invalid).
void emit_member(D &d, const Group_Names &names) {
  if (!names.name[d.reg])
    return d.abandon();
  d.emit_padded_mnemonic(names.name[d.reg], names.text[d.reg]);
}

void reject_lock(D &d) {
  if (d.repeat == repeat_lock)
    return d.abandon();
}

void reject_opsize(D &d) {
  if (d.opsize_prefix)
    return d.abandon();
}

void reject_register_rm(D &d) {
  if (d.mod == 3)
    return d.abandon();
}

std::uint32_t fetch_rel(D &d) {
  return d.op32 ? d.fetch32() : static_cast<std::uint32_t>(static_cast<std::int16_t>(d.fetch16()));
}

void branch(D &d, std::uint32_t displacement, std::uint8_t kind) {
  d.kind = kind;
  d.kind_value = displacement;
  d.format_relative_target(displacement);
}

void form_invalid(D &d, Ahead) { d.abandon(); }
void form_none(D &, Ahead) {}
void form_none_no_opsize(D &d, Ahead) { reject_opsize(d); }

void form_two_byte(D &d, Ahead ahead) {
  d.opcode = static_cast<std::uint8_t>(ahead);
  ++d.at;
  d.emit_map_mnemonic(two_byte_map);
  two_byte_map.form[d.opcode](d, ahead >> 8);
}

// ---- one-byte forms ----

void form_modrm(D &d, Ahead ahead) {
  d.decode_modrm_common(ahead);
  d.format_modrm_operands<true>();
}

void acc_imm_prologue(D &d) {
  reject_lock(d);
  d.full_size = d.opcode & 1;
  d.kind = kind_immediate;
  d.format_register(0, ",");
}

void form_acc_imm_signed(D &d, Ahead) {
  acc_imm_prologue(d);
  d.format_signed_hex(d.fetch_immediate_signed());
}

void form_acc_imm_unsigned(D &d, Ahead) {
  acc_imm_prologue(d);
  d.format_hex(d.fetch_immediate_unsigned());
}

void form_segment_push_pop(D &d, Ahead) { d.format_name(segment_registers, (d.opcode >> 3) & 3); }

void form_register_in_opcode(D &d, Ahead) {
  reject_lock(d);
  d.full_size = true;
  d.format_register(d.opcode & 7);
}

void form_bound(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_reg_rm, ahead);
  reject_register_rm(d);
  d.kind = kind_bound;
  d.mem_size = d.op32 ? size_qword : size_dword;
  d.format_modrm_operands();
}

void form_arpl(D &d, Ahead ahead) {
  reject_opsize(d);
  d.op32 = false;
  d.decode_modrm(true, layout_rm_reg, ahead);
  d.format_modrm_operands();
}

void form_push_imm(D &d, Ahead) {
  d.full_size = true;
  d.format_hex(d.fetch_immediate_unsigned());
}

void form_push_imm8(D &d, Ahead) {
  d.format_hex(static_cast<std::uint32_t>(static_cast<std::int8_t>(d.fetch8())));
}

void form_imul_imm(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_reg_rm, ahead);
  bool same = d.mod == 3 && d.rm == d.reg;
  if (same)
    d.format_register(d.reg);
  else
    d.format_modrm_operands();
  std::uint32_t imm = d.opcode == 0x6B
                          ? static_cast<std::uint32_t>(static_cast<std::int8_t>(d.fetch8()))
                          : d.fetch_immediate_signed();
  d.text(",");
  d.format_signed_hex(imm);
}

void form_jump_short(D &d, Ahead) {
  std::uint32_t disp = static_cast<std::uint32_t>(static_cast<std::int8_t>(d.fetch8()));
  branch(d, disp, kind_relative_jump);
}

void form_group1(D &d, Ahead ahead) {
  d.decode_modrm((d.opcode & 1) != 0, layout_rm, ahead);
  emit_member(d, d.opcode == 0x82 ? group1_alias_names : group1_names);
  d.format_rm_operand();
  std::uint32_t imm;
  if (d.opcode == 0x81)
    imm = d.fetch_immediate_signed();
  else
    imm = static_cast<std::uint32_t>(static_cast<std::int8_t>(d.fetch8()));
  d.text(",");
  switch (d.reg) {
  case 1: // OR, AND, XOR
  case 4:
  case 6:
    d.format_hex(imm & d.operand_mask());
    break;
  default:
    d.format_signed_hex(imm);
    break;
  }
}

void form_mov_segment(D &d, Ahead ahead) {
  bool to_segment = d.opcode == 0x8E;
  d.decode_modrm(true, to_segment ? layout_reg_rm : layout_rm_reg, ahead);
  if (d.reg >= 6)
    return d.abandon();
  if (to_segment)
    d.format_name(segment_registers, d.reg, ",");
  d.format_rm_operand();
  if (!to_segment) {
    d.text(",");
    d.format_name(segment_registers, d.reg);
  }
}

void form_load_address(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_reg_rm, ahead);
  reject_register_rm(d);
  d.kind = kind_load_address;
  d.format_modrm_operands();
}

void form_pop_rm(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_rm, ahead);
  if (d.reg != 0)
    return d.abandon();
  d.format_modrm_operands();
}

void form_xchg_acc(D &d, Ahead) {
  reject_lock(d);
  d.full_size = true;
  d.format_register(0, ",");
  d.format_register(d.opcode & 7);
}

void form_far_direct(D &d, Ahead) {
  std::uint32_t offset = d.op32 ? d.fetch32() : d.fetch16();
  std::uint32_t segment = d.fetch16();
  d.kind = d.opcode == 0x9A ? kind_far_direct_call : kind_far_direct_jump;
  d.kind_value = offset;
  d.format_hex(segment, ":");
  d.format_hex(offset);
}

void form_moffs(D &d, Ahead) {
  d.full_size = d.opcode & 1;
  d.address_size_used = true;
  d.disp =
      d.addr32 ? static_cast<std::int32_t>(d.fetch32()) : static_cast<std::int16_t>(d.fetch16());
  d.displacement_present = true;
  d.base = d.index = 0;
  d.mod = 0;
  if (d.opcode < 0xA2) {
    d.format_register(0, ",");
    d.format_memory_operand();
  } else {
    d.format_memory_operand();
    d.text(",");
    d.format_register(0);
  }
}

void form_string(D &d, Ahead) { d.kind = (d.opcode & 1) ? kind_string_full : kind_string_byte; }

void form_mov_register_imm(D &d, Ahead) {
  d.full_size = d.opcode >= 0xB8;
  d.kind = kind_immediate;
  d.format_register(d.opcode & 7, ",");
  d.format_hex(d.fetch_immediate_unsigned());
}

void form_group2(D &d, Ahead ahead) {
  d.decode_modrm((d.opcode & 1) != 0, layout_rm, ahead);
  emit_member(d, group2_names);
  d.format_rm_operand();
  if (d.opcode <= 0xC1) {
    d.text(",");
    d.format_decimal(d.fetch8());
  } else if (d.opcode <= 0xD1) {
    d.text(",1");
  } else {
    d.text(",CL");
  }
}

void form_return_imm(D &d, Ahead) {
  std::uint16_t n = d.fetch16();
  d.kind = d.opcode == 0xC2 ? kind_return : kind_far_return;
  d.kind_value = n;
  d.format_decimal(n);
}

void form_return(D &d, Ahead) { d.kind = d.opcode == 0xC3 ? kind_return : kind_far_return; }

void form_les_lds(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_reg_rm, ahead);
  reject_register_rm(d);
  d.kind = kind_les_lds;
  d.format_modrm_operands();
}

void form_mov_rm_imm(D &d, Ahead ahead) {
  d.decode_modrm((d.opcode & 1) != 0, layout_rm, ahead);
  if (d.reg != 0)
    return d.abandon();
  d.format_rm_operand();
  d.text(",");
  d.format_hex(d.fetch_immediate_unsigned());
}

void form_enter(D &d, Ahead) {
  reject_opsize(d);
  std::uint16_t frame = d.fetch16();
  std::uint8_t level = d.fetch8();
  d.format_decimal(frame, ",");
  d.format_decimal(level);
}

void form_int3(D &d, Ahead) {
  d.kind = kind_interrupt;
  d.kind_value = 3;
  d.text("3");
}

void form_int(D &d, Ahead) {
  std::uint8_t n = d.fetch8();
  d.kind = kind_interrupt;
  d.kind_value = n;
  d.format_hex(n);
}

void form_into(D &d, Ahead) {
  d.kind = kind_interrupt;
  d.kind_value = 4;
}

void form_iret(D &d, Ahead) { d.kind = kind_interrupt_return; }

void form_aam_aad(D &d, Ahead) {
  if (d.fetch8() != 0x0A)
    return d.abandon();
}

void form_xlat(D &d, Ahead) { d.kind = kind_xlat; }

void form_loop(D &d, Ahead) {
  std::uint32_t disp = static_cast<std::uint32_t>(static_cast<std::int8_t>(d.fetch8()));
  d.address_size_used = true;
  if (d.opcode == 0xE3)
    d.emit_mnemonic(d.addr32 ? "JECXZ" : "JCXZ");
  branch(d, disp, kind_relative_jump);
}

void form_in_out_port(D &d, Ahead) {
  d.full_size = d.opcode & 1;
  std::uint8_t port = d.fetch8();
  if (d.opcode <= 0xE5) {
    d.format_register(0, ",");
    d.format_hex(port);
  } else {
    d.format_hex(port, ",");
    d.format_register(0);
  }
}

void form_call_jump_near(D &d, Ahead) {
  branch(d, fetch_rel(d), d.opcode == 0xE8 ? kind_relative_call : kind_relative_jump);
}

void form_in_out_dx(D &d, Ahead) {
  d.full_size = d.opcode & 1;
  if (d.opcode <= 0xED) {
    d.format_register(0, ",DX");
  } else {
    d.text("DX,");
    d.format_register(0);
  }
}

void form_group3(D &d, Ahead ahead) {
  d.decode_modrm((d.opcode & 1) != 0, layout_rm, ahead);
  emit_member(d, group3_names);
  d.format_rm_operand();
  if (d.reg == 0) {
    d.text(",");
    d.format_hex(d.fetch_immediate_unsigned());
  }
}

void form_group45(D &d, Ahead ahead) {
  bool ff = d.opcode == 0xFF;
  d.decode_modrm(ff, layout_rm, ahead);
  if (!ff && d.reg > 1)
    return d.abandon();
  switch (d.reg) {
  case 2:
    d.kind = d.mod == 0 ? kind_indirect_call_mod0 : kind_indirect_call;
    break;
  case 3:
    reject_register_rm(d);
    d.mem_size = d.op32 ? size_fword : size_dword;
    d.kind = kind_far_indirect_call;
    break;
  case 4:
    d.kind = d.mod == 0 ? kind_indirect_jump_mod0 : kind_indirect_jump;
    break;
  case 5:
    reject_register_rm(d);
    d.mem_size = d.op32 ? size_fword : size_dword;
    d.kind = kind_far_indirect_jump;
    break;
  default:
    break;
  }
  emit_member(d, group45_names);
  d.format_rm_operand();
}

// ---- two-byte forms ----

void form_group6(D &d, Ahead ahead) {
  reject_opsize(d);
  d.op32 = false;
  d.decode_modrm(true, layout_rm, ahead);
  emit_member(d, group6_names);
  d.format_rm_operand();
}

void form_group7(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_rm, ahead);
  switch (d.reg) {
  case 0:
  case 1:
  case 2:
  case 3:
    reject_register_rm(d);
    d.mem_size = size_fword;
    d.kind = kind_descriptor_table;
    break;
  case 4:
  case 6:
    d.op32 = false;
    break;
  case 7:
    reject_register_rm(d);
    d.mem_size = size_dword;
    break;
  default:
    break;
  }
  emit_member(d, group7_names);
  d.format_rm_operand();
}

void form_reg_rm_full(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_reg_rm, ahead);
  d.format_modrm_operands();
}

// LAR and LSL take a 16-bit selector from memory.
void form_lar_lsl(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_reg_rm, ahead);
  if (d.mod != 3)
    d.mem_size = size_word;
  d.format_modrm_operands();
}

void form_mov_special(D &d, const char *const *names, bool to_special) {
  reject_opsize(d);
  d.decode_modrm(true, layout_rm);
  if (d.mod != 3)
    return d.abandon();
  if (to_special) {
    d.format_name(names, d.reg, ",");
    d.format_name(dword_registers, d.rm);
  } else {
    d.format_name(dword_registers, d.rm, ",");
    d.format_name(names, d.reg);
  }
}

void form_mov_from_cr(D &d, Ahead) {
  form_mov_special(d, control_registers, false);
  if (d.reg == 1 || d.reg >= 5)
    return d.abandon();
}

void form_mov_to_cr(D &d, Ahead) {
  form_mov_special(d, control_registers, true);
  if (d.reg == 1 || d.reg >= 5)
    return d.abandon();
}

void form_mov_from_dr(D &d, Ahead) { form_mov_special(d, debug_registers, false); }
void form_mov_to_dr(D &d, Ahead) { form_mov_special(d, debug_registers, true); }

void form_mov_from_tr(D &d, Ahead) {
  form_mov_special(d, test_registers, false);
  if (d.reg >= 6)
    return d.abandon();
}

void form_mov_to_tr(D &d, Ahead) {
  form_mov_special(d, test_registers, true);
  if (d.reg == 7)
    return d.abandon();
}

// MMX forms. With an operand-size prefix these are SSE2 instructions on XMM registers,
// which the decoder does not know: rejected.
void mmx_modrm(D &d, int layout_code, int size) {
  reject_opsize(d);
  d.mmx = true;
  d.decode_modrm(true, layout_code);
  d.mem_size = size;
  d.format_modrm_operands();
}

void form_mmx_dword(D &d, Ahead) { mmx_modrm(d, layout_reg_rm, size_dword); }
void form_mmx_qword(D &d, Ahead) { mmx_modrm(d, layout_reg_rm, size_qword); }
void form_movq_store(D &d, Ahead) { mmx_modrm(d, layout_rm_reg, size_qword); }

void form_movd(D &d, Ahead ahead) {
  reject_opsize(d);
  bool store = d.opcode == 0x7E;
  d.decode_modrm(true, store ? layout_rm_reg : layout_reg_rm, ahead);
  d.op32 = true;
  d.mem_size = size_dword;
  if (!store)
    d.format_name(mmx_registers, d.reg, ",");
  d.format_rm_operand();
  if (store) {
    d.text(",");
    d.format_name(mmx_registers, d.reg);
  }
}

// The shift-by-immediate groups name an MMX register in rm; a memory form does not exist.
void form_mmx_shift(D &d, Ahead ahead) {
  reject_opsize(d);
  d.decode_modrm(true, layout_rm, ahead);
  if (d.mod != 3)
    return d.abandon();
  emit_member(d, d.opcode == 0x71   ? shift71_names
                 : d.opcode == 0x72 ? shift72_names
                                    : shift73_names);
  d.format_name(mmx_registers, d.rm, ",");
  d.format_decimal(d.fetch8());
}

void form_jcc_near(D &d, Ahead) { branch(d, fetch_rel(d), kind_relative_jump); }

void form_setcc(D &d, Ahead ahead) {
  d.decode_modrm(false, layout_rm, ahead);
  d.format_rm_operand();
}

void form_push_pop_fs_gs(D &d, Ahead) { d.text(d.opcode < 0xA8 ? "FS" : "GS"); }

void form_rm_reg_full(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_rm_reg, ahead);
  d.format_modrm_operands();
}

void form_shift_double_imm(D &d, Ahead ahead) {
  form_rm_reg_full(d, ahead);
  d.text(",");
  d.format_decimal(d.fetch8());
}

void form_shift_double_cl(D &d, Ahead ahead) {
  form_rm_reg_full(d, ahead);
  d.text(",CL");
}

void form_rm_reg_by_bit0(D &d, Ahead ahead) {
  d.decode_modrm((d.opcode & 1) != 0, layout_rm_reg, ahead);
  d.format_modrm_operands();
}

void form_movzx_byte(D &d, Ahead ahead) {
  d.decode_modrm(false, layout_reg_rm, ahead);
  d.full_size = true;
  d.format_register(d.reg, ",");
  d.full_size = false;
  d.format_rm_operand();
}

void form_movzx_word(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_reg_rm, ahead);
  d.op32 = true;
  d.format_register(d.reg, ",");
  d.op32 = false;
  d.format_rm_operand();
}

void form_group8(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_rm, ahead);
  emit_member(d, group8_names);
  d.format_rm_operand();
  d.text(",");
  d.format_decimal(d.fetch8());
}

void form_cmpxchg8b(D &d, Ahead ahead) {
  d.decode_modrm(true, layout_rm, ahead);
  if (d.reg != 1)
    return d.abandon();
  reject_register_rm(d);
  d.mem_size = size_qword;
  d.format_rm_operand();
}

// BSWAP of a 16-bit register is undefined: only the 32-bit operand size is accepted.
void form_bswap(D &d, Ahead) {
  if (!d.op32)
    return d.abandon();
  d.format_name(dword_registers, d.opcode & 7);
}

// ---- map construction ----

struct Builder {
  Opcode_Map map{};
  constexpr Builder() {
    for (int i = 0; i < 256; ++i) {
      map.mnemonic[0][i] = map.mnemonic[1][i] = invalid_mnemonic;
      pad(map.text[0][i], invalid_mnemonic);
      pad(map.text[1][i], invalid_mnemonic);
      map.form[i] = form_invalid;
    }
  }
  constexpr void set(int op, const char *name, Form form) { set(op, name, name, form); }
  constexpr void set(int op, const char *name16, const char *name32, Form form) {
    map.mnemonic[0][op] = name16;
    map.mnemonic[1][op] = name32;
    pad(map.text[0][op], name16);
    pad(map.text[1][op], name32);
    map.form[op] = form;
  }
  static constexpr void pad(char (&to)[16], const char *name) { pad_mnemonic(to, name); }
};

constexpr Opcode_Map build_one_byte() {
  Builder b;
  const char *alu[8] = {"ADD", "OR", "ADC", "SBB", "AND", "SUB", "XOR", "CMP"};
  for (int g = 0; g < 8; ++g) {
    int op = g * 8;
    for (int i = 0; i < 4; ++i)
      b.set(op + i, alu[g], form_modrm);
    bool logical = g == 1 || g == 4 || g == 6;
    b.set(op + 4, alu[g], logical ? form_acc_imm_unsigned : form_acc_imm_signed);
    b.set(op + 5, alu[g], logical ? form_acc_imm_unsigned : form_acc_imm_signed);
  }
  b.set(0x06, "PUSH", form_segment_push_pop);
  b.set(0x07, "POP", form_segment_push_pop);
  b.set(0x0E, "PUSH", form_segment_push_pop);
  b.set(0x0F, by_form, form_two_byte);
  b.set(0x16, "PUSH", form_segment_push_pop);
  b.set(0x17, "POP", form_segment_push_pop);
  b.set(0x1E, "PUSH", form_segment_push_pop);
  b.set(0x1F, "POP", form_segment_push_pop);
  for (int op : {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65})
    b.set(op, by_form, form_prefix_segment);
  b.set(0x27, "DAA", form_none);
  b.set(0x2F, "DAS", form_none);
  b.set(0x37, "AAA", form_none);
  b.set(0x3F, "AAS", form_none);
  for (int r = 0; r < 8; ++r) {
    b.set(0x40 + r, "INC", form_register_in_opcode);
    b.set(0x48 + r, "DEC", form_register_in_opcode);
    b.set(0x50 + r, "PUSH", form_register_in_opcode);
    b.set(0x58 + r, "POP", form_register_in_opcode);
  }
  b.set(0x60, "PUSHA", "PUSHAD", form_none);
  b.set(0x61, "POPA", "POPAD", form_none);
  b.set(0x62, "BOUND", form_bound);
  b.set(0x63, "ARPL", form_arpl);
  b.set(0x66, by_form, form_prefix_opsize);
  b.set(0x67, by_form, form_prefix_addrsize);
  b.set(0x68, "PUSH", form_push_imm);
  b.set(0x69, "IMUL", form_imul_imm);
  b.set(0x6A, "PUSH", form_push_imm8);
  b.set(0x6B, "IMUL", form_imul_imm);
  b.set(0x6C, "INSB", form_none);
  b.set(0x6D, "INSW", "INSD", form_none);
  b.set(0x6E, "OUTSB", form_none);
  b.set(0x6F, "OUTSW", "OUTSD", form_none);
  const char *jcc[16] = {"JO", "JNO", "JB",  "JNB", "JZ", "JNZ", "JNA", "JA",
                         "JS", "JNS", "JPE", "JPO", "JL", "JNL", "JNG", "JG"};
  for (int c = 0; c < 16; ++c)
    b.set(0x70 + c, jcc[c], form_jump_short);
  for (int op = 0x80; op <= 0x83; ++op)
    b.set(op, by_form, form_group1);
  b.set(0x84, "TEST", form_modrm);
  b.set(0x85, "TEST", form_modrm);
  b.set(0x86, "XCHG", form_modrm);
  b.set(0x87, "XCHG", form_modrm);
  for (int op = 0x88; op <= 0x8B; ++op)
    b.set(op, "MOV", form_modrm);
  b.set(0x8C, "MOV", form_mov_segment);
  b.set(0x8D, "LEA", form_load_address);
  b.set(0x8E, "MOV", form_mov_segment);
  b.set(0x8F, "POP", form_pop_rm);
  b.set(0x90, "NOP", form_none);
  for (int op = 0x91; op <= 0x97; ++op)
    b.set(op, "XCHG", form_xchg_acc);
  b.set(0x98, "CBW", "CWDE", form_none);
  b.set(0x99, "CWD", "CDQ", form_none);
  b.set(0x9A, "CALL", form_far_direct);
  b.set(0x9B, "WAIT", form_wait);
  b.set(0x9C, "PUSHF", "PUSHFD", form_none);
  b.set(0x9D, "POPF", "POPFD", form_none);
  b.set(0x9E, "SAHF", form_none);
  b.set(0x9F, "LAHF", form_none);
  for (int op = 0xA0; op <= 0xA3; ++op)
    b.set(op, "MOV", form_moffs);
  b.set(0xA4, "MOVSB", form_string);
  b.set(0xA5, "MOVSW", "MOVSD", form_string);
  b.set(0xA6, "CMPSB", form_string);
  b.set(0xA7, "CMPSW", "CMPSD", form_string);
  b.set(0xA8, "TEST", form_acc_imm_unsigned);
  b.set(0xA9, "TEST", form_acc_imm_unsigned);
  b.set(0xAA, "STOSB", form_string);
  b.set(0xAB, "STOSW", "STOSD", form_string);
  b.set(0xAC, "LODSB", form_string);
  b.set(0xAD, "LODSW", "LODSD", form_string);
  b.set(0xAE, "SCASB", form_string);
  b.set(0xAF, "SCASW", "SCASD", form_string);
  for (int op = 0xB0; op <= 0xBF; ++op)
    b.set(op, "MOV", form_mov_register_imm);
  b.set(0xC0, by_form, form_group2);
  b.set(0xC1, by_form, form_group2);
  b.set(0xC2, "RET", form_return_imm);
  b.set(0xC3, "RET", form_return);
  b.set(0xC4, "LES", form_les_lds);
  b.set(0xC5, "LDS", form_les_lds);
  b.set(0xC6, "MOV", form_mov_rm_imm);
  b.set(0xC7, "MOV", form_mov_rm_imm);
  b.set(0xC8, "ENTER", form_enter);
  b.set(0xC9, "LEAVE", form_none);
  b.set(0xCA, "RETF", form_return_imm);
  b.set(0xCB, "RETF", form_return);
  b.set(0xCC, "INT", form_int3);
  b.set(0xCD, "INT", form_int);
  b.set(0xCE, "INTO", form_into);
  b.set(0xCF, "IRET", form_iret);
  for (int op = 0xD0; op <= 0xD3; ++op)
    b.set(op, by_form, form_group2);
  b.set(0xD4, "AAM", form_aam_aad);
  b.set(0xD5, "AAD", form_aam_aad);
  b.set(0xD7, "XLATB", form_xlat);
  for (int op = 0xD8; op <= 0xDF; ++op)
    b.set(op, by_form, form_x87);
  b.set(0xE0, "LOOPNZ", form_loop);
  b.set(0xE1, "LOOPZ", form_loop);
  b.set(0xE2, "LOOP", form_loop);
  b.set(0xE3, "JCXZ", "JECXZ", form_loop);
  b.set(0xE4, "IN", form_in_out_port);
  b.set(0xE5, "IN", form_in_out_port);
  b.set(0xE6, "OUT", form_in_out_port);
  b.set(0xE7, "OUT", form_in_out_port);
  b.set(0xE8, "CALL", form_call_jump_near);
  b.set(0xE9, "JMP", form_call_jump_near);
  b.set(0xEA, "JMP", form_far_direct);
  b.set(0xEB, "JMP", form_jump_short);
  b.set(0xEC, "IN", form_in_out_dx);
  b.set(0xED, "IN", form_in_out_dx);
  b.set(0xEE, "OUT", form_in_out_dx);
  b.set(0xEF, "OUT", form_in_out_dx);
  b.set(0xF0, "LOCK ", form_prefix_lock);
  b.set(0xF2, by_form, form_prefix_f2);
  b.set(0xF3, by_form, form_prefix_f3);
  b.set(0xF4, "HLT", form_none);
  b.set(0xF5, "CMC", form_none);
  b.set(0xF6, by_form, form_group3);
  b.set(0xF7, by_form, form_group3);
  b.set(0xF8, "CLC", form_none);
  b.set(0xF9, "STC", form_none);
  b.set(0xFA, "CLI", form_none);
  b.set(0xFB, "STI", form_none);
  b.set(0xFC, "CLD", form_none);
  b.set(0xFD, "STD", form_none);
  b.set(0xFE, by_form, form_group45);
  b.set(0xFF, by_form, form_group45);
  return b.map;
}

constexpr Opcode_Map build_two_byte() {
  Builder b;
  b.set(0x00, by_form, form_group6);
  b.set(0x01, by_form, form_group7);
  b.set(0x02, "LAR", form_lar_lsl);
  b.set(0x03, "LSL", form_lar_lsl);
  b.set(0x06, "CLTS", form_none);
  b.set(0x08, "INVD", form_none);
  b.set(0x09, "WBINVD", form_none_no_opsize);
  b.set(0x0B, "UD2", form_none);
  b.set(0x20, "MOV", form_mov_from_cr);
  b.set(0x21, "MOV", form_mov_from_dr);
  b.set(0x22, "MOV", form_mov_to_cr);
  b.set(0x23, "MOV", form_mov_to_dr);
  b.set(0x24, "MOV", form_mov_from_tr);
  b.set(0x26, "MOV", form_mov_to_tr);
  b.set(0x30, "WRMSR", form_none);
  b.set(0x31, "RDTSC", form_none);
  b.set(0x32, "RDMSR", form_none);
  b.set(0x33, "RDPMC", form_none);
  const char *cmov[16] = {"CMOVO",  "CMOVNO", "CMOVB",  "CMOVAE", "CMOVE",  "CMOVNE",
                          "CMOVBE", "CMOVA",  "CMOVS",  "CMOVNS", "CMOVPE", "CMOVPO",
                          "CMOVL",  "CMOVGE", "CMOVLE", "CMOVG"};
  const char *jcc[16] = {"JO", "JNO", "JB",  "JNB", "JZ", "JNZ", "JNA", "JA",
                         "JS", "JNS", "JPE", "JPO", "JL", "JNL", "JNG", "JG"};
  const char *setcc[16] = {"SETO", "SETNO", "SETB",  "SETAE", "SETZ", "SETNZ", "SETBE", "SETA",
                           "SETS", "SETNS", "SETPE", "SETPO", "SETL", "SETGE", "SETLE", "SETG"};
  for (int c = 0; c < 16; ++c) {
    b.set(0x40 + c, cmov[c], form_reg_rm_full);
    b.set(0x80 + c, jcc[c], form_jcc_near);
    b.set(0x90 + c, setcc[c], form_setcc);
  }
  b.set(0x60, "PUNPCKLBW", form_mmx_dword);
  b.set(0x61, "PUNPCKLWD", form_mmx_dword);
  b.set(0x62, "PUNPCKLDQ", form_mmx_dword);
  const struct {
    int op;
    const char *name;
  } mmx[] = {{0x63, "PACKSSWB"}, {0x64, "PCMPGTB"},   {0x65, "PCMPGTW"},   {0x66, "PCMPGTD"},
             {0x67, "PACKUSWB"}, {0x68, "PUNPCKHBW"}, {0x69, "PUNPCKHWD"}, {0x6A, "PUNPCKHDQ"},
             {0x6B, "PACKSSDW"}, {0x6F, "MOVQ"},      {0x74, "PCMPEQB"},   {0x75, "PCMPEQW"},
             {0x76, "PCMPEQD"},  {0xD1, "PSRLW"},     {0xD2, "PSRLD"},     {0xD3, "PSRLQ"},
             {0xD5, "PMULLW"},   {0xD8, "PSUBUSB"},   {0xD9, "PSUBUSW"},   {0xDB, "PAND"},
             {0xDC, "PADDUSB"},  {0xDD, "PADDUSW"},   {0xDF, "PANDN"},     {0xE1, "PSRAW"},
             {0xE2, "PSRAD"},    {0xE5, "PMULHW"},    {0xE8, "PSUBSB"},    {0xE9, "PSUBSW"},
             {0xEB, "POR"},      {0xEC, "PADDSB"},    {0xED, "PADDSW"},    {0xEF, "PXOR"},
             {0xF1, "PSLLW"},    {0xF2, "PSLLD"},     {0xF3, "PSLLQ"},     {0xF5, "PMADDWD"},
             {0xF8, "PSUBB"},    {0xF9, "PSUBW"},     {0xFA, "PSUBD"},     {0xFC, "PADDB"},
             {0xFD, "PADDW"},    {0xFE, "PADDD"}};
  for (const auto &m : mmx)
    b.set(m.op, m.name, form_mmx_qword);
  b.set(0x6E, "MOVD", form_movd);
  b.set(0x7E, "MOVD", form_movd);
  b.set(0x7F, "MOVQ", form_movq_store);
  b.set(0x71, by_form, form_mmx_shift);
  b.set(0x72, by_form, form_mmx_shift);
  b.set(0x73, by_form, form_mmx_shift);
  b.set(0x77, "EMMS", form_none_no_opsize);
  b.set(0xA0, "PUSH", form_push_pop_fs_gs);
  b.set(0xA1, "POP", form_push_pop_fs_gs);
  b.set(0xA2, "CPUID", form_none);
  b.set(0xA3, "BT", form_rm_reg_full);
  b.set(0xA4, "SHLD", form_shift_double_imm);
  b.set(0xA5, "SHLD", form_shift_double_cl);
  b.set(0xA6, "CMPXCHG", form_invalid);
  b.set(0xA8, "PUSH", form_push_pop_fs_gs);
  b.set(0xA9, "POP", form_push_pop_fs_gs);
  b.set(0xAA, "RSM", form_none);
  b.set(0xAB, "BTS", form_rm_reg_full);
  b.set(0xAC, "SHRD", form_shift_double_imm);
  b.set(0xAD, "SHRD", form_shift_double_cl);
  b.set(0xAF, "IMUL", form_reg_rm_full);
  b.set(0xB0, "CMPXCHG", form_rm_reg_by_bit0);
  b.set(0xB1, "CMPXCHG", form_rm_reg_by_bit0);
  b.set(0xB2, "LSS", form_load_address);
  b.set(0xB3, "BTR", form_rm_reg_full);
  b.set(0xB4, "LFS", form_load_address);
  b.set(0xB5, "LGS", form_load_address);
  b.set(0xB6, "MOVZX", form_movzx_byte);
  b.set(0xB7, "MOVZX", form_movzx_word);
  b.set(0xBA, by_form, form_group8);
  b.set(0xBB, "BTC", form_rm_reg_full);
  b.set(0xBC, "BSF", form_reg_rm_full);
  b.set(0xBD, "BSR", form_reg_rm_full);
  b.set(0xBE, "MOVSX", form_movzx_byte);
  b.set(0xBF, "MOVSX", form_movzx_word);
  b.set(0xC0, "XADD", form_rm_reg_by_bit0);
  b.set(0xC1, "XADD", form_rm_reg_by_bit0);
  b.set(0xC7, "CMPXCHG8B", form_cmpxchg8b);
  for (int r = 0; r < 8; ++r)
    b.set(0xC8 + r, "BSWAP", form_bswap);
  return b.map;
}

} // namespace

const Opcode_Map one_byte_map = build_one_byte();
const Opcode_Map two_byte_map = build_two_byte();

} // namespace x86
