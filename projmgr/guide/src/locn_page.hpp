// The location page: project name, project directory, and the drive and
// directory tree that receive the project file.
#pragma once

#include "guide_page.hpp"
#include "guide_project.hpp"

#include <icnrctl.hpp>
#include <icnrhdr.hpp>
#include <icnrobj.hpp>
#include <ihandler.hpp>
#include <ilistctl.hpp>
#include <iselhdr.hpp>

#include <map>
#include <string>

// The tree object of one directory.
class DirectoryItem : public IContainerObject {
public:
  DirectoryItem(const IString &text, const IString &path) : IContainerObject(text), path(path) {}
  ~DirectoryItem() override;
  IString path;
};

// One directory shown in the tree: its name as the file system gives it, its
// key (upper-case full path; a root keeps its backslash) and its tree object.
struct DirectoryNode {
  IString name;
  IString path;
  DirectoryItem *item = nullptr;
};

// Reports typing in one of the page's entry fields to the page.
class LocnFieldHandler : public IHandler {
public:
  explicit LocnFieldHandler(class LocnPage &page) : page_(page) {}
  bool dispatchHandlerEvent(IEvent &event) override;

private:
  class LocnPage &page_;
};

class LocnPage : public PlainPage, public ISelectHandler, public ICnrHandler {
public:
  LocnPage(unsigned long id, KenGuideBook *book, INotebook *notebook);
  ~LocnPage() override;

  // The kind's defaults in the three fields; with FILL the drives too and
  // the remembered location.
  bool setup(bool fill, Project kind);
  bool focusProjectName();
  IString selectedDrive() const;
  IString projectDirectory() const;
  IString projectFile() const;
  IString projectName() const;
  bool isComplete() const;
  bool saveLocation();
  bool selectDefaultDrive();
  bool presetLocation();

  // Typing in FIELD: the project's name names its folder and its project file until the
  // person types in those fields.
  void fieldTyped(const IEntryField &field);

  DirectoryNode *addDirectoryNode(const IString &name, const IString &path, DirectoryNode *parent);
  bool addDirectories(const IString &path, bool isRoot, DirectoryNode *parent, bool full);
  // Expands the tree along PATH and shows it, selected when SELECT.
  void showDirectory(IString path, bool top = true, bool select = true);
  IString selectedDirectory() const;

  IEntryField &nameEntry() { return nameField; }
  IEntryField &directoryEntry() { return directoryField; }
  IEntryField &fileEntry() { return fileField; }
  IComboBox &driveBox() { return drives; }
  IContainerControl &tree() { return directoryTree; }
  const std::map<std::string, DirectoryNode> &nodes() const { return nodes_; }

protected:
  bool selected(ISelectEvent &event) override;
  bool treeExpanded(IContainerObject *object, IContainerControl *container) override;

private:
  void selectDrivePrefix(char letter, bool fallBackToSecond);
  void report(const IString &text);
  // False, after showing why, when there is no template directory.
  bool templatesConfigured();

  IMultiCellCanvas fieldsArea;
  IStaticText nameLabel;
  IEntryField nameField;
  IStaticText directoryLabel;
  IEntryField directoryField;
  IGroupBox locationGroup;
  IMultiCellCanvas locationArea;
  IStaticText driveLabel;
  IComboBox drives;
  IContainerControl directoryTree;
  IStaticText fileLabel;
  IEntryField fileField;
  std::map<std::string, DirectoryNode> nodes_;
  LocnFieldHandler fieldHandler_{*this};
  // The folder below which the project's folder is proposed.
  IString baseFolder_;
  bool directoryFollows_ = true;
  bool fileFollows_ = true;
};
