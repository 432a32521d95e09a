// REXXAPI: exit registration, handed to Regina.
#include "orxrexx.h"
#include "regina_forward.h"

namespace {
constexpr unsigned long notRegistered = RXEXIT_NOTREG;
}

unsigned long RexxRegisterExitExe(const char *name, RexxExitHandler *handler,
                                  unsigned char *userArea) {
  using Fn = unsigned long (*)(const char *, RexxExitHandler *, unsigned char *);
  using QueryFn = unsigned long (*)(const char *, const char *, unsigned short *, unsigned char *);
  auto fn = reinterpret_cast<Fn>(reginaEntry("RexxRegisterExitExe"));
  if (fn == nullptr)
    return notRegistered;
  const unsigned long rc = fn(name, handler, userArea);
  if (rc != notRegistered)
    return rc;
  // Regina refuses a name registered already as not registered; callers
  // expect to be told that it is there.
  auto query = reinterpret_cast<QueryFn>(reginaEntry("RexxQueryExit"));
  unsigned short exists = 0;
  if (query != nullptr && query(name, nullptr, &exists, nullptr) == RXEXIT_OK)
    return RXEXIT_DUP;
  return rc;
}

unsigned long RexxDeregisterExit(const char *name, const char *module) {
  using Fn = unsigned long (*)(const char *, const char *);
  auto fn = reinterpret_cast<Fn>(reginaEntry("RexxDeregisterExit"));
  return fn != nullptr ? fn(name, module) : notRegistered;
}
