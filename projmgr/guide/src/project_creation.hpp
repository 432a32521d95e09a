// Creating the PL/I project on Finish: its directory, its project file and
// the copy of its solution's options file.
#pragma once

#include "guide_project.hpp"

#include <istring.hpp>

#include <vector>

class IPHFileSystem;
class IWindow;

// What the book's pages give when a project is created.
class CreationPages {
public:
  virtual ~CreationPages();
  virtual Project kind() const = 0;
  // The selected directory, "\", the project file field and ".PXP".
  virtual IString projectFile() const = 0;
  virtual IString projectName() const = 0;
  // Ends in exactly one "\".
  virtual IString projectDirectory() const = 0;
  virtual IString programName() const = 0;
  // The owner of the messages (null: the desktop).
  virtual IWindow *messageOwner() const = 0;
};

// F without its last four characters, then ".PXO".
IString optionFileName(const IString &file);

class ProjectCreation {
public:
  // 1 when a project was created; dispatches on the pages' kind. Failures
  // after the directory exists are thrown as IAccessError with the message.
  int createProject(const CreationPages &pages);
  int createEmpty(const CreationPages &pages);
  // Chooses the solution name only; nothing is created.
  int createCadrell(const CreationPages &pages);
  int createZOQ_NFS(const CreationPages &pages);
  int createZOQ_Local(const CreationPages &pages);
  int createFromSolution(const CreationPages &pages);
  // 1 when DIRECTORY exists afterwards; a failure is shown (9032).
  int makeDirectory(const CreationPages &pages, const IPHFileSystem &directory);
  // Writes the project file and copies the options file; 1, or throws.
  int generateProject(const CreationPages &pages, const IString &projectFile,
                      const IString &projectName, const IString &solution, const IString &target,
                      const IString &runOptions, const IString &makefile,
                      const IString &defaultDirectory, const IString &directories,
                      const std::vector<IString> &further = {});

  // Kept for the program's life; set by createEmpty, createCadrell and the
  // book for an existing solution file.
  IString solutionName;
  // The project file of the last creation.
  IString createdProjectFile;

private:
  int createWith(const CreationPages &pages, const IString &solution);
};
