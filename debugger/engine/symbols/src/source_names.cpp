/*
 * Splits a source path into file name and directory, then gives both parts backslashes, whichever
 * way they were split.
 */
#include "source_names.hpp"

#include "host/cul_os_services.hpp"

#include <algorithm>

void split_source_name(CUL_OS_Services *os, const IString &name, Source_File &file) {
  if (os != nullptr) {
    os->file_name(file.file_name, name);
    os->directory_of(file.directory, name);
  } else {
    const std::string &text = name.str();
    // The directory keeps its separator: "src/a.c" gives "a.c" and "src/", which ends as "src\".
    // Without a separator the directory is empty.
    size_t at = text.find_last_of("/\\");
    file.file_name = IString(at == std::string::npos ? text : text.substr(at + 1));
    file.directory = IString(at == std::string::npos ? std::string() : text.substr(0, at + 1));
  }
  for (IString *part : {&file.file_name, &file.directory}) {
    std::string text = part->str();
    std::replace(text.begin(), text.end(), '/', '\\');
    *part = IString(text);
  }
}
