// Sends between processes. A message-only window listens on an abstract Unix
// socket named after its handle; a send to a window that is not in this
// process connects there and waits for the answer. While it waits, the
// sender serves the receiver's requests for its mapping handles, passing the
// descriptor with SCM_RIGHTS: that is DuplicateHandle from the sender.
#include "windows/window_remote.h"

#include "message_capture.h"

#include "named_objects/memory_mapping.h"
#include "named_objects/named_table.h"
#include "processes/handle_table.h"
#include "windows/window_state.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace win32::window {

namespace {

// One frame: tag, then four 64-bit words, little-endian.
enum Tag : uint32_t { kSend = 'S', kPost = 'P', kAnswer = 'A', kDuplicate = 'D', kHandle = 'H' };
constexpr size_t kFrameSize = 36;

struct Frame {
  uint32_t tag = 0;
  uint64_t words[4] = {};
};

using Bytes = std::array<unsigned char, kFrameSize>;

void put(unsigned char *at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t get(const unsigned char *at, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i)
    value |= uint64_t{at[i]} << (8 * i);
  return value;
}

Bytes encode(const Frame &frame) {
  Bytes bytes{};
  put(bytes.data(), frame.tag, 4);
  for (int i = 0; i < 4; ++i)
    put(bytes.data() + 4 + 8 * i, frame.words[i], 8);
  return bytes;
}

Frame decode(const Bytes &bytes) {
  Frame frame;
  frame.tag = static_cast<uint32_t>(get(bytes.data(), 4));
  for (int i = 0; i < 4; ++i)
    frame.words[i] = get(bytes.data() + 4 + 8 * i, 8);
  return frame;
}

// Writes FRAME, with descriptor FD when it is not -1.
bool write_frame(int socket, const Frame &frame, int fd = -1) {
  Bytes bytes = encode(frame);
  iovec part{bytes.data(), bytes.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr *message = CMSG_FIRSTHDR(&header);
    message->cmsg_level = SOL_SOCKET;
    message->cmsg_type = SCM_RIGHTS;
    message->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(message), &fd, sizeof(int));
  }
  ssize_t written;
  do
    written = ::sendmsg(socket, &header, MSG_NOSIGNAL);
  while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(bytes.size());
}

// Reads one whole frame; a descriptor that came with it goes to FD (closed
// when FD is null).
bool read_frame(int socket, Frame &frame, int *fd = nullptr) {
  Bytes bytes{};
  iovec part{bytes.data(), bytes.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t got;
  do
    got = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
  while (got < 0 && errno == EINTR);
  int passed = -1;
  for (cmsghdr *message = CMSG_FIRSTHDR(&header); message; message = CMSG_NXTHDR(&header, message))
    if (message->cmsg_level == SOL_SOCKET && message->cmsg_type == SCM_RIGHTS)
      std::memcpy(&passed, CMSG_DATA(message), sizeof(int));
  if (fd)
    *fd = passed;
  else if (passed >= 0)
    ::close(passed);
  if (got != static_cast<ssize_t>(bytes.size()) || (header.msg_flags & MSG_TRUNC)) {
    if (fd && passed >= 0)
      ::close(passed), *fd = -1;
    return false;
  }
  frame = decode(bytes);
  return true;
}

sockaddr_un address_named(const std::string &name, socklen_t &length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t size = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), size);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
  return address;
}

// Abstract names go with the socket: a crashed owner leaves nothing behind.
sockaddr_un address_of(HWND window, socklen_t &length) {
  return address_named(namespace_segment_name() + "-window-" +
                           std::to_string(reinterpret_cast<uintptr_t>(window)),
                       length);
}

// Where a process takes sends and posts for all its windows.
sockaddr_un process_address(DWORD pid, socklen_t &length) {
  return address_named(namespace_segment_name() + "-process-" + std::to_string(pid), length);
}

