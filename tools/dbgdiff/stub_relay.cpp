/*
 * Relays the remote protocol between two Unix sockets on a thread of its own, cutting each
 * direction into packets and giving each packet sent on a new checksum. Requests pass with their
 * data unchanged, but the last one is remembered, because a reply does not say what it answers.
 * Replies that carry the target description are gathered, and from them comes the place of the x87
 * registers in the register block. With that layout the reply to a "g" request has its x87
 * registers rotated by TOP before gdb gets it.
 */
#include "stub_relay.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace dbgdiff {

namespace {

// Gives -1 for anything but a hexadecimal digit, which the register code takes as a value it
// cannot read.
int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// A packet's bytes, one side's stream cut into packets; what lies between
// them (acknowledgements, an interrupt) is passed on as it comes.
class Packet_Stream {
public:
  // REWRITE takes each packet's data and answers what to send in its place.
  void feed(const char *bytes, size_t count, std::string &out,
            const std::function<std::string(const std::string &)> &rewrite) {
    // The state and the data so far outlive the call, since one read may end in the middle of a
    // packet or hold several.
    for (size_t i = 0; i < count; ++i) {
      const char c = bytes[i];
      if (state_ == State::between) {
        if (c == '$') {
          state_ = State::data;
          data_.clear();
        } else {
          out += c;
        }
      } else if (state_ == State::data) {
        if (c == '#')
          state_ = State::sum_first;
        else
          data_ += c;
      } else if (state_ == State::sum_first) {
        // Both checksum digits are dropped, as the sum is made anew from what is sent; the packet
        // goes out once the second has come.
        state_ = State::sum_second;
      } else {
        state_ = State::between;
        const std::string sent = rewrite(data_);
        // The sum of the data's bytes modulo 256: "OK" is 0x4F + 0x4B = 0x9A, sent as "$OK#9a".
        unsigned sum = 0;
        for (unsigned char b : sent)
          sum += b;
        char tail[4];
        std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
        out += '$' + sent + tail;
      }
    }
  }

private:
  enum class State { between, data, sum_first, sum_second } state_ = State::between;
  std::string data_;
};

// Both ends are sockets: one that the other side closed fails the write
// (EPIPE), and raises no SIGPIPE that would end dbgdiff.
bool write_all(int fd, const std::string &bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return true;
}

int unix_socket(const std::string &path, bool listen_there) {
  sockaddr_un address{};
  // A path as long as sun_path is refused too, for its closing NUL must fit.
  if (path.size() >= sizeof address.sun_path)
    return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  const auto *where = reinterpret_cast<const sockaddr *>(&address);
  const bool ready = listen_there ? ::bind(fd, where, sizeof address) == 0 && ::listen(fd, 1) == 0
                                  : ::connect(fd, where, sizeof address) == 0;
  if (!ready) {
    ::close(fd);
    return -1;
  }
  return fd;
}

} // namespace

namespace {

std::string without_comments(std::string text) {
  // Keeps a register inside a comment from being counted, which would shift the offsets after it.
  // A comment that is never closed takes the rest of the text with it.
  for (size_t open; (open = text.find("<!--")) != std::string::npos;) {
    const size_t close = text.find("-->", open);
    text.erase(open, close == std::string::npos ? std::string::npos : close + 3 - open);
  }
  return text;
}

std::string attribute(const std::string &tag, const std::string &name) {
  // The blank in front keeps a name from matching the end of a longer one, as "num" would in
  // "regnum". The 3 below counts that blank, the equals sign and the opening quote.
  const size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos)
    return {};
  const size_t start = at + name.size() + 3;
  const size_t end = tag.find('"', start);
  return end == std::string::npos ? std::string() : tag.substr(start, end - start);
}

// The registers of a document and those it includes, in order: name, number, bytes.
struct Described {
  std::string name;
  long number;
  size_t bytes;
};

// NEXT is shared through the includes, so numbering runs on from one document into the next. The
// depth limit ends documents that include each other.
void described(const std::map<std::string, std::string> &documents, const std::string &name,
               std::vector<Described> &out, long &next, int depth) {
  auto found = documents.find(name);
  if (found == documents.end() || depth > 8)
    return;
  const std::string text = without_comments(found->second);
  for (size_t at = 0; (at = text.find('<', at)) != std::string::npos;) {
    const size_t end = text.find('>', at);
    if (end == std::string::npos)
      return;
    const std::string tag = text.substr(at, end - at + 1);
    at = end + 1;
    if (tag.rfind("<reg ", 0) == 0) {
      // A given number also moves the count: a register with regnum 8 is followed by 9 when the
      // next gives none.
      if (const std::string number = attribute(tag, "regnum"); !number.empty())
        next = std::atol(number.c_str());
      out.push_back({attribute(tag, "name"), next++,
                     size_t(std::atol(attribute(tag, "bitsize").c_str()) / 8)});
    } else if (tag.rfind("<xi:include ", 0) == 0) {
      described(documents, attribute(tag, "href"), out, next, depth + 1);
    }
  }
}

} // namespace

X87_Layout x87_layout(const std::map<std::string, std::string> &documents) {
  std::vector<Described> registers;
  long next = 0;
  described(documents, "target.xml", registers, next, 0);
  // The block holds the registers by number, not as the documents list them, so offsets can be
  // summed only after sorting.
  std::stable_sort(registers.begin(), registers.end(),
                   [](const Described &a, const Described &b) { return a.number < b.number; });
  X87_Layout layout;
  // The bytes of all registers before the current one: sixteen of 4 bytes ahead of st0 put it at
  // 64.
  size_t offset = 0;
  bool st0 = false, fstat = false;
  for (const Described &reg : registers) {
    if (reg.name == "st0") {
      layout.st0 = offset;
      st0 = true;
    } else if (reg.name == "fstat") {
      layout.fstat = offset;
      fstat = true;
    }
    offset += reg.bytes;
  }
  layout.known = st0 && fstat;
  return layout;
}

