// LLVM reference disassembler and the rules by which our decode is compared with it.
#include "llvm_reference.hpp"

#include "idsl/x86_decoder.hpp"

#include <llvm-c/Disassembler.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

// Declared by hand, so the names and the empty parameter lists must match what the LLVM X86
// libraries export.
extern "C" void LLVMInitializeX86TargetInfo();
extern "C" void LLVMInitializeX86TargetMC();
extern "C" void LLVMInitializeX86Disassembler();

namespace idsl_test {

// The X86 target has to be registered before a context can be created for it, and once per process
// is enough however many objects are made. The triple decides the default size: its code16 ending
// selects 16-bit code. The printer variant set below gives the Intel syntax that parse_llvm
// expects.
Llvm_Disassembler::Llvm_Disassembler(bool code32) {
  static std::once_flag once;
  std::call_once(once, [] {
    LLVMInitializeX86TargetInfo();
    LLVMInitializeX86TargetMC();
    LLVMInitializeX86Disassembler();
  });
  ctx_ = LLVMCreateDisasm(code32 ? "i386-unknown-unknown" : "i386-unknown-unknown-code16", nullptr,
                          0, nullptr, nullptr);
  // Given together, the hex option is lost when the printer changes.
  LLVMSetDisasmOptions(ctx_, LLVMDisassembler_Option_AsmPrinterVariant);
  LLVMSetDisasmOptions(ctx_, LLVMDisassembler_Option_PrintImmHex);
}

Llvm_Disassembler::~Llvm_Disassembler() { LLVMDisasmDispose(ctx_); }

// The window must have 16 readable bytes whatever the instruction's length, because that size is
// what LLVM is told. Returns the length, or 0 with an empty text when LLVM rejects the bytes. The
// cast is there because the C interface takes a non-const pointer.
unsigned Llvm_Disassembler::decode(const std::uint8_t *window, std::uint32_t pc,
                                   std::string &text) {
  char buf[256];
  buf[0] = '\0';
  auto n = LLVMDisasmInstruction(ctx_, const_cast<std::uint8_t *>(window), 16, pc, buf, sizeof buf);
  text = n ? buf : "";
  return static_cast<unsigned>(n);
}

// Unlike the LLVM side, the caller says how many bytes are available, so a decode can run out of
// code. The flags 7 and 6 select 32-bit and 16-bit code.
Our_Decode decode_ours(const std::uint8_t *window, std::uint32_t available, std::uint32_t address,
                       bool code32) {
  Our_Decode d;
  char mnemonic[x86_mnemonic_text_size], operands[x86_operand_text_size];
  disassemble_instruction(window, available, address, code32 ? 7 : 6, &d.length, &d.kind, &d.value,
                          mnemonic, operands, nullptr);
  d.mnemonic = mnemonic;
  d.operands = operands;
  return d;
}

std::string hex_bytes(const std::uint8_t *bytes, std::size_t n) {
  std::string out;
  // Room for a blank, two digits and the terminator. The first byte gets no blank, so 55 8B comes
  // out as "55 8B".
  char two[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, i ? " %02X" : "%02X", bytes[i]);
    out += two;
  }
  return out;
}

