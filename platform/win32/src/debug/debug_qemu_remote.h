// The remote-protocol connection to a qemu-i386 debug stub: packets framed
// as $payload#checksum with acknowledgements, over a connected socket.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win32::debug {

class RemoteLink {
public:
  explicit RemoteLink(int fd) : fd_(fd) {}
  RemoteLink(const RemoteLink &) = delete;
  RemoteLink &operator=(const RemoteLink &) = delete;
  ~RemoteLink();

  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  // A whole packet is among the bytes received (receive will not block).
  bool has_packet() const;
  // Takes the bytes the socket has, none when another thread took them
  // first; false when the connection is gone.
  bool pump();

  // False when the connection is gone.
  bool send(std::string_view payload);
  // The next packet's payload (escapes and repeats undone); nullopt when the
  // connection is gone. Its acknowledgement goes with the next packet sent,
  // or before the next receive: the stub waits for it without a wake-up of
  // its own.
  std::optional<std::string> receive();
  // Sends the acknowledgement still owed now (a stub that goes on by itself
  // waits for it); false when the connection is gone.
  bool acknowledge();
  // send, then receive the answer.
  std::optional<std::string> exchange(std::string_view payload);
  void close();

private:
  bool fill();
  bool write_all(std::string_view bytes);

  int fd_;
  std::string buffer_;
  std::string last_sent_;
  std::string outgoing_; // the bytes of the last send, kept for their room
  bool ack_owed_ = false;
};

std::string to_hex(std::span<const uint8_t> bytes);
// Two digits a byte; false on any other character or an odd length.
bool from_hex(std::string_view text, std::vector<uint8_t> &bytes);
// A number in hexadecimal digits; nullopt when TEXT holds anything else.
std::optional<uint32_t> hex_number(std::string_view text);

} // namespace win32::debug
