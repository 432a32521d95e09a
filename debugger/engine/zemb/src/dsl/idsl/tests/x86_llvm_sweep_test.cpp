// Differential sweep: every opcode, ModRM and SIB form under common prefix sets, in 32- and
// 16-bit code; wherever our decoder says valid, LLVM must agree under the comparison rules, and
// wherever LLVM decodes what ours rejects, the form must be on the reviewed list below.
#include "llvm_reference.hpp"

#include "idsl/x86_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using namespace idsl_test;

namespace {

// ---- Forms LLVM decodes and ours rejects ----

// A window our decoder rejects and LLVM decodes.
struct Rejected {
  const std::uint8_t *window = nullptr; // 16 bytes
  bool code32 = true;
  std::size_t prefixes = 0; // prefix bytes before the opcode (a WAIT before an escape included)
  bool lock = false, rep = false, segment = false, opsize = false, addrsize = false;
  bool two_byte = false;
  std::uint8_t op = 0, modrm = 0, next = 0; // next: the byte after the ModRM position
  int mod = 0, reg = 0, rm = 0;
  std::string llvm;
};

bool is_segment(std::uint8_t b) {
  return b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65;
}

bool is_prefix(std::uint8_t b) {
  return is_segment(b) || b == 0x66 || b == 0x67 || b == 0xF0 || b == 0xF2 || b == 0xF3 ||
         b == 0x9B;
}

// W is a 16-byte window.
Rejected describe(const std::uint8_t *w, bool code32) {
  Rejected r;
  r.window = w;
  r.code32 = code32;
  auto at = [w](std::size_t k) { return k < 16 ? w[k] : std::uint8_t{0}; };
  std::size_t i = 0;
  while (i < 15 && is_prefix(w[i])) {
    std::uint8_t b = w[i++];
    r.lock |= b == 0xF0;
    r.rep |= b == 0xF2 || b == 0xF3;
    r.opsize |= b == 0x66;
    r.addrsize |= b == 0x67;
    r.segment |= is_segment(b);
  }
  r.prefixes = i;
  r.two_byte = at(i) == 0x0F;
  std::size_t o = r.two_byte ? i + 1 : i;
  r.op = at(o);
  r.modrm = at(o + 1);
  r.next = at(o + 2);
  r.mod = r.modrm >> 6;
  r.reg = (r.modrm >> 3) & 7;
  r.rm = r.modrm & 7;
  return r;
}

// Ours on the window with the prefix bytes in DROP removed.
Our_Decode without(const Rejected &r, std::initializer_list<std::uint8_t> drop) {
  std::uint8_t w[16];
  std::size_t n = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    bool dropped = i < r.prefixes && std::find(drop.begin(), drop.end(), r.window[i]) != drop.end();
    if (!dropped)
      w[n++] = r.window[i];
  }
  while (n < 16)
    w[n++] = 0x90;
  return decode_ours(w, 16, 0x401000, r.code32);
}

bool valid(const Our_Decode &d) { return d.kind != kind_invalid; }

std::string last_word(const std::string &s) {
  auto p = s.rfind(' ');
  return p == std::string::npos ? s : s.substr(p + 1);
}

bool one_of(const std::string &s, std::initializer_list<const char *> names) {
  for (const char *n : names)
    if (s == n)
      return true;
  return false;
}

bool string_op(const std::string &m) {
  return one_of(m, {"MOVSB", "MOVSW", "MOVSD", "CMPSB", "CMPSW", "CMPSD", "STOSB",
                    "STOSW", "STOSD", "LODSB", "LODSW", "LODSD", "SCASB", "SCASW",
                    "SCASD", "INSB",  "INSW",  "INSD",  "OUTSB", "OUTSW", "OUTSD"});
}

bool llvm_says(const Rejected &r, const char *word) {
  return r.llvm.find(word) != std::string::npos;
}

Our_Decode unprefixed(const Rejected &r) {
  return without(r, {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3, 0x9B});
}

bool has_memory(const Our_Decode &d) { return d.operands.find('[') != std::string::npos; }

struct Allowed {
  const char *name;
  const char *reason;
  bool (*matches)(const Rejected &);
};

