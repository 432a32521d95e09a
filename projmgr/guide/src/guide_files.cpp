// The template directory, the guide file, messages and file utilities.
#include "guide_files.hpp"

#include "guide_texts.hpp"

#include <iphfsys.hpp>
#include <iphplat.hpp>
#include <orxwenv.h>

#include <windows.h>

// Locates the guide's templates and its guide file through two configured directories, the user's
// IPLIDIR and the shared IPLIFDIR, and wraps a few Windows file and message calls. Both lookups
// get their directories from commonDirectory and try the user's one first. The template lookup
// reports failure by exception, while the guide file lookup gives back the user's path whether or
// not the file is there.
KenningCPPMAINNotSet::~KenningCPPMAINNotSet() = default;

const char *KenningCPPMAINNotSet::name() const { return "KenningCPPMAINNotSet"; }

IString commonDirectory(const char *name) {
  const char *value = readenv(name, "Common");
  IString directory(value != nullptr ? value : "");
  // The order matters: "C:\Ken\;" loses the ";" first and then the "\", giving "C:\Ken". The other
  // way round, the ";" would shield the backslash.
  directory.stripTrailing(';');
  directory.stripTrailing('\\');
  return directory;
}

namespace {
// DIRECTORY + "\Kenning" resolved, when it exists.
bool kenningIn(const IString &directory, IString &found) {
  const IPHFileSystem candidate(directory + "\\Kenning", 1);
  if (!candidate.is())
    return false;
  found = candidate.qualifiedName();
  return true;
}
} // namespace

void templateDirectory(IString &directory) {
  const IString user = commonDirectory("IPLIDIR");
  // An empty IPLIDIR ends the search at once, even when IPLIFDIR holds the folder.
  if (user.isEmpty())
    throw KenningCPPMAINNotSet(guideText(9014), 0, IException::unrecoverable);
  if (kenningIn(user, directory))
    return;
  const IString shared = commonDirectory("IPLIFDIR");
  if (!shared.isEmpty() && kenningIn(shared, directory))
    return;
  throw KenningCPPMAINNotSet(guideText(9023), 0, IException::unrecoverable);
}

void guideFilePath(IString &path) {
  const IString user = IPHFileSystem::fullName(commonDirectory("IPLIDIR") + "\\Kenning.pxg");
  if (!fileExists(user)) {
    const IString shared = IPHFileSystem::fullName(commonDirectory("IPLIFDIR") + "\\Kenning.pxg");
    if (fileExists(shared))
      IphCopyFile(user, shared);
  }
  path = user;
}

IString shownPath(const IString &path) {
  char full[4096];
  const DWORD length = GetFullPathNameA(path.data(), sizeof full, full, nullptr);
  // GetFullPathNameA returns 0 on failure and the size it needs when the buffer is too small; in
  // both cases the caller gets PATH back unchanged.
  if (length == 0 || length >= sizeof full)
    return path;
  // The longest part that exists, as the file system has it, and the rest.
  std::string text(full, length);
  for (size_t cut = text.size(); cut != std::string::npos && cut > 0;
       cut = text.rfind('/', cut - 1)) {
    char found[4096];
    const std::string head = text.substr(0, cut);
    const DWORD got = GetLongPathNameA(head.c_str(), found, sizeof found);
    if (got > 0 && got < sizeof found)
      return IString(std::string(found, got) + text.substr(cut));
  }
  return IString(text);
}

IMessageBox::Response showMessage(const IString &text, IWindow *owner) {
  IMessageBox box(owner);
  return box.show(text, static_cast<unsigned long>(IMessageBox::yesNoButton));
}

int fileExists(const IString &name) {
  return GetFileAttributesA(name.data()) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int deleteFile(const IString &name) { return DeleteFileA(name.data()) ? 1 : 0; }
