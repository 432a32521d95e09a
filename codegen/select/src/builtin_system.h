// System built-ins: expansions of the calls that reach the processor
// directly.
#pragma once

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
