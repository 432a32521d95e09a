// IPHMMake: the project's file array and the engine's lists of actions and
// files, chosen by name or taken from the last run.
#include "dezoviru_global.hpp"
#include "dezoviru_meam.hpp"
#include "iph_project_file.hpp"
#include "mmake_batch.hpp"
#include "mu_registry.hpp"
#include "orlop_main.hpp"

#include <iphcmdp.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Two codes stand for lack of memory: 8 when the contents of a node could not be copied, 17394
// when a list node or the mask buffer could not be had. Numbers 17395 and 17397 are both printed
// as messages and returned as results.
constexpr int32_t listsOutOfMemory = 8;
constexpr IPH_ULONG filesNotRead = 17387;
constexpr IPH_ULONG failedStatus = 11033;
constexpr int32_t listsNoNode = 17394;
constexpr IPH_ULONG listsNoActions = 17395;
constexpr IPH_ULONG listsNoFiles = 17397;

char *emptyText() { return const_cast<char *>(""); }

// Nodes come from the registered allocator and start zeroed, so their pointers are null until
// filled.
template <class Node> Node *newListNode() {
  auto *node = static_cast<Node *>(MU_RegisteredMalloc(sizeof(Node)));
  if (node != nullptr)
    std::memset(node, 0, sizeof(Node));
  return node;
}

// Builds a list one node ahead: the spare node behind the last filled one
// is dropped at the end.
template <class Node> class ListBuilder {
public:
  // False when no node could be had.
  bool start() {
    // The first node is only a spare until advance() is called, so empty() stays true after
    // start().
    head_ = current_ = newListNode<Node>();
    return head_ != nullptr;
  }
  Node *current() const { return current_; }
  // The current node was filled: a fresh one follows it.
  bool advance() {
    // Call this only after the current node was filled, since it makes that node part of the list.
    // Filling one node gives head -> n1 -> n2 with last_ at n1 and current_ at n2; finish() then
    // cuts n2 off and returns n1. When no node can be had, the builder is left as it was.
    Node *next = newListNode<Node>();
    if (next == nullptr)
      return false;
    current_->pNext = next;
    last_ = current_;
    current_ = next;
    return true;
  }
  bool empty() const { return last_ == nullptr; }
  Node *finish() {
    // With nothing filled there is no list to return, so callers test empty() first and report the
    // reason. Call it once: current_ is null afterwards.
    if (last_ == nullptr)
      return nullptr;
    last_->pNext = nullptr;
    MU_RegisteredFree(current_);
    current_ = nullptr;
    return head_;
  }

private:
  Node *head_ = nullptr;
  Node *current_ = nullptr;
  Node *last_ = nullptr;
};

// Copies ACTION into the list's current node, then opens the next node;
// 0, 8 or 17394.
int32_t appendAction(ListBuilder<_ORLOP_ACTIONS_LIST> &actions, const ORLOP_IPH_ACTION *action,
                     IString *actionSet) {
  // The order matters: AddActionToList clears the node's pNext, and advance() then sets it to the
  // new spare node.
  if (int32_t rc = IPHMMake::AddActionToList(actions.current(), action, actionSet))
    return rc;
  return actions.advance() ? 0 : listsNoNode;
}

int32_t appendFile(ListBuilder<_ORLOP_FILENAMES_LIST> &files, const UIFILES_LIST *element,
                   IString *fileSet) {
  if (int32_t rc = IPHMMake::AddFileToList(files.current(), element, fileSet))
    return rc;
  return files.advance() ? 0 : listsNoNode;
}

// A registered duplicate of LIST (null stays null); false when memory ran out.
bool duplicate(char *&list) {
  // The pointer is replaced in place, so on entry it may still belong to someone else; that
  // original is neither changed nor freed.
  if (list == nullptr)
    return true;
  list = MU_RegisteredStrdup(list);
  return list != nullptr;
}