// A form ours rejects for one of its prefixes: without them (those of the rule's kind, else
// all) the instruction is valid and the prefix breaks one of the decoder's rules there.
bool prefix_rule(const Rejected &r, bool present, std::initializer_list<std::uint8_t> kind,
                 bool (*breaks)(const Our_Decode &, const std::string &)) {
  if (!present)
    return false;
  for (const Our_Decode &d : {without(r, kind), unprefixed(r)})
    if (valid(d))
      return breaks(d, last_word(d.mnemonic));
  return false;
}

bool two(const Rejected &r, std::initializer_list<int> ops) {
  return r.two_byte && std::find(ops.begin(), ops.end(), r.op) != ops.end();
}
bool one(const Rejected &r, std::initializer_list<int> ops) {
  return !r.two_byte && std::find(ops.begin(), ops.end(), r.op) != ops.end();
}

// The forms the decoder rejects by design although LLVM decodes them, each with the reason it
// was settled on: the decoder's prefix rules, its reserved members and encodings, and the
// extensions after the processors it covers. The first entry that matches names the form.
const std::vector<Allowed> &allowed_forms() {
  static const std::vector<Allowed> forms = {
      {"repeated prefix",
       "a second prefix of one group (two operand-size or address-size "
       "prefixes, two segment overrides, two of LOCK, REP and REPNE)",
       [](const Rejected &r) {
         int groups[4] = {};
         for (std::size_t i = 0; i < r.prefixes; ++i) {
           std::uint8_t b = r.window[i];
           if (b == 0x66)
             ++groups[0];
           else if (b == 0x67)
             ++groups[1];
           else if (b == 0xF0 || b == 0xF2 || b == 0xF3)
             ++groups[2];
           else if (is_segment(b))
             ++groups[3];
         }
         return std::any_of(std::begin(groups), std::end(groups), [](int n) { return n > 1; });
       }},
      {"prefix before wait",
       "a prefix before WAIT (9B), an instruction of its own that "
       "takes none; LLVM drops the prefix",
       [](const Rejected &r) {
         const std::uint8_t *end = r.window + r.prefixes;
         const std::uint8_t *wait = std::find(r.window, end, 0x9B);
         return wait != end && wait != r.window;
       }},
      {"lock",
       "LOCK only before ADC, ADD, AND, BTC, BTR, BTS, CMPXCHG, DEC, INC, NEG, NOT, OR, "
       "SBB, SUB, XADD, XCHG and XOR with a memory destination (CMPXCHG8B and the 82 "
       "aliases excluded); LLVM prints a lock before anything",
       [](const Rejected &r) {
         return prefix_rule(r, r.lock, {0xF0}, [](const Our_Decode &d, const std::string &m) {
           return !has_memory(d) ||
                  !one_of(m, {"ADC", "ADD", "AND", "BTC", "BTR", "BTS", "CMPXCHG", "DEC", "INC",
                              "NEG", "NOT", "OR", "SBB", "SUB", "XADD", "XCHG", "XOR"});
         });
       }},
      {"rep",
       "REP before an instruction that is not a string instruction, REPNE before one "
       "that is not CMPS or SCAS: undefined on the processors the decoder covers (later "
       "ones made F3 90 PAUSE, F3 0F B8 POPCNT, F3 0F BC TZCNT ...)",
       [](const Rejected &r) {
         bool repne = std::find(r.window, r.window + r.prefixes, 0xF2) != r.window + r.prefixes;
         if (repne)
           return prefix_rule(r, true, {0xF2, 0xF3}, [](const Our_Decode &, const std::string &m) {
             return !one_of(m, {"CMPSB", "CMPSW", "CMPSD", "SCASB", "SCASW", "SCASD"});
           });
         return prefix_rule(r, r.rep, {0xF2, 0xF3},
                            [](const Our_Decode &, const std::string &m) { return !string_op(m); });
       }},
      {"string operands",
       "a segment override or address-size prefix before a string "
       "instruction or XLATB: the decoder shows them without operands, so "
       "the prefix applies to none and the form is rejected (the manual "
       "overrides the DS source and takes SI and DI or ESI and EDI)",
       [](const Rejected &r) {
         return prefix_rule(
             r, r.segment || r.addrsize, {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x67},
             [](const Our_Decode &, const std::string &m) { return string_op(m) || m == "XLATB"; });
       }},
      {"segment", "a segment override with no memory operand to apply to",
       [](const Rejected &r) {
         return prefix_rule(r, r.segment, {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65},
                            [](const Our_Decode &d, const std::string &m) {
                              return !has_memory(d) && !string_op(m) && m != "XLATB";
                            });
       }},
      {"address size",
       "an address-size prefix on an instruction that forms no address (no "
       "memory operand, not a string, XLATB, LOOP or JCXZ)",
       [](const Rejected &r) {
         return prefix_rule(r, r.addrsize, {0x67}, [](const Our_Decode &d, const std::string &m) {
           return !has_memory(d) && !string_op(m) &&
                  !one_of(m, {"XLATB", "LOOP", "LOOPZ", "LOOPNZ", "JCXZ", "JECXZ"});
         });
       }},
      {"operand size",
       "an operand-size prefix on a form of one size: ARPL, ENTER, group 6, "
       "MOV with control, debug and test registers, BSWAP (16-bit undefined), "
       "x87, MMX and EMMS; and WBINVD, whose 66 form is undefined (F3 0F 09 "
       "became WBNOINVD)",
       [](const Rejected &r) {
         return prefix_rule(r, r.opsize, {0x66}, [](const Our_Decode &d, const std::string &m) {
           bool special = m == "MOV" && (d.operands.find("CR") != std::string::npos ||
                                         d.operands.find("DR") != std::string::npos ||
                                         d.operands.find("TR") != std::string::npos);
           return special || m[0] == 'F' || m[0] == 'P' ||
                  one_of(m, {"ARPL", "ENTER", "SLDT", "STR", "LLDT", "LTR", "VERR", "VERW", "BSWAP",
                             "MOVD", "MOVQ", "EMMS", "WBINVD"});
         });
       }},
      {"sse",
       "SSE to AVX-512 (LLVM names XMM, YMM or ZMM registers): later than the "
       "instruction set the decoder covers",
       [](const Rejected &r) {
         return llvm_says(r, "xmm") || llvm_says(r, "ymm") || llvm_says(r, "zmm");
       }},
      {"sib without index",
       "a SIB byte with no index (100) and a scale other than 1: the "
       "decoder rejects the scale it cannot apply; LLVM shows n*eiz",
       [](const Rejected &r) {
         bool addr32 = r.code32 != r.addrsize;
         int sib_scale = r.next >> 6, sib_index = (r.next >> 3) & 7;
         bool modrm_follows = !one(r, {0xD4, 0xD5, 0xD6, 0xF1});
         return modrm_follows && addr32 && r.mod != 3 && r.rm == 4 && sib_index == 4 &&
                sib_scale != 0;
       }},
      {"system calls", "SYSCALL, SYSRET, SYSENTER, SYSEXIT and GETSEC: later processors",
       [](const Rejected &r) {
         return two(r, {0x05, 0x07, 0x34, 0x35, 0x37});
       }},
      {"3dnow", "PREFETCH, FEMMS and the 3DNow! escape: AMD extensions",
       [](const Rejected &r) {
         return two(r, {0x0D, 0x0E, 0x0F});
       }},
      {"hints", "0F 18 to 0F 1F, the hint space (prefetches, NOP r/m, CET): later processors",
       [](const Rejected &r) { return r.two_byte && r.op >= 0x18 && r.op <= 0x1F; }},
      {"three-byte escapes", "0F 38 and 0F 3A, the three-byte maps of SSSE3 and later",
       [](const Rejected &r) {
         return two(r, {0x38, 0x3A});
       }},
      {"mmx of sse",
       "the MMX-register instructions of SSE and SSE2 (CVTPI2PS, CVTPS2PI, PSHUFW, "
       "PINSRW, PEXTRW, PMOVMSKB, PMINUB, PMAXUB, PAVGB, PAVGW, PMULHUW, MOVNTQ, "
       "PMINSW, PMAXSW, PSADBW, MASKMOVQ, PADDQ, PSUBQ, PMULUDQ) and MOVNTI",
       [](const Rejected &r) {
         return two(r, {0x2A, 0x2C, 0x2D, 0x70, 0xC3, 0xC4, 0xC5, 0xD4, 0xD7, 0xDA, 0xDE,
                        0xE0, 0xE3, 0xE4, 0xE7, 0xEA, 0xEE, 0xF4, 0xF6, 0xF7, 0xFB});
       }},
      {"vmx", "VMREAD and VMWRITE: virtualisation extensions",
       [](const Rejected &r) {
         return two(r, {0x78, 0x79});
       }},
      {"0F A6 0F A7",
       "0F A6 and 0F A7, XBTS and IBTS of early 386 steppings, withdrawn; LLVM "
       "decodes the VIA PadLock instructions there",
       [](const Rejected &r) {
         return two(r, {0xA6, 0xA7});
       }},
      {"0F AE",
       "0F AE: FXSAVE, FXRSTOR, LDMXCSR, STMXCSR, XSAVE, the fences, CLFLUSH: later "
       "processors",
       [](const Rejected &r) { return two(r, {0xAE}); }},
      {"ud0 ud1", "0F B9 and 0F FF (UD1, UD0): defined to raise #UD; LLVM names them",
       [](const Rejected &r) {
         return two(r, {0xB9, 0xFF});
       }},
      {"0F B8", "0F B8: JMPE of IA-64 processors, POPCNT with F3",
       [](const Rejected &r) { return two(r, {0xB8}); }},
      {"group 7",
       "group 7 with a register operand (MONITOR, MWAIT, VMCALL, XGETBV, SWAPGS, "
       "RDTSCP ...) and /5 (RSTORSSP): later processors",
       [](const Rejected &r) { return two(r, {0x01}) && (r.mod == 3 || r.reg == 5); }},
      {"group 9",
       "group 9 members other than CMPXCHG8B m64 (XRSTORS, XSAVEC, XSAVES, VMPTRLD, "
       "VMPTRST, RDRAND, RDSEED): later processors",
       [](const Rejected &r) { return two(r, {0xC7}) && (r.mod == 3 || r.reg != 1); }},
      {"reserved control registers", "CR1, CR5, CR6 and CR7 are reserved (#UD)",
       [](const Rejected &r) {
         return two(r, {0x20, 0x22}) && (r.reg == 1 || r.reg >= 5);
       }},
      {"16-bit bswap", "BSWAP with a 16-bit operand is undefined",
       [](const Rejected &r) {
         return r.two_byte && r.op >= 0xC8 && r.op <= 0xCF && r.code32 == r.opsize;
       }},
      {"salc", "D6, SALC: undocumented", [](const Rejected &r) { return one(r, {0xD6}); }},
      {"aam aad base",
       "AAM and AAD with a base other than 10: only the base-10 forms have "
       "mnemonics",
       [](const Rejected &r) {
         return one(r, {0xD4, 0xD5}) && r.modrm != 0x0A;
       }},
      {"tsx", "C6 F8 and C7 F8, XABORT and XBEGIN: later processors",
       [](const Rejected &r) {
         return one(r, {0xC6, 0xC7}) && r.modrm == 0xF8;
       }},
      {"vex evex xop",
       "C4, C5 and 62 with a register operand, 8F with reg not 0: the VEX, EVEX "
       "and XOP prefixes of later processors",
       [](const Rejected &r) {
         return (one(r, {0xC4, 0xC5, 0x62}) && r.mod == 3) || (one(r, {0x8F}) && r.reg != 0);
       }},
      {"fisttp", "DB /1, DD /1 and DF /1 in memory form: FISTTP of SSE3",
       [](const Rejected &r) {
         return one(r, {0xDB, 0xDD, 0xDF}) && r.mod != 3 && r.reg == 1;
       }},
      {"ffreep", "DF C0 to DF C7, FFREEP: undocumented on the processors the decoder covers",
       [](const Rejected &r) { return one(r, {0xDF}) && r.mod == 3 && r.reg == 0; }},
  };
  return forms;
}

