/*
 * Loads the engine's shared library on the first call to instance() and looks up its entry points
 * by name, aborting if the library or an entry is absent. The other methods are thin calls through
 * those pointers, so they all act on the one engine in the process. A caller connects, sends a
 * request, reads the reply and its change packets with receive, and disconnects at the end. Here
 * send alone runs under a watchdog.
 */
#include "engine_library.hpp"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// The cast is unchecked, so F has to match the entry's real signature.
template <class F> F resolve(void *library, const char *name) {
  void *entry = dlsym(library, name);
  if (entry == nullptr) {
    std::fprintf(stderr, "ORXDDLE1 lacks %s\n", name);
    std::abort();
  }
  return reinterpret_cast<F>(entry);
}

// Aborts the program when the guarded call hangs: well past what a loaded
// machine takes, and before the test runner's own bound of 600 seconds, so
// the message says which call it was.
class Watchdog {
public:
  explicit Watchdog(const char *what)
      : thread_([this, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          // The predicate is also tested before waiting, so a call that returns before this thread
          // gets here is not missed.
          if (!done_cv_.wait_for(lock, std::chrono::seconds(300), [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: %s did not return within 300 seconds\n", what);
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  // Declared last because members are initialised in declaration order, and the thread uses the
  // others as soon as it starts.
  std::thread thread_;
};

} // namespace

Engine_Library &Engine_Library::instance() {
  static Engine_Library library;
  return library;
}

Engine_Library::Engine_Library() {
  std::string path = std::string(ORXDDLE1_PATH);
  handle_ = dlopen(path.c_str(), RTLD_NOW);
  if (handle_ == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
    std::abort();
  }
  connect_ = resolve<Connect>(handle_, "remote_connect");
  send_ = resolve<Send>(handle_, "remote_send");
  receive_ = resolve<Receive>(handle_, "remote_receive");
  disconnect_ = resolve<Disconnect>(handle_, "remote_disconnect");
  halt_ = resolve<Halt>(handle_, "HaltProgram");
}

int32_t Engine_Library::connect(uint32_t mode) {
  void *connection = nullptr;
  return connect_("local", "", mode, &connection);
}

int32_t Engine_Library::send(const epdc_client::Bytes &request) {
  Watchdog guard("remote_send");
  return send_unguarded(request);
}

// For callers with their own time limit, as engine_drive has with Answer_Watchdog.
int32_t Engine_Library::send_unguarded(const epdc_client::Bytes &request) {
  uint32_t word = 0;
  return send_(request.data(), static_cast<uint32_t>(request.size()), &word, 1, nullptr);
}

std::optional<epdc_client::Bytes> Engine_Library::receive() {
  void *packet = nullptr;
  uint32_t length = 0;
  uint32_t length2 = 0;
  // Any nonzero status becomes an empty result, with no reason kept.
  if (receive_(&packet, &length, &length2, 1, nullptr, 0) != 0)
    return std::nullopt;
  auto *bytes = static_cast<const uint8_t *>(packet);
  return epdc_client::Bytes(bytes, bytes + length);
}

int32_t Engine_Library::receive_raw(void **packet, uint32_t *length, uint32_t *length2,
                                    uint8_t copy) {
  return receive_(packet, length, length2, 1, nullptr, copy);
}

int32_t Engine_Library::disconnect() { return disconnect_(); }

int32_t Engine_Library::halt(uint32_t argument) { return halt_(argument); }
