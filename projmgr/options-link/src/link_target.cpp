// The link target query: the sources that take part, the linker's
// parameter string and the link target.
#include "ph_act_options_util.hpp"

#include <iph_project.hpp>

#include <iapp.hpp>
#include <iexcept.hpp>
#include <iwindow.hpp>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace orxvlopt {

namespace {
using orxvopt::upperCase;

// Answers the link target query: it turns an option block into the linker's parameter string and
// names the file the link produces. The query first settles which block to use, then marks the
// sources that take part, writes the parameters and last fills the target list. The target comes
// from the block's output name, or else from the NAME or LIBRARY statement of the definition file,
// or else is "%o". The buffers belong to the caller and grow through the caller's realloc, so
// their pointers may change. The project file and scope are kept in members, which must be set
// before the helpers that read them run.
std::vector<std::string> words(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string word; in >> word;)
    out.push_back(word);
  return out;
}
} // namespace

// Joins the parts in a fixed order: options, scope tokens, libraries, output, map, definition
// file. An empty block at project scope gives " %p /OUT:%o ". At file scope, with pli.lib, prog
// and prog.map, it is " %a %z pli.lib /OUT:prog /MAP:prog.map ".
std::string PhActOptionsUtil::parameterString(const COBOL_OPTIONS &b) const {
  // These are views into the block, so nothing may change it until the string is built.
  const std::string_view options = stripped(fieldText(b.szLinkOptions));
  const std::string_view libraries = stripped(fieldText(b.szLibraries));
  const std::string_view out = stripped(fieldText(b.szOutFile));
  const std::string_view map = stripped(fieldText(b.szMapFile));
  const std::string_view def = stripped(fieldText(b.szDefFile));
  std::string text;
  if (!options.empty())
    (text += options) += ' ';
  text += bFileScope != 0 ? " %a %z" : " %p";
  if (!libraries.empty())
    (text += ' ') += libraries;
  text += " /OUT:";
  // The output switch is always written, with "%o" in place of a blank name; a blank map or
  // definition file is left out altogether.
  text += out.empty() ? std::string_view("%o") : out;
  text += ' ';
  if (!map.empty())
    ((text += "/MAP:") += map) += ' ';
  if (!def.empty())
    (text += ' ') += def;
  return text;
}

// Writes the parameter string to *buffer, replacing the pointer if the buffer had to grow. Returns
// 0, or 8 if realloc failed; the message for that needs an owner window.
unsigned long PhActOptionsUtil::CheckCmdLineBuffer(const COBOL_OPTIONS *block,
                                                   const COBOL_OPTIONS *, IPH_REALLOC *realloc,
                                                   IWindow *owner, IPH_PSZ *buffer,
                                                   IPH_ULONG bufferSize) {
  const std::string text = parameterString(*block);
  // Counts the terminating NUL: " %p /OUT:%o " has 12 characters and needs 13 bytes.
  const IPH_ULONG needed = static_cast<IPH_ULONG>(text.size() + 1);
  if (bufferSize < needed) {
    *buffer = static_cast<IPH_PSZ>(realloc(*buffer, needed));
    if (*buffer == nullptr) {
      if (owner != nullptr)
        showMessage(owner, 407, resourceText(411));
      return 8;
    }
  }
  std::memcpy(*buffer, text.c_str(), needed);
  return 0;
}

// Looks the project up by sProjectFile, so that member must be set first. It also sets
// sProjectEntry, and whatever IException the lookup raises leaves as an IAccessError.
IString PhActOptionsUtil::ReadProjectInfo() {
  try {
    IPHProject::Ptr project = IPHProject::find(sProjectFile);
    sProjectEntry = IString("IPHBPAM");
    return project->defaultDir();
  } catch (const IException &) {
    throw IAccessError("Unrecoverable error reading project info");
  }
}

