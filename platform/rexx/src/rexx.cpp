// REXX: running a program, handed to Regina.
#include "orxrexx.h"
#include "regina_forward.h"

int RexxStart(long argumentCount, PRXSTRING arguments, const char *programName, PRXSTRING inStorage,
              const char *environmentName, long callType, PRXSYSEXIT exits, short *returnCode,
              PRXSTRING result) {
  using Fn = int (*)(long, PRXSTRING, const char *, PRXSTRING, const char *, long, PRXSYSEXIT,
                     short *, PRXSTRING);
  auto fn = reinterpret_cast<Fn>(reginaEntry("RexxStart"));
  if (fn == nullptr)
    return -1;
  // Regina takes one argument only for a command; a command called with
  // several gets them as a subroutine does, each as its own ARG().
  if (callType == RXCOMMAND && argumentCount > 1)
    callType = RXSUBROUTINE;
  return fn(argumentCount, arguments, programName, inStorage, environmentName, callType, exits,
            returnCode, result);
}
