#include "host/cul_os_services.hpp"

#include "host/engine_host_services.hpp"

#include <windows.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace {

std::string ascii_upper(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

size_t last_separator(const std::string &path) {
  size_t at = path.find_last_of("\\/");
  if (at == std::string::npos)
    at = path.rfind(':');
  return at;
}

// The folder of the module that holds this code.
int engine_folder_anchor;

} // namespace

IString engine_library_folder() {
  Dl_info info{};
  if (dladdr(&engine_folder_anchor, &info) == 0 || info.dli_fname == nullptr)
    return IString();
  std::string file = info.dli_fname;
  size_t at = file.rfind('/');
  return at == std::string::npos ? IString() : IString(file.substr(0, at + 1));
}

Win32_OS_Services::Win32_OS_Services(Engine_Host_Services *host,
                                     const IString &module_search)
    : module_search_(module_search), host_(host) {
  if (host_ == nullptr)
    return;
  dbcs_enabled_ = static_cast<uint32_t>(GetSystemMetrics(SM_DBCSENABLED));
  message_library_ = find_message_library(
      message_library_name(IString("mg") + *host_->national_language()));
  if (message_library_ == nullptr)
    message_library_ = find_message_library(message_library_name("mg"));
}

// Loaded libraries stay loaded for the life of the process.
Win32_OS_Services::~Win32_OS_Services() = default;

IString &Win32_OS_Services::file_name(IString &result, const IString &path) {
  const std::string &text = path.str();
  size_t at = last_separator(text);
  result = IString(at == std::string::npos ? text : text.substr(at + 1));
  return result;
}

IString &Win32_OS_Services::canonical_name(IString &text) {
  std::string upper = ascii_upper(text.str());
  for (char &c : upper)
    if (c == '/')
      c = '\\';
  text = IString(std::move(upper));
  return text;
}

