// The plain exports for options libraries and the build engine: option
// blocks, the target query and termination of an action's library, and
// the type questions, each over a project found by its file name.
#include "iph_plain_exports.hpp"
#include "iph_builtin_target_query.hpp"
#include "iph_file.hpp"
#include "iph_options_dll.hpp"
#include "iph_project.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"
#include "iph_types.hpp"

#include <idate.hpp>
#include <idll.hpp>
#include <iexcept.hpp>
#include <iphhost.hpp>
#include <iphtrace.hpp>
#include <itime.hpp>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace {
constexpr const char *kPlainExportsComponent = "IPH3PAPI";
constexpr IPH_ULONG exportFailed = 31, missing = 87;

// Writes TEXT and returns true when VALUE is null (or empty when EMPTY counts).
bool absent(IPHTrace &trace, const void *value, const char *text) {
  if (value != nullptr)
    return false;
  trace.write(text);
  return true;
}
bool blank(IPHTrace &trace, const char *value, const char *text) {
  if (value != nullptr && *value != '\0')
    return false;
  trace.write(text);
  return true;
}

void caught(IPHTrace &trace, const IException &e) {
  trace.write("Exception general error");
  trace.write(e.text() != nullptr ? e.text() : "");
}

const IPHFileTool *fileTool(const IPHProject &project, const char *name) {
  const IPHSolutionConfig *solution = project.solution();
  if (solution == nullptr || solution->toolSet() == nullptr)
    return nullptr;
  return static_cast<const IPHFileTool *>(solution->toolSet()->findFileTool(IString(name)));
}

char *heapCopy(const char *text, IPH_ULONG limit) {
  auto *copy = static_cast<char *>(std::malloc(limit + 1));
  if (copy == nullptr)
    return nullptr;
  const size_t length = text != nullptr ? strnlen(text, limit) : 0;
  std::memcpy(copy, text != nullptr ? text : "", length);
  copy[length] = '\0';
  return copy;
}

template <class List> List *listCopy(List **list) {
  if (list == nullptr || *list == nullptr)
    return nullptr;
  const size_t size = (*list)->ulBufferSize + 9;
  auto *copy = static_cast<List *>(std::malloc(size));
  if (copy != nullptr)
    std::memcpy(copy, *list, size);
  return copy;
}

void *lookUp(HMODULE module, const std::string &name) {
  return IDynamicLinkLibrary(reinterpret_cast<HINSTANCE__ *>(module)).procAddress(name.c_str());
}

void unload(IPHTrace &trace, TOOL_INFO *info) {
  if (info->hmodOptionsDll != 0 && !FreeLibrary(static_cast<HMODULE>(info->hmodOptionsDll)))
    trace.write("Error unloading DLL");
  info->hmodOptionsDll = 0;
}
} // namespace