std::mutex listeners_mutex;
std::unordered_map<uintptr_t, int> listeners; // window -> listening socket

// The connections whose senders are waiting for this process, by their pid.
// Never destroyed: a detached serving thread may still be in a send while the
// process's static objects go at its end.
std::mutex &senders_mutex = *new std::mutex;
std::multimap<int, int> &senders = *new std::multimap<int, int>;

void serve(int connection, HWND window) {
  // Abstract sockets carry no permissions: only the same user may send, and
  // the kernel's word on the sender's pid counts, not the frame's.
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
      peer.uid != ::getuid())
    return;
  Frame request;
  if (!read_frame(connection, request) || (request.tag != kSend && request.tag != kPost))
    return;
  // A process listener names the window in the frame.
  if (!window)
    window = reinterpret_cast<HWND>(static_cast<uintptr_t>(request.words[3]));
  // Only windows of this process are served: a window that is gone would
  // send the request on again, back here.
  if (!IsWindow(window)) {
    Frame answer;
    answer.tag = kAnswer;
    write_frame(connection, answer);
    return;
  }
  if (request.tag == kPost) {
    // Answered before the window's thread can take the message: a program
    // that ends on it (a close, a quit) would end before a later answer, and
    // the poster would hear of a failure. The poster only waits for this
    // frame, so the write does not block.
    Frame answer;
    answer.tag = kAnswer;
    std::lock_guard lock(state().mutex);
    answer.words[0] = post_here_locked(window, static_cast<UINT>(request.words[0]),
                                       static_cast<WPARAM>(request.words[1]),
                                       static_cast<LPARAM>(request.words[2]));
    write_frame(connection, answer);
    return;
  }
  const int pid = peer.pid;
  std::multimap<int, int>::iterator entry;
  {
    std::lock_guard guard(senders_mutex);
    entry = senders.emplace(pid, connection);
  }
  // Handled on the window's own thread, as a send from another thread is.
  // Recorded for a monitor as sent to this process, not by it.
  const UINT message = static_cast<UINT>(request.words[0]);
  const WPARAM wparam = static_cast<WPARAM>(request.words[1]);
  const LPARAM lparam = static_cast<LPARAM>(request.words[2]);
  const LRESULT result = send_uncaptured(window, message, wparam, lparam);
  capture_sent_from(window, message, wparam, lparam, result, static_cast<DWORD>(pid));
  {
    std::lock_guard guard(senders_mutex);
    senders.erase(entry);
  }
  Frame answer;
  answer.tag = kAnswer;
  answer.words[0] = static_cast<uint64_t>(result);
  write_frame(connection, answer);
}

void accept_loop(int listener, HWND window) {
  for (;;) {
    int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED)
        continue;
      break; // shut down by remote_stop
    }
    serve(connection, window);
    ::close(connection);
  }
  ::close(listener);
}

// Answers a request of the receiver for one of this process's handles.
void answer_duplicate(int socket, const Frame &request) {
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(request.words[0]));
  Frame reply;
  reply.tag = kHandle;
  auto mapping = std::dynamic_pointer_cast<MappingObject>(lookup_handle(handle));
  if (!mapping) {
    reply.words[1] = ERROR_INVALID_HANDLE; // only mappings cross processes
    write_frame(socket, reply);
    return;
  }
  reply.words[0] = 1;
  write_frame(socket, reply, mapping->fd);
  if (request.words[1] != 0)
    remove_handle(handle);
}

} // namespace

void remote_listen(HWND window) {
  int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (listener < 0)
    return;
  socklen_t length = 0;
  sockaddr_un address = address_of(window, length);
  if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
      ::listen(listener, 16) != 0) {
    ::close(listener);
    return;
  }
  {
    std::lock_guard guard(listeners_mutex);
    listeners[reinterpret_cast<uintptr_t>(window)] = listener;
  }
  std::thread(accept_loop, listener, window).detach();
}