IString &Win32_OS_Services::directory_of(IString &result, const IString &path) {
  const std::string &text = path.str();
  size_t at = last_separator(text);
  if (at == std::string::npos) {
    result = IString();
    return result;
  }
  std::string directory = text.substr(0, at + 1);
  if (directory.size() == 2 && directory[1] == ':') {
    char buffer[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    directory = n == 0 || n > MAX_PATH ? std::string() : std::string(buffer, n);
  }
  result = IString(std::move(directory));
  return result;
}

IString &Win32_OS_Services::extension_of(IString &result, const IString &path) {
  IString name;
  file_name(name, path);
  size_t dot = name.str().rfind('.');
  result =
      dot == std::string::npos ? IString() : IString(name.str().substr(dot));
  return result;
}

IString &Win32_OS_Services::stem_of(IString &result, const IString &path) {
  IString name;
  file_name(name, path);
  size_t dot = name.str().rfind('.');
  result = dot == std::string::npos ? name : IString(name.str().substr(0, dot));
  return result;
}

IString &Win32_OS_Services::search_file(IString &result, const IString &name,
                                        const IString &list) {
  IString directory;
  directory_of(directory, name);
  IString path = directory.isEmpty() ? list : directory;
  IString base;
  file_name(base, name);
  char buffer[MAX_PATH + 1] = {};
  LPSTR part = nullptr;
  DWORD n = 0;
  if (path.isEmpty() && !program_path_.isEmpty())
    n = SearchPathA(program_path_.data(), base.data(), nullptr, MAX_PATH,
                    buffer, &part);
  if (n == 0 || n > MAX_PATH)
    n = SearchPathA(path.isEmpty() ? nullptr : path.data(), base.data(),
                    nullptr, MAX_PATH, buffer, &part);
  result = IString();
  if (n == 0 || n > MAX_PATH)
    return result;
  HANDLE probe = CreateFileA(buffer, GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE)
    return result;
  CloseHandle(probe);
  result = IString(std::string(buffer, n));
  return canonical_name(result);
}

IString &Win32_OS_Services::library_file_name(IString &result,
                                              const IString &name) {
  if (name.isEmpty()) {
    result = IString();
    return result;
  }
  IString canonical = name;
  canonical_name(canonical);
  file_name(result, canonical);
  if (result.str().find('.') == std::string::npos)
    result = IString(result.str() + ".DLL");
  return result;
}

IString &Win32_OS_Services::find_source_file(IString &result,
                                             const IString &name,
                                             const IString &) {
  return search_file(result, name, IString());
}

IString &Win32_OS_Services::find_program(IString &result, const IString &name) {
  IString extension;
  extension_of(extension, name);
  IString full = extension.isEmpty() ? IString(name.str() + ".EXE") : name;
  return search_file(result, full, IString());
}

bool Win32_OS_Services::make_canonical(IString &text) {
  canonical_name(text);
  return true;
}

void *Win32_OS_Services::load_library(const IString &name,
                                      const IString &list) {
  IString base;
  file_name(base, name);
  for (size_t i = 0; i < library_names_.size(); ++i)
    if (library_names_[i].str() == base.str())
      return library_handles_[i];
  // The engine's own folder first, so no library comes from the debuggee's
  // folder.
  IString found;
  IString own = engine_library_folder();
  IString directory;
  directory_of(directory, name);
  if (directory.isEmpty() && !own.isEmpty())
    search_file(found, name, own);
  if (found.isEmpty())
    search_file(found, name, list);
  if (found.isEmpty())
    return nullptr;
  UINT mode = SetErrorMode(0);
  SetErrorMode(mode | SEM_FAILCRITICALERRORS);
  HMODULE module = LoadLibraryA(found.data());
  SetErrorMode(mode);
  if (module == nullptr)
    return nullptr;
  library_handles_.push_back(module);
  library_names_.push_back(base);
  return module;
}

void *Win32_OS_Services::find_entry_point(void *module, const IString &name) {
  return reinterpret_cast<void *>(
      GetProcAddress(static_cast<HMODULE>(module), name.data()));
}

bool Win32_OS_Services::is_dbcs_lead_byte(uint8_t byte) {
  return dbcs_enabled_ != 0 && IsDBCSLeadByte(byte) != FALSE;
}

void Win32_OS_Services::set_program(const IString &program) {
  std::string text = program.str();
  size_t blank = text.find(' ');
  if (blank != std::string::npos)
    text.resize(blank);
  directory_of(program_path_, IString(text));
}

void Win32_OS_Services::add_search_directory(const IString &directory) {
  program_path_ = IString(program_path_.str() + ";" + directory.str());
}

IString Win32_OS_Services::message_library_name(const IString &code) {
  IString name;
  if (host_ != nullptr)
    host_->library_file_name(name, code, ".dll");
  return name;
}

void *Win32_OS_Services::find_message_library(const IString &file) {
  if (file.isEmpty())
    return nullptr;
  IString found;
  IString own = engine_library_folder();
  if (!own.isEmpty())
    search_file(found, file, own);
  if (found.isEmpty())
    search_file(found, file, module_search_);
  if (found.isEmpty())
    return nullptr;
  UINT mode = SetErrorMode(0);
  SetErrorMode(mode | SEM_FAILCRITICALERRORS);
  HMODULE module = LoadLibraryA(found.data());
  SetErrorMode(mode);
  return module;
}

void Win32_OS_Services::reload_message_library() {
  if (host_ == nullptr)
    return;
  void *module = find_message_library(
      message_library_name(IString("mg") + *host_->national_language()));
  if (module != nullptr)
    message_library_ = module;
}

IString &Win32_OS_Services::message_text(IString &result, uint32_t number) {
  if (number == 254) {
    result = "Boolean";
    return result;
  }
  return message_text_with_inserts(result, number, {});
}

IString &Win32_OS_Services::message_text_with_inserts(
    IString &result, uint32_t number, const std::vector<IString> &inserts) {
  result = IString();
  if (message_library_ == nullptr)
    return result;
  char buffer[260] = {};
  DWORD n;
  if (inserts.empty()) {
    n = FormatMessageA(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
        message_library_, number, 0x409, buffer, sizeof buffer, nullptr);
  } else {
    std::vector<DWORD_PTR> arguments;
    for (const IString &text : inserts)
      arguments.push_back(reinterpret_cast<DWORD_PTR>(text.data()));
    n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE |
                           FORMAT_MESSAGE_ARGUMENT_ARRAY,
                       message_library_, number, 0x409, buffer, sizeof buffer,
                       reinterpret_cast<va_list *>(arguments.data()));
  }
  if (n == 0)
    return result;
  std::string text(buffer, n);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
    text.pop_back();
  result = IString(std::move(text));
  return result;
}