// Derives the target name from a module definition file. "NAME calc WINDOWAPI" gives "CALC.EXE"
// and "LIBRARY calc INITGLOBAL" gives "CALC.DLL", in upper case because the line is folded before
// it is split. A file that cannot be opened, or one whose first statement names nothing, gives
// "%o", so the result is never empty.
IString PhActOptionsUtil::ReadDEFFile(const IString &fileName, IWindow *owner) {
  const IString none("%o");
  std::string name = fileName.str();
  // A name with a colon is taken as complete; others are placed under the project's default
  // directory, so calc.def becomes C:\Src\calc.def if that directory is C:\Src.
  if (name.find(':') == std::string::npos) {
    try {
      name = ReadProjectInfo().str() + "\\" + name;
    } catch (const IException &) {
      if (owner != nullptr)
        showMessage(owner, 413, resourceText(415));
      return none;
    }
  }
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (owner != nullptr)
      showMessage(owner, 413, resourceText(415));
    return none;
  }
  std::string content;
  char chunk[4096];
  DWORD got = 0;
  bool failed = false;
  for (;;) {
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      failed = true;
      break;
    }
    // A successful read of zero bytes is the end of the file, as distinct from a failed read.
    if (got == 0)
      break;
    content.append(chunk, got);
  }
  // Closed before parsing, so the returns inside the loop below have no handle to release.
  CloseHandle(file);
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    // The file is read as bytes, so lines ending in CR LF still carry the CR after getline.
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    const std::string text(stripped(line));
    // Blank lines and those starting with a semicolon are passed over; this has to come before
    // statement[0] is read.
    if (text.empty() || text[0] == ';')
      continue;
    const std::vector<std::string> statement = words(upperCase(text));
    if (statement[0] == "NAME") {
      // The first word that is not one of these keywords is the module's name, wherever it stands
      // in the statement.
      for (size_t i = 1; i < statement.size(); ++i)
        if (statement[i] != "WINDOWAPI" && statement[i] != "WINDOWCOMPAT" &&
            statement[i] != "NOTWINDOWCOMPAT")
          return IString(statement[i] + ".EXE");
    } else if (statement[0] == "LIBRARY") {
      for (size_t i = 1; i < statement.size(); ++i)
        if (statement[i] != "INITGLOBAL" && statement[i] != "INITINSTANCE" &&
            statement[i] != "TERMINSTANCE" && statement[i] != "TERMGLOBAL")
          return IString(statement[i] + ".DLL");
    }
    // Only the first real statement counts; later lines are not looked at.
    return none;
  }
  // Reached only when no statement was found, so a read error goes unreported if the text read
  // before it already gave an answer.
  if (failed && owner != nullptr)
    showMessage(owner, 413, resourceText(416));
  return none;
}

IString PhActOptionsUtil::GetUnqualifyFileName(IString name) {
  return orxvopt::unqualifiedName(name);
}

IString PhActOptionsUtil::GetPath(IString name) { return orxvopt::pathOf(name); }

// Returns what follows the last dot: "a.b.obj" gives "obj" and "calc." gives an empty text. A name
// without a dot comes back whole. Strip the path first, since a dot in a folder name would count
// too.
IString PhActOptionsUtil::GetFileExtension(IString name) {
  const std::string text = name.str();
  const size_t dot = text.rfind('.');
  return dot == std::string::npos ? name : IString(text.substr(dot + 1));
}

IString PhActOptionsUtil::GetFileName(IString name) { return orxvopt::fileNameOf(name); }

IString PhActOptionsUtil::GetDefaultSourceMask(_IPH_ACTION *action) {
  return orxvopt::sourceMaskOf(action);
}

// Reads pAction, so the masks depend on the action stored by the target query.
void PhActOptionsUtil::SetDefaultSourceMask(SOURCE_MASK_LIST &masks) {
  masks = orxvopt::sourceMasks(pAction);
}

int PhActOptionsUtil::IsInSourceMask(const SOURCE_MASK_LIST &masks, IPH_PSZ project,
                                     const IString &file, const IString &path, IWindow *) {
  return orxvopt::inSourceMask(masks, project, file, path);
}

int PhActOptionsUtil::DoesPercentAZExit(const IString &text) {
  return orxvopt::holdsPercentAZ(text);
}

