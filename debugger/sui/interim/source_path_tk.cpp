// Least body of the source search path binding until the session control
// window's dialogs bring the real one: no default entries, every list taken.
#include "source_path_tk.hpp"

std::vector<IString> SourcePathTK::defaultPaths() { return {}; }
std::vector<IString> SourcePathTK::currentPaths() { return {}; }
uint32_t SourcePathTK::setPaths(uint32_t, const IString *, int) { return 0; }