void remote_stop(HWND window) {
  std::lock_guard guard(listeners_mutex);
  auto it = listeners.find(reinterpret_cast<uintptr_t>(window));
  if (it == listeners.end())
    return;
  // Wakes the accepting thread, which closes the socket.
  ::shutdown(it->second, SHUT_RDWR);
  listeners.erase(it);
}

void remote_listen_process() {
  static std::once_flag once;
  std::call_once(once, [] {
    int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listener < 0)
      return;
    socklen_t length = 0;
    sockaddr_un address = process_address(static_cast<DWORD>(::getpid()), length);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 16) != 0) {
      ::close(listener);
      return;
    }
    std::thread(accept_loop, listener, nullptr).detach();
  });
}

namespace {

// A connection to the listener of WINDOW, or of the process that published
// it; -1 when none takes it.
int connect_to(HWND window) {
  int socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (socket < 0)
    return -1;
  socklen_t length = 0;
  sockaddr_un address = address_of(window, length);
  if (::connect(socket, reinterpret_cast<sockaddr *>(&address), length) == 0)
    return socket;
  DWORD pid = 0;
  if (published_thread_process(window, &pid) != 0 && pid != static_cast<DWORD>(::getpid())) {
    address = process_address(pid, length);
    if (::connect(socket, reinterpret_cast<sockaddr *>(&address), length) == 0)
      return socket;
  }
  ::close(socket);
  return -1;
}

} // namespace

BOOL remote_post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  int socket = connect_to(window);
  Frame request;
  request.tag = kPost;
  request.words[0] = message;
  request.words[1] = static_cast<uint64_t>(wparam);
  request.words[2] = static_cast<uint64_t>(lparam);
  request.words[3] = reinterpret_cast<uintptr_t>(window);
  Frame answer;
  const bool done = socket >= 0 && write_frame(socket, request) && read_frame(socket, answer) &&
                    answer.tag == kAnswer;
  if (socket >= 0)
    ::close(socket);
  if (!done || answer.words[0] == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LRESULT remote_send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  int socket = connect_to(window);
  if (socket < 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Frame request;
  request.tag = kSend;
  request.words[0] = message;
  request.words[1] = static_cast<uint64_t>(wparam);
  request.words[2] = static_cast<uint64_t>(lparam);
  request.words[3] = reinterpret_cast<uintptr_t>(window);
  if (!write_frame(socket, request)) {
    ::close(socket);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  for (;;) {
    Frame frame;
    if (!read_frame(socket, frame)) {
      // The receiver ended before it answered.
      ::close(socket);
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (frame.tag == kDuplicate) {
      answer_duplicate(socket, frame);
      continue;
    }
    if (frame.tag != kAnswer)
      continue;
    ::close(socket);
    SetLastError(ERROR_SUCCESS);
    return static_cast<LRESULT>(frame.words[0]);
  }
}

std::optional<int> remote_duplicate(int pid, HANDLE handle, bool close_source) {
  int socket = -1;
  {
    std::lock_guard guard(senders_mutex);
    auto it = senders.find(pid);
    if (it != senders.end())
      socket = it->second;
  }
  if (socket < 0) {
    SetLastError(ERROR_ACCESS_DENIED); // the process is not sending to us
    return std::nullopt;
  }
  Frame request;
  request.tag = kDuplicate;
  request.words[0] = reinterpret_cast<uintptr_t>(handle);
  request.words[1] = close_source ? 1 : 0;
  Frame reply;
  int fd = -1;
  if (!write_frame(socket, request) || !read_frame(socket, reply, &fd) || reply.tag != kHandle) {
    SetLastError(ERROR_BROKEN_PIPE);
    return std::nullopt;
  }
  if (reply.words[0] == 0 || fd < 0) {
    if (fd >= 0)
      ::close(fd);
    SetLastError(reply.words[1] != 0 ? static_cast<DWORD>(reply.words[1]) : ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  return fd;
}

} // namespace win32::window
