// Cycle counts from the processors' published instruction timings. Where a
// timing is a range (data-dependent multiplies, string and transcendental
// instructions) the typical count is taken: a count only steers the order.
#include "machine/sched_model.h"

#include "select/insn.h"

#include <initializer_list>

namespace {

constexpr int kRegrsz = 289;

constexpr int8_t N = -1; // no such form
constexpr int8_t S = -2; // by operand size

struct Row {
  int op;
  int c386[3], c486[3], p5[3];
};

// The same counts in all three columns (instructions without a memory form
// or with only one).
#define ALL(a, b, c)                                                                               \
  {a, a, a}, {b, b, b}, { c, c, c }

const Row kRows[] = {
    {1, {2, 6, 7}, {1, 2, 3}, {1, 2, 3}},         // adc
    {2, {2, 6, 7}, {1, 2, 3}, {1, 2, 3}},         // add
    {3, {2, 6, 7}, {1, 2, 3}, {1, 2, 3}},         // and
    {4, {11, 11, N}, {6, 7, N}, {6, 6, N}},       // bsf
    {5, {11, 11, N}, {6, 7, N}, {6, 6, N}},       // bsr
    {6, ALL(N, 1, 1)},                            // bswap
    {7, {6, 13, 13}, {6, 8, 8}, {7, 8, 8}},       // btr
    {8, {6, 13, 13}, {6, 8, 8}, {7, 8, 8}},       // bts
    {9, {7, 10, 10}, {3, 5, 5}, {1, 2, 2}},       // call label
    {10, {34, 38, 38}, {20, 20, 20}, {4, 5, 5}},  // call other forms
    {11, ALL(3, 3, 3)},                           // cbw
    {12, ALL(2, 3, 2)},                           // cdq
    {13, ALL(2, 2, 2)},                           // clc
    {14, ALL(2, 2, 2)},                           // cld
    {15, ALL(3, 5, 7)},                           // cli
    {16, ALL(5, 7, 10)},                          // clts
    {17, ALL(2, 2, 2)},                           // cmc
    {34, {2, 5, 6}, {1, 2, 2}, {1, 2, 2}},        // cmp
    {35, ALL(10, 8, 5)},                          // cmpsb
    {36, ALL(10, 8, 5)},                          // cmpsd
    {37, ALL(10, 8, 5)},                          // cmpsw
    {38, {N, N, N}, {6, 7, 10}, {6, 6, 6}},       // cmpxchg
    {39, ALL(N, N, 10)},                          // cmpxchg8b
    {40, ALL(N, N, 14)},                          // cpuid
    {41, ALL(2, 3, 2)},                           // cwd
    {42, ALL(3, 3, 3)},                           // cwde
    {43, {2, 6, 6}, {1, 3, 3}, {1, 3, 3}},        // dec
    {44, {38, 41, N}, {40, 40, N}, {41, 41, N}},  // div
    {45, ALL(22, 3, 1)},                          // fabs
    {46, {23, S, S}, {10, 10, 10}, {1, 1, 1}},    // fadd
    {47, ALL(23, 10, 1)},                         // faddp
    {48, ALL(70, 75, 48)},                        // fbld
    {49, ALL(115, 172, 148)},                     // fbstp
    {50, ALL(24, 6, 1)},                          // fchs
    {59, {24, S, N}, {4, 4, N}, {1, 1, N}},       // fcom
    {60, {26, S, N}, {4, 4, N}, {1, 1, N}},       // fcomp
    {61, ALL(26, 5, 1)},                          // fcompp
    {62, ALL(N, N, 1)},                           // fcomi
    {63, ALL(N, N, 1)},                           // fcomip
    {64, ALL(123, 257, 70)},                      // fcos
    {65, ALL(22, 3, 1)},                          // fdecstp
    {66, {88, S, S}, {73, 73, 73}, {39, 39, 39}}, // fdiv
    {67, ALL(91, 73, 39)},                        // fdivp
    {68, {88, S, S}, {73, 73, 73}, {39, 39, 39}}, // fdivr
    {69, ALL(91, 73, 39)},                        // fdivrp
    {70, ALL(18, 3, 1)},                          // ffree
    {71, {N, 46, N}, {N, 22, N}, {N, 7, N}},      // fiadd
    {72, {N, 56, N}, {N, 16, N}, {N, 8, N}},      // ficom
    {73, {N, 56, N}, {N, 16, N}, {N, 8, N}},      // ficomp
    {74, ALL(21, 3, 1)},                          // fincstp
    {75, {N, 120, N}, {N, 73, N}, {N, 42, N}},    // fidiv
    {76, {N, 120, N}, {N, 73, N}, {N, 42, N}},    // fidivr
    {77, {N, 50, N}, {N, S, N}, {N, 3, N}},       // fild
    {78, {N, 57, N}, {N, 24, N}, {N, 7, N}},      // fimul
    {79, ALL(33, 17, 16)},                        // fninit
    {80, {N, N, 86}, {N, N, 30}, {N, N, 6}},      // fist
    {81, {N, N, 88}, {N, N, 30}, {N, N, 6}},      // fistp
    {82, {N, 46, N}, {N, 22, N}, {N, 7, N}},      // fisub
    {83, {N, 46, N}, {N, 22, N}, {N, 7, N}},      // fisubr
    {84, {14, S, N}, {4, S, N}, {1, S, N}},       // fld
    {85, ALL(19, 4, 7)},                          // fldcw
    {86, ALL(71, 44, 37)},                        // fldenv
    {87, ALL(41, 8, 3)},                          // fldlg2
    {88, ALL(41, 8, 3)},                          // fldln2
    {89, ALL(40, 8, 3)},                          // fldl2e
    {90, ALL(40, 8, 3)},                          // fldl2t
    {91, ALL(40, 8, 3)},                          // fldpi
    {92, ALL(20, 4, 2)},                          // fldz
    {93, ALL(24, 4, 2)},                          // fld1
    {94, {29, S, S}, {16, S, S}, {1, 1, 1}},      // fmul
    {95, ALL(29, 16, 1)},                         // fmulp
    {96, ALL(11, 7, 9)},                          // fnclex
    {97, ALL(12, 3, 1)},                          // fnop
    {98, ALL(314, 218, 134)},                     // fpatan
    {99, ALL(74, 70, 64)},                        // fprem
    {100, ALL(95, 72, 64)},                       // fprem1
    {101, ALL(191, 200, 173)},                    // fptan
    {102, ALL(66, 21, 9)},                        // frndint
    {103, ALL(308, 120, 75)},                     // frstor
    {104, ALL(375, 143, 127)},                    // fnsave
    {105, ALL(67, 30, 20)},                       // fscale
    {106, ALL(122, 257, 100)},                    // fsin
    {107, ALL(194, 292, 137)},                    // fsincos
    {108, ALL(122, 83, 70)},                      // fsqrt
    {109, {11, S, S}, {3, S, S}, {1, 2, 2}},      // fst
    {110, {11, S, S}, {3, S, S}, {1, S, S}},      // fstp
    {111, ALL(15, 3, 2)},                         // fstcw
    {112, ALL(103, 67, 48)},                      // fstenv
    {113, ALL(15, 3, 2)},                         // fnstsw to memory
    {114, ALL(13, 3, 6)},                         // fnstsw ax
    {115, {26, S, S}, {10, 10, 10}, {1, 1, 1}},   // fsub
    {116, ALL(26, 10, 1)},                        // fsubp
    {117, {26, S, S}, {10, 10, 10}, {1, 1, 1}},   // fsubr
    {118, ALL(26, 10, 1)},                        // fsubrp
    {119, ALL(28, 4, 1)},                         // ftst
    {120, ALL(24, 4, 1)},                         // fucom
    {121, ALL(26, 4, 1)},                         // fucomp
    {122, ALL(26, 5, 1)},                         // fucompp
    {123, ALL(N, N, 1)},                          // fucomi
    {124, ALL(N, N, 1)},                          // fucomip
    {125, ALL(30, 8, 17)},                        // fxam
    {126, ALL(18, 4, 1)},                         // fxch
    {127, ALL(70, 16, 13)},                       // fxtract
    {128, ALL(120, 196, 111)},                    // fyl2x
    {129, ALL(257, 171, 103)},                    // fyl2xp1
    {130, ALL(211, 242, 57)},                     // f2xm1
    {131, ALL(5, 4, 12)},                         // hlt
    {132, {43, 43, N}, {43, 44, N}, {46, 46, N}}, // idiv
    {133, {26, 27, N}, {26, 26, N}, {10, 10, N}}, // imul r, r/m, imm
    {134, {22, 25, N}, {18, 20, N}, {10, 10, N}}, // imul r, r/m
    {135, {38, 41, N}, {42, 42, N}, {10, 10, N}}, // imul r/m
    {136, {2, 6, 6}, {1, 3, 3}, {1, 3, 3}},       // inc
    {137, ALL(13, 14, 7)},                        // in from dx
    {138, ALL(12, 14, 7)},                        // in from a port number
    {139, ALL(15, 17, 9)},                        // insb
    {140, ALL(15, 17, 9)},                        // insd
    {141, ALL(15, 17, 9)},                        // insw
    {142, ALL(37, 30, 16)},                       // int
    {143, ALL(33, 26, 13)},                       // int 3
    {144, ALL(35, 28, 13)},                       // into
    {145, ALL(N, 12, 25)},                        // invlpg
    {146, ALL(22, 15, 8)},                        // iret
    {163, ALL(7, 3, 1)},                          // jmp
    {164, {2, 2, 2}, {1, 1, N}, {1, 1, N}},       // lea
    {165, ALL(4, 5, 3)},                          // leave
    {166, ALL(11, 11, 6)},                        // lgdt
    {167, ALL(11, 11, 6)},                        // lidt
    {168, ALL(20, 11, 9)},                        // lldt
    {169, ALL(5, 5, 2)},                          // lodsb
    {170, ALL(5, 5, 2)},                          // lodsw
    {171, ALL(5, 5, 2)},                          // lodsd
    {172, ALL(7, 6, 4)},                          // lss
    {173, ALL(23, 20, 10)},                       // ltr
    {174, {2, 4, 2}, {1, 1, 1}, {1, 1, 1}},       // mov
    {175, {2, 5, 2}, {3, 3, 3}, {2, 3, 3}},       // mov of a segment register
    {176, {2, 5, 2}, {3, 3, 3}, {2, 3, 3}},       // mov of a control register
    {177, ALL(7, 7, 4)},                          // movsb
    {178, ALL(7, 7, 4)},                          // movsw
    {179, ALL(7, 7, 4)},                          // movsd
    {180, {3, 6, N}, {3, 3, N}, {3, 3, N}},       // movsx
    {181, {3, 6, N}, {3, 3, N}, {3, 3, N}},       // movzx
    {182, {38, 41, N}, {42, 42, N}, {10, 10, N}}, // mul
    {183, {2, 6, 6}, {1, 3, 3}, {1, 3, 3}},       // neg
    {184, ALL(3, 1, 1)},                          // nop
    {185, {2, 6, 6}, {1, 3, 3}, {1, 3, 3}},       // not
    {186, {2, 6, 7}, {1, 2, 3}, {1, 2, 3}},       // or
    {187, ALL(11, 16, 12)},                       // out to dx
    {188, ALL(10, 16, 12)},                       // out to a port number
    {189, ALL(14, 17, 13)},                       // outsb
    {190, ALL(14, 17, 13)},                       // outsd
    {191, ALL(14, 17, 13)},                       // outsw
    {192, {4, 5, 5}, {1, 6, 6}, {1, 3, 3}},       // pop
    {193, ALL(24, 9, 5)},                         // popad
    {194, ALL(5, 9, 4)},                          // popfd
    {195, {2, 5, 5}, {1, 4, 4}, {1, 2, 2}},       // push
    {196, ALL(18, 11, 5)},                        // pushad
    {197, ALL(4, 4, 4)},                          // pushfd
    {198, {9, 10, 10}, {8, 9, 9}, {7, 8, 8}},     // rcl by a number
    {199, {9, 10, 10}, {3, 4, 4}, {1, 3, 3}},     // rcl by one
    {200, {9, 10, 10}, {8, 9, 9}, {7, 8, 8}},     // rcl by cl
    {201, {9, 10, 10}, {8, 9, 9}, {7, 8, 8}},     // rcr by a number
    {202, {9, 10, 10}, {3, 4, 4}, {1, 3, 3}},     // rcr by one
    {203, {9, 10, 10}, {8, 9, 9}, {7, 8, 8}},     // rcr by cl
    {204, ALL(N, N, 20)},                         // rdmsr
    {205, ALL(N, N, 20)},                         // rdpmc
    {206, ALL(N, N, 20)},                         // rdtsc
    {207, ALL(10, 5, 2)},                         // ret
    {208, ALL(18, 13, 4)},                        // retf
    {209, {3, 7, 7}, {2, 4, 4}, {1, 3, 3}},       // rol by a number
    {210, {3, 7, 7}, {3, 4, 4}, {1, 3, 3}},       // rol by one
    {211, {3, 7, 7}, {3, 4, 4}, {4, 4, 4}},       // rol by cl
    {212, {3, 7, 7}, {2, 4, 4}, {1, 3, 3}},       // ror by a number
    {213, {3, 7, 7}, {3, 4, 4}, {1, 3, 3}},       // ror by one
    {214, {3, 7, 7}, {3, 4, 4}, {4, 4, 4}},       // ror by cl
    {215, ALL(3, 2, 2)},                          // sahf
    {216, {3, 7, 7}, {2, 4, 4}, {1, 3, 3}},       // sar by a number
    {217, {3, 7, 7}, {3, 4, 4}, {1, 3, 3}},       // sar by one
    {218, {3, 7, 7}, {3, 4, 4}, {4, 4, 4}},       // sar by cl
    {219, {2, 6, 7}, {1, 2, 3}, {1, 2, 3}},       // sbb
    {220, ALL(7, 6, 4)},                          // scasb
    {221, ALL(7, 6, 4)},                          // scasd
    {222, ALL(7, 6, 4)},                          // scasw
    {239, ALL(9, 10, 4)},                         // sgdt
    {240, {3, 7, 7}, {2, 4, 4}, {1, 3, 3}},       // shl by a number
    {241, {3, 7, 7}, {3, 4, 4}, {1, 3, 3}},       // shl by one
    {242, {3, 7, 7}, {3, 4, 4}, {4, 4, 4}},       // shl by cl
    {243, {3, 7, 7}, {2, 3, 3}, {4, 4, 4}},       // shld by a number
    {244, {3, 7, 7}, {3, 4, 4}, {4, 5, 5}},       // shld by cl
    {245, {3, 7, 7}, {2, 4, 4}, {1, 3, 3}},       // shr by a number
    {246, {3, 7, 7}, {3, 4, 4}, {1, 3, 3}},       // shr by one
    {247, {3, 7, 7}, {3, 4, 4}, {4, 4, 4}},       // shr by cl
    {248, {3, 7, 7}, {2, 3, 3}, {4, 4, 4}},       // shrd by a number
    {249, {3, 7, 7}, {3, 4, 4}, {4, 5, 5}},       // shrd by cl
    {250, ALL(9, 10, 4)},                         // sidt
    {251, ALL(2, 2, 2)},                          // sldt
    {252, ALL(2, 2, 2)},                          // stc
    {253, ALL(2, 2, 2)},                          // std
    {254, ALL(3, 5, 7)},                          // sti
    {255, ALL(4, 5, 3)},                          // stosb
    {256, ALL(4, 5, 3)},                          // stosw
    {257, ALL(4, 5, 3)},                          // stosd
    {258, ALL(2, 2, 2)},                          // str
    {259, {2, 6, 7}, {1, 2, 3}, {1, 2, 3}},       // sub
    {260, {7, 10, 10}, {3, 5, 5}, {1, 2, 2}},     // jmp to a procedure
    {261, {2, 5, 5}, {1, 2, 2}, {1, 2, 2}},       // test
    {262, ALL(6, 1, 1)},                          // fwait
    {263, ALL(N, N, 30)},                         // wrmsr
    {264, {N, N, N}, {3, 4, 4}, {3, 4, 4}},       // xadd
    {265, {3, 5, 5}, {3, 5, 5}, {3, 3, 3}},       // xchg
    {266, {2, 6, 7}, {1, 2, 3}, {1, 2, 3}},       // xor
};
#undef ALL

struct Tables {
  SchedCycles t386{}, t486{}, p5{};
  Tables() {
    for (int op = 0; op < INSN_COUNT; ++op) {
      int8_t v = op == kRegrsz ? N : insn_is_pseudo(op) ? 0 : 1;
      for (int c = 0; c < 3; ++c)
        t386[op][c] = t486[op][c] = p5[op][c] = v;
    }
    // The conditional moves exist from the later Pentium instruction sets on.
    for (int op = 18; op <= 33; ++op)
      set(op, {N, N, N}, {N, N, N}, {2, 2, N});
    for (int op = 51; op <= 58; ++op)
      set(op, {N, N, N}, {N, N, N}, {2, 2, 2});
    for (int op = 147; op <= 162; ++op) // conditional jumps, taken
      set(op, {7, 7, 7}, {3, 3, 3}, {1, 1, 1});
    for (int op = 223; op <= 238; ++op) // setcc
      set(op, {4, 5, 5}, {3, 4, 4}, {1, 2, 2});
    for (const Row &r : kRows)
      set(r.op, r.c386, r.c486, r.p5);
  }
  void set(int op, std::initializer_list<int> a, std::initializer_list<int> b,
           std::initializer_list<int> c) {
    set(op, a.begin(), b.begin(), c.begin());
  }
  // Counts above what a signed byte holds are kept at 127: longer than
  // any window, so they order like the true count.
  void set(int op, const int *a, const int *b, const int *c) {
    auto byte = [](int v) { return static_cast<int8_t>(v > 127 ? 127 : v); };
    for (int i = 0; i < 3; ++i) {
      t386[op][i] = byte(a[i]);
      t486[op][i] = byte(b[i]);
      p5[op][i] = byte(c[i]);
    }
  }
};

const Tables &tables() {
  static const Tables t;
  return t;
}

// The counts that depend on the operand size (2 gives 14 on every model).
int by_size(int op, int size, int pipe) {
  if (size == 2)
    return 14;
  int i = size == 4 ? 0 : size == 10 ? 2 : 1;
  struct SizeRow {
    int op;
    int pipe;
    int c[3];
  };
  static const SizeRow rows[] = {
      {46, 0, {24, 29, 29}}, {115, 0, {24, 28, 28}}, {117, 0, {24, 28, 28}}, {59, 0, {26, 31, 31}},
      {60, 0, {26, 31, 31}}, {66, 0, {89, 94, 94}},  {68, 0, {89, 94, 94}},  {94, 0, {27, 32, 32}},
      {84, 0, {20, 25, 44}}, {109, 0, {44, 45, 53}}, {110, 0, {44, 45, 53}}, {77, 1, {11, 17, 17}},
      {84, 1, {3, 3, 6}},    {94, 1, {11, 14, 14}},  {109, 1, {7, 8, 6}},    {110, 1, {7, 8, 6}},
      {84, 2, {1, 1, 3}},    {110, 2, {2, 2, 3}},
  };
  int p = pipe == 3 ? 2 : pipe;
  for (const SizeRow &r : rows)
    if (r.op == op && r.pipe == p)
      return r.c[i];
  return 1;
}

bool has_mem(uint8_t kind) { return operand_kind_attr[kind] & KA_MEMORY; }

} // namespace

