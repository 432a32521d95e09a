// A scripted options library and a fill scope for engine tests.
#pragma once

#include "orlop_fixture.h"

#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace orlop_test {

// Types are file extensions: a name matches a type list when its extension
// (after the last '.') is one of the list's names; an empty path is refused.
inline IPH_ULONG queryObject(const char *, const char *types, const char *name, const char *path) {
  if (*path == '\0' || *name == '\0')
    return 87;
  const char *dot = std::strrchr(name, '.');
  const std::string extension = dot == nullptr ? "" : dot + 1;
  for (const std::string &t : TypeOracle::split(types))
    if (t == extension)
      return 0;
  return 1;
}

// A scripted options library: each query takes up to TAKE pending files and
// names one target per taken file ("<dir>\<base>.<ext>") or the given names.
struct Library {
  static inline unsigned take = 100;
  static inline std::string targetExtension = "o";
  static inline std::map<std::string, std::string> extensionOf;
  static inline std::vector<std::string> fixedTargets;
  static inline std::vector<std::string> depends;
  static inline std::vector<std::vector<std::string>> asked;
  static inline int queries = 0, terminates = 0, frees = 0;
  static inline IPH_ULONG result = 0;
  static inline std::vector<void *> blocks;
  // Each query's option block as handed over: its SIZE bytes and the one after.
  static inline std::vector<std::string> optionBlocks;

  static void reset() {
    take = 100;
    targetExtension = "o";
    extensionOf.clear();
    fixedTargets.clear();
    depends.clear();
    asked.clear();
    optionBlocks.clear();
    queries = terminates = frees = 0;
    result = 0;
  }

  static std::string list(const std::vector<std::string> &names) {
    std::string area;
    for (const std::string &n : names)
      area.append(n).push_back('\0');
    return area;
  }

  static IPH_ULONG queryTarget(const char *, const char *, const char *action, TOOL_INFO *info,
                               IPH_ULONG optionSize, void **options, IPH_ULONG, char **cmdLine,
                               IPH_ULONG, char **searchPath, LIST_OF_SOURCE *sources,
                               LIST_OF_TARGET **targets, LIST_OF_DEPEND **dependList) {
    ++queries;
    optionBlocks.emplace_back(static_cast<const char *>(*options), optionSize + 1);
    info->pvInstance = &queries;
    if (result != 0)
      return result;
    std::vector<std::string> seen, names;
    unsigned taken = 0;
    for (uint32_t i = 0; i < sources->count; ++i) {
      seen.push_back(sources->entry[i].fileName);
      if (taken == take)
        continue;
      ++taken;
      sources->entry[i].valid = 1;
      std::string file = sources->entry[i].fileName;
      const auto known = extensionOf.find(action);
      names.push_back(file.substr(0, file.rfind('.') + 1) +
                      (known != extensionOf.end() ? known->second : targetExtension));
    }
    asked.push_back(seen);
    sources->validCount = taken;
    if (!fixedTargets.empty())
      names = fixedTargets;
    // One block holds all answers, as the real query gives them.
    const std::string cmd = "-c", path = "$(ORLOP_FILL_INC);x";
    const std::string t = list(names), d = list(depends);
    const size_t size = cmd.size() + 1 + path.size() + 1 + 9 + t.size() + 9 + d.size();
    char *block = static_cast<char *>(std::calloc(1, size));
    blocks.push_back(block);
    char *p = block;
    std::strcpy(p, cmd.c_str());
    *cmdLine = p;
    p += cmd.size() + 1;
    std::strcpy(p, path.c_str());
    *searchPath = p;
    p += path.size() + 1;
    auto *tl = reinterpret_cast<LIST_OF_TARGET *>(p);
    tl->ulNumOfEntries = static_cast<IPH_ULONG>(names.size());
    tl->ulBufferSize = static_cast<IPH_ULONG>(t.size());
    std::memcpy(tl->cBuffer, t.data(), t.size());
    *targets = tl;
    p += 9 + t.size();
    auto *dl = reinterpret_cast<LIST_OF_DEPEND *>(p);
    dl->ulNumOfEntries = static_cast<IPH_ULONG>(depends.size());
    dl->ulBufferSize = static_cast<IPH_ULONG>(d.size());
    std::memcpy(dl->cBuffer, d.data(), d.size());
    *dependList = dl;
    return 0;
  }
  static IPH_ULONG terminate(const char *, const char *, TOOL_INFO *info) {
    ++terminates;
    *info = TOOL_INFO{};
    return 0;
  }
  static void freeMemory(void *block) {
    ++frees;
    std::erase(blocks, block);
    std::free(block);
  }
  static IString none(const char *) { return IString(); }
  static IString options(const char *, const char *) { return IString("opts"); }
  static IString source(const char *) { return IString("c:\\src"); }
  static IString target(const char *) { return IString("app.exe"); }

  static inline const IPHQueryEntries entries{
      .masksEqual = TypeOracle::masksEqual,
      .queryObject = queryObject,
      .queryTarget = queryTarget,
      .terminate = terminate,
      .freeMemory = freeMemory,
      .fileOptions = options,
      .sourceDirectories = source,
      .target = target,
      .targetParameters = none,
  };
};

struct FillScope : EngineScope {
  FillScope() {
    Library::reset();
    iphRegisterQueryEntries(&Library::entries);
    dezoviruSetName(dezoviruGlobal.homeDirectory, "c:\\work");
    dezoviruSetName(dezoviruGlobal.projectName, "c:\\work\\p.pxp");
    dezoviruSetName(dezoviruGlobal.makefileName, "makefile");
    dezoviruGlobal.frontEnd = &frontEnd;
  }
  ~FillScope() { dezoviruGlobal.frontEnd = nullptr; }
  // The project's files as the front end lists them.
  ORLOP_FILENAMES_LIST *files(const std::vector<std::string> &paths) {
    for (const std::string &p : paths) {
      auto &f = names.emplace_back();
      mSetFilePath(&f, p.c_str());
    }
    ORLOP_FILENAMES_LIST *head = nullptr;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
      head = &nodes.emplace_back(ORLOP_FILENAMES_LIST{&*it, head, 0});
    return head;
  }
  int fill(Selection &s, ORLOP_FILENAMES_LIST *projectFiles) {
    record.pvData = projectFiles;
    return OrlopUtil_Iterate(s.head(), 1, 3, 2, OrlopFill_Action, OrlopFill_File, &record);
  }
  std::list<UI_FILENAME> names;
  std::list<ORLOP_FILENAMES_LIST> nodes;
  ORLOP_ARG_RC record{};
};

} // namespace orlop_test
