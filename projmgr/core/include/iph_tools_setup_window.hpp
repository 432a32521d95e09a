// The tools set-up window: a tree of the solution's file types and actions
// of a project, edited through the types and action dialogs; every change
// rewrites the solution file, reads it back and moves the open projects of
// the solution to the new configuration.
#pragma once

#include "iph_project.hpp"
#include "iph_project_window.hpp"

#include <icanvas.hpp>
#include <icnrctl.hpp>
#include <icnrhdr.hpp>
#include <icnrobj.hpp>
#include <icontrol.hpp>
#include <iframe.hpp>
#include <ihandler.hpp>
#include <ihelp.hpp>
#include <imle.hpp>
#include <inotebk.hpp>

#include <cstdint>
#include <future>
#include <list>
#include <memory>
#include <vector>

class IPHFileTool;
class IPHSolutionConfig;
class IPHProjectTool;
class IPHType;
class IPHToolsSetupWindow;
class IPopUpMenu;

// The set-up dialogs' font: the system's default GUI font, made once.
void sharedDialogFont(IFont &font);

// The action dialog's notebook: 8-point "MS Sans Serif" for German, else
// the shared dialog font.
class IPHToolsSetupNotebook : public INotebook {
public:
  IPHToolsSetupNotebook(unsigned long id, IWindow *parent, IWindow *owner);
};

// One action as the tree shows it: the file-scope and the project-scope
// action of one title.
class IPHToolsSetupToolEntry {
public:
  IPHToolsSetupToolEntry(const IString &name, const IString &title, IPHProjectTool *tool);
  IPHToolsSetupToolEntry(const IString &name, const IString &title, IPHFileTool *tool);

  IString name, title;
  IPHProjectTool *projectTool = nullptr;
  IPHFileTool *fileTool = nullptr;
};

// The actions of the tree in order, keyed by title.
class IPHToolsSetupTools {
public:
  void addTool(const IString &name, const IString &title, IPHProjectTool *tool);
  void addTool(const IString &name, const IString &title, IPHFileTool *tool);
  // The first entry of exactly TITLE; null when none.
  IPHToolsSetupToolEntry *findTool(const IString &title);
  std::list<IPHToolsSetupToolEntry> &entries() { return entries_; }

private:
  std::list<IPHToolsSetupToolEntry> entries_;
};

class IPHToolsSetupCnrObj : public IContainerObject {
public:
  enum ObjectType : uint8_t { root, typesFolder, actionsFolder, typeObject, actionObject };
  IPHToolsSetupCnrObj(ObjectType type, const IString &name, IPHProject::Ptr project);
  const IString &name() const { return name_; }
  ObjectType objectType() const { return type_; }
  virtual void handleOpen(IPHToolsSetupWindow &window);
  virtual void handleDelete(IPHToolsSetupWindow *window);

protected:
  IString name_;
  IPHProject::Ptr project_;
  ObjectType type_;
};

class IPHToolsSetupTypeCnrObj : public IPHToolsSetupCnrObj {
public:
  IPHToolsSetupTypeCnrObj(const IString &name, IPHProject::Ptr project, IPHType *type);
  IPHType *type() const { return typeObj_; }
  void handleOpen(IPHToolsSetupWindow &window) override;
  void handleDelete(IPHToolsSetupWindow *window) override;

private:
  IPHType *typeObj_;
};

class IPHToolsSetupToolCnrObj : public IPHToolsSetupCnrObj {
public:
  IPHToolsSetupToolCnrObj(IString name, IPHProject::Ptr project, IPHToolsSetupToolEntry *entry);
  IPHToolsSetupToolEntry *entry() const { return entry_; }
  void handleOpen(IPHToolsSetupWindow &window) override;
  void handleDelete(IPHToolsSetupWindow *window) override;

private:
  IPHToolsSetupToolEntry *entry_;
};

