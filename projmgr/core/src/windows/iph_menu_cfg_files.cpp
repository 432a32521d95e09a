// The file items of the selected-files menu: delete, move, copy, rename.
#include "iph_file.hpp"
#include "iph_file_dialogs.hpp"
#include "iph_made_files.hpp"
#include "iph_menu_cfg.hpp"
#include "iph_project_window.hpp"

#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <idll.hpp>
#include <iexcept.hpp>
#include <imsgbox.hpp>

#include <windows.h>

#include <vector>

namespace {

constexpr const char *kMenuCfgFilesComponent = "IPHMenuCfg";

// Titled with message TITLE; true unless the user chose Cancel.
bool warn(IWindow *owner, unsigned long title, const IString &text) {
  // In a loop over several files the result decides whether the rest still run: OK goes on to the
  // next file, Cancel ends the loop.
  IMessageBox box(owner);
  box.setTitle(IPHMessageText(title).data());
  return box.show(text.data(), IMessageBox::okCancelButton | IMessageBox::warningIcon) !=
         IMessageBox::cancel;
}

void inform(IWindow *owner, unsigned long title, const IString &text) {
  IMessageBox box(owner);
  box.setTitle(IPHMessageText(title).data());
  box.show(text.data(), IMessageBox::okButton | IMessageBox::informationIcon);
}

// Windows file names ignore case, so C:\A.cpp and c:\a.cpp are the same file. The names are
// compared as text, so both must be spelled out in the same form; callers pass a qualified target
// name.
bool sameFile(const IString &first, const IString &second) {
  return IString::lowerCase(first) == IString::lowerCase(second);
}

// Deletes FILE; the trace has the failure.
bool removeFile(const IString &file, IPHTrace &trace) {
  if (DeleteFileA(file.data()))
    return true;
  trace.write("delete failed for " + file + " err=" + IString(GetLastError()));
  return false;
}

// Copies SOURCE to TARGET (overwritten); the failure goes to the trace.
bool copyFile(const IString &source, const IString &target, IPHTrace &trace) {
  try {
    // The target comes first in this call, the reverse of copyFile's own order. A zero result and
    // an IException both end as false.
    return IphCopyFile(target, source) != 0;
  } catch (const IException &exception) {
    trace.write(exception.text());
    return false;
  }
}

// Copies SOURCE to TARGET and deletes SOURCE.
bool moveFile(const IString &source, const IString &target, IPHTrace &trace) {
  // The order protects the file: the source is deleted only once the copy has succeeded. False can
  // also mean that the copy was made but the source could not be deleted, which leaves both.
  return copyFile(source, target, trace) && removeFile(source, trace);
}

} // namespace

