// The REXX interpreter's programming interface as the project manager uses
// it. REXXAPI.so (exits) and REXX.so (RexxStart) hand every call to the
// system's Regina interpreter library, loaded by name on first use. A command
// may be given several arguments, and registering a name that is registered
// already answers RXEXIT_DUP.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// A counted string; the length is the interpreter's unsigned long.
typedef struct {
  unsigned long strlength;
  char *strptr;
} RXSTRING, *PRXSTRING;

// One system exit: the registered handler's name and the exit's kind.
typedef struct {
  const char *sysexit_name;
  long sysexit_code;
} RXSYSEXIT, *PRXSYSEXIT;

// Exit kinds and sub-functions.
enum { RXENDLST = 0, RXSIO = 5, RXSIOSAY = 1, RXSIOTRC = 2 };
// Registration answers.
enum { RXEXIT_OK = 0, RXEXIT_DUP = 10, RXEXIT_NOTREG = 30 };
// Call types.
enum { RXCOMMAND = 0, RXSUBROUTINE = 1 };
// Handler answers.
enum { RXEXIT_HANDLED = 0, RXEXIT_NOT_HANDLED = 1 };

// Parameter block of the SAY and trace output sub-functions.
typedef struct {
  RXSTRING rxsio_string;
} RXSIOSAY_PARM;

typedef long RexxExitHandler(long exitNumber, long subfunction, unsigned char *parameters);

unsigned long RexxRegisterExitExe(const char *name, RexxExitHandler *handler,
                                  unsigned char *userArea);
unsigned long RexxDeregisterExit(const char *name, const char *module);
int RexxStart(long argumentCount, PRXSTRING arguments, const char *programName, PRXSTRING inStorage,
              const char *environmentName, long callType, PRXSYSEXIT exits, short *returnCode,
              PRXSTRING result);

#ifdef __cplusplus
}
#endif