const SchedCycles &sched_cycles_386() { return tables().t386; }
const SchedCycles &sched_cycles_486() { return tables().t486; }
const SchedCycles &sched_cycles_p5() { return tables().p5; }

SchedModel sched_select_model(int processor, int pass) {
  switch (processor) {
  case 2:
    return {&sched_cycles_386(), 0, pass == 0 ? 1 : 2, 1};
  case 3:
    return {&sched_cycles_486(), 1, pass == 0 ? 1 : 2, 1};
  case 4:
    return {&sched_cycles_p5(), 2, 2, 2};
  case 5:
  case 6:
    return {&sched_cycles_p5(), 3, pass == 0 ? 1 : 2, 2};
  default:
    return {&sched_cycles_p5(), 2, pass == 0 ? 1 : 2, 2};
  }
}

int sched_model_latency(const MachInsn *m, const SchedModel &model) {
  int column = has_mem(m->kind2) ? m->dest + 1 : 0;
  int lat = (*model.cycles)[m->op][column];
  if (lat == N && m->op == kRegrsz) {
    // The resize mode: 0x04 zero extension (an and in place), 0x08 sign extension.
    int mode = m->mem != nullptr ? m->mem->disp : 0;
    bool same = m->kind1 == K_REG && m->kind2 == K_REG && m->ref1 == m->ref2 && m->hw1 == m->hw2;
    if (mode & 0x04)
      lat = (*model.cycles)[same ? I_AND : I_MOVZX][0];
    else if (mode & 0x08)
      lat = (*model.cycles)[I_MOVSX][0];
    else
      lat = 0;
  } else if (lat == S) {
    lat = by_size(m->op, m->size, model.pipe);
  } else if (lat == N) {
    // A form the processor lacks: the first form it has, else one cycle.
    lat = 1;
    for (int c = 0; c < 3; ++c)
      if ((*model.cycles)[m->op][c] >= 0) {
        lat = (*model.cycles)[m->op][c];
        break;
      }
  }
  uint8_t attr = operand_kind_attr[m->kind2];
  if ((m->kind1 == K_IMM || m->kind1 == K_SYMADDR) && (attr & KA_DISP) &&
      (model.pipe == 1 || model.pipe == 3))
    ++lat;
  if ((attr & KA_INDEX) && model.pipe == 1)
    ++lat;
  if ((attr & (KA_BASE | KA_INDEX)) == (KA_BASE | KA_INDEX) && model.pipe == 0)
    ++lat;
  return lat;
}

int sched_x87_delay(const MachInsn *m, const SchedModel &model) {
  if ((model.pipe != 2 && model.pipe != 3) || !(insn_table[m->op].sched[1] & 0x10))
    return 0;
  switch (m->op) {
  case 46:
  case 47:
  case 77:
  case 87:
  case 88:
  case 89:
  case 90:
  case 91:
  case 94:
  case 95:
  case 115:
  case 116:
  case 117:
  case 118:
    return 2;
  case 59:
  case 60:
  case 61:
  case 71:
  case 78:
  case 82:
  case 83:
  case 113:
  case 119:
  case 120:
  case 121:
  case 122:
  case 123:
  case 124:
    return 3;
  case 72:
  case 73:
  case 114:
    return 4;
  default:
    return 0;
  }
}