// Offset of the file name part: after the last backslash, else after a
// drive's ":" when the only backslash leads the name.
IPH_ULONG nameOffset(const char *path) {
  // For "C:\src\a.c" the last backslash is at index 6, so the offset is 7. A plain "a.c" gives 0,
  // the start of the name.
  const char *backslash = std::strrchr(path, '\\');
  IPH_ULONG position = backslash != nullptr ? static_cast<IPH_ULONG>(backslash - path + 1) : 0;
  if (position == 1) {
    const char *colon = std::strrchr(path, ':');
    position = colon != nullptr ? static_cast<IPH_ULONG>(colon - path + 1) : 0;
  }
  return position;
}
} // namespace

void IPHMMake::freeFiles() {
  // The pointer, count and byte size are reset together, so that loops over fileCount never see a
  // released array.
  std::free(files);
  files = nullptr;
  fileCount = 0;
  filesBytes = 0;
}

// Replaces the file array with the project's current files. The old array goes first, so after a
// failed read the array is empty rather than out of date. Returns 0, or 17387 after reporting it.
int32_t IPHMMake::loadFiles() {
  IPHTrace trace("IPHMMake::loadFiles()", 2, "");
  freeFiles();
  try {
    IPHProjectFile *project = dezoviruGlobal.projectFile;
    // The folders are read once: the names are kept, then counted.
    std::vector<IString> names;
    // An empty name marks the end of the search. The array can only be sized once all names are
    // known.
    for (IString name = project->findFirst(); name.length() != 0; name = project->findNext())
      names.push_back(name);
    project->findClose();
    const IPH_ULONG count = static_cast<IPH_ULONG>(names.size());
    // One element at least, so that an empty project still has an array.
    files = static_cast<UIFILES_LIST *>(std::calloc(count != 0 ? count : 1, sizeof(UIFILES_LIST)));
    // The throw is caught below in this method, so a failed allocation is reported in the same way
    // as an access error while reading the project.
    if (files == nullptr)
      ITHROW(IAccessError("calloc"));
    fileCount = count;
    filesBytes = count * static_cast<IPH_ULONG>(sizeof(UIFILES_LIST));
    for (IPH_ULONG i = 0; i < fileCount; ++i) {
      const IString &name = names[i];
      UI_FILENAME &file = files[i].File;
      // Names longer than the fixed buffer are cut to leave room for the closing null. The offset
      // is taken from the stored, possibly cut, path, so it always lies within it.
      const size_t length = std::min<size_t>(name.length(), sizeof file.szFilePathName - 1);
      std::memcpy(file.szFilePathName, name.data(), length);
      file.szFilePathName[length] = '\0';
      file.ulFileNameOffset = nameOffset(file.szFilePathName);
    }
  } catch (const IAccessError &) {
    // reportError takes a writable char pointer, hence the local copy of the project file name.
    std::string insert = projectFileName.str();
    reportError(filesNotRead, insert.data(), nullptr, nullptr);
    displayMessage(1, failedStatus, nullptr, 0);
    return static_cast<int32_t>(filesNotRead);
  }
  displayMessage(1, emptyText());
  displayMessage(2, emptyText());
  return 0;
}

