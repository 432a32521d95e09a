// IPHMMakeWindow: the actions and files lists, opening and refreshing a
// project, refilling the files list for the chosen actions, marking the last
// run's choice again, and the engine's lists from the selections.
#include "dezoviru_global.hpp"
#include "dezoviru_meam.hpp"
#include "mmake_options.hpp"
#include "mmake_window.hpp"
#include "mu_registry.hpp"
#include "orlop_main.hpp"

#include <iphcmdp.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>

#include <istddlg.hpp>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {
// One code for a failed allocation, a row without a handle and an entry the base class refuses, so
// a caller of buildLists can't tell these apart.
constexpr int32_t noNode = 17394;
constexpr IPH_ULONG openTitle = 11049;

bool hasText(const char *text) { return text != nullptr && *text != '\0'; }

// A path as a Linux user reads it.
std::string shownPath(const char *text) {
  // Null gives an empty string; "src\main.cpp" becomes "src/main.cpp".
  std::string path = text != nullptr ? text : "";
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string lowerCase(const char *text) {
  return IString::lowerCase(IString(text != nullptr ? text : "")).str();
}

// The zero fill matters: pNext must be null for a node to end its list until buildLists links the
// next one. Memory comes from MU_RegisteredMalloc, so delete is wrong for it. The result is null
// when the allocation fails.
template <class Node> Node *newNode() {
  auto *node = static_cast<Node *>(MU_RegisteredMalloc(sizeof(Node)));
  if (node != nullptr)
    std::memset(node, 0, sizeof(Node));
  return node;
}

// The indexes of LIST's selected items, in list order.
std::vector<unsigned long> selectedItems(const IListBox &list) {
  std::vector<unsigned long> items;
  for (unsigned long i = 0; i < list.count(); ++i)
    if (list.isSelected(i))
      items.push_back(i);
  return items;
}
} // namespace

// Ends what a successful selectionLock_->request() began. Exceptions are shown here and go no
// further, so the paths that release while returning an error keep their own code.
void IPHMMakeWindow::releaseLock() {
  try {
    selectionLock_->release();
  } catch (...) {
    dezoviruShowException();
  }
}

// Returns the index of the first match, or -1. The path goes through shownPath because initFiles
// lists rows in that form, then both sides are lower-cased: "SRC\Main.cpp" finds the row
// "src/main.cpp".
long IPHMMakeWindow::findFile(const char *path) {
  // Listed as given; found in any case.
  const std::string wanted = lowerCase(shownPath(path).c_str());
  for (unsigned long i = 0; i < filesList_.count(); ++i)
    if (lowerCase(IString(filesList_.itemText(i)).data()) == wanted)
      return static_cast<long>(i);
  return -1;
}

int32_t IPHMMakeWindow::openProject() {
  IPHTrace trace("IPHMMakeWindow::openProject()", 2, "");
  int32_t rc = leaveIdle();
  if (rc != 0)
    return rc;
  // The dialog starts at the current project, else at the last one used, else at a pattern that
  // shows the project files.
  std::string start = projectName.str();
  if (start.empty())
    start = globalOptions.lastProject;
  if (start.empty())
    start = "*.pxp";
  IFileDialog dialog(
      desktopWindow(), this,
      IFileDialog::Settings().setTitle(resources_.loadString(openTitle).str()).setFileName(start));
  if (dialog.pressedOK()) {
    if (dezoviruGlobal.stopRequested == 0) {
      std::unique_ptr<IPHMMakeOptionsMgr> chosen;
      try {
        chosen = std::make_unique<IPHMMakeOptionsMgr>(IString(dialog.fileName().c_str()));
        // The new options must be in place before refreshProject, because markLastActionsAndFiles
        // reads options.actionCount. The new manager itself stays in the local pointer until the
        // refresh has worked.
        options = chosen->current();
        std::string name = chosen->projectName().str();
        setProjectName(name.data());
        // refreshProject ends by showing whatever projectTitle holds, so the previous project's
        // title must not be left in it.
        dezoviruGlobal.projectTitle[0] = '\0';
        onWindowThread([this] { setTitle(""); });
        rc = refreshProject();
      } catch (...) {
        rc = dezoviruShowException();
      }
      if (rc != 0) {
        // The new project didn't load: go back to the options of the manager still held. With no
        // earlier project there is nothing to go back to.
        if (optionsMgr != nullptr)
          options = optionsMgr->current();
      } else {
        optionsMgr = std::move(chosen);
      }
    }
    // Covers a failure before refreshProject was reached and a stop request; on its own exits
    // refreshProject has already called setAsOpening(0).
    if (dezoviruGlobal.stopRequested == 1 || rc != 0)
      setAsOpening(0);
  } else {
    setAsOpening(0);
  }
  // Posted after success, failure and cancel alike, as leaveIdle() has been passed. The early
  // return above, where leaveIdle() failed, skips it.
  try {
    dezoviruGlobal.idleEvent->post();
  } catch (...) {
    dezoviruShowException();
  }
  return rc;
}

