// The make-dependency file: one "target:<tab>path" line for every file an include opens.
#pragma once

#include <memory>
#include <optional>
#include <string>

class FeFile;

namespace orx::fe {

struct FeDependFile {
  FeDependFile();
  ~FeDependFile();
  FeDependFile(const FeDependFile &) = delete;
  FeDependFile &operator=(const FeDependFile &) = delete;

  std::unique_ptr<FeFile> file; // null when no file is open
  std::optional<std::string> target;
};
// The option block's dependency file.
FeDependFile &feDependFile();

// Opens the dependency file: the target is TARGET, or SOURCE with the extension "obj"; the file
// is the target with the extension "u". One that cannot be opened is reported (3015 with its
// path) and its lines are dropped.
void feDependOpen(FeDependFile &depend, const char *target, const char *source);
// Writes the target, ":", a tab, TEXT and a line feed; nothing when no file is open.
void feDependWriteLine(FeDependFile &depend, const char *text);
// Closes the file and forgets the target.
void feDependClose(FeDependFile &depend);

} // namespace orx::fe
