// How the engine opens template files for reading. Tests replace the opener
// to reach failures that real files cannot produce.
#pragma once

#include <string>

namespace tpl_detail {

// Reads the whole file PATH into CONTENT; false when it cannot be opened.
using TemplateFileReader = bool (*)(const std::string &path, std::string &content);

// Installs READER (null: the default); answers the previous one.
TemplateFileReader setTemplateFileReader(TemplateFileReader reader);
bool readTemplateFile(const std::string &path, std::string &content);
// True when PATH names a file that can be opened for reading.
bool templateFileExists(const std::string &path);

} // namespace tpl_detail
