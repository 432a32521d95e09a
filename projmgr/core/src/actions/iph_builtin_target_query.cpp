// The target query answered by the project manager itself, for actions
// without an options library.
#include "iph_builtin_target_query.hpp"

#include "iph_project.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <iphmeta.hpp>
#include <iphtrace.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {
constexpr const char *kBuiltinTargetQueryComponent = "IPH3PAPI";

std::vector<std::string> words(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;)
    out.push_back(word);
  return out;
}

// The text between the quotes of WORD; empty when it is not quoted or holds nothing.
std::string unquoted(const std::string &word) {
  return word.size() >= 3 ? word.substr(1, word.size() - 2) : std::string();
}

size_t lastSeparator(const std::string &path) { return path.find_last_of("\\/"); }

// The name without the extension of its file-name part; directories keep their dots.
std::string baseName(const std::string &name) {
  const size_t slash = lastSeparator(name);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot < start ? name : name.substr(0, dot);
}

void replaceAll(std::string &text, const std::string &from, const std::string &to) {
  if (from.empty())
    return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool isFile(const std::string &path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::string folderOf(const std::string &path) {
  const size_t slash = lastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folders the command line LINE names with -I, each ended by a slash;
// a relative one is below HOME, where make runs the compile.
std::vector<std::string> includeFolders(const std::string &line, const std::string &home) {
  // The words as the shell takes them: blanks in double quotes kept.
  std::vector<std::string> w(1);
  bool quoted = false;
  for (const char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if ((c == ' ' || c == '\t') && !quoted) {
      if (!w.back().empty())
        w.emplace_back();
    } else
      w.back() += c;
  }
  std::vector<std::string> folders;
  for (size_t i = 0; i < w.size(); ++i) {
    std::string folder;
    if (w[i] == "-I" && i + 1 < w.size())
      folder = w[++i];
    else if (w[i].rfind("-I", 0) == 0)
      folder = w[i].substr(2);
    if (folder.empty())
      continue;
    if (folder.front() != '/' && !home.empty())
      folder = home + (home.back() == '/' ? "" : "/") + folder;
    folders.push_back(folder.back() == '/' ? folder : folder + "/");
  }
  return folders;
}

// The name a C source's line includes, and whether in quotes (else in angle
// brackets); empty when the line is no include.
std::string includedName(const std::string &line, bool &quoted) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#')
    return std::string();
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0)
    return std::string();
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
    return std::string();
  quoted = line[at] == '"';
  const size_t end = line.find(quoted ? '"' : '>', at + 1);
  return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

// Appends to FOUND the files that the C source PATH includes, and what those
// include, as a compiler looks for them: in quotes from the including file's
// folder first, then from FOLDERS. Only files that are there count (a
// system header is none of the project's), each once.
void includedFiles(const std::string &path, const std::vector<std::string> &folders,
                   std::vector<std::string> &found) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    bool quoted = false;
    const std::string name = includedName(line, quoted);
    if (name.empty())
      continue;
    std::string file;
    if (name.front() == '/')
      file = isFile(name) ? name : std::string();
    if (quoted && file.empty() && isFile(folderOf(path) + name))
      file = folderOf(path) + name;
    for (size_t i = 0; file.empty() && name.front() != '/' && i < folders.size(); ++i)
      if (isFile(folders[i] + name))
        file = folders[i] + name;
    if (file.empty() || std::find(found.begin(), found.end(), file) != found.end())
      continue;
    found.push_back(file);
    includedFiles(file, folders, found);
  }
}

// Whether the compiler PROGRAM writes the headers a compile reads itself
// (the makefile then has it do so): gcc, g++, cc, c++, clang or clang++,
// with any prefix and version. Others get the files its includes name.
bool writesItsHeaders(const std::string &program) {
  std::string name = program;
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  name = name.substr(name.find_last_of('/') + 1);
  if (const size_t dash = name.rfind('-'); dash != std::string::npos && dash + 1 < name.size() &&
                                           name.find_first_not_of("0123456789", dash + 1) ==
                                               std::string::npos)
    name.erase(dash);
  name = name.substr(name.rfind('-') + 1);
  for (const char *known : {"gcc", "g++", "cc", "c++", "clang", "clang++"})
    if (name == known)
      return true;
  return false;
}

