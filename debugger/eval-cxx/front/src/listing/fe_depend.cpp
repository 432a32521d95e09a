// The make-dependency file, written through the front end's file objects.
#include "fe/fe_depend.h"

#include "driver/fe_file.h"
#include "driver/fe_paths.h"

namespace orx::fe {

FeDependFile::FeDependFile() = default;
FeDependFile::~FeDependFile() = default;

FeDependFile &feDependFile() {
  static FeDependFile depend;
  return depend;
}

void feDependOpen(FeDependFile &depend, const char *target, const char *source) {
  feDependClose(depend);
  if (!target && !source)
    return;
  depend.target = target ? std::string(target) : feReplaceExtension(source, "obj");
  auto file = std::make_unique<FeFile>();
  file->path = feReplaceExtension(*depend.target, "u");
  file->open(false);
  // A file that cannot be opened was reported; its lines go nowhere.
  if (file->isOpen)
    depend.file = std::move(file);
}

void feDependWriteLine(FeDependFile &depend, const char *text) {
  if (!depend.file || !depend.target || !text)
    return;
  const std::string line = *depend.target + ":\t" + text + "\n";
  depend.file->write(line.data(), line.size());
}

void feDependClose(FeDependFile &depend) {
  if (depend.file)
    depend.file->close();
  depend.file.reset();
  depend.target.reset();
}

} // namespace orx::fe