// Holds selectionLock_ from the request to the end, so each exit after it has to release the lock
// and call setAsOpening(0). The order is fixed: actions first, then the files, then the marks,
// which need both.
int32_t IPHMMakeWindow::refreshProject() {
  IPHTrace trace("IPHMMakeWindow::refreshProject()", 2, "");
  try {
    // A refused lock arrives as an exception; the lists then stay as they are and 0 is returned.
    selectionLock_->request(0);
  } catch (...) {
    setAsOpening(0);
    return 0;
  }
  filesSelected_ = 0;
  // The rows' handles point into the action catalogue and the files array, so the old rows go
  // before those are loaded anew.
  onWindowThread([this] {
    actionsList_.removeAll();
    filesList_.removeAll();
  });
  if (int32_t rc = initActions(1)) {
    releaseLock();
    setAsOpening(0);
    return rc;
  }
  // Does the whole cleanup when it returns true. The lock is gone by then, so the caller must
  // return at once and not release again.
  auto stopped = [this] {
    if (dezoviruGlobal.stopRequested != 1)
      return false;
    setAsOpening(0);
    releaseLock();
    return true;
  };
  if (stopped())
    return 0;
  if (int32_t rc = loadFiles()) {
    reportError(static_cast<IPH_ULONG>(rc), nullptr, nullptr, nullptr);
    setAsOpening(0);
    releaseLock();
    return rc;
  }
  if (stopped())
    return 0;
  const int32_t rc = markLastActionsAndFiles();
  if (rc != 0) {
    reportError(static_cast<IPH_ULONG>(rc), nullptr, nullptr, nullptr);
    setAsOpening(0);
  } else {
    // Set only after the actions, files and marks have all succeeded.
    projectOpen = 1;
    makefileMade = 0;
    setAsOpening(0);
    const std::string title = dezoviruGlobal.projectTitle;
    onWindowThread([&] { setTitle(title.c_str()); });
  }
  releaseLock();
  return rc;
}

// The base class fills the catalogue, then the list is built from it. Each row carries its
// catalogue node as handle, which selectAction, the marking methods and AddActionToList cast back.
int32_t IPHMMakeWindow::initActions(IPH_BOOLEAN) {
  IPHTrace trace("IPHMMakeWindow::initActions(int)", 2, "");
  if (int32_t rc = IPHMMake::initActions())
    return rc;
  onWindowThread([this] {
    for (_ORLOP_ACTIONS_LIST *node = dezoviruGlobal.actionCatalogue; node != nullptr;
         node = node->pNext) {
      const ORLOP_IPH_ACTION *action = node->pAction;
      // Actions lacking a source or target mask are left out, so a row's index is not its place in
      // the catalogue; go through the handle.
      if (!hasText(action->pszPrjSrcMask) || !hasText(action->pszPrjTgtMask))
        continue;
      actionsList_.addAsLast(action->pszActionTitle);
      actionsList_.setItemHandle(actionsList_.count() - 1, reinterpret_cast<unsigned long>(node));
    }
  });
  return 0;
}

