// Child process of the cross-process tests.
//   hold FILE MODE        opens a store, says "ready" (or "error NAME: TEXT") on
//                         stdout, holds it until a line or the end of stdin
//   cycles FILE TAG N     N times: open for writing, add key TAG<i>, close;
//                         retries while the file is busy
//   trace TAG N           two threads, each writing N records through scopes
//   event NAME            opens the shared memory NAME with get, prints its use
//                         count, destroys it and prints the count again
#include "iphexcpt.hpp"
#include "iphpjio.hpp"
#include "iphsem.hpp"
#include "iphtrace.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int hold(const char *file, IPH_ULONG mode) {
  try {
    IPHPjio store(file, mode, 200, 200);
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
  } catch (const IException &e) {
    std::cout << "error " << e.name() << ": " << e.text() << std::endl;
    return 1;
  }
  return 0;
}

int cycles(const char *file, const std::string &tag, int n) {
  for (int i = 0; i < n; ++i) {
    for (;;) {
      try {
        IPHPjio store(file, 2, 20, 20);
        const std::string key = tag + std::to_string(i);
        const std::string value = std::to_string(i);
        store.writeProjectData(const_cast<char *>("Keys"), const_cast<char *>(key.c_str()),
                               const_cast<char *>(value.c_str()),
                               static_cast<IPH_ULONG>(value.size()), 1);
        break;
      } catch (const IPHPJIOFileBusy &) {
        ::usleep(1000);
      }
    }
  }
  return 0;
}

int trace(const std::string &tag, int n) {
  auto writer = [&](int thread) {
    for (int i = 0; i < n; ++i) {
      IPHTrace shown(
          ("two " + tag + " " + std::to_string(thread) + " " + std::to_string(i)).c_str(), 2,
          "IPH3util");
      IPHTrace hidden("three", 3, "IPH3util");
    }
  };
  std::thread a(writer, 0), b(writer, 1);
  a.join();
  b.join();
  return 0;
}

int memory(const char *name) {
  IPHUtilSharedMemory shared(16, const_cast<char *>(name));
  const char *data = static_cast<const char *>(shared.get(IPHUtilSharedMemory::Access_All));
  std::cout << shared.useCount() << " " << data[0] << std::endl;
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hold" && argc == 4)
    return hold(argv[2], static_cast<IPH_ULONG>(std::strtoul(argv[3], nullptr, 0)));
  if (mode == "cycles" && argc == 5)
    return cycles(argv[2], argv[3], std::atoi(argv[4]));
  if (mode == "trace" && argc == 4)
    return trace(argv[2], std::atoi(argv[3]));
  if (mode == "memory" && argc == 3)
    return memory(argv[2]);
  std::cerr << "usage: util_child hold|cycles|trace|memory ..." << std::endl;
  return 2;
}
