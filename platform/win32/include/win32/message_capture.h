// Capture of window messages for a message monitor. Every program on this
// window core checks a per-user shared table when it retrieves or sends a
// message; a monitor that registered the program's process gets a copy of
// each message of the classes it selected in its own ring.
#pragma once

#include "win32/base.h"

#include <stdint.h>

// One captured message, in fixed-width fields.
struct OrxCapturedMessage {
  uint32_t kind; // 1: retrieved (posted), 0: sent
  uint32_t window;
  uint32_t message;
  uint32_t wparam;
  uint32_t lparam;
  uint32_t time;
  int32_t x;
  int32_t y;
  uint32_t result;     // sent: the low word of the answer
  uint32_t pid;        // the monitored process
  uint32_t thread;     // its thread that handled the message
  uint32_t window_pid; // sent: the process of the target window
  uint32_t to_app;     // the window belongs to the monitored process
  uint32_t from_app;   // sent by the monitored process
  uint32_t reserved[2];
};

// The classes a monitor selects.
#define ORX_CAPTURE_TO_APP 0x1u
#define ORX_CAPTURE_FROM_APP 0x2u
#define ORX_CAPTURE_SEND 0x4u
#define ORX_CAPTURE_POST 0x8u
#define ORX_CAPTURE_ON 0x10u

// A slot for this process as a monitor; -1 when the shared table cannot be
// made. Slots of monitors that ended are taken back.
WINBASEAPI int WINAPI OrxCaptureOpen(void);
// Capture for process PID (0: none); the ring is emptied.
WINBASEAPI BOOL WINAPI OrxCaptureRegister(int slot, DWORD pid);
// Sets or clears the class bits MASK.
WINBASEAPI BOOL WINAPI OrxCaptureSetFlags(int slot, uint32_t mask, BOOL on);
// The oldest waiting record, dequeued; FALSE when there is none.
WINBASEAPI BOOL WINAPI OrxCaptureTake(int slot, struct OrxCapturedMessage *record);
// Records lost because the ring was full.
WINBASEAPI uint64_t WINAPI OrxCaptureDropped(int slot);
// Waits up to MILLISECONDS for a record to wait in the ring; TRUE when one
// does. OrxCaptureWake ends every such wait of the slot.
WINBASEAPI BOOL WINAPI OrxCaptureWait(int slot, DWORD milliseconds);
WINBASEAPI void WINAPI OrxCaptureWake(int slot);
// Frees the slot: the process's messages add nothing from then on.
WINBASEAPI void WINAPI OrxCaptureClose(int slot);