namespace {

std::string lower(std::string s) {
  for (char &c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One operand in a form both syntaxes can be brought to, with names in lower case. The type
// decides which fields count: name for reg, value for imm, far_seg and value for far, and the
// size, segment, base, index, scale and displacement for mem.
struct Operand {
  enum Type { reg, imm, mem, far } type = reg;
  std::string name; // register
  std::uint32_t value = 0;
  std::string size, seg, base, index;
  int scale = 1;
  std::uint32_t disp = 0;
  std::uint32_t far_seg = 0;
};

bool parse_number(std::string t, bool ours, std::uint32_t &v) {
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.erase(0, 1);
  }
  // A number must start with a digit. This keeps the register AH from being read as the
  // hexadecimal number A, and lets callers use a failure as a sign that the text is a name.
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0])))
    return false;
  unsigned long long x = 0;
  char *end = nullptr;
  if (ours) {
    // Our text marks hexadecimal with a trailing H and is decimal otherwise, so 10H is 16 and 10
    // is ten. LLVM's text carries a 0x prefix, which base 0 recognises.
    if (t.back() == 'H' || t.back() == 'h') {
      t.pop_back();
      x = std::strtoull(t.c_str(), &end, 16);
    } else {
      x = std::strtoull(t.c_str(), &end, 10);
    }
  } else {
    x = std::strtoull(t.c_str(), &end, 0);
  }
  // Something left after the digits means the text is not a number, and v stays unchanged.
  if (!end || *end)
    return false;
  // Negation is modulo 2^32, so -0x8 becomes FFFFFFF8H and compares equal to the same displacement
  // written unsigned.
  v = static_cast<std::uint32_t>(neg ? 0 - x : x);
  return true;
}

// Memory term list "[a + b*c - d]" (LLVM) or "[A+B*4-D]" (ours).
bool parse_memory(const std::string &inside, bool ours, Operand &op) {
  std::string term;
  char sign = '+';
  // Handles the term that has just ended with the sign in front of it, then remembers the sign for
  // the next one. For "eax + 4*ecx - 0x8" this gives base eax, index ecx with scale 4, and
  // displacement FFFFFFF8H.
  auto flush = [&](char next_sign) {
    std::string t;
    for (char c : term)
      if (c != ' ')
        t += c;
    term.clear();
    if (!t.empty()) {
      std::uint32_t v;
      auto star = t.find('*');
      if (star != std::string::npos) {
        std::string a = t.substr(0, star), b = t.substr(star + 1);
        // LLVM writes 4*ecx and our text ECX*4, so the side that starts with a digit is taken as
        // the scale.
        std::string r = std::isdigit(static_cast<unsigned char>(a[0])) ? b : a;
        std::string s = std::isdigit(static_cast<unsigned char>(a[0])) ? a : b;
        op.index = lower(r);
        op.scale = std::atoi(s.c_str());
      } else if (parse_number(t, ours, v)) {
        op.disp += sign == '-' ? 0 - v : v;
      } else if (op.base.empty()) {
        op.base = lower(t);
      } else {
        // A second register without a factor is an index with scale 1.
        op.index = lower(t);
        op.scale = 1;
      }
    }
    sign = next_sign;
  };
  for (char c : inside) {
    if (c == '+' || c == '-')
      flush(c);
    else
      term += c;
  }
  // The last term has no sign after it, so it has to be flushed here or it would be lost.
  flush('+');
  // LLVM prints eiz where the encoding has an index byte but no index register. It adds nothing to
  // the address, so it is removed before the comparison.
  if (op.index == "eiz" || op.index == "riz") {
    op.index.clear();
    op.scale = 1;
  }
  if (op.base == "eiz")
    op.base.clear();
  return true;
}

bool parse_operand(std::string t, bool ours, Operand &op) {
  while (!t.empty() && t.front() == ' ')
    t.erase(0, 1);
  while (!t.empty() && t.back() == ' ')
    t.pop_back();
  auto lb = t.find('[');
  if (lb != std::string::npos) {
    op.type = Operand::mem;
    std::string head = lower(t.substr(0, lb));
    // From "dword ptr fs:" the part before " ptr " becomes the size, and the five characters are
    // skipped to leave "fs:" for the segment.
    auto ptr = head.find(" ptr ");
    if (ptr != std::string::npos) {
      op.size = head.substr(0, ptr);
      head = head.substr(ptr + 5);
    }
    auto colon = head.find(':');
    if (colon != std::string::npos)
      op.seg = head.substr(0, colon);
    auto rb = t.find(']', lb);
    if (rb == std::string::npos)
      return false;
    return parse_memory(t.substr(lb + 1, rb - lb - 1), ours, op);
  }
  // Brackets were dealt with first, so a colon left here separates the segment and offset of a far
  // pointer.
  auto colon = t.find(':');
  if (colon != std::string::npos) {
    op.type = Operand::far;
    return parse_number(t.substr(0, colon), ours, op.far_seg) &&
           parse_number(t.substr(colon + 1), ours, op.value);
  }
  if (parse_number(t, ours, op.value)) {
    op.type = Operand::imm;
    return true;
  }
  // What is neither memory, far pointer nor number is taken as a register name. Odd text therefore
  // does not fail here but shows up later as a difference.
  op.type = Operand::reg;
  op.name = lower(t);
  return true;
}

