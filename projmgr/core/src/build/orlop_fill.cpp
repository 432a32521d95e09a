// Filling the engine's tokens with project files and the answers of the
// actions' options libraries.
#include "orlop_main.hpp"

#include "dezoviru_global.hpp"
#include "mmake_batch.hpp"
#include "mu_registry.hpp"
#include "orlop_lists.hpp"
#include "query_entries.hpp"

#include <iphtrace.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

char *orlopfill_pszCmdLine = nullptr;
LIST_OF_TARGET *orlopfill_pstTargetList = nullptr;
LIST_OF_DEPEND *orlopfill_pstDependList = nullptr;
char *orlopfill_pszSearchPath = nullptr;
TOOL_INFO orlopfill_toolInfo{};
IPH_HANDLE OrlopFill_hwndDlg = nullptr;

namespace {
constexpr int fillNoMemory = 8;
constexpr int noFiles = 17396;
constexpr int noneTaken = 17397;
constexpr int noTargets = 17398;
constexpr int noTargetType = 17401;
constexpr int linkerTypeOnly = 17404;
constexpr int stoppedBeforeQuery = 17403;
constexpr IPH_ULONG askingTargets = 11053;
constexpr IPH_ULONG exchangeSize = 2000;
constexpr IPH_ULONG listHead = 8;

// The engine's own exchange buffers of the running query. LocalRealloc moves
// them; the query's answer replaces the exported variables, never these.
struct Exchange {
  char *cmdLine = nullptr;
  char *searchPath = nullptr;
  LIST_OF_TARGET *targets = nullptr;
  LIST_OF_DEPEND *depends = nullptr;
  void *options = nullptr;

