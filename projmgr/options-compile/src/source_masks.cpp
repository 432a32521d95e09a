// Which of an action's sources a compiler run takes, and the objects it makes.
#include "ph_act_options_util.hpp"

#include <iapp.hpp>
#include <iexcept.hpp>

#include <cctype>
#include <cstring>

namespace orxvcopt {

IString PhActOptionsUtil::GetDefaultSourceMask(_IPH_ACTION *action) {
  return orxvopt::sourceMaskOf(action);
}

SOURCE_MASK_LIST PhActOptionsUtil::SetDefaultSourceMask() { return orxvopt::sourceMasks(pAction); }

int PhActOptionsUtil::IsInSourceMask(const SOURCE_MASK_LIST &masks, IPH_PSZ project,
                                     const IString &file, const IString &path, IWindow *) {
  // A result of 1 means that the file matches; classifySources tests for exactly that value.
  return orxvopt::inSourceMask(masks, project, file, path);
}

IString PhActOptionsUtil::GetUnqualifyFileName(IString name) {
  return orxvopt::unqualifiedName(name);
}

IString PhActOptionsUtil::GetPath(IString name) { return orxvopt::pathOf(name); }

// The extension is taken from the file-name part: a dot in a folder name
// is no extension.
IString PhActOptionsUtil::GetFileExtension(IString name) {
  const std::string file = GetUnqualifyFileName(name).str();
  const size_t dot = file.rfind('.');
  // A name without a dot comes back whole and not empty: "prog.cbl" gives "cbl", but "PROG" gives
  // "PROG".
  return dot == std::string::npos ? IString(file) : IString(file.substr(dot + 1));
}

IString PhActOptionsUtil::GetFileName(IString name) { return orxvopt::fileNameOf(name); }

int PhActOptionsUtil::ShowMemErrMsg(IWindow *owner) {
  // Without an owner window nothing is shown. The result is 0 either way and says nothing about
  // the message.
  if (owner != nullptr)
    showMessage(owner, 445, resourceText(450));
  return 0;
}

void PhActOptionsUtil::classifySources(const SOURCE_MASK_LIST &masks, LIST_OF_SOURCE *sources,
                                       const COBOL_OPTIONS &block) {
  if (sources == nullptr)
    return;
  for (uint32_t i = 0; i < sources->count; ++i) {
    LIST_OF_SOURCE_ENTRY &entry = sources->entry[i];
    const IString name(entry.fileName != nullptr ? entry.fileName : "");
    // Upper case makes "obj" and "Obj" equal to the "OBJ" tested below.
    const std::string extension = orxvopt::upperCase(GetFileExtension(name).str());
    bool taken = IsInSourceMask(masks, const_cast<IPH_PSZ>(sProject.str().c_str()),
                                GetUnqualifyFileName(name), GetPath(name), pOwnerWindow) == 1;
    // An object file is discarded here even when a mask matches it, unless bC is 0.
    if (block.bC != 0 && extension == "OBJ")
      taken = false;
    if (!taken) {
      entry.valid = PLH_QT_FILE_DISCARD;
      continue;
    }
    entry.valid = PLH_QT_FILE_USED;
    ++sources->validCount;
    if (block.bC == 1)
      return;
  }
}

// Needs classifySources to have run, since it picks entries by their valid mark. The names are
// first gathered in one string, then copied into the list as null-terminated strings with an extra
// null at the end.
unsigned long PhActOptionsUtil::buildTargetList(LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
                                                const COBOL_OPTIONS &block, IPH_REALLOC *realloc) {
  LIST_OF_TARGET *list = *targets;
  std::string text;
  const bool targetMask =
      pAction != nullptr && pAction->pszTgtTypes != nullptr && *pAction->pszTgtTypes != '\0';
  // Names are produced only when bC is 1 and the action states target types; otherwise the list
  // ends up empty and the result is still 0.
  if (block.bC == 1 && targetMask) {
    list->ulNumOfEntries = 0;
    for (uint32_t i = 0; sources != nullptr && i < sources->count; ++i) {
      if (sources->entry[i].valid != PLH_QT_FILE_USED)
        continue;
      const std::string file =
          GetUnqualifyFileName(sources->entry[i].fileName != nullptr ? sources->entry[i].fileName
                                                                     : "")
              .str();
      const size_t dot = file.rfind('.');
      // The stem keeps its dot, so "prog.cbl" gives "prog." and then ".\prog.obj".
      const std::string stem = dot == std::string::npos ? std::string() : file.substr(0, dot + 1);
      // The asterisk separates names until the copy. It cannot occur in a Windows file name, so
      // replacing it later touches separators only.
      text += (text.empty() ? ".\\" : "*.\\") + stem + "obj";
      ++list->ulNumOfEntries;
    }
  }
  if (text.empty()) {
    list->ulNumOfEntries = 0;
    return 0;
  }
  // Two extra bytes, one to end the last name and one to end the list. For a.cbl and b.cbl the
  // text ".\a.obj*.\b.obj" has 15 characters, so 17 are needed and nulls land at 7, 15 and 16.
  const IPH_ULONG needed = static_cast<IPH_ULONG>(text.size() + 2);
  if (list->ulBufferSize < needed) {
    // ulBufferSize counts the text bytes alone, so room for the two numbers in front is added to
    // the request.
    auto *grown = static_cast<LIST_OF_TARGET *>(
        realloc(list, static_cast<IPH_ULONG>(2 * sizeof(IPH_ULONG)) + needed + 1));
    if (grown == nullptr) {
      // The message stays empty if its text cannot be loaded; the failure is still reported with
      // 8.
      IString message;
      try {
        message = IApplication::current().userResourceLibrary().loadString(455);
      } catch (const IException &) {
      }
      showMessage(pOwnerWindow, 445, message);
      return 8;
    }
    // The list may have moved, so the caller's pointer has to follow before the function goes on.
    list = grown;
    list->ulBufferSize = needed;
    *targets = list;
  }
  std::memcpy(list->cBuffer, text.c_str(), text.size() + 1);
  for (IPH_ULONG i = 0; i < needed; ++i)
    if (list->cBuffer[i] == '*')
      list->cBuffer[i] = '\0';
  list->cBuffer[needed - 1] = '\0';
  return 0;
}

} // namespace orxvcopt
