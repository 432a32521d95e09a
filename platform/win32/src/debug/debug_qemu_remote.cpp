// The remote-protocol link to the qemu-i386 stub: packet framing, checksums, acknowledgements.
#include "debug_qemu_remote.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace win32::debug {

namespace {

// Returns -1 for a character that is no hex digit, so callers test the sign before they combine
// digits; 'c' and 'C' both give 12.
int digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

constexpr char kDigits[] = "0123456789abcdef";

} // namespace

std::string to_hex(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

// An odd length leaves BYTES as it was, while a bad digit empties it, so no half-decoded block
// remains. Empty text succeeds with no bytes.
bool from_hex(std::string_view text, std::vector<uint8_t> &bytes) {
  if (text.size() % 2)
    return false;
  bytes.resize(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int high = digit_value(text[2 * i]);
    int low = digit_value(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      bytes.clear();
      return false;
    }
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

// Eight digits at most fill the 32 bits, so the shift below never pushes a digit out: "1f" gives 1
// << 4 | 15 = 31.
std::optional<uint32_t> hex_number(std::string_view text) {
  if (text.empty() || text.size() > 8)
    return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = digit_value(c);
    if (digit < 0)
      return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

RemoteLink::~RemoteLink() { close(); }

void RemoteLink::close() {
  if (fd_ >= 0)
    ::close(fd_);
  // Marks the link closed, so a second close, or the destructor after one, does nothing and later
  // reads and writes fail at once.
  fd_ = -1;
}

bool RemoteLink::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    if (fd_ < 0)
      return false;
    // The socket may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that
    // has gone into an error return instead of a SIGPIPE.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool RemoteLink::fill() {
  char chunk[4096];
  for (;;) {
    if (fd_ < 0)
      return false;
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR)
      continue;
    // Zero bytes mean the peer has closed its end, which ends the link just as an error does.
    if (n <= 0)
      return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

bool RemoteLink::pump() {
  char chunk[4096];
  for (;;) {
    if (fd_ < 0)
      return false;
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR)
      continue;
    // Nothing to read now is no failure: the link still stands and buffer_ is unchanged.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return true;
    if (n <= 0)
      return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

bool RemoteLink::has_packet() const {
  size_t start = buffer_.find('$');
  if (start == std::string::npos)
    return false;
  size_t hash = buffer_.find('#', start);
  // The '#' and its two checksum digits must all be there: in "$OK#9a" the '#' is at 3, so 6 bytes
  // are needed.
  return hash != std::string::npos && buffer_.size() >= hash + 3;
}

// The checksum is the payload's byte sum modulo 256: "OK" is 0x4f + 0x4b = 0x9a. The payload goes
// out unescaped, so it must hold no framing character.
bool RemoteLink::send(std::string_view payload) {
  uint8_t sum = 0;
  for (char c : payload)
    sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  // The acknowledgement owed goes in the same write, ahead of the packet;
  // a packet asked for again goes without it.
  outgoing_.clear();
  if (ack_owed_)
    outgoing_.push_back('+');
  ack_owed_ = false;
  const size_t packet = outgoing_.size();
  outgoing_.push_back('$');
  outgoing_.append(payload);
  outgoing_.push_back('#');
  outgoing_.push_back(kDigits[sum >> 4]);
  outgoing_.push_back(kDigits[sum & 15]);
  // Copied from the '$' on, so a resend does not acknowledge a second time.
  last_sent_.assign(outgoing_, packet);
  return write_all(outgoing_);
}

bool RemoteLink::acknowledge() {
  if (!ack_owed_)
    return true;
  ack_owed_ = false;
  return write_all("+");
}

std::optional<std::string> RemoteLink::receive() {
  if (!acknowledge())
    return std::nullopt;
  for (;;) {
    // Acknowledgements before a packet: '-' asks for the last one again.
    size_t start = 0;
    while (start < buffer_.size() && buffer_[start] != '$') {
      if (buffer_[start] == '-' && !last_sent_.empty() && !write_all(last_sent_))
        return std::nullopt;
      ++start;
    }
    // From here buffer_ is empty or starts with '$', which the offsets below rely on.
    buffer_.erase(0, start);
    size_t hash = buffer_.find('#');
    if (buffer_.empty() || hash == std::string::npos || buffer_.size() < hash + 3) {
      if (!fill())
        return std::nullopt;
      continue;
    }
    // A view into buffer_, which therefore must not change until the payload is decoded.
    std::string_view body(buffer_.data() + 1, hash - 1);
    uint8_t sum = 0;
    for (char c : body)
      sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    int high = digit_value(buffer_[hash + 1]);
    int low = digit_value(buffer_[hash + 2]);
    // A damaged packet is dropped whole and '-' asks the stub for it again; it never becomes an
    // acknowledgement owed.
    if (high < 0 || low < 0 || sum != (high << 4 | low)) {
      buffer_.erase(0, hash + 3);
      if (!write_all("-"))
        return std::nullopt;
      continue;
    }
    // The plain runs between escapes and repeats go over whole: a register
    // block is several hundred characters at every stop.
    std::string payload;
    payload.reserve(body.size());
    for (size_t i = 0; i < body.size();) {
      const size_t special = body.find_first_of("}*", i);
      const size_t run_end = special == std::string_view::npos ? body.size() : special;
      payload.append(body.data() + i, run_end - i);
      i = run_end;
      if (i == body.size())
        break;
      const char c = body[i];
      // A marker with nothing after it, or a repeat with nothing before it, is kept as a plain
      // character.
      if (i + 1 == body.size() || (c == '*' && payload.empty())) {
        payload.push_back(c);
        ++i;
      } else if (c == '}') {
        // The escaped byte comes with bit 0x20 flipped: 0x03 after '}' stands for '#', 0x23.
        payload.push_back(static_cast<char>(body[i + 1] ^ 0x20));
        i += 2;
      } else {
        // The count character is the number of further copies plus 29: in "0* " the space is 32,
        // so three more zeros follow the first.
        int repeat = static_cast<uint8_t>(body[i + 1]) - 29;
        if (repeat > 0)
          payload.append(static_cast<size_t>(repeat), payload.back());
        i += 2;
      }
    }
    buffer_.erase(0, hash + 3);
    ack_owed_ = true;
    return payload;
  }
}

// Whatever packet comes next is taken as the answer; nothing matches it to the request.
std::optional<std::string> RemoteLink::exchange(std::string_view payload) {
  if (!send(payload))
    return std::nullopt;
  return receive();
}

} // namespace win32::debug