// Returns 0, or 8 when the resource library cannot be loaded or memory runs out. Sources are
// marked before the buffers are handled, so their marks are already changed when a later step
// fails.
unsigned long PhActOptionsUtil::PhOptsQueryTarget(
    void **, IPH_HWND hwnd, IPH_HMODULE, IPH_PSZ project, IPH_PSZ, PIPH_ACTION action,
    IPH_ULONG optionsLength, COBOL_OPTIONS *options, IPH_ULONG bufferSize, IPH_PSZ *buffer,
    IPH_ULONG, IPH_PSZ *, LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
    LIST_OF_DEPEND **depends, IPH_REALLOC *realloc, PLH_PRT_STATUS *, IPH_BOOLEAN fileScope) {
  // Stored first because parameterString reads the scope and ReadProjectInfo the project file.
  bFileScope = fileScope;
  sProjectFile = IString(project != nullptr ? project : "");
  pAction = action;
  if (!loadResourceLibrary())
    return 8;
  pOwnerWindow = orxvopt::ownerOf(hwnd);
  pDefaultOptions = &stDefaultOptions;
  SetDefaultOptions(pDefaultOptions, pOwnerWindow);

  // Points at the working copy unless the caller's block is current; the caller's options are not
  // modified in either case.
  const COBOL_OPTIONS *block = &stWorkOptions;
  switch (acceptance(options, optionsLength)) {
  case Accept::current:
    block = options;
    break;
  case Accept::old:
    std::memcpy(&stOldOptions, options, kOldSize);
    pOldOptions = &stOldOptions;
    // The defaults have to be in place before the old values are mapped over them.
    stWorkOptions = stDefaultOptions;
    MapOptions(&stWorkOptions, pOldOptions);
    break;
  default:
    stWorkOptions = stDefaultOptions;
  }

  // The resource text is a list separated by white space. Its words must be in upper case, because
  // the file's extension is folded before the comparison.
  const std::vector<std::string> extensions = words(resourceText(600).str());
  for (uint32_t i = 0; sources != nullptr && i < sources->count; ++i) {
    LIST_OF_SOURCE_ENTRY &entry = sources->entry[i];
    // A null name becomes an empty text, which matches no word in the list, so the entry is
    // discarded.
    const IString file = GetUnqualifyFileName(entry.fileName != nullptr ? entry.fileName : "");
    const std::string extension = upperCase(GetFileExtension(file).str());
    if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
      entry.valid = PLH_QT_FILE_USED;
      // Adds to the count the caller passed in; it is not reset here.
      ++sources->validCount;
    } else {
      entry.valid = PLH_QT_FILE_DISCARD;
    }
  }

  if (const unsigned long rc =
          CheckCmdLineBuffer(block, pDefaultOptions, realloc, pOwnerWindow, buffer, bufferSize))
    return rc;

  LIST_OF_TARGET *list = targets != nullptr ? *targets : nullptr;
  if (list != nullptr) {
    std::string target;
    // Without target types the target stays empty and the list ends up with no entries.
    if (action != nullptr && action->pszTgtTypes != nullptr && *action->pszTgtTypes != '\0') {
      list->ulNumOfEntries = 1;
      target = stripped(fieldText(block->szOutFile));
      if (target.empty()) {
        const std::string def(stripped(fieldText(block->szDefFile)));
        // Both outcomes are non-empty, so a list with target types always gets a target.
        target = def.empty() ? "%o" : ReadDEFFile(IString(def), pOwnerWindow).str();
      }
    }
    if (target.empty()) {
      list->ulNumOfEntries = 0;
    } else {
      // Room for the text and two NULs: "prog" needs 6. ulBufferSize records that text room, not
      // the larger size asked of realloc.
      const IPH_ULONG needed = static_cast<IPH_ULONG>(target.size() + 2);
      if (list->ulBufferSize < needed) {
        auto *grown = static_cast<LIST_OF_TARGET *>(realloc(list, needed + 9));
        if (grown == nullptr) {
          IString message;
          // If the application's library has no such text the message stays empty, and the box is
          // still shown.
          try {
            message = IApplication::current().userResourceLibrary().loadString(409);
          } catch (const IException &) {
          }
          showMessage(pOwnerWindow, 407, message);
          return 8;
        }
        list = grown;
        // Set on the new list, since the old pointer is no longer valid after realloc.
        list->ulBufferSize = needed;
      }
      // An asterisk separates names: "a*b" is stored as a, NUL, b and two NULs. The copy must
      // therefore go by size, as a string copy would stop at the first NUL.
      std::replace(target.begin(), target.end(), '*', '\0');
      std::memcpy(list->cBuffer, target.data(), target.size());
      list->cBuffer[target.size()] = '\0';
      list->cBuffer[target.size() + 1] = '\0';
    }
    *targets = list;
  }
  // No dependencies are reported; a list that was handed in is only marked empty.
  if (depends != nullptr && *depends != nullptr)
    (*depends)->ulNumOfEntries = 0;
  return 0;
}

} // namespace orxvlopt
