// System built-ins: expansions of the calls that reach the processor
// directly.
#pragma once

#include <cstdint>

struct IlNode;

void *expand_addata(IlNode *call);
void *expand_fence(IlNode *call);
void *expand_enable(IlNode *call);
void *expand_disable(IlNode *call);
void *expand_intreturn(IlNode *call);
void *expand_interrupt(IlNode *call);
void *expand_get_cpu_flags(IlNode *call);
void *expand_set_cpu_flags(IlNode *call);
void *expand_rdtsc(IlNode *call);
void *expand_cpuid(IlNode *call);
void *expand_get_tib_value(IlNode *call);
void *expand_put_tib_value(IlNode *call);
void *expand_get_tls_index(IlNode *call);
void *expand_inp(IlNode *call);
void *expand_outp(IlNode *call);
void *expand_inc4(IlNode *call);
void *expand_dec4(IlNode *call);
void *expand_smp_inc4(IlNode *call);
void *expand_smp_dec4(IlNode *call);
void *expand_xadd4(IlNode *call);
void *expand_smp_xadd4(IlNode *call);
void *expand_cmpxchg4(IlNode *call);
void *expand_smp_cmpxchg4(IlNode *call);
void *expand_cmpxchg8(IlNode *call);
void *expand_smp_cmpxchg8(IlNode *call);
void *expand_bts(IlNode *call);
void *expand_btr(IlNode *call);
void *expand_smp_bts(IlNode *call);
void *expand_smp_btr(IlNode *call);
void *expand_xchg(IlNode *call);
void *expand_parmdwords(IlNode *call);

// How the value of a built-in call is used: the result-use mark. A call whose
// value is discarded is marked unused while it is translated; its expansion
// then leaves out what only computes the value.
enum : int { RESULT_NEEDED = 0, RESULT_UNUSED = 1, RESULT_IN_FLAGS = 2 };
void sel_set_result_use(const IlNode *call, int mark);
int sel_result_use(const IlNode *call);
// A branch on `c`, the value of a call or its EQ or NE with the constant 0:
// a call of a built-in that may leave its value's test in the flags is
// translated with the mark RESULT_IN_FLAGS. When it leaves no register, the
// answer is the jump that branches on the flags (`when_true`: the branch is
// taken when c holds), with the call and the constant consumed; 0 when the
// value is to be compared as usual.
int16_t sel_branch_on_call_flags(IlNode *c, bool when_true);

struct IlSymbol;
// At the entry of a procedure whose linkage passes the count of argument
// doublewords in al and which reads it ("__parmdwords"): al is kept in a
// byte of the frame.
void sel_save_dword_count(IlSymbol *procedure);