// Brings the files list in line with maskBuffer by adding and removing single rows. Rows that
// still match are not touched and so keep their selection. Without masks or files the list is
// emptied and 0 returned.
int32_t IPHMMakeWindow::initFiles(IPH_BOOLEAN initial) {
  IPHTrace trace("IPHMMakeWindow::initFiles(int)", 2, "");
  auto emptyList = [this] {
    filesSelected_ = 0;
    onWindowThread([this] { filesList_.removeAll(); });
  };
  if (maskBuffer == nullptr || *maskBuffer == '\0' || files == nullptr) {
    emptyList();
    return 0;
  }
  // IphFilesInTypes marks the matches; flags left from the previous masks would keep unwanted
  // files listed.
  for (IPH_ULONG i = 0; i < fileCount; ++i)
    files[i].fFileValidForAType = 0;
  const auto rc =
      static_cast<int32_t>(IphFilesInTypes(projectName.data(), maskBuffer, files, fileCount));
  if (rc != 0) {
    emptyList();
    return rc;
  }
  // Applies only when the user changes the actions. With initial set, the marking methods choose
  // the files themselves afterwards.
  const bool autoSelect = dezoviruGlobal.preferences.autoSelectFiles != 0 && initial == 0;
  onWindowThread([&] {
    for (IPH_ULONG i = 0; i < fileCount; ++i) {
      // Looked up afresh for each file, since every removal shifts the rows behind it. A matching
      // file not yet listed is added, a listed one that no longer matches is removed, and the
      // other two cases need nothing. Paths that differ only in case share one row.
      const long at = findFile(files[i].File.szFilePathName);
      if (files[i].fFileValidForAType == 1 && at < 0) {
        filesList_.addAsLast(shownPath(files[i].File.szFilePathName).c_str());
        const unsigned long item = filesList_.count() - 1;
        // The handle points into the files array, so the array must not move or be freed while the
        // row exists.
        filesList_.setItemHandle(item, reinterpret_cast<unsigned long>(&files[i]));
        if (autoSelect)
          filesList_.selectItem(item);
      } else if (files[i].fFileValidForAType == 0 && at >= 0) {
        filesList_.remove(static_cast<unsigned long>(at));
      }
    }
  });
  return 0;
}

void IPHMMakeWindow::selectAction(IPH_BOOLEAN initial) {
  IPHTrace trace("IPHMMakeWindow::selectAction(int)", 2, "");
  // Counts requests only while they wait for the lock. Say one call is working and two more wait:
  // the count is 2. The second gets the lock, lowers it to 1, sees that a newer one waits and
  // leaves. The third lowers it to 0 and does the work.
  ++pendingSelections_;
  try {
    selectionLock_->request(-1);
  } catch (...) {
    --pendingSelections_;
    setAsSelecting(0);
    return;
  }
  --pendingSelections_;
  std::vector<ORLOP_IPH_ACTION *> chosen;
  onWindowThread([&] {
    for (unsigned long item : selectedItems(actionsList_))
      chosen.push_back(
          reinterpret_cast<_ORLOP_ACTIONS_LIST *>(actionsList_.itemHandle(item))->pAction);
  });
  if (chosen.empty()) {
    filesSelected_ = 0;
    onWindowThread([this] { filesList_.removeAll(); });
    releaseLock();
    setAsSelecting(0);
    return;
  }
  if (pendingSelections_ != 0) {
    // A later request waits for the lock and works with the newer selection.
    releaseLock();
    return;
  }
  setAsSelecting(1);
  // The union of the chosen actions' type bits: 0x1 and 0x4 give 0x5. AddActionToList later relies
  // on this value staying put.
  dezoviruGlobal.actionTypes = 0;
  for (const ORLOP_IPH_ACTION *action : chosen)
    dezoviruGlobal.actionTypes |= action->vatActionType;
  int32_t rc = gatherSourceMasks(chosen);
  if (rc == 0) {
    // initFiles adds, selects and removes rows, and each change could raise a select event. The
    // handler and the list are switched back on before rc is looked at, so a failure doesn't leave
    // the list disabled.
    onWindowThread([this] {
      filesList_.disable();
      selectHandler_.stopHandlingEventsFor(&filesList_);
    });
    rc = initFiles(initial);
    onWindowThread([this] {
      selectHandler_.handleEventsFor(&filesList_);
      filesList_.enable();
    });
  }
  if (rc != 0) {
    reportError(static_cast<IPH_ULONG>(rc), nullptr, nullptr, nullptr);
    setAsSelecting(0);
    releaseLock();
    return;
  }
  // No event told of the new file selection while the handler was off, hence the direct call.
  selectSource();
  if (pendingSelections_ == 0)
    setAsSelecting(0);
  releaseLock();
}

