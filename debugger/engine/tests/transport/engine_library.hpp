// The engine library loaded with dlopen and driven only through its entry
// points.
#pragma once

#include "epdc_client.hpp"

#include <cstdint>
#include <optional>
#include <string>

class Engine_Library {
public:
  static Engine_Library &instance();

  int32_t connect(uint32_t mode);
  // Sends under a 300-second watchdog: a hang aborts the test program with a
  // message.
  int32_t send(const epdc_client::Bytes &request);
  // Without the watchdog (its thread would dominate a benchmark).
  int32_t send_unguarded(const epdc_client::Bytes &request);
  // The next packet (copy 0), or nothing when the engine answers non-zero.
  std::optional<epdc_client::Bytes> receive();
  int32_t receive_raw(void **packet, uint32_t *length, uint32_t *length2,
                      uint8_t copy);
  int32_t disconnect();
  int32_t halt(uint32_t argument);

private:
  Engine_Library();
  using Connect = int32_t (*)(const char *, const char *, uint32_t, void **);
  using Send = int32_t (*)(const void *, uint32_t, uint32_t *, uint32_t,
                           void *);
  using Receive = int32_t (*)(void **, uint32_t *, uint32_t *, uint32_t, void *,
                              uint8_t);
  using Disconnect = int32_t (*)();
  using Halt = int32_t (*)(uint32_t);
  Connect connect_;
  Send send_;
  Receive receive_;
  Disconnect disconnect_;
  Halt halt_;
  void *handle_ = nullptr;
};
