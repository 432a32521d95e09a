// The argdump fixture program copied under another name, with a FIFO for its report.
#pragma once

#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

class ArgDump {
public:
  // Installs argdump as DIR/NAME.
  ArgDump(const std::string &dir, const std::string &name) : program_(dir + "/" + name) {
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::getenv("ORX_ARGDUMP"), program_,
                               std::filesystem::copy_options::overwrite_existing);
    ::mkfifo((program_ + ".dump").c_str(), 0600);
  }
  const std::string &program() const { return program_; }
  // The arguments of the started program; blocks until it has written them.
  std::vector<std::string> arguments() const {
    const std::string all = readBytes(program_ + ".dump");
    std::vector<std::string> entries;
    size_t at = 0;
    while (at < all.size()) {
      const size_t end = all.find('\0', at);
      if (end == at || end == std::string::npos)
        break;
      entries.push_back(all.substr(at, end - at));
      at = end + 1;
    }
    return entries;
  }

private:
  std::string program_;
};
