// The engine's messages as its catalog in the source tree holds them, for
// tests that compare what the engine answers with the catalog.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace road_test {

// The engine's message NUMBER as its catalog in the source tree holds it:
// the first text of a number is the one the catalog answers.
inline std::string catalog_message(uint32_t number) {
  const char *source = std::getenv("ORX_SOURCE_DIR");
  std::ifstream catalog(std::string(source != nullptr ? source : ".") +
                        "/debugger/engine/host/messages/ORXDMG1.msg");
  const std::string key = std::to_string(number) + " ";
  for (std::string line; std::getline(catalog, line);)
    if (line.compare(0, key.size(), key) == 0)
      return line.substr(key.size());
  ADD_FAILURE() << "no message " << number << " in the catalog";
  return {};
}

} // namespace road_test
