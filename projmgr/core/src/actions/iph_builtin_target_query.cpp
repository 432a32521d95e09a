// The target query answered by the project manager itself, for actions
// without an options library.
#include "iph_builtin_target_query.hpp"

#include "iph_project.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <iphmeta.hpp>
#include <iphtrace.hpp>

#include <cstdlib>
#include <cstring>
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

  const bool scan = tool.name() == "Resource Precompiler" && depends != nullptr &&
                    *depends != nullptr && !selected.empty();
  std::vector<std::string> dependencies;
  std::string path;
  if (scan) {
    IString found;
    ioptBrcc32BuildDependencyList(IString(selected.back()), found);
    std::istringstream names(found.str());
    for (std::string name; std::getline(names, name);)
      dependencies.push_back(name);
    path = project.defaultDir().str() + ";$(INCLUDE);";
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
    size = pathAt + path.size() + 1;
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
    std::memcpy(block + pathAt, path.c_str(), path.size() + 1);
    *searchPath = block + pathAt;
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