const std::vector<std::vector<std::uint8_t>> prefix_sets = {
    {},     {0x66}, {0x67}, {0x66, 0x67}, {0x26}, {0x2E}, {0x36},       {0x3E},
    {0x64}, {0x65}, {0xF0}, {0xF2},       {0xF3}, {0x9B}, {0xF0, 0x66}, {0xF3, 0x66}};
const std::uint8_t sib_values[] = {0x00, 0x24, 0x25, 0x44, 0x65, 0x8D, 0xE4, 0xFF};
const std::uint8_t positive_tail[] = {0x12, 0x34, 0x56, 0x78, 0x11, 0x22, 0x33, 0x44,
                                      0x55, 0x66, 0x77, 0x10, 0x20, 0x30, 0x40, 0x50};
const std::uint8_t negative_tail[] = {0x9A, 0xBC, 0xDE, 0xF0, 0x88, 0x99, 0xAA, 0xBB,
                                      0xCC, 0xDD, 0xEE, 0xFF, 0x80, 0x90, 0xA0, 0xB0};

// The entry of the list that allows a form, or null.
const Allowed *allowed_form(const Rejected &r) {
  for (const Allowed &a : allowed_forms())
    if (a.matches(r))
      return &a;
  return nullptr;
}

struct Totals {
  std::uint64_t decodes = 0, valid = 0, failures = 0;
  std::uint64_t llvm_only = 0, allowed = 0; // forms ours rejects and LLVM decodes
  std::vector<std::string> first, first_llvm_only;
};

