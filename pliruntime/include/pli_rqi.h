// The RQI database call interface: PLITRQI forwards a program's calls to the
// call vector of the outside RQI library ("qtrrrqi", entry RQIGetCallVector).
#pragma once

#include <cstdint>

extern "C" {

// The outside library's call vector; slots not listed are not used.
struct PLI_RQI_VECTOR {
  void *slot0;
  int32_t (*sign_on)(); // under a program manager
  void *slot2;
  // The PCB call: PSB name (8 characters), PSB kind ("QUILP1  " or "QUILIOP1"),
  // the program's PCB address list.
  int32_t (*schedule)(const char *psb, const char *kind, void *pcb_list);
  int32_t (*terminate)(); // the TERM call
  void *slot5;
  int32_t (*complete)(); // completes the PCB call
  int32_t (*prepare)(const char *function);
  void *slot8;
  void (*cleanup)(); // before the program ends
  // A database call: the function code, the PCB, the I/O area and the
  // segment search arguments.
  int32_t (*call)(const char *function, void *pcb, void *io_area, int32_t ssa_count,
                  void *const *ssas);
  void *slot11, *slot12, *slot13;
  const char *(*next_message)(); // NUL-terminated, or null when none is left
};
using PLI_RQI_GET_VECTOR = PLI_RQI_VECTOR *(*)();

// The call interface: the big-endian parameter count (1-20) at `count`, then
// the function code and the further parameters.
void PLITRQI(const void *count, ...);

// Kind of a call by its function code: 1 none, 0 database call, 3 PCB, 4 TERM.
int32_t pliRqiClassify(const char *function);
// Writes the library's messages, cleans up and ends the program.
[[noreturn]] void pliRqiTerminate();
// Test seam: the interface starts again uninitialised.
void pliRqiReset();

} // extern "C"