bool cFamily(const std::string &source) {
  const size_t dot = source.rfind('.');
  if (dot == std::string::npos || dot < source.find_last_of("\\/") + 1)
    return false;
  const std::string ext = source.substr(dot + 1);
  for (const char *known : {"c", "cc", "cp", "cpp", "cxx", "c++", "C", "CC", "CPP", "CXX"})
    if (ext == known)
      return true;
  return false;
}

template <class List> void fillList(char *at, const std::vector<std::string> &names) {
  auto *list = reinterpret_cast<List *>(at);
  list->ulNumOfEntries = static_cast<IPH_ULONG>(names.size());
  IPH_ULONG size = 0;
  char *out = list->cBuffer;
  for (const std::string &name : names) {
    std::memcpy(out + size, name.c_str(), name.size() + 1);
    size += static_cast<IPH_ULONG>(name.size() + 1);
  }
  list->ulBufferSize = size;
  out[size] = '\0';
}

// Lists start on a 4-byte boundary: their heads are read as 32-bit fields.
size_t aligned(size_t offset) { return (offset + 3) & ~size_t{3}; }

size_t listBytes(const std::vector<std::string> &names) {
  size_t size = 0;
  for (const std::string &name : names)
    size += name.size() + 1;
  return 8 + size + 1;
}
} // namespace

void ioptBrcc32BuildDependencyList(const IString &path, IString &text) {
  IPHTrace trace("ioptBrcc32BuildDependencyList(const IString&,IString&)", 3,
                 kBuiltinTargetQueryComponent);
  std::ifstream in(path.str());
  if (!in)
    return;
  const std::string file = path.str();
  const size_t slash = lastSeparator(file);
  const std::string directory =
      slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() && in.peek() == std::char_traits<char>::eof())
      break;
    const std::vector<std::string> w = words(line);
    if (w.size() < 2)
      continue;
    if (w[0] == "#include") {
      if (w[1][0] != '"')
        continue;
      const std::string name = unquoted(w[1]);
      if (name.empty())
        continue;
      const std::string all = text.str();
      const std::string first = all.substr(0, all.find('\n'));
      if (first == name || all.find("\n" + name + "\n") != std::string::npos)
        continue;
      text += name + "\n";
      ioptBrcc32BuildDependencyList(directory + name, text);
      continue;
    }
    if (w[1] != "ICON" && w[1] != "BITMAP" && w[1] != "FONT" && w[1] != "CURSOR")
      continue;
    std::string name = w.back();
    if (name[0] == '"') {
      name = unquoted(name);
      if (name.empty())
        continue;
    }
    text += name + "\n";
  }
}