// LLVM's decode of the 16-byte window W; its length, 0 when it rejects it. LLVM answers a
// LOCK, WAIT or repeat prefix alone when it does not join it to what follows: what follows is
// decoded then, and the prefixes are part of the form.
unsigned llvm_form(const std::uint8_t *w, const Rejected &r, Llvm_Disassembler &llvm,
                   std::string &text) {
  text.clear();
  unsigned consumed = 0;
  while (consumed <= r.prefixes && consumed < 16) {
    std::uint8_t shifted[16];
    std::fill(std::begin(shifted), std::end(shifted), std::uint8_t{0x90});
    std::copy(w + consumed, w + 16, shifted);
    std::string part;
    unsigned len = llvm.decode(shifted, 0x401000 + consumed, part);
    if (len == 0)
      return 0;
    text += part;
    consumed += len;
  }
  return consumed;
}

// Ours rejects W: a form LLVM decodes must be on the list.
void check_rejected(const std::uint8_t *w, bool code32, Llvm_Disassembler &llvm, Totals &totals) {
  Rejected r = describe(w, code32);
  unsigned len = llvm_form(w, r, llvm, r.llvm);
  if (len == 0)
    return;
  if (allowed_form(r)) {
    ++totals.allowed;
    return;
  }
  ++totals.llvm_only;
  if (totals.first_llvm_only.size() < 200)
    totals.first_llvm_only.push_back((code32 ? "32: " : "16: ") + hex_bytes(w, len) + ": llvm \"" +
                                     r.llvm + "\"");
}

