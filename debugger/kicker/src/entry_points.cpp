// The exported entry points: one semaphore serialises them all, and each
// works in Java mode (mode 1) or hook mode.
#include "kicker.hpp"
#include "orxddbg1.hpp"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int java_mode = 1;

uint32_t attach_address = 0;
uint32_t attach_port = 0;

// Made when the library is loaded; null when that failed, and the entry
// points then run unserialised.
struct Semaphore {
  HANDLE handle = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  ~Semaphore() {
    if (handle)
      CloseHandle(handle);
  }
};
Semaphore debug_semaphore;

class Serialised {
public:
  Serialised() {
    if (debug_semaphore.handle)
      WaitForSingleObject(debug_semaphore.handle, INFINITE);
  }
  ~Serialised() {
    if (debug_semaphore.handle)
      ReleaseSemaphore(debug_semaphore.handle, 1, nullptr);
  }
  Serialised(const Serialised &) = delete;
  Serialised &operator=(const Serialised &) = delete;
};

// Hook mode keeps the depth two away from zero.
int hook_depth(int depth) { return depth >= 0 ? depth + 2 : depth - 2; }

uint32_t block_word(const void *block, unsigned int length, unsigned int offset) {
  if (!block || length < offset + 4)
    return 0;
  uint32_t value;
  std::memcpy(&value, static_cast<const unsigned char *>(block) + offset, sizeof value);
  return value;
}

int hook_attach(uint32_t address, uint32_t port) {
  if (debug_attached != 0)
    return debug_started != 0 && (address != attach_address || port != attach_port) ? -4 : 0;
  attach_address = address;
  attach_port = port;
  debug_started = 1;
  int result = kicker::start_front_end(address, port);
  if (debug_attached == 0)
    debug_started = 0;
  return result;
}

} // namespace

extern "C" {

void _debug_start(int mode, int depth) {
  Serialised one;
  if (mode == java_mode) {
    kicker::jni_debug_start(depth);
    return;
  }
  debug_call_depth = hook_depth(depth);
  debug_begin();
}

int _debug_stop(int mode, int depth) {
  Serialised one;
  if (mode == java_mode)
    return kicker::jni_debug_stop();
  debug_flow_value = -1;
  debug_call_depth = hook_depth(depth);
  debug_end();
  return debug_flow_value;
}

int _debug_suspend(int mode, int depth) {
  Serialised one;
  if (mode == java_mode)
    return kicker::jni_debug_suspend();
  debug_flow_value = -1;
  debug_call_depth = hook_depth(depth);
  debug_suspend();
  return debug_flow_value;
}

void _debug_resume(int mode, int depth, int resumeKind, int resumeValue) {
  Serialised one;
  if (mode == java_mode) {
    kicker::jni_debug_resume(depth, resumeKind, resumeValue);
    return;
  }
  if ((resumeKind == 1 && resumeValue == 0) || (resumeKind == 0 && resumeValue == -1))
    return;
  debug_flow_value = resumeValue;
  debug_call_depth = hook_depth(depth);
  debug_resume();
}

int _debug_attach(int mode, unsigned int length, const void *block) {
  Serialised one;
  uint32_t address = block_word(block, length, 0);
  uint32_t port = block_word(block, length, 4);
  if (mode == java_mode)
    return kicker::jni_debug_attach(address, port);
  return hook_attach(address, port);
}

int _debug_detach(int mode) {
  Serialised one;
  if (mode == java_mode)
    return kicker::jni_debug_detach();
  return 0;
}

// The standard-convention twins: on x86-64 there is one convention.
void _ms_debug_start(int, int) __attribute__((alias("_debug_start")));
int _ms_debug_stop(int, int) __attribute__((alias("_debug_stop")));
int _ms_debug_suspend(int, int) __attribute__((alias("_debug_suspend")));
void _ms_debug_resume(int, int, int, int) __attribute__((alias("_debug_resume")));
int _ms_debug_attach(int, unsigned int, const void *) __attribute__((alias("_debug_attach")));
int _ms_debug_detach(int) __attribute__((alias("_debug_detach")));
}
