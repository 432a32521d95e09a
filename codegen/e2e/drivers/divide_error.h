/* The divide error a decimal division by zero raises, as a binary division
   by zero does: the fault of an idiv of a zero register (F7 /7, register
   form), counted and passed over as the run time passes over it when a
   handler resumes. Any other fault ends the driver. Included first, for the
   names of the saved registers. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <signal.h>
#include <string.h>
#include <ucontext.h>
#include <unistd.h>

static volatile long divide_errors;
/* What runs while the divide error is handled, before the divide is passed
   over (as an ON-unit would), when set. */
static void (*while_divide_error)(void);

static void on_divide_error(int signal, siginfo_t *info, void *raw) {
  static const int slots[8] = {REG_EAX, REG_ECX, REG_EDX, REG_EBX,
                               REG_ESP, REG_EBP, REG_ESI, REG_EDI};
  (void)signal;
  greg_t *regs = ((ucontext_t *)raw)->uc_mcontext.gregs;
  const unsigned char *at = (const unsigned char *)regs[REG_EIP];
  if (info->si_code != FPE_INTDIV || at[0] != 0xF7 || (at[1] & 0xF8) != 0xF8 ||
      regs[slots[at[1] & 7]] != 0) {
    static const char text[] = "MISMATCH: a fault other than an idiv of a zero register\n";
    (void)!write(1, text, sizeof text - 1);
    _exit(3);
  }
  ++divide_errors;
  if (while_divide_error != NULL)
    while_divide_error();
  regs[REG_EIP] += 2;
}

static void catch_divide_errors(void) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = on_divide_error;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGFPE, &action, NULL);
}
