#include "host/cul_os_services.hpp"

#include "host/engine_host_services.hpp"

#include <cstdlib>
#include <forward_list>
#include <string>
#include <utility>

namespace {

// Where source files were found before; shared by every session of the process.
struct Learned_Locations {
  std::forward_list<std::pair<std::string, std::string>> prefix_map;
  std::forward_list<std::string> prefix_directories;
  std::string remembered_name;
  std::string remembered_directory;
};

Learned_Locations learned;

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string text) {
  for (char &c : text)
    c = ascii_upper(c);
  return text;
}

bool same_text(const std::string &a, const std::string &b) {
  return upper(a) == upper(b);
}

IString environment(const char *name) {
  const char *value = std::getenv(name);
  return value == nullptr ? IString() : IString(value);
}

// Learning from a found path F, the remembered name R and directory E.
void learn(const std::string &found, const std::string &name,
           const std::string &directory) {
  // p: the length of F up to and including its last '\\' (or ':').
  size_t p = found.rfind('\\');
  if (p == std::string::npos)
    p = found.rfind(':');
  p = p == std::string::npos ? 0 : p + 1;
  if (!same_text(found.substr(p), name))
    return;
  size_t i = p;
  size_t j = directory.size();
  while (i > 0 && j > 0 &&
         ascii_upper(found[i - 1]) == ascii_upper(directory[j - 1])) {
    --i;
    --j;
  }
  if (j == 0) {
    std::string prefix = found.substr(0, i == 0 ? p : i);
    for (const auto &d : learned.prefix_directories)
      if (same_text(d, prefix))
        return;
    learned.prefix_directories.push_front(prefix);
    return;
  }
  std::string old_prefix = upper(directory.substr(0, j));
  for (const auto &pair : learned.prefix_map)
    if (same_text(pair.first, old_prefix))
      return;
  learned.prefix_map.emplace_front(old_prefix, upper(found.substr(0, i)));
}

} // namespace

Host_OS_Services::Host_OS_Services(Engine_Host_Services *host,
                                   const IString &module_search)
    : Win32_OS_Services(host, module_search) {
  auto prefixed = [&](const char *name) {
    std::optional<IString> value =
        host == nullptr ? std::nullopt : host->prefixed_environment(name);
    return value ? *value : IString();
  };
  path_ = environment("PATH");
  cobpath_ = environment("COBPATH");
  override_ = prefixed("OVERRIDE");
  prefixed_path_ = prefixed("PATH");
  include_ = environment("INCLUDE");
  orx_syslib_ = environment("ORX.SYSLIB");
  syslib_ = environment("SYSLIB");
  local_path_ = prefixed("LOCAL_PATH");
  if (!override_.isEmpty())
    directories_.push_back(override_);
  if (!prefixed_path_.isEmpty())
    directories_.push_back(prefixed_path_);
}

Host_OS_Services::~Host_OS_Services() = default;

IString &Host_OS_Services::module_search(IString &result, const IString &name) {
  result = IString();
  const IString lists[] = {program_path(), IString(".\\"), path_, cobpath_,
                           local_path_};
  for (const IString &list : lists) {
    if (list.isEmpty())
      continue;
    search_file(result, name, list);
    if (!result.isEmpty())
      return result;
  }
  return search_file(result, name, IString());
}

IString &Host_OS_Services::find_module(IString &result, const IString &name) {
  IString canonical = name;
  make_canonical(canonical);
  IString extension;
  extension_of(extension, canonical);
  if (!extension.isEmpty())
    return module_search(result, canonical);
  module_search(result, IString(canonical.str() + ".DLL"));
  if (result.isEmpty())
    module_search(result, IString(canonical.str() + ".EXE"));
  return result;
}

IString &Host_OS_Services::find_executable(IString &result,
                                           const IString &name) {
  IString canonical = name;
  make_canonical(canonical);
  IString extension;
  extension_of(extension, canonical);
  return module_search(result, extension.isEmpty()
                                   ? IString(canonical.str() + ".EXE")
                                   : canonical);
}

IString &Host_OS_Services::find_library(IString &result, const IString &name) {
  IString canonical = name;
  make_canonical(canonical);
  IString extension;
  extension_of(extension, canonical);
  const IString file = extension.isEmpty() ? IString(canonical.str() + ".DLL") : canonical;
  // The engine's own folder first, as the library loader looks there first.
  const IString own = engine_library_folder();
  IString directory;
  result = IString();
  if (!own.isEmpty() && directory_of(directory, file).isEmpty())
    search_file(result, file, own);
  if (!result.isEmpty())
    return result;
  return module_search(result, file);
}

IString &Host_OS_Services::find_source_file(IString &result,
                                            const IString &name,
                                            const IString &directory) {
  int32_t client =
      host_services() == nullptr ? -1 : host_services()->client_type();
  auto step = [&](const IString &list) {
    if (result.isEmpty() && !list.isEmpty())
      search_file(result, name, list);
  };
  step(override_);
  step(directory);
  step(program_path());
  step(prefixed_path_);
  step(IString(".\\"));
  if (client == 4)
    step(orx_syslib_);
  step(include_);
  if (client == 6)
    step(syslib_);
  step(user_path());

  const std::string n = name.str();
  const std::string d = directory.str();
  if (result.isEmpty()) {
    for (const auto &pair : learned.prefix_map) {
      if (d.size() < pair.first.size() ||
          !same_text(d.substr(0, pair.first.size()), pair.first))
        continue;
      search_file(result, name,
                  IString(pair.second + d.substr(pair.first.size())));
      break;
    }
    for (const auto &prefix : learned.prefix_directories) {
      if (!result.isEmpty())
        break;
      search_file(result, name, IString(prefix + d));
    }
    if (result.isEmpty()) {
      IString base;
      file_name(base, name);
      learned.remembered_name = base.str();
      learned.remembered_directory = d;
    }
    return result;
  }
  if (!learned.remembered_name.empty()) {
    learn(result.str(), learned.remembered_name, learned.remembered_directory);
    learned.remembered_name.clear();
    learned.remembered_directory.clear();
  }
  return result;
}