std::string stack_ordered_registers(const std::string &block, const X87_Layout &layout) {
  // Ten bytes a register, two hexadecimal digits a byte. Layout offsets are in bytes and are
  // doubled for the same reason.
  constexpr size_t x87_size = 10 * 2;
  const size_t x87_at = layout.st0 * 2, fstat_at = layout.fstat * 2;
  // Short replies, such as an error in place of the registers, also leave here unchanged.
  if (!layout.known || block.size() < fstat_at + 8 || block.size() < x87_at + 8 * x87_size)
    return block;
  uint32_t fstat = 0;
  for (size_t byte = 0; byte < 4; ++byte) {
    // The status word's bytes come lowest first: "00380000" reads as 0x3800. A register sent as
    // "x" characters has no value, and the block is then left as it came.
    const int high = hex_value(block[fstat_at + 2 * byte]);
    const int low = hex_value(block[fstat_at + 2 * byte + 1]);
    if (high < 0 || low < 0)
      return block;
    fstat |= uint32_t(high << 4 | low) << (8 * byte);
  }
  // TOP is bits 11 to 13 of the status word; 0x3800 gives 7.
  const unsigned top = (fstat >> 11) & 7;
  std::string out = block;
  // ST(i) is the physical register (TOP + i) modulo 8, so with TOP 7 ST(0) comes from R7 and ST(1)
  // from R0. The pieces are read from BLOCK because OUT is already partly overwritten.
  for (unsigned i = 0; i < 8; ++i)
    out.replace(x87_at + i * x87_size, x87_size,
                block.substr(x87_at + ((top + i) & 7) * x87_size, x87_size));
  return out;
}

bool Stub_Relay::start(const std::string &listen, const std::string &stub, std::string &error) {
  ::unlink(listen.c_str());
  // A socket file left at the path would make bind fail, hence the unlink first. Listening begins
  // before the thread does, so gdb can connect as soon as this returns true.
  const int listener = unix_socket(listen, true);
  if (listener < 0) {
    error = "no socket at " + listen;
    return false;
  }
  thread_ = std::thread(&Stub_Relay::relay, this, listener, stub);
  return true;
}

Stub_Relay::~Stub_Relay() {
  // The flag ends only the wait for gdb; once both sides are connected, join waits until one of
  // them closes or fails.
  ending_ = true;
  if (thread_.joinable())
    thread_.join();
}

void Stub_Relay::relay(int listener, std::string stub) {
  // gdb connects once, or not at all when it failed before.
  int gdb = -1;
  while (gdb < 0 && !ending_) {
    // The wait is cut into 50 ms pieces so that ending_ is noticed when gdb never connects.
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 50) == 1)
      gdb = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  }
  ::close(listener);
  // The stub is tried once, and only after gdb has connected, so it must be listening by then.
  const int qemu = gdb < 0 ? -1 : unix_socket(stub, false);
  if (gdb < 0 || qemu < 0) {
    if (gdb >= 0)
      ::close(gdb);
    return;
  }
  Packet_Stream from_gdb, from_qemu;
  std::string last_request;
  // The stub's target description as gdb reads it, by document.
  std::map<std::string, std::string> documents;
  X87_Layout layout;
  bool layout_made = false;
  const std::string described_prefix = "qXfer:features:read:";
  char buffer[65536];
  bool open = true;
  while (open) {
    pollfd sides[2] = {{gdb, POLLIN, 0}, {qemu, POLLIN, 0}};
    if (::poll(sides, 2, -1) < 0)
      break;
    for (int side = 0; side < 2 && open; ++side) {
      // A hang-up or error is read as well: the read then gives 0 or fails, which ends the relay.
      if ((sides[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
        continue;
      const ssize_t n = ::read(sides[side].fd, buffer, sizeof buffer);
      if (n <= 0) {
        open = false;
        break;
      }
      std::string out;
      if (side == 0) {
        from_gdb.feed(buffer, size_t(n), out, [&](const std::string &data) {
          last_request = data;
          return data;
        });
        open = write_all(qemu, out);
      } else {
        from_qemu.feed(buffer, size_t(n), out, [&](const std::string &data) {
          // Taken and cleared, so that a second packet from the stub is not treated as another
          // answer to the same request.
          const std::string request = std::move(last_request);
          last_request.clear();
          if (request.rfind(described_prefix, 0) == 0 && !data.empty() &&
              (data[0] == 'm' || data[0] == 'l')) {
            // "qXfer:features:read:ANNEX:OFFSET,LENGTH", answered with a piece of it.
            const std::string rest = request.substr(described_prefix.size());
            const std::string annex = rest.substr(0, rest.find(':'));
            std::string &text = documents[annex];
            // A '}' escapes the byte after it, which is sent XORed with 0x20: '}' and 0x03 stand
            // for '#'. The first byte, 'm' for more to come or 'l' for the last piece, is skipped.
            for (size_t i = 1; i < data.size(); ++i)
              text += data[i] == '}' && i + 1 < data.size() ? char(data[++i] ^ 0x20) : data[i];
            // A new piece may add registers, so the layout is worked out again at the next "g"
            // reply.
            layout_made = false;
          }
          if (request != "g")
            return data;
          if (!layout_made) {
            layout = x87_layout(documents);
            layout_made = true;
          }
          return stack_ordered_registers(data, layout);
        });
        open = write_all(gdb, out);
      }
    }
  }
  ::close(gdb);
  ::close(qemu);
}

} // namespace dbgdiff
