// A scripted transport for the toolkit tests: records every call and every
// request, hands out queued packets from one reused buffer, can hold
// remote_send on a gate and fails remote_receive when nothing is queued.
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

enum class Entry_Kind { packet, null_packet, failure };

struct Entry {
  Entry_Kind kind;
  std::vector<uint8_t> bytes;
};

struct Fake_State {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Entry> queue;
  std::vector<std::vector<uint8_t>> requests;
  std::vector<uint64_t> request_threads; // the thread each request was sent on
  std::vector<uint64_t> halt_threads;    // the thread each HaltProgram ran on
  std::vector<uint32_t> halt_values;
  std::unique_ptr<uint8_t[]> buffer; // the packet handed out last
  std::string text1, text2;
  uint32_t mode = 0;
  void **handle_address = nullptr;
  int32_t connect_result = 0;
  int32_t send_result = 0;
  int connects = 0;
  int receives = 0;
  int disconnects = 0;
  int halts = 0;
  bool gate_closed = false;
  int held = 0;
};

Fake_State &state() {
  static Fake_State s;
  return s;
}

} // namespace

extern "C" {

int32_t remote_connect(const char *text1, const char *text2, uint32_t mode, void **handle) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  s.text1 = text1 != nullptr ? text1 : "(null)";
  s.text2 = text2 != nullptr ? text2 : "(null)";
  s.mode = mode;
  s.handle_address = handle;
  ++s.connects;
  return s.connect_result;
}

int32_t remote_send(const void *request, uint32_t length, uint32_t *, uint32_t, void *) {
  Fake_State &s = state();
  std::unique_lock guard(s.lock);
  const auto *bytes = static_cast<const uint8_t *>(request);
  s.requests.emplace_back(bytes, bytes + length);
  s.request_threads.push_back(static_cast<uint64_t>(pthread_self()));
  // The halt passes the gate: it is sent while another request is held.
  const bool halt =
      length >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 204;
  if (halt)
    return s.send_result;
  ++s.held;
  s.changed.notify_all();
  s.changed.wait(guard, [&] { return !s.gate_closed; });
  --s.held;
  return s.send_result;
}

#ifndef TK_FAKE_NO_RECEIVE
int32_t remote_receive(void **packet, uint32_t *length, uint32_t *length2, uint32_t, void *,
                       uint8_t) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  ++s.receives;
  if (s.queue.empty())
    return 1;
  Entry entry = std::move(s.queue.front());
  s.queue.pop_front();
  if (entry.kind == Entry_Kind::failure)
    return 1;
  if (entry.kind == Entry_Kind::null_packet) {
    *packet = nullptr;
    *length = *length2 = 0;
    return 0;
  }
  // One buffer, exactly the packet's size: the previous packet is gone.
  s.buffer = std::make_unique<uint8_t[]>(entry.bytes.size() + 1);
  if (!entry.bytes.empty())
    std::memcpy(s.buffer.get(), entry.bytes.data(), entry.bytes.size());
  *packet = s.buffer.get();
  *length = *length2 = static_cast<uint32_t>(entry.bytes.size());
  return 0;
}
#endif

int32_t remote_disconnect(void) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  ++s.disconnects;
  return 0;
}

#ifndef TK_FAKE_NO_HALT
int32_t HaltProgram(uint32_t value) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  ++s.halts;
  s.halt_threads.push_back(static_cast<uint64_t>(pthread_self()));
  s.halt_values.push_back(value);
  return 0;
}
#endif

// The thread of halt INDEX (or request INDEX when WHICH is 1) and, for
// halts, its value; 0 when there is none.
uint64_t fake_thread_of(int which, uint32_t index, uint32_t *value) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  if (which == 1)
    return index < s.request_threads.size() ? s.request_threads[index] : 0;
  if (index >= s.halt_threads.size())
    return 0;
  if (value != nullptr)
    *value = s.halt_values[index];
  return s.halt_threads[index];
}

// Test control.
// Forgets everything: queue, requests, halts, counts, results and the gate.
void fake_reset(void) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  s.queue.clear();
  s.requests.clear();
  s.request_threads.clear();
  s.halt_threads.clear();
  s.halt_values.clear();
  s.text1.clear();
  s.text2.clear();
  s.mode = 0;
  s.handle_address = nullptr;
  s.connect_result = s.send_result = 0;
  s.connects = s.receives = s.disconnects = s.halts = 0;
  s.gate_closed = false;
  s.changed.notify_all();
}
void fake_queue(const uint8_t *bytes, uint32_t length) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  s.queue.push_back({Entry_Kind::packet, std::vector<uint8_t>(bytes, bytes + length)});
}
void fake_queue_null(void) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  s.queue.push_back({Entry_Kind::null_packet, {}});
}
void fake_queue_failure(void) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  s.queue.push_back({Entry_Kind::failure, {}});
}
uint32_t fake_queued(void) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  return static_cast<uint32_t>(s.queue.size());
}
void fake_clear_queue(void) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  s.queue.clear();
}
uint32_t fake_request_count(void) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  return static_cast<uint32_t>(s.requests.size());
}
// Copies request INDEX into OUT (at most SIZE bytes); answers its length.
uint32_t fake_request(uint32_t index, uint8_t *out, uint32_t size) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  if (index >= s.requests.size())
    return 0;
  const auto &r = s.requests[index];
  std::memcpy(out, r.data(), r.size() < size ? r.size() : size);
  return static_cast<uint32_t>(r.size());
}
int fake_counts(int which) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  switch (which) {
  case 0:
    return s.connects;
  case 1:
    return s.receives;
  case 2:
    return s.disconnects;
  case 3:
    return s.held;
  default:
    return s.halts;
  }
}
void fake_connect_args(const char **text1, const char **text2, uint32_t *mode, void ***handle) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  *text1 = s.text1.c_str();
  *text2 = s.text2.c_str();
  *mode = s.mode;
  *handle = s.handle_address;
}
void fake_set_results(int32_t connect_result, int32_t send_result) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  s.connect_result = connect_result;
  s.send_result = send_result;
}
void fake_gate(int closed) {
  Fake_State &s = state();
  std::lock_guard guard(s.lock);
  s.gate_closed = closed != 0;
  s.changed.notify_all();
}
// Waits (at most 5 s) until a send is held on the gate; answers whether one is.
int fake_wait_held(void) {
  Fake_State &s = state();
  std::unique_lock guard(s.lock);
  return s.changed.wait_for(guard, std::chrono::seconds(5), [&] { return s.held > 0; }) ? 1 : 0;
}
}
