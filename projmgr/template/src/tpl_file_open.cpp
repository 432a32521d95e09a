// Opening template files for reading.
#include "tpl_file_open.hpp"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Reads whole template files through a replaceable reader function, with a default that accepts
// regular files alone. The existence check goes to the real file system even when another reader
// is installed.
bool isRegularFile(const std::string &path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool defaultReader(const std::string &path, std::string &content) {
  if (!isRegularFile(path))
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Null selects defaultReader. The setting holds for the whole process and is changed without a
// lock.
tpl_detail::TemplateFileReader gReader = nullptr;

} // namespace

tpl_detail::TemplateFileReader tpl_detail::setTemplateFileReader(TemplateFileReader reader) {
  TemplateFileReader previous = gReader;
  gReader = reader;
  return previous;
}

bool tpl_detail::readTemplateFile(const std::string &path, std::string &content) {
  return (gReader ? gReader : defaultReader)(path, content);
}

bool tpl_detail::templateFileExists(const std::string &path) {
  if (!isRegularFile(path))
    return false;
  // Opening the file also tests read permission, which the stat check doesn't show.
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}