// Asks first, then works through the files, then refreshes the window. An identifier other than
// delete, move or copy is taken as rename, so a new fixed item needs its own branch above that
// part.
void IPHMenuCfg::runFileItem(unsigned long id, IPHProjectWindow &window,
                             const IPHProject::Ptr &project) {
  IPHTrace trace("IPHMenuCfg::run(unsigned long,const IPHProjectWindow&,const IPHProject::Ptr&,"
                 "const IString&)",
                 2, kMenuCfgFilesComponent);
  std::vector<IPHFile *> files;
  files_->getFiles(files);
  if (files.empty())
    return;
  IWindow *owner = window.frame();
  // A single file may be given a new name; several keep their own. The flag also picks the wording
  // of the questions.
  const bool one = files.size() == 1;
  const IString firstDirectory = IPHFileSystem(files.front()->fullName(), false).parent();
  if (id == deleteId) {
    // toAll ends the questions after a "yes to all". removed becomes true once a deletion is
    // tried, even one that fails, and is handed to refreshView.
    bool toAll = false, removed = false;
    for (IPHFile *file : files) {
      if (!toAll) {
        const IPHDelete question(owner, one ? IPHDelete::oneFile : IPHDelete::severalFiles,
                                 file->fullName());
        const uint8_t answer = question.response();
        // Cancel leaves the loop, but files deleted before it stay deleted; No passes over this
        // file alone.
        if (answer == IPHDelete::cancel)
          break;
        if (answer == IPHDelete::no)
          continue;
        toAll = answer == IPHDelete::yesToAll;
      }
      removed = true;
      // After a failed deletion the source still exists, so the files made from it are left alone,
      // whether the user goes on or stops.
      if (!removeFile(file->fullName(), trace)) {
        if (!warn(owner, 11, IPHMessageText(16390, file->fullName().data())))
          break;
        continue;
      }
      // Its object goes with it: the next build links no source that is gone.
      if (project)
        IphRemoveMadeFrom(project->projectFile(), file->fullName());
    }
    window.refreshView(removed, false);
    return;
  }
  IString directory = firstDirectory, name;
  if (id == moveId || id == copyId) {
    const bool move = id == moveId;
    const IPHCopyMove::Mode mode = move ? (one ? IPHCopyMove::moveOne : IPHCopyMove::moveSeveral)
                                        : (one ? IPHCopyMove::copyOne : IPHCopyMove::copySeveral);
    // The inner block destroys the dialog before any file is touched. directory and name are
    // declared outside it because the targets are built from them afterwards.
    uint8_t answer;
    {
      const IPHCopyMove question(owner, mode, directory, name);
      answer = question.response();
    }
    if (answer == IPHCopyMove::cancel)
      return;
    const unsigned long title = move ? 22 : 21;
    for (IPHFile *file : files) {
      const IString source = file->fullName();
      const IString ownName = IPHFileSystem(source, false).fileName();
      // For C:\src\a.cpp, directory D:\out and name b.cpp the target is D:\out\b.cpp. With an
      // empty name, or with several files, it is D:\out\a.cpp.
      const IString target = directory + "\\" + (one && name.length() > 0 ? name : ownName);
      const IPHFileSystem targetPath(target, true);
      // This refusal is for a single move; copies and moves of several files go on to the next
      // test.
      if (one && move && targetPath.is()) {
        inform(owner, title, IPHMessageText(16417, targetPath.qualifiedName().data()));
        break;
      }
      // Moving a file onto itself would end by deleting it, since moveFile removes the source
      // after the copy. The warning comes first in the condition, so it is shown for a single file
      // too, where either answer stops.
      if (sameFile(targetPath.qualifiedName(), source)) {
        if (!warn(owner, title, IPHMessageText(16417, targetPath.qualifiedName().data())) || one)
          break;
        continue;
      }
      const bool done = move ? moveFile(source, target, trace) : copyFile(source, target, trace);
      // Files handled before a failure stay where they were put; nothing is rolled back.
      if (!done) {
        trace.write(IString(move ? "Move" : "Copy") + " of file " + source + " to " + target +
                    " failed");
        if (!warn(owner, title, IPHMessageText(move ? 16392 : 16391, source.data(), target.data())))
          break;
      }
    }
    window.refreshView(true, false);
    return;
  }
  // Rename.
  if (!one) {
    inform(owner, 501, IPHMessageText(16447));
    window.refreshView(true, false);
    return;
  }
  uint8_t answer;
  {
    const IPHRename question(owner, IPHRename::oneFile, directory, name);
    answer = question.response();
  }
  if (answer == IPHRename::cancel)
    return;
  const IString source = files.front()->fullName();
  // An empty name keeps the file's own name, so the directory alone then decides the target.
  const IString target =
      directory + "\\" + (name.length() > 0 ? name : IPHFileSystem(source, false).fileName());
  const IPHFileSystem targetPath(target, true);
  // Rename is a copy followed by a deletion, and the copy overwrites, so an occupied target has to
  // be caught here.
  if (targetPath.is()) {
    inform(owner, 99, IPHMessageText(16446, targetPath.qualifiedName().data()));
  } else if (!moveFile(source, target, trace)) {
    trace.write("Move of file " + source + " to " + target + " failed");
    warn(owner, 99, IPHMessageText(16444, source.data(), target.data()));
  }
  // Runs after a refusal or a failure as well, since a failed move may still have left a copy
  // behind.
  window.refreshView(true, false);
}