void sweep(bool code32, const std::vector<std::uint8_t> &prefixes, Llvm_Disassembler &llvm,
           Totals &totals) {
  std::uint64_t decodes = 0, valid = 0, failures = 0;
  std::vector<std::string> first;
  int reported_op = -1;
  bool addr32 = code32 != (std::find(prefixes.begin(), prefixes.end(), 0x67) != prefixes.end());
  for (int two = 0; two < 2; ++two) {
    for (int op = 0; op < 256; ++op) {
      std::uint8_t head[8];
      std::size_t h = 0;
      for (auto p : prefixes)
        head[h++] = p;
      if (two)
        head[h++] = 0x0F;
      head[h++] = static_cast<std::uint8_t>(op);
      bool independent_of_modrm = false;
      for (int modrm = 0; modrm < 256; ++modrm) {
        bool sib = addr32 && (modrm >> 6) != 3 && (modrm & 7) == 4;
        int sib_count = sib ? static_cast<int>(sizeof sib_values) : 1;
        for (int s = 0; s < sib_count; ++s) {
          for (int tail = 0; tail < 2; ++tail) {
            std::uint8_t w[16];
            std::memcpy(w, head, h);
            std::size_t n = h;
            w[n++] = static_cast<std::uint8_t>(modrm);
            if (sib)
              w[n++] = sib_values[s];
            const std::uint8_t *t = tail ? negative_tail : positive_tail;
            std::memcpy(w + n, t, 16 - n);
            ++decodes;
            Our_Decode ours = decode_ours(w, 16, 0x401000, code32);
            if (ours.kind == kind_invalid) {
              check_rejected(w, code32, llvm, totals);
              continue;
            }
            independent_of_modrm = ours.length <= h;
            ++valid;
            if (auto why = compare_with_llvm(w, 0x401000, code32, ours, llvm)) {
              ++failures;
              if (first.size() < 400 && reported_op != two * 256 + op) {
                reported_op = two * 256 + op;
                first.push_back((code32 ? "32: " : "16: ") + *why);
              }
            }
          }
        }
        // A valid instruction that ends before the ModRM position does not depend on it.
        if (independent_of_modrm)
          break;
      }
    }
  }
  totals.decodes += decodes;
  totals.valid += valid;
  totals.failures += failures;
  for (auto &f : first)
    if (totals.first.size() < 200)
      totals.first.push_back(f);
}