  void publish() {
    orlopfill_pszCmdLine = cmdLine;
    orlopfill_pszSearchPath = searchPath;
    orlopfill_pstTargetList = targets;
    orlopfill_pstDependList = depends;
  }
  void release() {
    std::free(cmdLine);
    std::free(searchPath);
    std::free(targets);
    std::free(depends);
    std::free(options);
    *this = Exchange{};
    orlopfill_pszCmdLine = orlopfill_pszSearchPath = nullptr;
    orlopfill_pstTargetList = nullptr;
    orlopfill_pstDependList = nullptr;
  }
} exchange;

// The answer block of a successful query, released once.
struct Answer {
  void *block = nullptr;
  void release() {
    if (block != nullptr)
      iphqry::freeMemory(block);
    block = nullptr;
  }
};

template <typename List> List *emptyList(IPH_ULONG size) {
  auto *list = static_cast<List *>(std::calloc(1, size));
  if (list != nullptr)
    list->ulBufferSize = size - listHead - 1;
  return list;
}

char *copyText(const std::string &text) {
  char *copy = static_cast<char *>(std::malloc(text.size() + 1));
  if (copy != nullptr)
    std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The files of each file token by name, without regard to case, so that a
// file already in a token is found without walking its list. What is known
// of a token holds while its list head and count, the home directory and
// the registry's generation are those it was learnt with; else it is learnt
// again from the list. One engine runs at a time.
class KnownFiles {
public:
  struct Names {
    ORLOP_FILENAMES_LIST *head = nullptr;
    uint32_t count = 0;
    std::string home;
    std::unordered_set<std::string> names; // the files' names
    std::unordered_set<std::string> homed; // ".\name" with the home in front
  };

  Names &of(ORLOP_FILE_TOKEN *token) {
    const uint64_t generation = MU_RegisteredGeneration();
    if (generation != generation_) {
      tokens_.clear();
      generation_ = generation;
    }
    Names &known = tokens_[token];
    if (known.head != token->lFiles || known.count != token->FilesNum ||
        known.home != dezoviruGlobal.homeDirectory) {
      known = Names{token->lFiles, token->FilesNum, dezoviruGlobal.homeDirectory, {}, {}};
      for (ORLOP_FILENAMES_LIST *n = token->lFiles; n != nullptr; n = n->pNext)
        remember(known, n->pFile->szFilePathName);
    }
    return known;
  }
  // TOKEN's list has just grown by its head file.
  void added(ORLOP_FILE_TOKEN *token, Names &known) {
    remember(known, token->lFiles->pFile->szFilePathName);
    known.head = token->lFiles;
    known.count = token->FilesNum;
  }

private:
  static void remember(Names &known, const char *name) {
    known.names.insert(foldedName(name));
    if (std::strncmp(name, ".\\", 2) == 0)
      known.homed.insert(foldedName(known.home + (name + 1)));
  }

  uint64_t generation_ = 0;
  std::unordered_map<ORLOP_FILE_TOKEN *, Names> tokens_;
};

KnownFiles knownFiles;

std::set<std::string> madeBefore;
std::set<std::string> skippedProducts; // made before, of a type a further action takes

// Whether PATH names a file the last run made: a stale product unless an action makes it again.
bool madeByLastRun(const char *path) {
  if (madeBefore.empty())
    return false;
  std::string name = path;
  for (char &c : name)
    if (c == '\\')
      c = '/';
  if (name.starts_with("./")) {
    std::string home = dezoviruGlobal.homeDirectory;
    for (char &c : home)
      if (c == '\\')
        c = '/';
    while (home.size() > 1 && home.back() == '/')
      home.pop_back();
    name = home + name.substr(1);
  }
  return madeBefore.count(name) != 0;
}

const char *targetsOf(ORLOP_IPH_ACTION *action) {
  if ((action->vatActionType & 0xFF) == ORLOP_KIND_COMPILER)
    return OrlopUtil_GetTgtMask(action, false);
  return action->pszTokTgtMask;
}

const char *sourcesOf(ORLOP_IPH_ACTION *action) {
  if ((action->vatActionType & 0xFF) == ORLOP_KIND_COMPILER)
    return OrlopUtil_GetSrcMask(action, false);
  return action->pszTokSrcMask;
}

// The items of a token-form list joined by SEPARATOR.
std::string joined(const char *list, const char *separator) {
  std::string text;
  char *item = nullptr;
  for (MU_MaskGetNextListItem(const_cast<char *>(list), &item); item != nullptr;
       MU_MaskGetNextListItem(nullptr, &item))
    text.append(text.empty() ? "" : separator).append(item);
  return text;
}

// Copies of the names of a list, replaced through FN, in a new list of the
// engine: the old count, the names area's length, the names and one NUL.
template <typename List, typename Fn>
List *rebuilt(const List *old, IString &scratch, IPH_ULONG &rc, Fn fn) {
  scratch = "";
  std::string area;
  const char *name = old->cBuffer;
  for (IPH_ULONG i = 0; i < old->ulNumOfEntries; ++i, name += std::strlen(name) + 1) {
    std::string value;
    rc = fn(name, value);
    if (rc != 0)
      return nullptr;
    area.append(value).push_back('\0');
  }
  if (old->ulNumOfEntries != 0)
    area.push_back('\0');
  scratch = IString(area.data(), static_cast<unsigned>(area.size()));
  auto *list =
      static_cast<List *>(MU_RegisteredMalloc(static_cast<IPH_ULONG>(listHead + area.size() + 1)));
  list->ulNumOfEntries = area.empty() ? 0 : old->ulNumOfEntries;
  list->ulBufferSize = static_cast<IPH_ULONG>(area.size());
  std::memcpy(list->cBuffer, area.data(), area.size());
  list->cBuffer[area.size()] = '\0';
  return list;
}

// The project's file list of a source list: a new entry per file, state 0.
LIST_OF_SOURCE *appendSource(LIST_OF_SOURCE *list, const char *path) {
  const uint32_t count = list == nullptr ? 0 : list->count;
  auto *grown = static_cast<LIST_OF_SOURCE *>(
      MU_RegisteredRealloc(list, sizeof(LIST_OF_SOURCE) + count * sizeof(LIST_OF_SOURCE_ENTRY)));
  if (list == nullptr)
    grown->validCount = 0;
  grown->entry[count] = {0, path};
  grown->count = count + 1;
  return grown;
}

void statusLine(int line, const char *text) {
  if (bw != nullptr)
    bw->displayMessage(line, const_cast<char *>(text));
}
} // namespace

void mSetFilePath(UI_FILENAME *file, const char *path) {
  IPHTrace trace("mSetFilePath(UI_FILENAME*,IPH_PSZ)", 2, "");
  std::strncpy(file->szFilePathName, path, sizeof file->szFilePathName - 1);
  file->szFilePathName[sizeof file->szFilePathName - 1] = '\0';
  // Both '\\' and '/' separate folders.
  const char *slash = std::strrchr(file->szFilePathName, '\\');
  const char *forward = std::strrchr(file->szFilePathName, '/');
  if (forward != nullptr && (slash == nullptr || forward > slash))
    slash = forward;
  IPH_ULONG offset =
      slash == nullptr ? 0 : static_cast<IPH_ULONG>(slash - file->szFilePathName + 1);
  if (offset == 1) {
    const char *colon = std::strrchr(file->szFilePathName, ':');
    offset = colon == nullptr ? 0 : static_cast<IPH_ULONG>(colon - file->szFilePathName + 1);
  }
  file->ulFileNameOffset = offset;
}

const char *QualifyTarget(const char *name, char *buffer) {
  if (std::strpbrk(name, "\\/") != nullptr || std::strlen(name) + 3 > 1024)
    return name;
  std::strcpy(buffer, ".\\");
  std::strcat(buffer, name);
  return buffer;
}

char *OrlopUtil_NixQuotes(char *text) {
  const size_t length = std::strlen(text);
  if (length > 2 && text[0] == '"' && text[length - 1] == '"') {
    std::memmove(text, text + 1, length - 2);
    text[length - 2] = text[length - 1] = '\0';
  }
  return text;
}

int ExpandMetaStrings(IPH_HANDLE /*hwnd*/, IString &scratch, LIST_OF_SOURCE *sources,
                      LIST_OF_TARGET **targets, LIST_OF_DEPEND **depends) {
  IPHTrace trace("ExpandMetaStrings(IPH_HWND,IString&,LIST_OF_SOURCE*,LIST_OF_TARGET**,"
                 "LIST_OF_DEPEND**)",
                 2, "");
  const IString target = iphqry::target(dezoviruGlobal.projectName);
  const IString parameters = iphqry::targetParameters(dezoviruGlobal.projectName);
  auto expand = [&](const char *name, std::string &value, bool qualify) -> IPH_ULONG {
    std::string text = name;
    if (IphIsMetaString(name)) {
      IString result;
      if (IPH_ULONG rc = IphExpandMetaString(name, sources, target, dezoviruGlobal.makefileName,
                                             dezoviruGlobal.homeDirectory, longProjectName,
                                             parameters, result))
        return rc;
      text = result.str();
    }
    char buffer[1024];
    if (qualify)
      text = QualifyTarget(text.c_str(), buffer);
    value = OrlopUtil_NixQuotes(text.data());
    return 0;
  };
  IPH_ULONG rc = 0;
  LIST_OF_TARGET *newTargets = rebuilt(
      *targets, scratch, rc, [&](const char *n, std::string &v) { return expand(n, v, true); });
  if (rc != 0)
    return static_cast<int>(rc);
  if (newTargets == nullptr)
    return fillNoMemory;
  *targets = newTargets;
  LIST_OF_DEPEND *newDepends = rebuilt(
      *depends, scratch, rc, [&](const char *n, std::string &v) { return expand(n, v, false); });
  if (rc != 0)
    return static_cast<int>(rc);
  if (newDepends == nullptr)
    return fillNoMemory;
  *depends = newDepends;
  return 0;
}

void OrlopFill_SetMadeBefore(std::set<std::string> files) {
  madeBefore = std::move(files);
  skippedProducts.clear();
}

void OrlopFill_RemoveStale(ORLOP_ACTIONS_LIST *list) {
  std::set<std::string> taken;
  for (ORLOP_ACTIONS_LIST *e = list; e != nullptr; e = e->pNext) {
    if (e->pActTok == nullptr)
      continue;
    for (uint32_t i = 0; i < e->pActTok->TFileTokNum; ++i)
      for (ORLOP_FILENAMES_LIST *n = e->pActTok->apTFileTok[i]->lFiles; n != nullptr; n = n->pNext)
        taken.insert(foldedName(n->pFile->szFilePathName));
  }
  for (const std::string &path : skippedProducts) {
    if (taken.count(foldedName(path)) != 0)
      continue;
    std::string name = path;
    for (char &c : name)
      if (c == '\\')
        c = '/';
    IPHTrace("OrlopFill_RemoveStale(ORLOP_ACTIONS_LIST*)", 2, "")
        .write(("Removed " + name).c_str());
    std::remove(name.c_str());
    std::remove((name + ".d").c_str());
  }
  skippedProducts.clear();
}

int OrlopFill_File(ORLOP_FILE_TOKEN *f, ORLOP_ARG_RC *record) {
  IPHTrace trace("OrlopFill_File(ORLOP_FILE_TOKEN*,ORLOP_ARG_RC*)", 2, "");
  for (auto *e = static_cast<ORLOP_FILENAMES_LIST *>(record->pvData); e != nullptr; e = e->pNext) {
    if (e->bUsed)
      continue;
    const char *path = e->pFile->szFilePathName;
    const std::string directory(path, e->pFile->ulFileNameOffset);
    const char *name = path + e->pFile->ulFileNameOffset;
    if (iphqry::queryObject(longProjectName, f->Mask, name, directory.c_str()) != 0)
      continue;
    e->bUsed = 1;
    // Made by an action of this build, such a file comes through that action's targets.
    if (f->SActTokNum > 0 && madeByLastRun(path)) {
      if (f->TActTokNum > 0)
        skippedProducts.insert(path);
      continue;
    }
    KnownFiles::Names &known = knownFiles.of(f);
    const std::string key = foldedName(path);
    if (known.names.count(key) != 0 || known.homed.count(key) != 0)
      continue;
    auto *node =
        static_cast<ORLOP_FILENAMES_LIST *>(MU_RegisteredMalloc(sizeof(ORLOP_FILENAMES_LIST)));
    auto *file = static_cast<UI_FILENAME *>(MU_RegisteredMalloc(sizeof(UI_FILENAME)));
    if (node == nullptr || file == nullptr) {
      record->ulRC = fillNoMemory;
      return fillNoMemory;
    }
    *file = *e->pFile;
    *node = ORLOP_FILENAMES_LIST{file, f->lFiles, 0};
    f->lFiles = node;
    ++f->FilesNum;
    knownFiles.added(f, known);
  }
  return 0;
}

int AddTargetFile(ORLOP_ACTION_TOKEN *a, const char *path) {
  IPHTrace trace("AddTargetFile(ORLOP_ACTION_TOKEN*,IPH_PSZ)", 2, "");
  const char *cut = nullptr;
  for (const char *p = path; *p != '\0'; ++p)
    if (*p == '\\' || *p == '/' || *p == ':')
      cut = p;
  const std::string directory = cut == nullptr ? "" : std::string(path, cut + 1);
  const char *name = cut == nullptr ? path : cut + 1;
  ORLOP_FILE_TOKEN *t = nullptr;
  for (uint32_t i = 0; i < a->TFileTokNum && t == nullptr; ++i)
    if (iphqry::queryObject(longProjectName, a->apTFileTok[i]->Mask, name, directory.c_str()) == 0)
      t = a->apTFileTok[i];
  if (t == nullptr) {
    const IPH_ULONG kinds = dezoviruGlobal.actionTypes;
    const bool linkerOnly = (kinds & ORLOP_KIND_COMPILER) && (kinds & ORLOP_KIND_LINKER) &&
                            (a->pAction->vatActionType & 0xFF) == ORLOP_KIND_COMPILER;
    return linkerOnly ? linkerTypeOnly : noTargetType;
  }
  KnownFiles::Names &known = knownFiles.of(t);
  if (known.names.count(foldedName(path)) != 0)
    return 0;
  auto *node =
      static_cast<ORLOP_FILENAMES_LIST *>(MU_RegisteredMalloc(sizeof(ORLOP_FILENAMES_LIST)));
  auto *file = static_cast<UI_FILENAME *>(MU_RegisteredMalloc(sizeof(UI_FILENAME)));
  if (node == nullptr || file == nullptr)
    return fillNoMemory;
  mSetFilePath(file, path);
  *node = ORLOP_FILENAMES_LIST{file, t->lFiles, 0};
  t->lFiles = node;
  ++t->FilesNum;
  knownFiles.added(t, known);
  if (!t->fStartOfLink)
    return 0;
  // A link's output file has the input's name.
  a->fEmitsLinkedFile = 1;
  int rc = 0;
  for (uint32_t i = 0; i < t->TActTokNum; ++i) {
    rc = AddTargetFile(t->apTActTok[i], path);
    if (rc != noTargetType)
      break;
  }
  return rc;
}

int OrlopFill_Action(ORLOP_ACTION_TOKEN *a, ORLOP_ARG_RC *record) {
  IPHTrace trace("OrlopFill_Action(ORLOP_ACTION_TOKEN*,ORLOP_ARG_RC*)", 2, "");
  ORLOP_IPH_ACTION *action = a->pAction;
  if (bw != nullptr)
    bw->displayMessage(1, askingTargets, action->pszActionTitle, 0);
  statusLine(2, "");
  OrlopFill_hwndDlg = record->hwndDlg;

  // Every file of every source token waits for an answer.
  LIST_OF_SOURCE *pending = nullptr;
  for (uint32_t i = 0; i < a->SFileTokNum; ++i)
    for (ORLOP_FILENAMES_LIST *n = a->apSFileTok[i]->lFiles; n != nullptr; n = n->pNext)
      pending = appendSource(pending, n->pFile->szFilePathName);
  if (pending == nullptr) {
    std::string types = joined(sourcesOf(action), ", ");
    if (bw->queryUser(noFiles, action->pszActionTitle, types.data(), nullptr) == 0) {
      record->ulRC = 0;
      return noFiles;
    }
    return 0;
  }

  const IString stored = iphqry::fileOptions(dezoviruGlobal.projectName, action->pszActionName);
  IString scratch;
  Answer answer;
  bool loaded = false;
  int rc = 0;
  while (pending->count > 0) {
    if (dezoviruGlobal.stopRequested) {
      record->ulRC = stoppedBeforeQuery;
      rc = stoppedBeforeQuery;
      break;
    }
    pending->validCount = 0;
    auto *detail = static_cast<ORLOP_DETAIL *>(MU_RegisteredMalloc(sizeof(ORLOP_DETAIL)));
    std::memset(detail, 0, sizeof *detail);
    exchange.release();
    exchange.cmdLine = static_cast<char *>(std::calloc(1, exchangeSize));
    exchange.targets = emptyList<LIST_OF_TARGET>(exchangeSize);
    exchange.depends = emptyList<LIST_OF_DEPEND>(exchangeSize);
    const IString source = iphqry::sourceDirectories(dezoviruGlobal.projectName);
    exchange.searchPath = copyText(source.str());
    exchange.options = std::malloc(stored.length() + 1u);
    orlopfill_toolInfo = TOOL_INFO{};
    if (!exchange.cmdLine || !exchange.targets || !exchange.depends || !exchange.searchPath ||
        !exchange.options) {
      record->ulRC = fillNoMemory;
      rc = fillNoMemory;
      break;
    }
    // The options library reads the block as a text: its NUL goes with it.
    std::memcpy(exchange.options, stored.data(), stored.length() + 1u);
    exchange.publish();
    statusLine(2, pending->entry[0].fileName);

    void *options = exchange.options;
    IPH_ULONG result = iphqry::queryTarget(
        dezoviruGlobal.projectName, dezoviruGlobal.projectTitle, action->pszActionName,
        &orlopfill_toolInfo, stored.length(), &options, exchangeSize, &orlopfill_pszCmdLine,
        static_cast<IPH_ULONG>(source.length()), &orlopfill_pszSearchPath, pending,
        &orlopfill_pstTargetList, &orlopfill_pstDependList);
    if (result != 0) {
      record->ulRC = result;
      rc = static_cast<int>(result);
      break;
    }
    loaded = true;
    if (orlopfill_pszCmdLine != exchange.cmdLine)
      answer.block = orlopfill_pszCmdLine;
    if (pending->validCount == 0) {
      answer.release();
      if (a->pDetail == nullptr) {
        bw->reportError(noneTaken, action->pszActionTitle, nullptr, nullptr);
        record->ulRC = 0;
        rc = noneTaken;
      }
      break;
    }
    if (orlopfill_pstTargetList == nullptr || orlopfill_pstTargetList->ulNumOfEntries == 0) {
      record->ulRC = noTargets;
      record->pszInsert1 = action->pszActionTitle;
      answer.release();
      rc = noTargets;
      break;
    }
    detail->pstTargetList = orlopfill_pstTargetList;
    detail->pstDependList = orlopfill_pstDependList;
    detail->pszCmdLine = MU_RegisteredStrdup(orlopfill_pszCmdLine);
    const char *literal = orlopfill_pszSearchPath != nullptr ? orlopfill_pszSearchPath : "";
    IString resolved;
    detail->pszSearchPath = MU_RegisteredStrdup(MU_EnvInterpretPath(literal, resolved));
    detail->pszLiteralSearchPath = strcasecmp(detail->pszSearchPath, literal) == 0
                                       ? detail->pszSearchPath
                                       : MU_RegisteredStrdup(literal);
    if (int expanded = ExpandMetaStrings(record->hwndDlg, scratch, pending, &detail->pstTargetList,
                                         &detail->pstDependList)) {
      record->ulRC = static_cast<IPH_ULONG>(expanded);
      record->pszInsert1 = action->pszActionTitle;
      answer.release();
      rc = expanded;
      break;
    }
    exchange.release();

    const char *target = detail->pstTargetList->cBuffer;
    for (IPH_ULONG i = 0; i < detail->pstTargetList->ulNumOfEntries && rc == 0;
         ++i, target += std::strlen(target) + 1) {
      const int added = AddTargetFile(a, target);
      if (added == 0)
        continue;
      // Inserts: the title, the target and the target types one a line.
      const std::string types = joined(targetsOf(action), "\n");
      const size_t titleLength = std::strlen(action->pszActionTitle);
      const size_t targetLength = std::strlen(target);
      char *block = static_cast<char *>(std::malloc(titleLength + targetLength + types.size() + 3));
      if (block != nullptr) {
        std::memcpy(block, action->pszActionTitle, titleLength + 1);
        std::memcpy(block + titleLength + 1, target, targetLength + 1);
        std::memcpy(block + titleLength + targetLength + 2, types.c_str(), types.size() + 1);
        std::free(record->pvInsertMem);
        record->pvInsertMem = block;
        record->pszInsert1 = block;
        record->pszInsert2 = block + titleLength + 1;
        record->pszInsert3 = block + titleLength + targetLength + 2;
      }
      record->ulRC = static_cast<IPH_ULONG>(added);
      rc = added;
    }
    if (rc != 0) {
      answer.release();
      break;
    }

    // The answered files leave the pending list; those listed go to the detail.
    auto *own = static_cast<LIST_OF_SOURCE *>(MU_RegisteredMalloc(
        sizeof(LIST_OF_SOURCE) + pending->count * sizeof(LIST_OF_SOURCE_ENTRY)));
    own->count = 0;
    for (uint32_t i = 0; i < pending->count;) {
      const uint32_t state = pending->entry[i].valid;
      if (state == 1)
        own->entry[own->count++] = pending->entry[i];
      if (state != 0) {
        pending->entry[i] = pending->entry[pending->count - 1];
        --pending->count;
        continue;
      }
      ++i;
    }
    own->validCount = own->count;
    detail->pstSourceList = own;
    detail->pActTok = a;
    detail->pNext = a->pDetail;
    a->pDetail = detail;
    answer.release();
  }

  MU_RegisteredFree(pending);
  exchange.release();
  scratch = "";
  if (loaded) {
    const IPH_ULONG ended =
        iphqry::terminate(dezoviruGlobal.projectName, action->pszActionName, &orlopfill_toolInfo);
    if (rc == 0)
      rc = static_cast<int>(ended);
  }
  return rc;
}

void *LocalRealloc(void *block, IPH_ULONG size) {
  IPHTrace trace("LocalRealloc(IPH_PVOID,IPH_ULONG)", 2, "");
  if (block == nullptr)
    return nullptr;
  auto grow = [&](auto &variable, auto &own, IPH_ULONG bytes) -> void * {
    void *moved = std::realloc(block, bytes);
    if (moved == nullptr)
      return nullptr;
    using T = std::remove_reference_t<decltype(variable)>;
    if (own == variable)
      own = static_cast<T>(moved);
    variable = static_cast<T>(moved);
    return moved;
  };
  if (block == orlopfill_pszCmdLine)
    return grow(orlopfill_pszCmdLine, exchange.cmdLine, size);
  if (block == orlopfill_pszSearchPath)
    return grow(orlopfill_pszSearchPath, exchange.searchPath, size);
  if (block == orlopfill_pstTargetList)
    return grow(orlopfill_pstTargetList, exchange.targets, size + 9);
  if (block == orlopfill_pstDependList)
    return grow(orlopfill_pstDependList, exchange.depends, size + 9);
  return nullptr;
}

void LocalPrintStatus(const char *text) {
  IPHTrace trace("LocalPrintStatus(IPH_PSZ)", 2, "");
  if (dezoviruGlobal.frontEnd != nullptr)
    dezoviruGlobal.frontEnd->displayMessage(2, const_cast<char *>(text));
}
