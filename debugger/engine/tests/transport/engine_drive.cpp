// The engine library driven by a file of requests, one after the other, as a front end sends
// them: every request must be answered, with sound packets.
//
// engine_drive [--wait SECONDS] SESSION
//   SESSION holds requests, each a big-endian u32 byte count and that many bytes (a count past
//   the end of the file takes what is left). Each is sent through remote_send; its reply and the
//   change packets the reply announces are read and checked: length words, offsets and texts
//   inside their packets, no packet of a list the reply did not announce, none left over.
//   One line a request on standard output.
// Exit status: 0 when every request was answered soundly; 1 after a missing or unsound answer;
// 2 on a bad command line or an unreadable session; 3 when the engine has not answered a
// request (or the disconnect) within SECONDS (10 by default).
#include "engine_library.hpp"
#include "epdc_client.hpp"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using epdc_client::Bytes;
using epdc_client::Reader;

const char usage_text[] = "usage: engine_drive [--wait SECONDS] SESSION\n";

int usage() {
  std::fputs(usage_text, stderr);
  return 2;
}

// Ends the program with status 3 when a call it guards does not return in time.
class Answer_Watchdog {
public:
  explicit Answer_Watchdog(int seconds) : seconds_(seconds), thread_([this] { watch(); }) {}
  ~Answer_Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void arm(std::string what) {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = std::move(what);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
    armed_ = true;
    cv_.notify_all();
  }
  void disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }

private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      if (!armed_) {
        cv_.wait(lock);
        continue;
      }
      if (cv_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
          std::chrono::steady_clock::now() >= deadline_) {
        std::fprintf(stderr, "engine_drive: %s: no answer within %d s\n", what_.c_str(), seconds_);
        std::fflush(stdout);
        _exit(3);
      }
    }
  }

  int seconds_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool armed_ = false;
  bool stop_ = false;
  std::string what_;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

std::vector<Bytes> read_session(const std::vector<uint8_t> &file) {
  std::vector<Bytes> requests;
  size_t at = 0;
  while (at + 4 <= file.size()) {
    const uint32_t count = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 |
                           uint32_t(file[at + 2]) << 8 | file[at + 3];
    at += 4;
    const size_t n = std::min<size_t>(count, file.size() - at);
    requests.emplace_back(file.begin() + long(at), file.begin() + long(at + n));
    at += n;
  }
  return requests;
}

// The changed-information bit of the list a change packet belongs to: a list of kind K has
// bit 32 - K.
uint32_t list_bit(const Bytes &packet) {
  const uint32_t kind = Reader(packet).u32(4);
  return kind >= 1 && kind <= 32 ? 1u << (32 - kind) : 0;
}

// Reads the answer to request NUMBER: the reply, then the change packets it announces. An
// empty result is a sound answer; otherwise what is wrong with it.
std::string take_answer(Engine_Library &engine, size_t number, uint32_t code) {
  auto reply = engine.receive();
  if (!reply)
    return "no reply";
  if (std::string why = epdc_client::check_reply(*reply); !why.empty())
    return "reply: " + why;
  Reader r(*reply);
  const bool version = reply->size() == 20 && r.u32(0) == 66;
  const uint32_t changed = version ? 0 : r.u32(8);
  size_t packets = 0;
  for (uint32_t bits = changed; bits != 0; bits &= bits - 1) {
    uint32_t seen = 0, total = 1;
    while (seen < total) {
      auto packet = engine.receive();
      if (!packet)
        return "a change packet the reply announced is missing";
      if (std::string why = epdc_client::check_change_packet(*packet); !why.empty())
        return why;
      Reader p(*packet);
      if ((changed & list_bit(*packet)) == 0)
        return "a change packet of kind " + std::to_string(p.u32(4)) +
               " that the reply did not announce";
      total = p.u32(12);
      seen += p.u32(16);
      ++packets;
    }
  }
  if (engine.receive())
    return "a packet left over after the reply and its changes";
  std::printf("%zu: request %u, reply %u, return code %u, changes %08x in %zu packets\n", number,
              code, version ? 66u : r.u32(0), version ? r.u32(8) : r.u32(4), changed, packets);
  return "";
}

} // namespace

int main(int argc, char **argv) {
  int seconds = 10;
  int i = 1;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  if (i + 1 < argc && std::strcmp(argv[i], "--wait") == 0) {
    seconds = std::atoi(argv[i + 1]);
    i += 2;
    if (seconds <= 0)
      return usage();
  }
  if (i < argc && argv[i][0] == '-' && argv[i][1] != '\0') {
    std::fprintf(stderr,
                 std::strcmp(argv[i], "--wait") == 0 ? "engine_drive: %s needs SECONDS\n"
                                                     : "engine_drive: unknown option %s\n",
                 argv[i]);
    return usage();
  }
  if (argc != i + 1)
    return usage();
  std::ifstream in(argv[i], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "engine_drive: cannot read %s: %s\n", argv[i], std::strerror(errno));
    return 2;
  }
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  const std::vector<Bytes> requests = read_session(file);

  Engine_Library &engine = Engine_Library::instance();
  if (engine.connect(1) != 0) {
    std::fprintf(stderr, "engine_drive: the engine refuses the connection\n");
    return 1;
  }
  Answer_Watchdog watchdog(seconds);
  int status = 0;
  for (size_t n = 0; n < requests.size() && status == 0; ++n) {
    const Bytes &request = requests[n];
    const uint32_t code = Reader(request).u32(0);
    watchdog.arm("request " + std::to_string(n + 1) + " (code " + std::to_string(code) + ")");
    const int32_t sent = engine.send_unguarded(request);
    watchdog.disarm();
    std::string why = sent != 0 ? "remote_send answers " + std::to_string(sent)
                                : take_answer(engine, n + 1, code);
    if (!why.empty()) {
      std::fprintf(stderr, "engine_drive: request %zu (code %u): %s\n", n + 1, code, why.c_str());
      status = 1;
    }
  }
  std::fflush(stdout);
  watchdog.arm("the disconnect");
  engine.disconnect();
  watchdog.disarm();
  return status;
}
