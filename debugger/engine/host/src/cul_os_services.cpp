#include "host/cul_os_services.hpp"

#include <win32/crt.h>

#include <cstdio>
#include <unistd.h>

CUL_OS_Services::~CUL_OS_Services() = default;

IString &CUL_OS_Services::find_program(IString &result, const IString &name) {
  return search_file(result, name, IString());
}

uint32_t CUL_OS_Services::read_file(const IString &name,
                                    std::unique_ptr<char[]> &bytes,
                                    uint32_t &length, uint32_t &lines) {
  // The platform's open resolves case and separators of the engine's paths.
  int fd = _sopen(name.data(), O_RDONLY, _SH_DENYNO);
  if (fd < 0)
    return 1;
  FILE *file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return 1;
  }
  lines = 0;
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (size < 0)
    size = 0;
  auto buffer = std::make_unique<char[]>(static_cast<size_t>(size) + 2);
  size_t got = std::fread(buffer.get(), 1, static_cast<size_t>(size), file);
  std::fclose(file);
  // Text mode: a CR LF pair arrives as one LF.
  size_t n = 0;
  for (size_t i = 0; i < got; ++i) {
    if (buffer[i] == '\r' && i + 1 < got && buffer[i + 1] == '\n')
      continue;
    buffer[n++] = buffer[i];
  }
  if (n == 0 || buffer[n - 1] != '\n')
    buffer[n++] = '\n';
  buffer[n] = '\0';
  for (size_t i = 0; i < n; ++i)
    if (buffer[i] == '\n')
      ++lines;
  length = static_cast<uint32_t>(n);
  bytes = std::move(buffer);
  return 0;
}
