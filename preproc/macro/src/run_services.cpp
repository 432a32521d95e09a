// The run's storage and service calls through the control block.
#include "macro_run.h"

namespace pp::macro {
namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

} // namespace

// The result is never null: a bad return code or a missing address ends the run through terminate.
void *getStorage(int32_t size) {
  MACRO_DRIVER_STATE &d = drv();
  d.get.length = PP_LEN_STORAGE;
  d.get.address = nullptr;
  d.get.size = size;
  int32_t reason = 0;
  const int32_t rc = callService(run().control->svc_getstorage, &d.get, &reason);
  if (rc != 0 || !d.get.address) {
    // The text lives in the run state because terminate keeps only its address. Return code 8 with
    // reason 4 gives "    8/    4", 5 + 1 + 5 = 11 characters.
    char *text = run().error_buffer;
    decimalField(rc, text, 5);
    text[5] = '/';
    decimalField(reason, text + 6, 5);
    terminate(9307, text, 11);
  }
  return d.get.address;
}

// The service's return code is ignored, so a failed release does not end the run.
void freeStorage(void *address, int32_t size) {
  MACRO_DRIVER_STATE &d = drv();
  d.free.length = PP_LEN_STORAGE;
  d.free.address = address;
  d.free.size = size;
  callService(run().control->svc_freestorage, &d.free);
}

int32_t callService(PP_SERVICE service, void *request, int32_t *reason) {
  int32_t rc = 0;
  int32_t why = 0;
  pp::callService(run().control, service, request, rc, why);
  if (reason)
    *reason = why;
  return rc;
}

} // namespace pp::macro