struct Job {
  bool code32;
  std::size_t prefixes;
};

std::vector<Job> all_jobs() {
  std::vector<Job> jobs;
  for (bool code32 : {true, false})
    for (std::size_t p = 0; p < prefix_sets.size(); ++p)
      jobs.push_back({code32, p});
  return jobs;
}

std::string job_name(const testing::TestParamInfo<Job> &info) {
  std::string name = info.param.code32 ? "code32" : "code16";
  const auto &prefixes = prefix_sets[info.param.prefixes];
  if (prefixes.empty())
    name += "_none";
  char two[4];
  for (auto p : prefixes) {
    std::snprintf(two, sizeof two, "%02X", p);
    name += std::string("_") + two;
  }
  return name;
}

// One test per mode and prefix set, so the test runner spreads the sweep over its jobs.
class X86LlvmSweep : public testing::TestWithParam<Job> {};

TEST_P(X86LlvmSweep, AgreesWithLlvmWhereverOursIsValid) {
  Llvm_Disassembler llvm(GetParam().code32);
  Totals totals;
  sweep(GetParam().code32, prefix_sets[GetParam().prefixes], llvm, totals);
  std::string listing;
  for (auto &f : totals.first)
    listing += f + "\n";
  EXPECT_EQ(totals.failures, 0u) << listing;
  std::string llvm_only;
  for (auto &f : totals.first_llvm_only)
    llvm_only += f + "\n";
  EXPECT_EQ(totals.llvm_only, 0u) << "LLVM decodes what ours rejects, and the form is not on the "
                                     "list of forms rejected by design:\n"
                                  << llvm_only;
  // The sweep must have exercised valid encodings: a substantial share of them unless a
  // repeat, lock or wait prefix leaves only a few instructions.
  EXPECT_GT(totals.valid, 0u);
  bool few_valid_by_design = false;
  for (auto p : prefix_sets[GetParam().prefixes])
    few_valid_by_design |= p == 0xF0 || p == 0xF2 || p == 0xF3 || p == 0x9B;
  if (!few_valid_by_design) {
    EXPECT_GT(totals.valid, totals.decodes / 8);
  }
  RecordProperty("decodes", std::to_string(totals.decodes));
  RecordProperty("valid", std::to_string(totals.valid));
  RecordProperty("rejected_by_design", std::to_string(totals.allowed));
}

INSTANTIATE_TEST_SUITE_P(Prefixes, X86LlvmSweep, testing::ValuesIn(all_jobs()), job_name);

struct Form_Example {
  const char *entry; // the list entry that allows it; null: a valid form no entry may cover
  bool code32;
  std::vector<std::uint8_t> bytes;
};

std::string describe_example(const Form_Example &e) {
  return std::string(e.entry ? e.entry : "valid") + (e.code32 ? " 32: " : " 16: ") +
         hex_bytes(e.bytes.data(), e.bytes.size());
}

