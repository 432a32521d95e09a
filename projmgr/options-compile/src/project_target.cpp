// The project's target path through the project tools, and the plain-text
// options file.
#include "ph_act_options_util.hpp"

#include <orxwtrw.h>

#include <iexcept.hpp>

#include <windows.h>

namespace orxvcopt {

// Needs sProject and pOwnerWindow to be set. A failure does not leave this method: the user gets a
// message and the caller gets "DEFAULT".
IString PhActOptionsUtil::GetProjectTarget() {
  try {
    return ReadProjectTarget(ReadProjectInfo());
  } catch (const IException &) {
    showMessage(pOwnerWindow, 535, resourceText(540));
    return IString("DEFAULT");
  }
}

// Joins the default directory and the target name with a backslash. Both project calls report
// failure with 0, which becomes an exception for GetProjectTarget to catch.
IString PhActOptionsUtil::ReadProjectTarget(_IPHBASEPROJECT *) {
  std::string project = sProject.str();
  char *target = nullptr;
  if (PrjQueryTarget(project.data(), &target) == 0)
    throw IAccessError("Unrecoverable error reading project target");
  char *directory = nullptr;
  if (PrjQueryDefaultDir(project.data(), &directory) == 0) {
    PrjFreeMemory(target);
    throw IAccessError("Unrecoverable error reading project target");
  }
  IString result(std::string(directory != nullptr ? directory : "") + "\\" +
                 (target != nullptr ? target : ""));
  // The result holds its own copy by now, so both strings can go back to the project tools.
  PrjFreeMemory(target);
  PrjFreeMemory(directory);
  return result;
}

int PhActOptionsUtil::WriteOptsToFile(IWindow *owner, const IString &fileName,
                                      const IString texts[13]) {
  // The extension is looked for in the file-name part only.
  std::string name = fileName.str();
  const size_t slash = name.find_last_of("\\/");
  // "C:\my.dir\prog" has its last dot before the last slash, so nothing is cut and ".OPT" is
  // appended; "prog.cbl" becomes "prog.OPT".
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    name.erase(dot);
  name += ".OPT";
  // CREATE_ALWAYS replaces an existing options file of that name.
  HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    showMessage(owner, 570, resourceText(571));
    return 1;
  }
  std::string content;
  // Empty texts leave no blank line. The line break goes before each text, so the content starts
  // with one and does not end with one.
  for (int i = 0; i < 13; ++i)
    if (texts[i].length() != 0)
      (content += '\n') += texts[i].str();
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}

} // namespace orxvcopt
