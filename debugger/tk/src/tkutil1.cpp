// The packet dump file: one record per request, reply and change packet.
#include "tk_private.hpp"

#include "orxdunf1.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex dump_lock;
std::string dump_name;
bool name_given = false;
FILE *dump_file = nullptr;

void put_u32(FILE *file, uint32_t value) {
  const uint32_t wire = byte_reverse4(value);
  std::fwrite(&wire, 4, 1, file);
}

} // namespace

void tk_dump_packet(uint32_t kind, const void *bytes, uint32_t length) {
  std::lock_guard guard(dump_lock);
  if (dump_file == nullptr)
    return;
  put_u32(dump_file, kind);
  put_u32(dump_file, length);
  if (length != 0 && bytes != nullptr)
    std::fwrite(bytes, 1, length, dump_file);
  std::fflush(dump_file);
}

void tk_dump_close() {
  std::lock_guard guard(dump_lock);
  if (dump_file != nullptr)
    std::fclose(dump_file);
  dump_file = nullptr;
}

extern "C" {

void suiCommandLine(const char *name) {
  std::lock_guard guard(dump_lock);
  // A null name: the command line named no dump file.
  dump_name = name != nullptr ? name : "";
  name_given = name != nullptr;
}

void suiOpenDumpFile(void) {
  std::lock_guard guard(dump_lock);
  if (dump_file != nullptr)
    return;
  std::string name = dump_name;
  if (!name_given) {
    const char *env = std::getenv("SUIDUMP");
    name = env != nullptr ? env : "";
  }
  if (name.empty())
    return;
  name += ".hex";
  dump_file = std::fopen(name.c_str(), "abe");
}
}