// One form of each entry, taken by the entry itself and no earlier one; and valid forms that
// would be reported, not excused, if ours ever rejected them.
TEST(X86LlvmSweepList, EveryEntryTakesItsFormsAndNoOthers) {
  const Form_Example examples[] = {
      {"repeated prefix", true, {0x26, 0x26, 0x12, 0x34, 0x56}},
      {"prefix before wait", true, {0x3E, 0x9B, 0xD8, 0x12}},
      {"prefix before wait", true, {0x67, 0x9B, 0x12, 0x34, 0x56}},
      {"lock", true, {0xF0, 0x01, 0xC8}},
      {"lock", true, {0xF0, 0x0F, 0xC7, 0x08}},
      {"lock", true, {0x26, 0xF0, 0x9A, 0xBC, 0xDE, 0xF0, 0x88, 0x99, 0xAA}},
      {"rep", true, {0xF3, 0x90}},
      {"rep", true, {0xF2, 0xA4}},
      {"string operands", true, {0x26, 0xA4}},
      {"string operands", true, {0x67, 0xAC}},
      {"segment", true, {0x2E, 0x90}},
      {"address size", true, {0x67, 0x90}},
      {"operand size", true, {0x66, 0x63, 0x12}},
      {"operand size", true, {0x66, 0xD9, 0xC0}},
      {"operand size", false, {0x66, 0x0F, 0x09}},
      {"sse", true, {0x0F, 0x10, 0x12}},
      {"sib without index", true, {0x8B, 0x44, 0x64, 0x08}},
      {"system calls", true, {0x0F, 0x34}},
      {"3dnow", true, {0x0F, 0x0E}},
      {"hints", true, {0x0F, 0x1F, 0x00}},
      {"three-byte escapes", true, {0x0F, 0x38, 0x00, 0x12}},
      {"mmx of sse", true, {0x0F, 0x70, 0xC0, 0x12}},
      {"vmx", true, {0x0F, 0x78, 0xC0}},
      {"0F A6 0F A7", true, {0x0F, 0xA7, 0xC0}},
      {"0F AE", true, {0x0F, 0xAE, 0xF8}},
      {"ud0 ud1", true, {0x0F, 0xB9, 0xC0}},
      {"0F B8", true, {0xF3, 0x0F, 0xB8, 0xC0}},
      {"group 7", true, {0x0F, 0x01, 0xF9}},
      {"group 9", true, {0x0F, 0xC7, 0xF0}},
      {"reserved control registers", true, {0x0F, 0x20, 0xC8}},
      {"16-bit bswap", false, {0x0F, 0xC8}},
      {"salc", true, {0xD6}},
      {"aam aad base", true, {0xD4, 0x08}},
      {"tsx", true, {0xC6, 0xF8, 0x12}},
      {"vex evex xop", true, {0xC5, 0xF8, 0x77}},
      {"fisttp", true, {0xDB, 0x08}},
      {"ffreep", true, {0xDF, 0xC0}},
      {nullptr, true, {0xF0, 0x01, 0x08}},
      {nullptr, true, {0xF3, 0xA4}},
      {nullptr, true, {0xF3, 0x66, 0xA5}},
      {nullptr, true, {0x2E, 0x8B, 0x00}},
      {nullptr, true, {0x67, 0x8B, 0x00}},
      {nullptr, true, {0x66, 0x01, 0xC0}},
      {nullptr, true, {0x8B, 0x04, 0x24}},
      {nullptr, true, {0x0F, 0xC7, 0x08}},
      {nullptr, true, {0x0F, 0x20, 0xC0}},
      {nullptr, true, {0xDB, 0x00}},
      {nullptr, false, {0x66, 0x0F, 0xC8}},
  };
  Llvm_Disassembler llvm32(true), llvm16(false);
  std::vector<std::string> shown;
  for (const Form_Example &e : examples) {
    std::uint8_t w[16];
    std::fill(std::begin(w), std::end(w), std::uint8_t{0x90});
    std::copy(e.bytes.begin(), e.bytes.end(), w);
    Rejected r = describe(w, e.code32);
    unsigned len = llvm_form(w, r, e.code32 ? llvm32 : llvm16, r.llvm);
    const std::string &text = r.llvm;
    const Allowed *entry = allowed_form(r);
    Our_Decode ours = decode_ours(w, 16, 0x401000, e.code32);
    if (!e.entry) {
      EXPECT_NE(ours.kind, kind_invalid) << describe_example(e);
      EXPECT_EQ(entry, nullptr) << describe_example(e) << " is taken by " << entry->name;
      continue;
    }
    shown.push_back(e.entry);
    EXPECT_EQ(ours.kind, kind_invalid) << describe_example(e);
    EXPECT_NE(len, 0u) << describe_example(e) << ": LLVM rejects it";
    ASSERT_NE(entry, nullptr) << describe_example(e);
    EXPECT_STREQ(entry->name, e.entry) << describe_example(e) << ": " << text;
  }
  for (const Allowed &a : allowed_forms()) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), a.name), shown.end())
        << "no example of " << a.name;
    EXPECT_GT(std::strlen(a.reason), 20u) << a.name;
  }
}

} // namespace
