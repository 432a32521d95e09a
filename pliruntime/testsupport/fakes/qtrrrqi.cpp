// A stand-in of the outside RQI library for tests: its call vector records
// each service call in a trace and answers the results the test sets.
#include "pli_rqi.h"

#include <cstring>
#include <string>

namespace {

std::string g_trace;
// A slot is the service's position in g_vector: slot 10 holds what call answers, slot 3 what
// schedule answers. prepare answers 0 and cleanup nothing, so slots 7 and 9 have no effect.
int32_t g_results[16] = {};
int g_messages = 0;

void note(const std::string &line) { g_trace += line + "\n"; }

int32_t sign_on() {
  note("signon");
  return g_results[1];
}
int32_t schedule(const char *psb, const char *kind, void *) {
  // The names are fixed fields of 8 characters, read by length and not up to a zero byte.
  note("schedule " + std::string(psb, 8) + " " + std::string(kind, 8));
  return g_results[3];
}
int32_t terminate() {
  note("term");
  return g_results[4];
}
int32_t complete() {
  note("complete");
  return g_results[6];
}
int32_t prepare(const char *function) {
  note("prepare " + std::string(function, 4));
  return 0;
}
void cleanup() { note("cleanup"); }
int32_t call(const char *function, void *pcb, void *io_area, int32_t ssa_count, void *const *) {
  note("call " + std::string(function, 4) + " pcb=" + (pcb ? "y" : "n") +
       " io=" + (io_area ? "y" : "n") + " ssa=" + std::to_string(ssa_count));
  return g_results[10];
}
// The count falls with each call: a count of 2 gives the text twice, then null.
const char *next_message() { return g_messages-- > 0 ? "RQI MESSAGE" : nullptr; }

// The entries are matched by position, so the null places must stay to keep the others in their
// slots.
PLI_RQI_VECTOR g_vector = {nullptr, sign_on,  nullptr, schedule, terminate,
                           nullptr, complete, prepare, nullptr,  cleanup,
                           call,    nullptr,  nullptr, nullptr,  next_message};

} // namespace

extern "C" {

PLI_RQI_VECTOR *RQIGetCallVector() {
  note("vector");
  return &g_vector;
}

// Test controls.
const char *fakeRqiTrace() { return g_trace.c_str(); }
void fakeRqiClear() { g_trace.clear(); }
// The slot must be 0 to 15. A result stays until it is set again, since fakeRqiClear empties the
// trace alone.
void fakeRqiSetResult(int slot, int32_t value) { g_results[slot] = value; }
void fakeRqiSetMessages(int count) { g_messages = count; }
}