// The tree: the root, the types folder and the actions folder.
class IPHToolsSetupTreeCnr : public IContainerControl {
public:
  // What a rebuild puts into the tree, gathered from the solution.
  struct Contents {
    std::vector<std::pair<IString, IPHType *>> types;
    IPHToolsSetupTools tools;
  };
  IPHToolsSetupTreeCnr(IWindow *parent, IWindow *owner, IPHProject::Ptr project);
  static Contents gather(IPHSolutionConfig *solution);
  // Replaces every object of the tree by CONTENTS.
  void createApplTree(Contents contents);
  void createApplTree(IPHProject::Ptr project) { createApplTree(gather(project->solution())); }
  IPHToolsSetupCnrObj *rootObject() const { return root_; }
  IPHToolsSetupCnrObj *typesFolder() const { return types_; }
  IPHToolsSetupCnrObj *actionsFolder() const { return actions_; }
  IPHToolsSetupTools &tools() { return tools_; }

private:
  IPHProject::Ptr project_;
  IPHToolsSetupCnrObj *root_ = nullptr, *types_ = nullptr, *actions_ = nullptr;
  IPHToolsSetupTools tools_;
};

class IPHToolsSetupWindow : public IFrameWindow, public IHandler {
public:
  enum OpenMode : uint8_t { openByDefault = 0, openForNew = 1, openForChange = 3 };
  static constexpr unsigned long refreshCommand = 20070;

  // Runs modally; returns when the window is closed.
  IPHToolsSetupWindow(IWindow *owner, IPHProject::Ptr project, const IPHResource &resources);
  ~IPHToolsSetupWindow() override;

  bool dispatchHandlerEvent(IEvent &event) override;
  bool command(unsigned long id);
  void refreshApplications();
  void refreshApplTree();
  // Pop-up request over OBJECT (null: empty space); false when not handled.
  bool handlePopUpEvent(IPHToolsSetupCnrObj *object, const IPoint &at);
  // Opens OBJECT as a double-click does.
  void open(IPHToolsSetupCnrObj *object);

  static void showError(IWindow *owner, unsigned long message);
  static void showError(IWindow *owner, const char *text);
  static const IPHResource *resources() { return pResLib_; }
  // The help window of the set-up dialogs over FRAME (table 15022 of the
  // resource library, title 15021, libraries 15024); null when it cannot
  // be made, which the trace records.
  static std::unique_ptr<IHelpWindow> makeHelp(IFrameWindow *frame, const char *signature);
  // The help events of a set-up dialog with HELP (null: none); KEYSPANEL
  // answers a keys-help request. False for other events.
  static bool dialogHelp(IEvent &event, IHelpWindow *help, unsigned long keysPanel,
                         const char *signature);

  IPHToolsSetupTreeCnr &tree() { return *tree_; }
  const IPHProject::Ptr &project() const { return project_; }
  bool solutionChanged() const { return solutionChanged_ != 0; }
  void setSolutionChanged(bool changed) { solutionChanged_ = changed ? 1 : 0; }
  OpenMode openMode() const { return static_cast<OpenMode>(openMode_); }
  void setOpenMode(OpenMode mode) { openMode_ = mode; }
  IPHToolsSetupCnrObj *menuObject() const { return menuObject_; }
  // Applies a rebuild that has finished gathering; true when one was
  // pending.
  bool finishRebuild();

private:
  class TreeHdr;
  static const IPHResource *pResLib_;
  IPHProject::Ptr project_;
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<IPHToolsSetupTreeCnr> tree_;
  std::unique_ptr<IPopUpMenu> popUp_;
  std::unique_ptr<TreeHdr> treeHdr_;
  IPHToolsSetupCnrObj *menuObject_ = nullptr;
  uint8_t solutionChanged_ = 0;
  uint8_t openMode_ = openByDefault;
  std::future<IPHToolsSetupTreeCnr::Contents> rebuild_;
};

// The name and masks of one file type.
class IPHToolsSetupTypesDialog : public IFrameWindow, public IHandler {
public:
  IPHToolsSetupTypesDialog(IPHToolsSetupWindow *owner, IPHProject::Ptr project, IPHType *type,
                           unsigned long title);
  ~IPHToolsSetupTypesDialog() override;
  void load();
  bool save();
  bool command(unsigned long id);
  bool dispatchHandlerEvent(IEvent &event) override;

  IEntryField &nameField() { return name_; }
  IMultiLineEdit &maskEditor() { return masks_; }
  // Null when none could be made.
  IHelpWindow *helpWindow() const { return helpWindow_.get(); }

private:
  IPHToolsSetupWindow &window_;
  IMultiCellCanvas client_, inner_;
  ISetCanvas buttons_;
  IStaticText nameLabel_, maskLabel_;
  IEntryField name_;
  IMultiLineEdit masks_;
  IPushButton ok_, undo_, help_;
  IPHProject::Ptr project_;
  IPHType *type_;
  std::unique_ptr<IHelpWindow> helpWindow_;
};