std::vector<std::string> split(const std::string &s, const std::string &sep) {
  std::vector<std::string> out;
  // An empty text has no parts, not one empty part; an instruction without operands would
  // otherwise count one. The separator must not be empty, or the search would never advance.
  if (s.empty())
    return out;
  std::size_t pos = 0;
  for (;;) {
    auto next = s.find(sep, pos);
    out.push_back(s.substr(pos, next - pos));
    if (next == std::string::npos)
      break;
    pos = next + sep.size();
  }
  return out;
}

struct Parsed {
  std::vector<std::string> prefixes;
  std::string mnemonic;
  std::vector<Operand> operands;
  bool ok = true;
};

Parsed parse_llvm(const std::string &text) {
  Parsed p;
  std::vector<std::string> words;
  for (auto &w : split(text, "\t"))
    if (!w.empty())
      words.push_back(w);
  std::size_t i = 0;
  // LLVM separates prefixes, mnemonic and operands by tabs and starts with one, which is why empty
  // words were dropped. A text with nothing but prefixes is marked as not understood.
  while (i < words.size() && (words[i] == "rep" || words[i] == "repne" || words[i] == "lock"))
    p.prefixes.push_back(words[i++]);
  if (i >= words.size()) {
    p.ok = false;
    return p;
  }
  p.mnemonic = words[i++];
  if (i < words.size())
    for (auto &o : split(words[i], ", ")) {
      Operand op;
      // The &= keeps an earlier failure when a later operand parses well.
      p.ok &= parse_operand(o, false, op);
      p.operands.push_back(op);
    }
  return p;
}

Parsed parse_ours(const std::string &mnemonic, const std::string &operands) {
  Parsed p;
  auto words = split(mnemonic, " ");
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    const std::string &w = words[i];
    // The words before the last are prefixes. REPNZ and LOCK get LLVM's names, and the rest become
    // rep, so REP and REPZ are not told apart.
    p.prefixes.push_back(w == "REPNZ" ? "repne" : w == "LOCK" ? "lock" : "rep");
  }
  p.mnemonic = words.empty() ? "" : words.back();
  for (auto &o : split(operands, ",")) {
    Operand op;
    p.ok &= parse_operand(o, true, op);
    p.operands.push_back(op);
  }
  return p;
}

// Maps our mnemonics to LLVM's where they differ in more than case. Names that are missing here
// are compared in lower case.
const std::map<std::string, std::string> &mnemonic_map() {
  static const std::map<std::string, std::string> m = {
      {"JZ", "je"},         {"JNZ", "jne"},         {"JNB", "jae"},       {"JNA", "jbe"},
      {"JNL", "jge"},       {"JNG", "jle"},         {"JPE", "jp"},        {"JPO", "jnp"},
      {"SETZ", "sete"},     {"SETNZ", "setne"},     {"SETPE", "setp"},    {"SETPO", "setnp"},
      {"CMOVPE", "cmovp"},  {"CMOVPO", "cmovnp"},   {"LOOPZ", "loope"},   {"LOOPNZ", "loopne"},
      {"PUSHA", "pushaw"},  {"POPA", "popaw"},      {"PUSHAD", "pushal"}, {"POPAD", "popal"},
      {"SGDT", "sgdtd"},    {"SIDT", "sidtd"},      {"LGDT", "lgdtd"},    {"LIDT", "lidtd"},
      {"FCOMIP", "fcompi"}, {"FUCOMIP", "fucompi"}, {"ADD??", "add"},     {"OR??", "or"},
      {"ADC??", "adc"},     {"SBB??", "sbb"},       {"AND??", "and"},     {"SUB??", "sub"},
      {"XOR??", "xor"},     {"CMP??", "cmp"},
  };
  return m;
}

