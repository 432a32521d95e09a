// The source search path binding of the tests that do not run it on the
// fake toolkit: the engine's paths are the settings' list, every list set
// is recorded and taken.
#include "neighbour_fakes.hpp"
#include "source_path_tk.hpp"

#include <string>

std::vector<IString> SourcePathTK::defaultPaths() {
  std::vector<IString> entries;
  for (const std::string &path : fakes::settings().sourcePaths)
    entries.emplace_back(path.c_str());
  return entries;
}
std::vector<IString> SourcePathTK::currentPaths() { return defaultPaths(); }
uint32_t SourcePathTK::setPaths(uint32_t count, const IString *entries, int showMessage) {
  std::string text = "setPaths(" + std::to_string(count);
  for (uint32_t i = 0; i < count; ++i)
    text += std::string(",") + entries[i].data();
  fakes::record(text + "," + std::to_string(showMessage) + ")");
  return 0;
}