// Fills a list node with its own copy of a catalogue action. Source and target masks are required,
// and a null one gives 8 just as a failed allocation does; the alternative masks may be null. On
// failure nothing is released here: the blocks made so far stay registered.
int32_t IPHMMake::AddActionToList(_ORLOP_ACTIONS_LIST *node, const _ORLOP_IPH_ACTION *action,
                                  IString *actionSet) {
  IPHTrace trace("IPHMMake::AddActionToList(_ORLOP_ACTIONS_LIST*,_ORLOP_IPH_ACTION*,IString*)", 2,
                 "");
  // The structure copy is shallow. The masks get duplicates below, but any other pointer still
  // refers to the catalogue's data, which must outlive the list.
  auto *copy = static_cast<ORLOP_IPH_ACTION *>(MU_RegisteredMalloc(sizeof(ORLOP_IPH_ACTION)));
  if (copy == nullptr)
    return listsOutOfMemory;
  *copy = *action;
  node->pAction = copy;
  if (!duplicate(copy->pszPrjSrcMask) || !duplicate(copy->pszPrjSrcAltMask) ||
      !duplicate(copy->pszPrjTgtMask) || !duplicate(copy->pszPrjTgtAltMask) ||
      copy->pszPrjSrcMask == nullptr || copy->pszPrjTgtMask == nullptr)
    return listsOutOfMemory;
  // The pszTok masks get a second set of duplicates, because only they are tokenized. The pszPrj
  // masks keep their own text, which gatherSourceMasks reads later.
  copy->pszTokSrcMask = copy->pszPrjSrcMask;
  copy->pszTokSrcAltMask = copy->pszPrjSrcAltMask;
  copy->pszTokTgtMask = copy->pszPrjTgtMask;
  copy->pszTokTgtAltMask = copy->pszPrjTgtAltMask;
  for (char **list : {&copy->pszTokSrcMask, &copy->pszTokSrcAltMask, &copy->pszTokTgtMask,
                      &copy->pszTokTgtAltMask})
    if (!duplicate(*list))
      return listsOutOfMemory;
  if (copy->pszTokSrcMask == nullptr || copy->pszTokTgtMask == nullptr)
    return listsOutOfMemory;
  for (char *list :
       {copy->pszTokSrcMask, copy->pszTokSrcAltMask, copy->pszTokTgtMask, copy->pszTokTgtAltMask})
    MU_TokenizeList(list);
  node->pActTok = nullptr;
  node->bUsed = 0;
  node->pNext = nullptr;
  // Collects the low bytes of all chosen actions: types 0x101 and 0x002 leave 0x03. buildLists
  // clears the value before a new selection.
  dezoviruGlobal.actionTypes |= copy->vatActionType & 0xFF;
  IPHMeam::addToActionSet(*actionSet, copy->pszActionName);
  return 0;
}

int32_t IPHMMake::AddFileToList(_ORLOP_FILENAMES_LIST *node, const UIFILES_LIST *element,
                                IString *fileSet) {
  IPHTrace trace("IPHMMake::AddFileToList(_ORLOP_FILENAMES_LIST*,_UIFILES_LIST*,IString*)", 2, "");
  // The node gets its own copy of the file entry, so the list does not depend on the files array,
  // which loadFiles releases and rebuilds.
  auto *file = static_cast<UI_FILENAME *>(MU_RegisteredMalloc(sizeof(UI_FILENAME)));
  if (file == nullptr)
    return listsOutOfMemory;
  *file = element->File;
  node->pFile = file;
  node->bUsed = 0;
  node->pNext = nullptr;
  IPHMeam::addToFileSet(*fileSet, file->szFilePathName);
  return 0;
}

IString IPHMMake::titlesOf(const _ORLOP_ACTIONS_LIST *actions) {
  // Titles are joined as "A, B" for use as a message insert; a null list gives an empty text.
  IString titles;
  for (const _ORLOP_ACTIONS_LIST *node = actions; node != nullptr; node = node->pNext)
    titles += IString(node == actions ? "" : ", ") + node->pAction->pszActionTitle;
  return titles;
}

int32_t IPHMMake::gatherSourceMasks(const std::vector<ORLOP_IPH_ACTION *> &actions) {
  // Each call starts writing at the beginning of maskBuffer but keeps the memory of earlier calls.
  // The text is emptied first, so that no old masks remain when there are no actions.
  size_t used = 0;
  if (maskBuffer != nullptr)
    *maskBuffer = '\0';
  for (ORLOP_IPH_ACTION *action : actions) {
    const char *mask = (action->vatActionType & 0xFF) == ORLOP_KIND_COMPILER
                           ? OrlopUtil_GetSrcMask(action, true)
                           : action->pszPrjSrcMask;
    const size_t length = mask != nullptr ? std::strlen(mask) : 0;
    // The capacity doubles until the text fits with two bytes to spare. With 1000 bytes used, a
    // mask of 22 still fits in 1024, while one of 23 needs 1025 and moves to 2048.
    IPH_ULONG capacity = maskBufferSize != 0 ? maskBufferSize : 1024;
    while (capacity < used + length + 2)
      capacity *= 2;
    if (capacity != maskBufferSize || maskBuffer == nullptr) {
      // The result goes through a separate pointer, since a failed realloc leaves the old block
      // valid and maskBuffer must keep it.
      auto *grown = static_cast<char *>(std::realloc(maskBuffer, capacity));
      if (grown == nullptr)
        return listsNoNode;
      maskBuffer = grown;
      maskBufferSize = capacity;
    }
    std::memcpy(maskBuffer + used, mask, length);
    used += length;
    maskBuffer[used] = '\0';
  }
  return 0;
}

