// Runs tools/epdc/epdc_check.py over change packets written as records.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Writes the packets to NAME.epdc as records (u32 KIND, 2 for change packets and 1 for
// replies, u32 length, bytes) and runs the checker over them, with --items where ITEMS; its
// exit status. Its output goes to NAME.epdc.log.
inline int run_epdc_checker(const std::vector<std::vector<uint8_t>> &packets,
                            const std::string &name, bool items, uint8_t kind = 2) {
  const char *dir = std::getenv("ORX_TEST_TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/" + name + ".epdc";
  {
    std::ofstream file(path, std::ios::binary);
    for (const std::vector<uint8_t> &packet : packets) {
      uint32_t n = uint32_t(packet.size());
      const char head[8] = {0,      0, 0, char(kind), char(n >> 24), char(n >> 16), char(n >> 8),
                            char(n)};
      file.write(head, 8);
      file.write(reinterpret_cast<const char *>(packet.data()), std::streamsize(n));
    }
  }
  const char *source = std::getenv("ORX_SOURCE_DIR");
  std::string command = std::string("python3 ") + (source != nullptr ? source : ".") +
                        "/tools/epdc/epdc_check.py " + (items ? "--items " : "") + path + " > " +
                        path + ".log 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