IPH_ULONG iphBuiltinTargetQuery(const IPHProject &project, const IPHFileTool &tool,
                                const char *options, IPH_PSZ *cmdLine, IPH_PSZ *searchPath,
                                LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
                                LIST_OF_DEPEND **depends) {
  IPHTrace trace("iphBuiltinTargetQuery()", 3, kBuiltinTargetQueryComponent);
  const IString parameters =
      options != nullptr && *options != '\0' ? IString(options) : tool.parm();
  const bool allSources = parameters.indexOf("%a") != 0;
  const IString target = tool.target();
  const auto expand = [&](const IString &text, IString &out) {
    return IphExpandMetaString(text, sources, project.target(), project.makefile(),
                               project.defaultDir(), project.projectFile(), IString(), out);
  };
  if (!target.isEmpty()) {
    IString ignored;
    if (expand(target, ignored) != 0) {
      trace.write("IphExpandMetaString failed for 'target'");
      return 31;
    }
  }
  std::string extension;
  if (target.isEmpty() && project.solution() != nullptr) {
    const std::string masks = tool.tgtFileMasks(*project.solution()).str();
    const std::string first = masks.substr(0, masks.find(';'));
    if (const size_t dot = first.find('.'); dot != std::string::npos)
      extension = first.substr(dot);
  }

  std::vector<std::string> selected;
  const uint32_t count = sources != nullptr ? sources->count : 0;
  for (uint32_t i = 0; i < count; ++i) {
    LIST_OF_SOURCE_ENTRY &entry = sources->entry[i];
    const bool takes = (allSources || selected.empty()) && entry.fileName != nullptr &&
                       tool.supports(IString(entry.fileName));
    entry.valid = takes ? 1 : 0;
    if (takes)
      selected.emplace_back(entry.fileName);
  }
  if (sources != nullptr)
    sources->validCount = static_cast<uint32_t>(selected.size());

  IString expanded;
  if (expand(parameters, expanded) != 0) {
    trace.write("IphExpandMetaString failed for 'parms'");
    return 31;
  }
  std::string line = expanded.str();
  replaceAll(line, project.defaultDir().str(), ".");

  const bool resources = tool.name() == "Resource Precompiler";
  // C sources of a compiler that tells no headers: what their includes name.
  const bool headers = !resources && !writesItsHeaders(tool.program().str()) &&
                       std::all_of(selected.begin(), selected.end(), cFamily);
  const bool scan = (resources || headers) && depends != nullptr && *depends != nullptr &&
                    !selected.empty();
  std::vector<std::string> dependencies;
  std::string path;
  if (scan && resources) {
    IString found;
    ioptBrcc32BuildDependencyList(IString(selected.back()), found);
    std::istringstream names(found.str());
    for (std::string name; std::getline(names, name);)
      dependencies.push_back(name);
    path = project.defaultDir().str() + ";$(INCLUDE);";
  } else if (scan) {
    std::string home = project.defaultDir().str();
    std::replace(home.begin(), home.end(), '\\', '/');
    const std::vector<std::string> folders = includeFolders(line, home);
    for (std::string source : selected) {
      // The project's names part folder and file with a backslash.
      std::replace(source.begin(), source.end(), '\\', '/');
      includedFiles(source, folders, dependencies);
    }
    // Named as the command line names the project's folder.
    for (std::string &name : dependencies)
      if (!home.empty() && name.rfind(home, 0) == 0 && name.size() > home.size() &&
          (home.back() == '/' || name[home.size()] == '/'))
        name = "." + name.substr(home.back() == '/' ? home.size() - 1 : home.size());
  }
  std::vector<std::string> targetNames;
  if (!selected.empty()) {
    if (!target.isEmpty())
      targetNames.push_back(target.str());
    else if (allSources)
      for (const std::string &source : selected)
        targetNames.push_back(baseName(source) + extension);
    else
      targetNames.push_back(baseName(selected.front()) + extension);
  }

  size_t size = line.size() + 1;
  size_t dependsAt = 0, pathAt = 0, targetsAt = 0;
  if (scan) {
    dependsAt = aligned(size);
    pathAt = dependsAt + listBytes(dependencies);
    size = pathAt + (resources ? path.size() + 1 : 0);
  }
  if (!targetNames.empty()) {
    targetsAt = aligned(size);
    size = targetsAt + listBytes(targetNames);
  }
  auto *block = static_cast<char *>(std::calloc(1, size));
  if (block == nullptr) {
    trace.write("Out of memory");
    *cmdLine = nullptr;
    return 31;
  }
  std::memcpy(block, line.c_str(), line.size() + 1);
  *cmdLine = block;
  if (scan) {
    fillList<LIST_OF_DEPEND>(block + dependsAt, dependencies);
    *depends = reinterpret_cast<LIST_OF_DEPEND *>(block + dependsAt);
    // The headers found are named with their folders: the caller's search
    // path stays for them.
    if (resources) {
      std::memcpy(block + pathAt, path.c_str(), path.size() + 1);
      *searchPath = block + pathAt;
    }
  }
  if (targetNames.empty()) {
    *targets = nullptr;
  } else {
    fillList<LIST_OF_TARGET>(block + targetsAt, targetNames);
    *targets = reinterpret_cast<LIST_OF_TARGET *>(block + targetsAt);
  }
  return 0;
}

extern "C" void IphFreeMemory(IPH_PVOID block) {
  IPHTrace trace("IphFreeMemory(IPH_PVOID)", 2, kBuiltinTargetQueryComponent);
  std::free(block);
}
