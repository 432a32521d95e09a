// Floating-point escape opcodes D8-DF.
#include "x86_decoder_state.hpp"

namespace x86 {
namespace {

// Decodes the opcodes D8 to DF by table lookup. form_x87 reads the ModRM byte and turns opcode and
// reg into a row from 0 to 63, which indexes one table for memory operands and another for
// register operands. A register row's pattern then decides how rm is used: as a stack register
// number, as a value that must match, or as an index into more names. Encodings without a name are
// abandoned. A wait seen earlier picks the waiting spelling where the two differ.
struct Memory_Form {
  const char *plain;
  const char *waiting;
  int size;
};

// Fills both spellings with one name, for rows where a preceding wait changes nothing.
#define SAME(name, size)                                                                           \
  { name, name, size }
// Eight rows per opcode in order of reg, so a row's place is its meaning and none may be dropped
// or moved. DD /7 is row 5 * 8 + 7 = 47, FNSTSW. A null name marks an encoding that form_x87
// abandons.
constexpr Memory_Form memory_forms[64] = {
    // D8
    SAME("FADD", size_dword),
    SAME("FMUL", size_dword),
    SAME("FCOM", size_dword),
    SAME("FCOMP", size_dword),
    SAME("FSUB", size_dword),
    SAME("FSUBR", size_dword),
    SAME("FDIV", size_dword),
    SAME("FDIVR", size_dword),
    // D9
    SAME("FLD", size_dword),
    SAME(nullptr, 0),
    SAME("FST", size_dword),
    SAME("FSTP", size_dword),
    SAME("FLDENV", size_none),
    SAME("FLDCW", size_word),
    {"FNSTENV", "FSTENV", size_none},
    {"FNSTCW", "FSTCW", size_word},
    // DA
    SAME("FIADD", size_dword),
    SAME("FIMUL", size_dword),
    SAME("FICOM", size_dword),
    SAME("FICOMP", size_dword),
    SAME("FISUB", size_dword),
    SAME("FISUBR", size_dword),
    SAME("FIDIV", size_dword),
    SAME("FIDIVR", size_dword),
    // DB
    SAME("FILD", size_dword),
    SAME(nullptr, 0),
    SAME("FIST", size_dword),
    SAME("FISTP", size_dword),
    SAME(nullptr, 0),
    SAME("FLD", size_tbyte),
    SAME(nullptr, 0),
    SAME("FSTP", size_tbyte),
    // DC
    SAME("FADD", size_qword),
    SAME("FMUL", size_qword),
    SAME("FCOM", size_qword),
    SAME("FCOMP", size_qword),
    SAME("FSUB", size_qword),
    SAME("FSUBR", size_qword),
    SAME("FDIV", size_qword),
    SAME("FDIVR", size_qword),
    // DD
    SAME("FLD", size_qword),
    SAME(nullptr, 0),
    SAME("FST", size_qword),
    SAME("FSTP", size_qword),
    SAME("FRSTOR", size_none),
    SAME(nullptr, 0),
    {"FNSAVE", "FSAVE", size_none},
    {"FNSTSW", "FSTSW", size_word},
    // DE
    SAME("FIADD", size_word),
    SAME("FIMUL", size_word),
    SAME("FICOM", size_word),
    SAME("FICOMP", size_word),
    SAME("FISUB", size_word),
    SAME("FISUBR", size_word),
    SAME("FIDIV", size_word),
    SAME("FIDIVR", size_word),
    // DF
    SAME("FILD", size_word),
    SAME(nullptr, 0),
    SAME("FIST", size_word),
    SAME("FISTP", size_word),
    SAME("FBLD", size_tbyte),
    SAME("FILD", size_qword),
    SAME("FBSTP", size_tbyte),
    SAME("FISTP", size_qword)};
#undef SAME

// Register forms: operand pattern and mnemonic per row.
enum Pattern { invalid_row, st_sti, sti, sti_st, only_r0, only_r1, special, fnstsw_ax };

// The name is null for invalid_row, special and fnstsw_ax, whose handling in x87_register_form
// doesn't read it.
struct Register_Form {
  Pattern pattern;
  const char *name;
};

// Indexed like memory_forms. In the DC and DE groups the subtract and divide names are swapped
// against D8: reg 4 is FSUB under D8 but FSUBR under DC, because the destination is ST(i) there.
constexpr Register_Form register_forms[64] = {
    // D8
    {st_sti, "FADD"},
    {st_sti, "FMUL"},
    {sti, "FCOM"},
    {sti, "FCOMP"},
    {st_sti, "FSUB"},
    {st_sti, "FSUBR"},
    {st_sti, "FDIV"},
    {st_sti, "FDIVR"},
    // D9
    {sti, "FLD"},
    {sti, "FXCH"},
    {only_r0, "FNOP"},
    {invalid_row, nullptr},
    {special, nullptr},
    {special, nullptr},
    {special, nullptr},
    {special, nullptr},
    // DA
    {st_sti, "FCMOVB"},
    {st_sti, "FCMOVE"},
    {st_sti, "FCMOVBE"},
    {st_sti, "FCMOVU"},
    {invalid_row, nullptr},
    {only_r1, "FUCOMPP"},
    {invalid_row, nullptr},
    {invalid_row, nullptr},
    // DB
    {st_sti, "FCMOVNB"},
    {st_sti, "FCMOVNE"},
    {st_sti, "FCMOVNBE"},
    {st_sti, "FCMOVNU"},
    {special, nullptr},
    {st_sti, "FUCOMI"},
    {st_sti, "FCOMI"},
    {invalid_row, nullptr},
    // DC
    {sti_st, "FADD"},
    {sti_st, "FMUL"},
    {invalid_row, nullptr},
    {invalid_row, nullptr},
    {sti_st, "FSUBR"},
    {sti_st, "FSUB"},
    {sti_st, "FDIVR"},
    {sti_st, "FDIV"},
    // DD
    {sti, "FFREE"},
    {invalid_row, nullptr},
    {sti, "FST"},
    {sti, "FSTP"},
    {sti, "FUCOM"},
    {sti, "FUCOMP"},
    {invalid_row, nullptr},
    {invalid_row, nullptr},
    // DE
    {sti_st, "FADDP"},
    {sti_st, "FMULP"},
    {invalid_row, nullptr},
    {only_r1, "FCOMPP"},
    {sti_st, "FSUBRP"},
    {sti_st, "FSUBP"},
    {sti_st, "FDIVRP"},
    {sti_st, "FDIVP"},
    // DF
    {invalid_row, nullptr},
    {invalid_row, nullptr},
    {invalid_row, nullptr},
    {invalid_row, nullptr},
    {fnstsw_ax, nullptr},
    {st_sti, "FUCOMIP"},
    {st_sti, "FCOMIP"},
    {invalid_row, nullptr}};

// Special rows without operands, by r: D9 /4 to /7, then DB /4.
const char *const special_d9[4][8] = {
    {"FCHS", "FABS", nullptr, nullptr, "FTST", "FXAM", nullptr, nullptr},
    {"FLD1", "FLDL2T", "FLDL2E", "FLDPI", "FLDLG2", "FLDLN2", "FLDZ", nullptr},
    {"F2XM1", "FYL2X", "FPTAN", "FPATAN", "FXTRACT", "FPREM1", "FDECSTP", "FINCSTP"},
    {"FPREM", "FYL2XP1", "FSQRT", "FSINCOS", "FRNDINT", "FSCALE", "FSIN", "FCOS"}};

// Expects a row marked special: 12 to 15 for D9, or 28 for DB /4. A null result means that this rm
// has no instruction.
const char *special_name(const Decoder &d, int row) {
  if (row >= 12 && row <= 15)
    return special_d9[row - 12][d.rm];
  // DB /4
  if (d.rm == 2)
    return d.wait_seen ? "FCLEX" : "FNCLEX";
  // Under DB /4 just rm 2 and 3 have names; other values fall through to null.
  if (d.rm == 3)
    return d.wait_seen ? "FINIT" : "FNINIT";
  return nullptr;
}

// Puts the stack register number between two pieces of text: rm 3 with "ST,ST(" and ")" gives
// "ST,ST(3)".
void write_stack_register(Decoder &d, const char *before, const char *after) {
  d.text(before);
  d.format_decimal(d.rm);
  d.text(after);
}

// Checks that can fail come before emit_mnemonic, so a rejected encoding gets no mnemonic from
// here.
void x87_register_form(Decoder &d, int row) {
  d.kind = kind_x87_register;
  const Register_Form &f = register_forms[row];
  switch (f.pattern) {
  case invalid_row:
    return d.abandon();
  case st_sti:
    d.emit_mnemonic(f.name);
    write_stack_register(d, "ST,ST(", ")");
    break;
  case sti:
    d.emit_mnemonic(f.name);
    write_stack_register(d, "ST(", ")");
    break;
  case sti_st:
    d.emit_mnemonic(f.name);
    write_stack_register(d, "ST(", "),ST");
    break;
  case only_r0:
  case only_r1:
    // One rm value is valid for each of these patterns. DE D9 has reg 3 and rm 1, so it is row 51,
    // FCOMPP; the same row with another rm is abandoned.
    if (d.rm != (f.pattern == only_r0 ? 0 : 1))
      return d.abandon();
    d.emit_mnemonic(f.name);
    break;
  case special: {
    const char *name = special_name(d, row);
    if (!name)
      return d.abandon();
    d.emit_mnemonic(name);
    break;
  }
  case fnstsw_ax:
    // The AX form exists for rm 0 alone, the byte pair DF E0.
    if (d.rm != 0)
      return d.abandon();
    d.emit_mnemonic(d.wait_seen ? "FSTSW" : "FNSTSW");
    d.text("AX");
    break;
  }
}

} // namespace

// The opcode must lie in D8 to DF, or the row would leave the 64-entry tables. An operand-size
// prefix is refused before the ModRM byte is decoded.
void form_x87(Decoder &d, Ahead ahead) {
  if (d.opsize_prefix)
    return d.abandon();
  d.decode_modrm(true, layout_rm, ahead);
  // Needs decode_modrm to have run, since reg comes from it. D9 /5 gives 1 * 8 + 5 = 13.
  int row = (d.opcode - 0xD8) * 8 + d.reg;
  // mod 3 names a register; the other three values address memory.
  if (d.mod == 3) {
    x87_register_form(d, row);
    return;
  }
  const Memory_Form &f = memory_forms[row];
  const char *name = d.wait_seen ? f.waiting : f.plain;
  if (!name)
    return d.abandon();
  // The mnemonic is emitted before the operand, and mem_size is set before the operand is
  // formatted.
  d.emit_mnemonic(name);
  d.kind = kind_x87_memory;
  d.mem_size = f.size;
  d.format_memory_operand();
}

} // namespace x86