// Flags the project files that fit the source masks of the given actions. Both list methods rely
// on fFileValidForAType and maskBuffer as this call leaves them, so it must run before they choose
// files.
int32_t IPHMMake::markFilesOfActions(_ORLOP_ACTIONS_LIST *actions) {
  std::vector<ORLOP_IPH_ACTION *> chosen;
  for (_ORLOP_ACTIONS_LIST *node = actions; node != nullptr; node = node->pNext)
    chosen.push_back(node->pAction);
  if (int32_t rc = gatherSourceMasks(chosen))
    return rc;
  // Flags from an earlier selection are cleared first; otherwise files of actions no longer chosen
  // could stay marked.
  for (IPH_ULONG i = 0; i < fileCount; ++i)
    files[i].fFileValidForAType = 0;
  return static_cast<int32_t>(IphFilesInTypes(projectName.data(), maskBuffer, files, fileCount));
}

// Chooses actions by the names in the options, or takes the last run's when none are given. The
// output lists are written only on success, but actionSet and fileSet grow while entries are
// added, so after an error they may hold a partial selection.
int32_t IPHMMake::buildLists(_ORLOP_ACTIONS_LIST **actionList, _ORLOP_FILENAMES_LIST **fileList,
                             IString *actionSet, IString *fileSet) {
  IPHTrace trace("IPHMMake::buildLists(_ORLOP_ACTIONS_LIST**,_ORLOP_FILENAMES_LIST**,IString*,"
                 "IString*)",
                 2, "");
  dezoviruGlobal.actionTypes = 0;
  ListBuilder<_ORLOP_ACTIONS_LIST> actions;
  if (!actions.start())
    return listsNoNode;
  if (options.actionCount == 0) {
    const int32_t rc = obtainLastActionsAndFiles(actionList, fileList, actionSet, fileSet);
    if (rc != 0)
      reportError(static_cast<IPH_ULONG>(rc), nullptr, nullptr, nullptr);
    return rc;
  }
  // The catalogue is the outer loop, so the list follows catalogue order, not the order of the
  // options. Case is ignored, and the break adds an action once even if it was named twice. Names
  // found in no catalogue entry are passed over.
  for (_ORLOP_ACTIONS_LIST *entry = dezoviruGlobal.actionCatalogue; entry != nullptr;
       entry = entry->pNext) {
    const IString name = IString::upperCase(entry->pAction->pszActionName);
    for (uint16_t i = 0; i < options.actionCount; ++i) {
      if (name != IString::upperCase(options.actionNames[i]))
        continue;
      if (int32_t rc = appendAction(actions, entry->pAction, actionSet))
        return rc;
      break;
    }
  }
  if (actions.empty()) {
    reportError(listsNoActions, nullptr, nullptr, nullptr);
    return static_cast<int32_t>(listsNoActions);
  }
  _ORLOP_ACTIONS_LIST *chosen = actions.finish();
  if (int32_t rc = markFilesOfActions(chosen))
    return rc;
  ListBuilder<_ORLOP_FILENAMES_LIST> chosenFiles;
  if (!chosenFiles.start())
    return listsNoNode;
  // An empty mask text selects no files at all, which ends in message 17397 below.
  for (IPH_ULONG i = 0; i < fileCount && *maskBuffer != '\0'; ++i) {
    if (files[i].fFileValidForAType == 0)
      continue;
    if (int32_t rc = appendFile(chosenFiles, &files[i], fileSet))
      return rc;
  }
  if (chosenFiles.empty()) {
    std::string titles = titlesOf(chosen).str();
    reportError(listsNoFiles, titles.data(), nullptr, nullptr);
    return static_cast<int32_t>(listsNoFiles);
  }
  *actionList = chosen;
  *fileList = chosenFiles.finish();
  return 0;
}

