// Whole-file reads and writes through the POSIX calls.
#include "bytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orxpcnv {

std::optional<OwnedBuffer> loadFile(const char *fileName) {
  if (fileName == nullptr)
    return std::nullopt;
  int fd = ::open(fileName, O_RDONLY);
  if (fd < 0)
    return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      static_cast<std::uint64_t>(info.st_size) > kMaxSize) {
    ::close(fd);
    return std::nullopt;
  }
  OwnedBuffer buffer;
  buffer.size = static_cast<std::uint64_t>(info.st_size);
  buffer.data = static_cast<unsigned char *>(std::malloc(buffer.size));
  if (buffer.data == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  std::uint64_t done = 0;
  while (done < buffer.size) {
    ssize_t got = ::read(fd, buffer.data + done, buffer.size - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      std::free(buffer.data);
      ::close(fd);
      return std::nullopt;
    }
    done += static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  return buffer;
}

int writeFile(const char *fileName, const std::vector<unsigned char> &bytes) {
  if (fileName == nullptr)
    return EINVAL;
  int fd = ::open(fileName, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0)
    return errno;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR)
      continue;
    if (put < 0) {
      int error = errno;
      ::close(fd);
      return error;
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0)
    return errno;
  return 0;
}

std::optional<OwnedBuffer> toOwned(const std::vector<unsigned char> &bytes) {
  OwnedBuffer buffer;
  buffer.size = bytes.size();
  buffer.data = static_cast<unsigned char *>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (buffer.data == nullptr)
    return std::nullopt;
  if (!bytes.empty())
    std::memcpy(buffer.data, bytes.data(), bytes.size());
  return buffer;
}

} // namespace orxpcnv