extern "C" {

IPH_ULONG IphGetOption(IPH_PSZ pszProject, IPH_PSZ pszToolName, IPH_BOOLEAN fProjectScope,
                       IPH_ULONG *pulOptionSize, IPH_PVOID *ppOptionData, IPH_ULONG *pulDate,
                       IPH_ULONG *pulTime) {
  IPHTrace trace(
      "IphGetOption(IPH_PSZ,IPH_PSZ,IPH_BOOLEAN,IPH_ULONG*,IPH_PVOID*,IPH_ULONG*,IPH_ULONG*)", 2,
      kPlainExportsComponent);
  if (absent(trace, pszProject, "pszProject is NULL") ||
      absent(trace, pszToolName, "pszToolName is NULL") ||
      absent(trace, pulOptionSize, "pulOptionSize is NULL") ||
      absent(trace, ppOptionData, "ppOptionData is NULL"))
    return missing;
  try {
    IPHProject::Ptr project = IPHProject::find(IString(pszProject));
    IString block;
    IDate date = IDate::today();
    ITime time = ITime::now();
    project->getOptions(IString(pszToolName),
                        fProjectScope == 1 ? IPHProject::projectScope : IPHProject::fileScope,
                        block, date, time);
    void *copy = std::malloc(block.length() + 1);
    if (copy == nullptr)
      throw IOutOfMemory("no memory for the option block");
    std::memcpy(copy, block.data(), block.length());
    *ppOptionData = copy;
    *pulOptionSize = static_cast<IPH_ULONG>(block.length());
    if (pulDate != nullptr)
      *pulDate = static_cast<IPH_ULONG>(date.julianDate());
    if (pulTime != nullptr)
      *pulTime = static_cast<IPH_ULONG>(time.asSeconds());
    return 0;
  } catch (const IException &e) {
    trace.write("getOptions failed");
    trace.write(e.text() != nullptr ? e.text() : "");
    *pulOptionSize = 0;
    *ppOptionData = nullptr;
    if (pulDate != nullptr)
      *pulDate = 0;
    if (pulTime != nullptr)
      *pulTime = 0;
    return exportFailed;
  }
}

IPH_PVOID OptBuffRealloc(IPH_PVOID block, IPH_ULONG size) {
  IPHTrace trace("OptBuffRealloc(IPH_PVOID,IPH_ULONG)", 1, kPlainExportsComponent);
  void *grown = std::realloc(block, size);
  if (grown == nullptr && size != 0)
    trace.write("realloc failed");
  return grown;
}

IPH_ULONG IphQueryTarget(IPH_PSZ pszProject, IPH_PSZ, IPH_PSZ pszToolName, TOOL_INFO *pToolInfo,
                         IPH_ULONG ulOptionSize, void **ppvOptions, IPH_ULONG ulCmdLineSize,
                         IPH_PSZ *ppszCmdLine, IPH_ULONG ulSearchPathSize, IPH_PSZ *ppszSearchPath,
                         LIST_OF_SOURCE *pstSourceObjects, LIST_OF_TARGET **ppstTargetObjects,
                         LIST_OF_DEPEND **ppstDependObjects) {
  IPHTrace trace("IphQueryTarget(IPH_PSZ,IPH_PSZ,IPH_PSZ,TOOL_INFO*,IPH_ULONG,IPH_VOID**,IPH_"
                 "ULONG,IPH_PSZ*,IPH_ULONG,IPH_PSZ*,LIST_OF_SOURCE*,LIST_OF_TARGET**,LIST_OF_"
                 "DEPEND**)",
                 2, kPlainExportsComponent);
  if (absent(trace, pszProject, "pszProject is NULL") ||
      absent(trace, pszToolName, "pszToolName is NULL") ||
      absent(trace, ppvOptions, "ppvOptions is NULL") ||
      absent(trace, ppszCmdLine, "ppszCmdLine is NULL") ||
      absent(trace, *ppszCmdLine, "*ppszCmdLine is NULL") ||
      absent(trace, ppszSearchPath, "ppszSearchPath is NULL") ||
      absent(trace, *ppszSearchPath, "*ppszSearchPath is NULL") ||
      absent(trace, pstSourceObjects, "pstSourceObjects is NULL"))
    return missing;
  char *cmdLine = nullptr, *searchPath = nullptr;
  LIST_OF_TARGET *targets = nullptr;
  LIST_OF_DEPEND *depends = nullptr;
  const auto release = [&] {
    std::free(cmdLine);
    std::free(searchPath);
    std::free(targets);
    std::free(depends);
  };
  bool loaded = false;
  try {
    IPHProject::Ptr project = IPHProject::find(IString(pszProject));
    const IPHFileTool *tool = fileTool(*project, pszToolName);
    if (tool == nullptr) {
      trace.write("Tool does not exist");
      return exportFailed;
    }
    pToolInfo->ulToolId = tool->id();
    if (tool->optionsDll().isEmpty())
      return iphBuiltinTargetQuery(*project, *tool, static_cast<const char *>(*ppvOptions),
                                   ppszCmdLine, ppszSearchPath, pstSourceObjects, ppstTargetObjects,
                                   ppstDependObjects);
    if (pToolInfo->hmodOptionsDll == 0) {
      HMODULE module = LoadLibraryA(tool->optionsDll().data());
      if (module == nullptr) {
        trace.write("Error loading DLL=" + tool->optionsDll());
        return exportFailed;
      }
      pToolInfo->hmodOptionsDll = module;
    } else if (OrxModuleLoadCount(static_cast<HMODULE>(pToolInfo->hmodOptionsDll)) <= 0) {
      trace.write("Error getting DLL=" + tool->optionsDll());
      return exportFailed;
    }
    loaded = true;
    const auto module = static_cast<HMODULE>(pToolInfo->hmodOptionsDll);
    std::string name = "IPHQUERY" + tool->entryPoint().str() + "TARGET";
    IPH_TARGET_ENTRY *entry = nullptr;
    try {
      name = IPHOptionsDll::entryName("IPHQUERY%sTARGET", tool->entryPoint());
      entry = reinterpret_cast<IPH_TARGET_ENTRY *>(lookUp(module, name));
    } catch (const IException &e) {
      trace.write("Error getting entry point=" + IString(name.c_str()));
      trace.write(e.text() != nullptr ? e.text() : "");
      unload(trace, pToolInfo);
      return exportFailed;
    }
    auto record = std::make_unique<IPHActionRecord>(*tool);
    cmdLine = heapCopy(*ppszCmdLine, ulCmdLineSize);
    searchPath = heapCopy(*ppszSearchPath, ulSearchPathSize);
    targets = listCopy(ppstTargetObjects);
    depends = listCopy(ppstDependObjects);
    IString projectName = project->name();
    IString projectFile = project->projectFile();
    const IPH_ULONG rc =
        entry(&pToolInfo->pvInstance, nullptr, module, const_cast<char *>(projectFile.data()),
              const_cast<char *>(projectName.data()), record->get(), ulOptionSize, *ppvOptions,
              ulCmdLineSize, &cmdLine, ulSearchPathSize, &searchPath, pstSourceObjects, &targets,
              &depends, OptBuffRealloc, nullptr, pstSourceObjects->count > 0 ? 1 : 0);
    record.reset();
    if (rc != 0) {
      trace.write("API failed rc = " + IString(std::to_string(rc).c_str()));
      unload(trace, pToolInfo);
      release();
      return rc;
    }
    const size_t lineBytes = std::strlen(cmdLine != nullptr ? cmdLine : "") + 1;
    const size_t pathBytes = std::strlen(searchPath != nullptr ? searchPath : "") + 1;
    const size_t targetBytes = targets != nullptr ? targets->ulBufferSize + 9 : 0;
    const size_t dependBytes = depends != nullptr ? depends->ulBufferSize + 9 : 0;
    auto *block =
        static_cast<char *>(std::malloc(lineBytes + pathBytes + targetBytes + dependBytes));
    if (block == nullptr) {
      trace.write("Out of memory");
      unload(trace, pToolInfo);
      *ppszCmdLine = nullptr;
      release();
      return exportFailed;
    }
    std::memcpy(block, cmdLine != nullptr ? cmdLine : "", lineBytes);
    *ppszCmdLine = block;
    std::memcpy(block + lineBytes, searchPath != nullptr ? searchPath : "", pathBytes);
    *ppszSearchPath = block + lineBytes;
    char *at = block + lineBytes + pathBytes;
    if (targets != nullptr) {
      std::memcpy(at, targets, targetBytes);
      *ppstTargetObjects = reinterpret_cast<LIST_OF_TARGET *>(at);
      at += targetBytes;
    }
    if (depends != nullptr) {
      std::memcpy(at, depends, dependBytes);
      *ppstDependObjects = reinterpret_cast<LIST_OF_DEPEND *>(at);
    }
    release();
    return 0;
  } catch (const IException &e) {
    caught(trace, e);
    if (loaded)
      unload(trace, pToolInfo);
    release();
    return exportFailed;
  }
}

IPH_ULONG IphTerminate(IPH_PSZ pszProject, IPH_PSZ pszToolName, TOOL_INFO *pToolInfo) {
  IPHTrace trace("IphTerminate(IPH_PSZ,IPH_PSZ,TOOL_INFO*)", 2, kPlainExportsComponent);
  IPH_ULONG rc = 0;
  try {
    IPHProject::Ptr project = IPHProject::find(IString(pszProject));
    const IPHFileTool *tool = fileTool(*project, pszToolName);
    if (tool == nullptr) {
      trace.write("Tool does not exist");
      return exportFailed;
    }
    if (tool->id() != pToolInfo->ulToolId) {
      trace.write("****Not the correct tool****");
      return exportFailed;
    }
    if (pToolInfo->pvInstance == nullptr) {
      trace.write("No buffer to free");
    } else {
      const auto module = static_cast<HMODULE>(pToolInfo->hmodOptionsDll);
      if (module == nullptr || OrxModuleLoadCount(module) <= 0) {
        trace.write("Error getting DLL hdll=" +
                    IString(std::to_string(reinterpret_cast<uintptr_t>(module)).c_str()));
        return exportFailed;
      }
      IPH_TERMINATE_ENTRY *entry = nullptr;
      try {
        entry = reinterpret_cast<IPH_TERMINATE_ENTRY *>(
            lookUp(module, IPHOptionsDll::entryName("PLH%sTERMINATE", tool->entryPoint())));
      } catch (const IException &e) {
        trace.write("No terminate entry point");
        trace.write(e.text() != nullptr ? e.text() : "");
      }
      if (entry != nullptr) {
        IPHActionRecord record(*tool);
        IString projectName = project->name();
        rc = entry(pToolInfo->pvInstance, 0, nullptr, module,
                   const_cast<char *>(projectName.data()), record.get());
      }
    }
  } catch (const IException &e) {
    caught(trace, e);
    rc = exportFailed;
  }
  unload(trace, pToolInfo);
  *pToolInfo = TOOL_INFO{};
  return rc;
}

IPH_ULONG IphMasksEqual(const char *pszProject, const char *pszType1, const char *pszType2) {
  IPHTrace trace("IphMasksEqual(const char*,const char*,const char*)", 2, kPlainExportsComponent);
  if (blank(trace, pszProject, "pszProject is NULL") ||
      blank(trace, pszType1, "pszType1 is NULL") || blank(trace, pszType2, "pszType2 is NULL"))
    return missing;
  try {
    IPHProject::Ptr project = IPHProject::find(IString(pszProject));
    return project->solution()->types()->typesOverlap(IString(pszType1), IString(pszType2)) ? 0 : 1;
  } catch (const IException &e) {
    caught(trace, e);
    return exportFailed;
  }
}

IPH_ULONG IphQueryObject(const char *pszProject, const char *pszTypeName, const char *pszObjectName,
                         const char *pszObjectPath) {
  IPHTrace trace("IphQueryObject(const char*,const char*,const char*,const char*)", 2,
                 kPlainExportsComponent);
  if (blank(trace, pszProject, "pszProject is NULL") ||
      blank(trace, pszTypeName, "pszTypeName is NULL") ||
      blank(trace, pszObjectName, "pszObjectName is NULL") ||
      blank(trace, pszObjectPath, "pszObjectPath is NULL"))
    return missing;
  try {
    IPHProject::Ptr project = IPHProject::find(IString(pszProject));
    const IString full = IString(pszObjectPath) + IString(pszObjectName);
    return project->solution()->types()->typesMatch(IString(pszTypeName), full) ? 0 : 1;
  } catch (const IException &e) {
    caught(trace, e);
    return exportFailed;
  }
}

IPH_ULONG IphFilesInTypes(const char *pszProject, const char *pszTypes, PUIFILES_LIST pFiles,
                          IPH_ULONG ulFileCount) {
  IPHTrace trace("IphFilesInTypes(const char*,const char*,PUIFILES_LIST,IPH_ULONG)", 2,
                 kPlainExportsComponent);
  if (blank(trace, pszProject, "pszProject is NULL") ||
      blank(trace, pszTypes, "pszTypes is NULL") || absent(trace, pFiles, "pFiles is NULL"))
    return missing;
  try {
    IPHProject::Ptr project = IPHProject::find(IString(pszProject));
    const IPHTypes &types = *project->solution()->types();
    const IString list(pszTypes);
    // Hostness belongs to a file's volume: asked once per folder, not per file and type.
    std::map<std::string, IString, std::less<>> markers;
    for (IPH_ULONG i = 0; i < ulFileCount; ++i) {
      const std::string_view name = pFiles[i].File.szFilePathName;
      const size_t cut = name.find_last_of("\\/");
      const std::string_view folder = cut == name.npos ? name : name.substr(0, cut);
      auto marker = markers.find(folder);
      if (marker == markers.end()) {
        IString path(std::string(name).c_str());
        marker = markers.emplace(folder, iphMarkerText(IphIsDirectoryOnHost(path) != 0)).first;
      }
      const IString marked = marker->second + ";" + IString(std::string(name).c_str());
      pFiles[i].fFileValidForAType = types.typesMatchMarked(list, marked) ? 1 : 0;
    }
    return 0;
  } catch (const IException &e) {
    caught(trace, e);
    return exportFailed;
  }
}
}
