// Threads of the multithread run time (orxwm20): the task variable, the start
// block, the per-thread anchor and the thread entries.
#pragma once

#include "orxws20.h"

#include <cstdint>

extern "C" {

// The program's task variable, written by the attach entries.
struct PLI_TASK {
  intptr_t thread;
  void *end_event; // auto-reset, signalled once when the thread ends
};

// Built on the creating thread's stack; lives until the new thread has
// signalled the start event.
struct PLI_THREAD_START {
  void *entry;
  intptr_t argument; // ORXPTAT1: the argument; ORXPTATT: the argument area
  int32_t linkage;   // ORXPTAT1: the linkage selector; ORXPTATT: the area's length
  intptr_t thread;
  void *start_event;
  void *end_event;
};

// One per thread, reached through the anchor slot. The first two words take
// the place of ORX_TIA's.
struct PLI_THREAD_ANCHOR {
  PLI_TIA tia;
  uint8_t reserved[92];
};

// The label a started thread's body leaves by: value and resumption buffer.
struct PLI_THREAD_EXIT {
  intptr_t value;
  void *buffer;
};

// Default stack of a started thread.
constexpr uint32_t kPliThreadStack = 1000000;

// The calling thread's anchor (made on first use for a thread the run time did
// not start).
PLI_THREAD_ANCHOR *pliGetThreadAnchor();
// Frees the calling thread's anchor when its thread body ends.
void pliDropThreadAnchor();

int32_t ORXPTAT1(void *entry, PLI_TASK *task, int32_t stack_size, int32_t linkage,
                 intptr_t argument);
int32_t ORXPTATT(void *entry, PLI_TASK *task, int32_t stack_size, ...);
int32_t ORXPTDET(PLI_TASK *task);
int32_t ORXPTWAI(PLI_TASK *task);
uint32_t ORXPBTID();
void ORXPTGL1(void *start);
void ORXPTGLU(void *start);

} // extern "C"
