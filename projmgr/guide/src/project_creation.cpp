// The project file through the tools library, and the options file copied
// from the solution's along CONFIG_PATH.
#include "project_creation.hpp"

#include "guide_files.hpp"
#include "guide_texts.hpp"

#include <iexcept.hpp>
#include <imsgbox.hpp>
#include <iphfsys.hpp>
#include <iphplat.hpp>
#include <orxwenv.h>
#include <orxwtrw.h>

#include <windows.h>

#include <cstdlib>
#include <strings.h>

// Creates a project on disk from the answers that CreationPages supplies. createProject picks a
// solution by kind, and createWith makes the directory, has the tools library write the project
// file and records its name. The options file is then copied from the one that belongs to the
// solution. Failure takes two forms: directory problems show a message and return 0, while
// generateProject throws through fail, so callers must be ready for both.
CreationPages::~CreationPages() = default;

// Cuts the last four characters whatever they are, so the name must end in a three-letter
// extension: "DEMO.PXP" gives "DEMO.PXO". A name of four characters or fewer leaves just ".PXO".
IString optionFileName(const IString &file) {
  std::string name = file.str();
  name.resize(name.size() > 4 ? name.size() - 4 : 0);
  return IString(name + ".PXO");
}

namespace {
// The presence of REDEV decides, not its value.
bool redevelopment() { return readenv("REDEV", "Plexhall") != nullptr; }

IString solutionFor(const char *plain, const char *redev) {
  return IString(redevelopment() ? redev : plain);
}

void showError(const CreationPages &pages, const IString &text) {
  IMessageBox box(pages.messageOwner());
  box.show(text, static_cast<unsigned long>(IMessageBox::okButton | IMessageBox::errorIcon |
                                            IMessageBox::moveable));
}

[[noreturn]] void fail(const IString &text) {
  throw IAccessError(text, 0, IException::unrecoverable);
}

// Trailing "\" removed; a bare drive keeps its root ("C:" becomes "C:\").
IString directorySetting(IString directory) {
  directory.stripTrailing('\\');
  // IString counts from 1, so the index equal to the length is the last character.
  if (directory.length() > 0 && directory[directory.length()] == ':')
    directory += '\\';
  return directory;
}

// Whether NAME is the project file the guide was started for (IPH.PROJECT) or its options file.
bool isOpenProjectFile(const IString &name) {
  const char *open = std::getenv("IPH.PROJECT");
  if (open == nullptr || *open == '\0')
    return false;
  // Both names are qualified first, so that different spellings of one path compare equal; the
  // comparison also ignores case.
  const IString projectName = IPHFileSystem(IString(open), 1).qualifiedName();
  const std::string given = IPHFileSystem(name, 1).qualifiedName().str();
  for (const IString &candidate : {projectName, optionFileName(projectName)})
    if (strcasecmp(candidate.str().c_str(), given.c_str()) == 0)
      return true;
  return false;
}

bool isDriveRoot(const IString &name) {
  const std::string &text = name.str();
  return text.size() == 3 && text[1] == ':' && text[2] == '\\' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// The first ELEMENT\NAME of CONFIG_PATH that exists; empty when none does.
IString alongConfigPath(const IString &name) {
  const char *value = readenv("CONFIG_PATH", "Plexhall");
  if (value == nullptr || *value == '\0')
    return IString();
  const std::string path = value;
  for (size_t start = 0;;) {
    const size_t end = path.find(';', start);
    const IString candidate =
        IString(path.substr(start, end == std::string::npos ? std::string::npos : end - start)) +
        "\\" + name;
    // Earlier elements win: with "C:\ONE;C:\TWO", C:\TWO is tried only when C:\ONE lacks the file.
    if (fileExists(candidate))
      return candidate;
    if (end == std::string::npos)
      return IString();
    start = end + 1;
  }
}
} // namespace

int ProjectCreation::createProject(const CreationPages &pages) {
  switch (pages.kind()) {
  case Empty:
    return createEmpty(pages);
  case Cadrell:
    return createCadrell(pages);
  case ZOQ_NFS:
    return createZOQ_NFS(pages);
  case ZOQ_Local:
    return createZOQ_Local(pages);
  case Existing:
    return createFromSolution(pages);
  }
  return 0;
}

int ProjectCreation::createEmpty(const CreationPages &pages) {
  solutionName = solutionFor("DRPLI.SLX", "DRPLIRDV.SLX");
  return createWith(pages, solutionName);
}

int ProjectCreation::createCadrell(const CreationPages &) {
  // Records the solution name and creates nothing, so createProject returns 0 for this kind.
  // createFromSolution later uses whatever name solutionName holds.
  solutionName = solutionFor("DRPLI.SLX", "DRPLIRDV.SLX");
  return 0;
}

int ProjectCreation::createZOQ_NFS(const CreationPages &pages) {
  // The solution is passed on directly, leaving solutionName as it was.
  return createWith(pages, solutionFor("ZOQPLIM.SLX", "ZOQPLIMR.SLX"));
}

int ProjectCreation::createZOQ_Local(const CreationPages &pages) {
  return createWith(pages, solutionFor("ZOQPLIL.SLX", "ZOQPLILR.SLX"));
}

int ProjectCreation::createFromSolution(const CreationPages &pages) {
  return createWith(pages, solutionName);
}

int ProjectCreation::createWith(const CreationPages &pages, const IString &solution) {
  IString directoryName = pages.projectDirectory();
  directoryName.stripTrailing('\\');
  const IPHFileSystem directory(directoryName, 1);
  char absolute[1024];
  const DWORD length =
      GetFullPathNameA(directory.qualifiedName().data(), sizeof absolute, absolute, nullptr);
  // GetFullPathNameA returns 0 on failure and the size it needs when the buffer is too small, so
  // both cases are refused before anything is created.
  if (length == 0 || length >= sizeof absolute) {
    showError(pages, replacePlaceholders(guideText(9032), directory.qualifiedName()));
    return 0;
  }
  // Directories made here stay in place if a later step fails.
  if (makeDirectory(pages, directory) == 0)
    return 0;
  const IString program = pages.programName();
  const IString projectDirectory = pages.projectDirectory();
  // The program is named by its own name: a Linux program has no extension.
  if (generateProject(pages, pages.projectFile(), pages.projectName(), solution, program, IString(),
                      program + ".MAK", projectDirectory, projectDirectory) != 1)
    return 0;
  // Set only after the project and options files both exist, so a failed attempt leaves the
  // previous value.
  createdProjectFile = pages.projectFile();
  return 1;
}

// Returns 1 when the directory exists or was made, and 0 after showing a message. The recursion
// climbs until it meets a drive root or an existing parent.
int ProjectCreation::makeDirectory(const CreationPages &pages, const IPHFileSystem &directory) {
  if (isDriveRoot(directory.qualifiedName()))
    return 1;
  const IPHFileSystem self(directory.qualifiedName(), 1);
  const IPHFileSystem parent(self.parent(), 1);
  if (!parent.isDirectory()) {
    if (makeDirectory(pages, parent) == 0)
      return 0;
    parent.makePath();
  }
  // CreateDirectoryA makes only the last part of a path, which is why the parents are handled
  // first. For "C:\A\B" with neither present, A is made in the nested call and B here.
  if (!self.isDirectory() && !CreateDirectoryA(self.qualifiedName().data(), nullptr)) {
    showError(pages, replacePlaceholders(guideText(9032), self.qualifiedName()));
    return 0;
  }
  return 1;
}

int ProjectCreation::generateProject(const CreationPages &pages, const IString &projectFile,
                                     const IString &projectName, const IString &solution,
                                     const IString &target, const IString &runOptions,
                                     const IString &makefile, const IString &defaultDirectory,
                                     const IString &directories,
                                     const std::vector<IString> &further) {
  const IString defaultDir = directorySetting(defaultDirectory);
  const IString dirs = directorySetting(directories);
  const IString options = optionFileName(projectFile);
  const IPHFileSystem project(projectFile, 1);
  const IPHFileSystem optionFile(options, 1);
  // The project the manager started the guide from keeps its files, whatever is answered.
  for (const IPHFileSystem *file : {&project, &optionFile})
    if (file->is() && isOpenProjectFile(file->qualifiedName()))
      fail(replacePlaceholders(guideText(9025), file->qualifiedName()));
  // Either file alone is enough to ask, since both would be replaced; the question names both when
  // both exist.
  if (project.is() || optionFile.is()) {
    IString existing = project.is() ? project.qualifiedName() : optionFile.qualifiedName();
    if (project.is() && optionFile.is())
      existing += guideText(9102) + optionFile.qualifiedName();
    IMessageBox box(pages.messageOwner());
    // No unless the person chooses Yes: what the files hold is lost.
    if (box.show(replacePlaceholders(guideText(9021), existing),
                 static_cast<unsigned long>(IMessageBox::yesNoButton | IMessageBox::warningIcon |
                                            IMessageBox::defButton2)) != IMessageBox::yes)
      fail(guideText(9008));
    // Deletion comes only after a Yes. From here on the old files are gone, and a later failure
    // does not bring them back.
    if (project.is() && deleteFile(projectFile) == 0)
      fail(guideText(9022) + projectFile);
    if (optionFile.is() && deleteFile(options) == 0)
      fail(guideText(9022) + options);
  }

  // PrjCreateProject takes exactly ten further names. Unused places stay empty strings, count
  // tells how many are filled, and entries beyond the tenth are dropped. The pointers refer into
  // the strings of further, which outlive the call.
  const char *more[10] = {"", "", "", "", "", "", "", "", "", ""};
  const unsigned count = static_cast<unsigned>(std::min<size_t>(further.size(), 10));
  for (unsigned i = 0; i < count; ++i)
    more[i] = further[i].data();
  if (PrjCreateProject(projectFile, projectName, solution, target, runOptions, makefile, defaultDir,
                       dirs, count, more[0], more[1], more[2], more[3], more[4], more[5], more[6],
                       more[7], more[8], more[9]) == 0)
    fail(guideText(9012) + " " + projectFile);

  // The solution's options file shares its base name: "DRPLI.SLX" leads to "DRPLI.PXO". The search
  // runs after the project file has been written, so failing here leaves that file without its
  // options file.
  const IString solutionOptions = optionFileName(solution);
  const IString source = alongConfigPath(solutionOptions);
  if (source.isEmpty())
    fail(replacePlaceholders(guideText(9027), solutionOptions));
  try {
    // The destination comes first. A copy error is rethrown through fail, so that the message
    // names both files as well as the cause.
    IphCopyFile(options, source);
  } catch (const IException &exception) {
    fail(guideText(9002) + source + guideText(9101) + options + " (" +
         IString(exception.text(0) != nullptr ? exception.text(0) : "") + ")");
  }
  return 1;
}