// Runs inside refreshProject's lock, and selectAction requests the same lock again on this thread,
// so the lock has to admit its holder a second time. Actions named in the options win; otherwise
// the sets kept by meam are used.
int32_t IPHMMakeWindow::markLastActionsAndFiles() {
  IPHTrace trace("IPHMMakeWindow::markLastActionsAndFiles()", 2, "");
  if (options.actionCount != 0)
    return markNewActions();
  int32_t result = 0;
  try {
    IPHCommandParser parser(dezoviruGlobal.meam->getActionSet());
    std::set<std::string> names;
    const int count = IPHMeam::parseActionCount(parser);
    for (int i = 0; i < count; ++i) {
      names.insert(IPHMeam::parseActionSet(parser).str());
      // The parser moves on between entries only: three actions take two calls of next().
      if (i + 1 < count)
        parser.next();
    }
    // With the handler on, every selected row could start a selectAction of its own. Here all rows
    // are marked first and one call follows.
    withoutSelectHandler(actionsList_, [&] {
      for (unsigned long i = 0; i < actionsList_.count(); ++i) {
        const auto *node = reinterpret_cast<_ORLOP_ACTIONS_LIST *>(actionsList_.itemHandle(i));
        if (names.count(node->pAction->pszActionName) != 0)
          actionsList_.selectItem(i);
      }
      actionsList_.setTop(0);
    });
    // Must come before the second half: it fills the files list in which the last run's files are
    // then looked up.
    selectAction(1);
  } catch (...) {
    result = dezoviruShowException();
  }
  // A block of its own, so the files are still tried when marking the actions failed. The first
  // error code is the one returned.
  try {
    IPHCommandParser parser(dezoviruGlobal.meam->getFileSet());
    std::vector<std::string> paths;
    const int count = IPHMeam::parseFileCount(parser);
    for (int i = 0; i < count; ++i) {
      paths.push_back(IPHMeam::parseFileSet(parser).str());
      if (i + 1 < count)
        parser.next();
    }
    withoutSelectHandler(filesList_, [&] {
      // Files that are no longer listed for the chosen actions are skipped without an error.
      for (const std::string &path : paths)
        if (const long at = findFile(path.c_str()); at >= 0)
          filesList_.selectItem(static_cast<unsigned long>(at));
      filesList_.setTop(0);
    });
    selectSource();
  } catch (...) {
    const int32_t rc = dezoviruShowException();
    if (result == 0)
      result = rc;
  }
  return result;
}

int32_t IPHMMakeWindow::markNewActions() {
  IPHTrace trace("IPHMMakeWindow::markNewActions()", 2, "");
  withoutSelectHandler(actionsList_, [&] {
    for (unsigned long i = 0; i < actionsList_.count(); ++i) {
      const auto *node = reinterpret_cast<_ORLOP_ACTIONS_LIST *>(actionsList_.itemHandle(i));
      for (int n = options.actionCount - 1; n >= 0; --n)
        if (std::strcmp(node->pAction->pszActionName, options.actionNames[n]) == 0)
          actionsList_.selectItem(i);
    }
    actionsList_.setTop(0);
  });
  selectAction(1);
  // There is no earlier file choice to restore on this path, so every file listed for the new
  // actions is selected.
  withoutSelectHandler(filesList_, [&] {
    for (unsigned long i = 0; i < filesList_.count(); ++i)
      filesList_.selectItem(i);
  });
  selectSource();
  return 0;
}

