// File services of the driver: streams over the platform's files, input
// records, the clock.
#include "driver/fe_file_services.h"

#include "files/path_resolve.h"
#include "outfile.hpp"
#include "win32/crt.h"
#include <windows.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Wraps C streams, the system clock and text copies behind functions that take the driver. feOpen
// gets a descriptor first and then puts a stream with a 16 KB buffer on it. feOpenOutput goes
// through an OutputFile instead, which the caller commits after closing the stream. Input records
// combine a stream with its opened and failed flags, so a read after a failed open returns 0.
constexpr size_t kStreamBuffer = 16384;

// Looks at the first letter and at a plus sign anywhere; b and t do not matter. w+b gives O_RDWR,
// O_CREAT and O_TRUNC, and an unknown first letter gives -1.
int openFlags(const char *mode) {
  bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
  case 'r':
    return plus ? O_RDWR : O_RDONLY;
  case 'w':
    return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
  case 'a':
    return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
  default:
    return -1;
  }
}

} // namespace

FILE *feOpen(FeDriver &, const char *path, const char *mode) {
  if (path == nullptr || mode == nullptr)
    return nullptr;
  int flags = openFlags(mode);
  if (flags < 0)
    return nullptr;
  int fd = _sopen(path, flags, _SH_DENYNO, 0666);
  if (fd < 0)
    return nullptr;
  std::string m;
  // The descriptor is already open, so b and t are left out: w+b becomes w+. t is not a standard
  // fdopen mode.
  for (const char *p = mode; *p; ++p)
    if (*p != 'b' && *p != 't')
      m += *p;
  FILE *f = fdopen(fd, m.c_str());
  if (f == nullptr) {
    // A failed fdopen does not take over the descriptor, so it is closed here.
    close(fd);
    return nullptr;
  }
  setvbuf(f, nullptr, _IOFBF, kStreamBuffer);
  return f;
}

FILE *feOpenOutput(FeDriver &, const char *path, orx::OutputFile &output) {
  std::string name;
  if (path == nullptr || !win32::resolve_name(path, name)) {
    errno = ENOENT;
    return nullptr;
  }
  if (const int e = output.open(name)) {
    errno = e;
    return nullptr;
  }
  // The stream has a descriptor of its own: the output file keeps and closes its one.
  const int fd = ::fcntl(output.fd(), F_DUPFD_CLOEXEC, 0);
  FILE *f = fd < 0 ? nullptr : fdopen(fd, "w");
  if (f == nullptr) {
    // Saved first, since close and discard may change errno before the caller reads it.
    const int e = errno;
    if (fd >= 0)
      close(fd);
    output.discard();
    errno = e;
    return nullptr;
  }
  setvbuf(f, nullptr, _IOFBF, kStreamBuffer);
  return f;
}

size_t feRead(FeDriver &, void *buffer, size_t size, size_t count, FILE *stream) {
  return std::fread(buffer, size, count, stream);
}

char *feReadLine(FeDriver &, char *buffer, int size, FILE *stream) {
  return std::fgets(buffer, size, stream);
}

int feSeek(FeDriver &, FILE *stream, long offset, int origin) {
  return std::fseek(stream, offset, origin);
}

int feWrite(FeDriver &, const char *text, int length, FILE *stream) {
  // The precision limits the output to length bytes, and a null character ends it earlier; data
  // with null characters needs feWriteItems.
  return std::fprintf(stream, "%.*s", length, text);
}

int fePuts(FeDriver &, const char *text, FILE *stream) { return std::fputs(text, stream); }

int feClose(FeDriver &, FILE *stream) { return std::fclose(stream); }

int feError(FeDriver &, FILE *stream) { return std::ferror(stream); }

void feClearError(FeDriver &, FILE *stream) { std::clearerr(stream); }

// DeleteFileA returns nonzero on success; this turns it into 0 for success and -1 for failure.
int feRemove(FeDriver &, const char *path) { return DeleteFileA(path) ? 0 : -1; }

size_t feWriteItems(FeDriver &, const void *data, size_t size, size_t count, FILE *stream) {
  return std::fwrite(data, size, count, stream);
}

int feGetPosition(FeDriver &, FILE *stream, fpos_t *position) {
  return std::fgetpos(stream, position);
}

int feSetPosition(FeDriver &, FILE *stream, const fpos_t *position) {
  return std::fsetpos(stream, position);
}

void feInputOpen(FeDriver &driver, FeInputRecord &record, const char *path) {
  record.path = path ? path : "";
  // A null path makes feOpen return null, so the record ends up failed with an empty path.
  record.stream = feOpen(driver, path, "rb");
  record.opened = record.stream != nullptr;
  record.failed = record.stream == nullptr;
}

size_t feInputRead(FeDriver &driver, FeInputRecord &record, size_t n, void *buffer) {
  if (record.failed || record.stream == nullptr)
    return 0;
  return feRead(driver, buffer, 1, n, record.stream);
}

void feInputDestroy(FeDriver &driver, FeInputRecord &record) {
  if (record.stream != nullptr)
    feClose(driver, record.stream);
  // Cleared so that a second destroy closes nothing and a later read returns 0.
  record.stream = nullptr;
  record.opened = false;
}

int feStderr(FeDriver &, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vfprintf(stderr, format, args);
  va_end(args);
  return n;
}

void feTimeOfDay(FeDriver &, FeTimeOfDay &out) {
  SYSTEMTIME st{};
  GetSystemTime(&st);
  out.milliseconds = st.wMilliseconds;
  // Seconds since midnight UTC: 01:02:03 gives 3600 + 120 + 3 = 3723.
  out.seconds = static_cast<uint32_t>(st.wHour) * 3600u + st.wMinute * 60u + st.wSecond;
}

// A null text empties the optional, while an empty text is kept as a present, empty string.
void feDupText(FeDriver &, std::optional<std::string> &out, const char *text) {
  if (text == nullptr)
    out.reset();
  else
    out = std::string(text);
}