// Used when LLVM has split off a WAIT: our decode reads the pair as one instruction with the
// waiting name, while LLVM names the rest by its non-waiting form.
const std::map<std::string, std::string> waiting_names = {
    {"FSTENV", "fnstenv"}, {"FSTCW", "fnstcw"}, {"FSAVE", "fnsave"},
    {"FSTSW", "fnstsw"},   {"FCLEX", "fnclex"}, {"FINIT", "fninit"}};

// Register class and number, for comparisons that ignore width.
int gp_number(const std::string &r) {
  static const char *names[3][8] = {{"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"},
                                    {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"},
                                    {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"}};
  // Starting at row 1 leaves out the byte registers, so al gives -1 and cannot pass for eax, while
  // ax and eax both give 0.
  for (int w = 1; w < 3; ++w)
    for (int i = 0; i < 8; ++i)
      if (r == names[w][i])
        return i;
  return -1;
}

int width_of_register(const std::string &r) {
  static const std::set<std::string> r8 = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
  static const std::set<std::string> r16 = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
  static const std::set<std::string> r32 = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
  if (r8.count(r))
    return 8;
  if (r16.count(r))
    return 16;
  if (r32.count(r))
    return 32;
  // Segment, control and floating-point registers have no width here; the caller takes 0 as a
  // reason to look at the next operand.
  return 0;
}

// Shifting a 32-bit value by 32 is undefined, hence the separate case. For 8 bits the mask is FFH.
std::uint32_t mask_of(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

struct Prefix_Info {
  bool opsize = false, addrsize = false;
  std::size_t count = 0;
};

// Finds the opcode behind the prefixes: for 66 67 8E 10 both flags are set and count is 2. A
// repeated size prefix sets its flag once and does not switch it back.
Prefix_Info scan_prefixes(const std::uint8_t *w) {
  Prefix_Info p;
  for (std::size_t i = 0; i < 15; ++i) {
    switch (w[i]) {
    case 0x66:
      p.opsize = true;
      break;
    case 0x67:
      p.addrsize = true;
      break;
    case 0x26:
    case 0x2E:
    case 0x36:
    case 0x3E:
    case 0x64:
    case 0x65:
    case 0xF0:
    case 0xF2:
    case 0xF3:
    // WAIT is an instruction of its own, but counts as a prefix here because our decode joins it
    // to the escape that follows.
    case 0x9B:
      break;
    default:
      p.count = i;
      return p;
    }
  }
  p.count = 15;
  return p;
}

} // namespace

// Returns nothing on agreement and a description of the first difference otherwise. Lengths and
// prefixes are settled first, then mnemonics, then both operand lists are brought to a common
// shape, and last they are compared pair by pair.
std::optional<std::string> compare_with_llvm(const std::uint8_t *window, std::uint32_t address,
                                             bool code32, const Our_Decode &ours,
                                             Llvm_Disassembler &llvm) {
  std::string text;
  unsigned len = llvm.decode(window, address, text);
  // Captures by reference, so the message shows LLVM's text and length as they stand at the
  // failure, also after a second decode below.
  auto fail = [&](const std::string &why) {
    return std::optional<std::string>(hex_bytes(window, ours.length) + ": ours \"" + ours.mnemonic +
                                      " " + ours.operands + "\" (" + std::to_string(ours.length) +
                                      "), llvm \"" + text + "\" (" + std::to_string(len) +
                                      "): " + why);
  };
  Parsed mine = parse_ours(ours.mnemonic, ours.operands);
  std::string our_name = mine.mnemonic;

  // LLVM answers LOCK, and WAIT before an escape, with the prefix alone.
  std::uint32_t skip = 0;
  if (len == 1 && ours.length > 1 && (text == "\tlock" || text == "\twait")) {
    bool lock = text == "\tlock";
    // LLVM reads 16 bytes, so decoding at window + 1 would go one past the window. The copy
    // supplies a zero as the last byte.
    std::uint8_t shifted[16] = {};
    std::memcpy(shifted, window + 1, 15);
    skip = 1;
    len = llvm.decode(shifted, address + 1, text);
    if (len == 0)
      return fail("LLVM rejects what follows the prefix");
    // Counts the prefix again, so the total can be compared with our length.
    len += 1;
    if (lock) {
      if (mine.prefixes.empty() || mine.prefixes.back() != "lock")
        return fail("LLVM has a lock prefix ours does not show");
      // Ours shows the lock inside its mnemonic while LLVM's new text no longer has it, so it is
      // taken off before the prefixes are compared.
      mine.prefixes.pop_back();
    } else {
      auto w = waiting_names.find(our_name);
      if (w != waiting_names.end())
        our_name = w->second;
    }
  }
  // Test registers (0F 24, 0F 26), which LLVM rejects.
  {
    Prefix_Info p = scan_prefixes(window);
    // These are accepted without further comparison, since there is no reference to hold them
    // against.
    if (len == 0 && window[p.count] == 0x0F &&
        (window[p.count + 1] == 0x24 || window[p.count + 1] == 0x26))
      return std::nullopt;
  }
  if (len == 0)
    return fail("LLVM rejects it");
  if (len != ours.length)
    return fail("lengths differ");
  Parsed ref = parse_llvm(text);
  if (!ref.ok || !mine.ok)
    return fail("operand text not understood");
  if (ref.prefixes != mine.prefixes)
    return fail("prefixes differ");

  // Starts behind a split-off prefix, so op1 and op2 are the opcode bytes of the instruction LLVM
  // last decoded.
  Prefix_Info pre = scan_prefixes(window + skip);
  // A 66 prefix switches to the other size: 32-bit code has 32-bit operands without it, 16-bit
  // code with it. The address size follows 67 in the same way.
  bool op32 = code32 != pre.opsize;
  bool addr32 = code32 != pre.addrsize;
  std::uint8_t op1 = window[skip + pre.count];
  std::uint8_t op2 = window[skip + pre.count + 1];
  bool two_byte = op1 == 0x0F;

  // Mnemonic.
  std::string expect;
  auto m = mnemonic_map().find(our_name);
  if (m != mnemonic_map().end()) {
    expect = m->second;
    // Replaces only the last letter, as from sgdtd to sgdtw.
    if (ours.kind == 19 && !op32)
      expect.back() = 'w';
  } else if (our_name == "IRET") {
    expect = op32 ? "iretd" : "iret";
  } else if (our_name == "INT" && ours.kind == 9 && ours.value == 3 && op1 == 0xCC) {
    expect = "int3";
    // LLVM's int3 has no operand, so our 3 is dropped. The two-byte form CD 03 does not come here,
    // because op1 must be CC.
    mine.operands.clear();
  } else if ((ours.kind == 26 || ours.kind == 8) && !two_byte) {
    expect = ours.kind == 26 ? "lcall" : "ljmp";
  } else if ((ours.kind == 25 || ours.kind == 7) && !op32) {
    expect = ours.kind == 25 ? "lcall" : "ljmp";
  } else {
    expect = lower(our_name);
  }
  // LLVM 14 names 98 and 99 in 16-bit code by their 32-bit forms; 16-bit operand size is
  // CBW and CWD.
  if (!code32 && !pre.opsize && !two_byte && (op1 == 0x98 || op1 == 0x99) &&
      ref.mnemonic == (op1 == 0x98 ? "cwde" : "cdq"))
    ref.mnemonic = expect;
  if (expect != ref.mnemonic)
    return fail("mnemonics differ");

  // Operand normalising.
  static const std::set<std::string> string_ops = {
      "MOVSB", "MOVSW", "MOVSD", "CMPSB", "CMPSW", "CMPSD", "STOSB", "STOSW",
      "STOSD", "LODSB", "LODSW", "LODSD", "SCASB", "SCASW", "SCASD", "INSB",
      "INSW",  "INSD",  "OUTSB", "OUTSW", "OUTSD", "XLATB"};
  // LLVM spells out the implied operands of these. Clearing its list alone means that ours must
  // show none, or the counts differ below.
  if (string_ops.count(our_name))
    ref.operands.clear();
  // For shifts by one our text shows the 1 and LLVM may leave it out.
  if (!two_byte && (op1 == 0xD0 || op1 == 0xD1) && mine.operands.size() == 2 &&
      mine.operands[1].type == Operand::imm && mine.operands[1].value == 1 &&
      ref.operands.size() == 1)
    mine.operands.pop_back();
  // LLVM repeats the register, as in "imul eax, eax, 0x5" for our "IMUL EAX,5". The copy is
  // dropped only if both names are equal, so a true three-operand form is still checked in full.
  if (our_name == "IMUL" && mine.operands.size() == 2 && ref.operands.size() == 3 &&
      ref.operands[0].type == Operand::reg && ref.operands[1].type == Operand::reg &&
      ref.operands[0].name == ref.operands[1].name)
    ref.operands.erase(ref.operands.begin() + 1);
  // LLVM prints a direct far pointer as two immediates, segment first. They are joined into one
  // operand to match our segment:offset form.
  if ((ours.kind == 26 || ours.kind == 8) && ref.operands.size() == 2 &&
      ref.operands[0].type == Operand::imm && ref.operands[1].type == Operand::imm) {
    Operand far;
    far.type = Operand::far;
    far.far_seg = ref.operands[0].value;
    far.value = ref.operands[1].value;
    ref.operands = {far};
  }
  if (mine.operands.size() != ref.operands.size())
    return fail("operand counts differ");
  if (our_name == "XCHG" && mine.operands.size() == 2) {
    // The order of XCHG operands has no meaning, so both lists are sorted. A tilde sorts after the
    // lower-case names, which puts memory last.
    auto key = [](const Operand &o) { return o.type == Operand::reg ? o.name : std::string("~"); };
    if (key(mine.operands[0]) > key(mine.operands[1]))
      std::swap(mine.operands[0], mine.operands[1]);
    if (key(ref.operands[0]) > key(ref.operands[1]))
      std::swap(ref.operands[0], ref.operands[1]);
  }

  // Named deliberate differences.
  bool size_differs_by_design = (our_name == "BOUND") || (our_name == "INVLPG") ||
                                (!two_byte && (op1 == 0x8C || op1 == 0x8E));
  static const std::set<std::string> no_size_in_llvm = {"LEA", "LES",  "LDS",  "LSS",  "LFS",
                                                        "LGS", "SGDT", "SIDT", "LGDT", "LIDT"};
  // Forgives a size word that ours has and LLVM lacks. If LLVM does print one, the sizes are still
  // compared.
  bool ours_size_dropped = no_size_in_llvm.count(our_name) || ours.kind == 7 || ours.kind == 25;
  bool width_differs_by_design =
      ((our_name == "SLDT" || our_name == "STR" || our_name == "SMSW") && two_byte) ||
      (two_byte && !op32 && (op2 == 0xB7 || op2 == 0xBF)) ||
      // LAR and LSL: the register source is r32 (the selector is its low word); LLVM shows
      // the 16-bit name.
      (two_byte && (op2 == 0x02 || op2 == 0x03));

  // Width for immediates: the first general register or sized memory operand.
  int width = 32;
  // The two sides may write one immediate as 0FFH and -0x1. Cut to the 8 bits of al they are
  // equal; at 32 bits they would not be.
  for (const Operand &o : ref.operands) {
    if (o.type == Operand::reg && width_of_register(o.name)) {
      width = width_of_register(o.name);
      break;
    }
    if (o.type == Operand::mem && !o.size.empty()) {
      width = o.size == "byte" ? 8 : o.size == "word" ? 16 : 32;
      break;
    }
  }
  std::uint32_t disp_mask = addr32 ? 0xFFFFFFFFu : 0xFFFFu;
  bool relative = ours.kind == 4 || ours.kind == 22;

  for (std::size_t i = 0; i < mine.operands.size(); ++i) {
    Operand &a = mine.operands[i];
    Operand &b = ref.operands[i];
    if (relative && a.type == Operand::imm && b.type == Operand::imm) {
      // Our operand is the target, LLVM's the displacement: 401000H + 2 + 10H = 401012H for a
      // two-byte jump. The sum wraps at 32 bits like the target itself.
      if (a.value != address + ours.length + b.value)
        return fail("branch targets differ");
      if (ours.value != b.value)
        return fail("branch value is not LLVM's displacement");
      continue;
    }
    if (a.type != b.type)
      return fail("operand kinds differ at " + std::to_string(i));
    switch (a.type) {
    case Operand::reg:
      // With a width difference by design ax matches eax, but ax still does not match ecx.
      if (a.name != b.name && !(width_differs_by_design && gp_number(a.name) >= 0 &&
                                gp_number(a.name) == gp_number(b.name)))
        return fail("registers differ at " + std::to_string(i));
      break;
    case Operand::imm: {
      int bits = width;
      // These have no operand that gives a width, so the encoded sizes are set by hand: 16 bits
      // for RET, and 16 then 8 for ENTER.
      if (our_name == "RET" || our_name == "RETF")
        bits = 16;
      else if (our_name == "ENTER")
        bits = i == 0 ? 16 : 8;
      if ((a.value & mask_of(bits)) != (b.value & mask_of(bits)))
        return fail("immediates differ at " + std::to_string(i));
      break;
    }
    case Operand::far:
      if (((a.far_seg ^ b.far_seg) & 0xFFFF) || a.value != b.value)
        return fail("far pointers differ");
      if (ours.value != a.value)
        return fail("far value is not the offset");
      break;
    case Operand::mem: {
      bool a_abs = a.base.empty() && a.index.empty();
      bool b_abs = b.base.empty() && b.index.empty();
      // DS is the default for an address without registers, so naming it changes nothing. With a
      // base register it may be a real override and is kept.
      if (a_abs && a.seg == "ds")
        a.seg.clear();
      if (b_abs && b.seg == "ds")
        b.seg.clear();
      // The scale counts only with an index, and displacements are compared in the address size,
      // so FFFEH and -2 agree in 16-bit addressing.
      if (a.seg != b.seg || a.base != b.base || a.index != b.index ||
          (!a.index.empty() && a.scale != b.scale) || ((a.disp ^ b.disp) & disp_mask))
        return fail("memory operands differ at " + std::to_string(i));
      // The decoded value is checked only against a displacement that is not zero.
      if (b.disp & disp_mask) {
        if ((ours.value ^ b.disp) & disp_mask)
          return fail("value is not the displacement");
      }
      if (a.size != b.size && !size_differs_by_design && !(ours_size_dropped && b.size.empty()))
        return fail("size words differ at " + std::to_string(i));
      break;
    }
    }
  }
  return std::nullopt;
}

} // namespace idsl_test