// The two list pointers are written only when every node has been filled. After a failure they are
// unchanged, though actionSet and fileSet may already hold some entries.
int32_t IPHMMakeWindow::buildLists(_ORLOP_ACTIONS_LIST **actionList,
                                   _ORLOP_FILENAMES_LIST **fileList, IString *actionSet,
                                   IString *fileSet) {
  IPHTrace trace("IPHMMakeWindow::buildLists(_ORLOP_ACTIONS_LIST**,_ORLOP_FILENAMES_LIST**,"
                 "IString*,IString*)",
                 2, "");
  _ORLOP_ACTIONS_LIST *firstAction = nullptr, *lastAction = nullptr;
  for (unsigned long item : selectedItems(actionsList_)) {
    // Appended at the tail to keep list order: the conditional below yields firstAction itself for
    // the first node and the last node's pNext after that.
    auto *node = newNode<_ORLOP_ACTIONS_LIST>();
    if (node == nullptr)
      return noNode;
    (lastAction != nullptr ? lastAction->pNext : firstAction) = node;
    lastAction = node;
    if (AddActionToList(node, static_cast<short>(item), actionSet) != 0)
      return noNode;
  }
  _ORLOP_FILENAMES_LIST *firstFile = nullptr, *lastFile = nullptr;
  for (unsigned long item : selectedItems(filesList_)) {
    auto *node = newNode<_ORLOP_FILENAMES_LIST>();
    if (node == nullptr)
      return noNode;
    (lastFile != nullptr ? lastFile->pNext : firstFile) = node;
    lastFile = node;
    if (AddFileToList(node, static_cast<short>(item), fileSet) != 0)
      return noNode;
  }
  *actionList = firstAction;
  *fileList = firstFile;
  return 0;
}

int32_t IPHMMakeWindow::AddActionToList(_ORLOP_ACTIONS_LIST *node, short item, IString *actionSet) {
  IPHTrace trace("IPHMMakeWindow::AddActionToList(_ORLOP_ACTIONS_LIST*,short,IString*)", 2, "");
  const auto *entry = reinterpret_cast<_ORLOP_ACTIONS_LIST *>(
      actionsList_.itemHandle(static_cast<unsigned long>(item)));
  if (entry == nullptr)
    return noNode;
  // The selection already gave the run's action types.
  const uint32_t types = dezoviruGlobal.actionTypes;
  // The base call may change the global action types, so they are put back whether it succeeds or
  // not.
  const int32_t rc = IPHMMake::AddActionToList(node, entry->pAction, actionSet);
  dezoviruGlobal.actionTypes = types;
  return rc != 0 ? noNode : 0;
}

int32_t IPHMMakeWindow::AddFileToList(_ORLOP_FILENAMES_LIST *node, short item, IString *fileSet) {
  IPHTrace trace("IPHMMakeWindow::AddFileToList(_ORLOP_FILENAMES_LIST*,short,IString*)", 2, "");
  const auto index = static_cast<unsigned long>(item);
  const auto *element = reinterpret_cast<const UIFILES_LIST *>(filesList_.itemHandle(index));
  if (element == nullptr)
    return noNode;
  // Takes the set text the base class builds, which is dropped; fileSet gets its entry from
  // addToFileSet below.
  IString unused;
  if (IPHMMake::AddFileToList(node, element, &unused) != 0)
    return noNode;
  // As the batch run stores it, so that either leaves the other's set alone.
  IPHMeam::addToFileSet(*fileSet, IString(element->File.szFilePathName));
  return 0;
}