// Rebuilds the lists from the sets stored in the global meam object. Actions must come first,
// because their masks decide which files are valid. Exceptions do not leave this method;
// dezoviruShowException turns them into the return code.
int32_t IPHMMake::obtainLastActionsAndFiles(_ORLOP_ACTIONS_LIST **actionList,
                                            _ORLOP_FILENAMES_LIST **fileList, IString *actionSet,
                                            IString *fileSet) {
  IPHTrace trace("IPHMMake::obtainLastActionsAndFiles(_ORLOP_ACTIONS_LIST**,_ORLOP_FILENAMES_"
                 "LIST**,IString*,IString*)",
                 2, "");
  _ORLOP_ACTIONS_LIST *chosen = nullptr;
  try {
    IPHCommandParser parser(dezoviruGlobal.meam->getActionSet());
    ListBuilder<_ORLOP_ACTIONS_LIST> actions;
    if (!actions.start())
      return listsNoNode;
    const int count = IPHMeam::parseActionCount(parser);
    for (int i = 0; i < count; ++i) {
      // The parser moves on only between entries, so three names need two next() calls. It moves
      // before the search, so a name without a match does not hold up the rest.
      const IString name = IPHMeam::parseActionSet(parser);
      if (i + 1 < count)
        parser.next();
      for (_ORLOP_ACTIONS_LIST *entry = dezoviruGlobal.actionCatalogue; entry != nullptr;
           entry = entry->pNext) {
        // Unlike the names given in the options, stored names must match exactly, including case.
        // The list keeps the stored order.
        if (std::strcmp(entry->pAction->pszActionName, name.data()) != 0)
          continue;
        if (int32_t rc = appendAction(actions, entry->pAction, actionSet))
          return rc;
        break;
      }
    }
    if (actions.empty()) {
      reportError(listsNoActions, nullptr, nullptr, nullptr);
      return static_cast<int32_t>(listsNoActions);
    }
    chosen = actions.finish();
  } catch (...) {
    return dezoviruShowException();
  }

  try {
    IPHCommandParser parser(dezoviruGlobal.meam->getFileSet());
    const int count = IPHMeam::parseFileCount(parser);
    ListBuilder<_ORLOP_FILENAMES_LIST> chosenFiles;
    // With no stored files the builder is never started; empty() is still true then, so the case
    // ends in message 17397.
    if (count != 0) {
      if (int32_t rc = markFilesOfActions(chosen))
        return rc;
      if (!chosenFiles.start())
        return listsNoNode;
      for (int i = 0; i < count && *maskBuffer != '\0'; ++i) {
        const IString path = IPHMeam::parseFileSet(parser);
        if (i + 1 < count)
          parser.next();
        for (IPH_ULONG f = 0; f < fileCount; ++f) {
          // A stored file is taken only if it is still in the project and still fits a chosen
          // action's masks. Others are dropped without a message.
          if (files[f].fFileValidForAType == 0 ||
              !IPHMeam::sameFileName(path.data(), files[f].File.szFilePathName))
            continue;
          if (int32_t rc = appendFile(chosenFiles, &files[f], fileSet))
            return rc;
          break;
        }
      }
    }
    if (chosenFiles.empty()) {
      std::string titles = titlesOf(chosen).str();
      reportError(listsNoFiles, titles.data(), nullptr, nullptr);
      return static_cast<int32_t>(listsNoFiles);
    }
    *actionList = chosen;
    *fileList = chosenFiles.finish();
    return 0;
  } catch (...) {
    return dezoviruShowException();
  }
}
