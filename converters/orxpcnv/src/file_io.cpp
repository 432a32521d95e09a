// Whole-file reads through the POSIX calls, and writes through the platform's output file.
#include "bytes.h"

#include "outfile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orxpcnv {

namespace {

// The whole of a FIFO or a device read from FD, which a second open would not give again; its
// size is known only at its end.
std::optional<OwnedBuffer> loadStream(int fd) {
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0 || bytes.size() + static_cast<std::uint64_t>(got) > kMaxSize)
      return std::nullopt;
    if (got == 0)
      break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  if (bytes.empty())
    return std::nullopt;
  return toOwned(bytes);
}

} // namespace

std::optional<OwnedBuffer> loadFile(const char *fileName) {
  if (fileName == nullptr)
    return std::nullopt;
  int fd = ::open(fileName, O_RDONLY);
  if (fd < 0)
    return std::nullopt;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (known && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    std::optional<OwnedBuffer> loaded = loadStream(fd);
    ::close(fd);
    return loaded;
  }
  if (!known || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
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
  // Through the platform's output file: a failed write leaves the old file, and a link, FIFO or
  // device stays what it is.
  orx::OutputFile out;
  int error = out.open(fileName);
  if (error == 0)
    error = out.write(bytes.data(), bytes.size());
  if (error == 0)
    error = out.commit();
  return error;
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
