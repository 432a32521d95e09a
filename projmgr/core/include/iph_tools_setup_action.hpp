// The action dialog of the tools set-up window: one action of a solution
// edited on four pages (General, Types, Support, Menus) and saved into the
// solution's action set, menu lists and tool-bar entries in memory.
#pragma once

#include "iph_tools_setup_window.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <iframe.hpp>
#include <ihandler.hpp>
#include <ihelp.hpp>
#include <ikeyboard.hpp>
#include <ilistctl.hpp>
#include <inotebk.hpp>

#include <memory>
#include <string>

// Lets the user edit one action on four notebook pages and carries the result back into the
// solution in memory. The dialog owns the notebook, the pages and the record of loaded values;
// each page keeps a reference to the dialog and can reach the entry, the record and the other
// pages through it. Pages fill their controls in load, and their save functions receive the action
// to change. The string helpers work on the solution's name lists.
class IPHTool;
class IPHToolsSetupActionDialog;

// The solution's name lists kept in one string: a ";" ends a non-empty
// list; search is plain substring search.
namespace iphnames {
// Gives a list to which "NAME;" can be appended without joining two names: "A;B" becomes "A;B;",
// while "A;B;" and an empty list come back unchanged, so an empty list gains no empty first entry.
inline std::string terminated(std::string list) {
  if (!list.empty() && list.back() != ';')
    list += ';';
  return list;
}
inline bool contains(const std::string &list, const std::string &text) {
  return list.find(text) != std::string::npos;
}
// Works on its own copy, so the caller must store the result. TEXT should carry its ";": taking
// "A;" from "A;B;A;" leaves "B;A;", but taking "A" from "A;B;" leaves ";B;".
inline std::string removeFirst(std::string list, const std::string &text) {
  const size_t at = list.find(text);
  // erase throws out_of_range for npos, so a missing TEXT must be caught here; the list then comes
  // back unchanged.
  if (at != std::string::npos && !text.empty())
    list.erase(at, text.size());
  return list;
}
inline std::string replaceAll(std::string list, const std::string &from, const std::string &to) {
  // The search resumes behind the inserted text, so a TO that contains FROM is not replaced again:
  // "A;" with "A" to "AA" gives "AA;" and goes on at 2. An empty FROM would match at every
  // position and never end, hence the test first.
  for (size_t at = 0; !from.empty() && (at = list.find(from, at)) != std::string::npos;
       at += to.size())
    list.replace(at, from.size(), to);
  return list;
}
} // namespace iphnames

// What the pages loaded, to tell what the user changed.
struct ActionLoadedValues {
  int projectMenu = 0, optionsMenu = 0, toolBar = 0;
  char accelerator = ' ';
  IString title, helpCmd, topic, optionsDll, entryPoint;
};

// Base of the four pages. DIALOG must not be null and must outlive the page, which keeps it as a
// reference. client_ is built before the members of a derived page, so their controls can use it
// as parent.
class IPHToolsSetupActionPage : public IMultiCellCanvas {
public:
  IPHToolsSetupActionPage(unsigned long id, IWindow *parent, IWindow *owner,
                          IPHToolsSetupActionDialog *dialog, IPHProject::Ptr project);
  virtual void takeFocus() {}
  virtual void load() = 0;
  virtual bool loadDefault() = 0;
  unsigned long pageHandle() const { return pageHandle_; }
  void setPageHandle(unsigned long handle) { pageHandle_ = handle; }

protected:
  IPHToolsSetupActionDialog &dialog_;
  IPHProject::Ptr project_;
  IMultiCellCanvas client_;

private:
  unsigned long pageHandle_ = 0;
  ISetCanvas column_;
  IPushButton undo_, default_;
};

class IPHToolsSetupActionGeneralPage : public IPHToolsSetupActionPage {
public:
  IPHToolsSetupActionGeneralPage(IWindow *parent, IWindow *owner, IPHToolsSetupActionDialog *dialog,
                                 IPHProject::Ptr project);
  void load() override;
  bool loadDefault() override;
  void takeFocus() override { name_.setFocus(); }
  // The file (2118) or project (2119) box changed.
  bool selected(unsigned long control);
  void setBaseTool(IPHTool *tool, bool isNew);
  void updateToolName(const IString &newName, IPHTool *tool);
  bool save();

  IEntryField &nameField() { return name_; }
  IEntryField &programField() { return program_; }
  ICheckBox &monitoredBox() { return monitored_; }
  ICheckBox &fileBox() { return file_; }
  ICheckBox &projectBox() { return projectBox_; }
  ICheckBox &compileBox() { return compile_; }
  // Sets BOX to STATE as a click does, with its reaction.
  void click(ICheckBox &box, bool state);

private:
  IStaticText nameLabel_, programLabel_;
  IEntryField name_, program_;
  ICheckBox monitored_, file_, projectBox_, compile_;
  IGroupBox run_, scope_, build_;
};

class IPHToolsSetupActionTypesPage : public IPHToolsSetupActionPage {
public:
  IPHToolsSetupActionTypesPage(IWindow *parent, IWindow *owner, IPHToolsSetupActionDialog *dialog,
                               IPHProject::Ptr project);
  void load() override;
  bool loadDefault() override;
  void enablePage();
  void disablePage();
  // Takes a file action because the source and target type lists exist only in IPHFileTool; a
  // project action has none.
  bool save(IPHFileTool *tool);
  void handleAddToSource();
  void handleRemoveFromSource();
  void handleAddToTarget();
  void handleRemoveFromTarget();

  IListBox &sourceList() { return source_; }
  IListBox &targetList() { return target_; }
  IListBox &typesList() { return types_; }

private:
  // The type chosen in the types list, added at the end of LIST.
  void addChosenTo(IListBox &list);
  void removeChosenFrom(IListBox &list);

  IStaticText sourceLabel_, targetLabel_, typesLabel_;
  IPushButton addSource_, removeSource_, addTarget_, removeTarget_;
  IListBox source_, target_, types_;
};

class IPHToolsSetupActionSupportPage : public IPHToolsSetupActionPage {
public:
  IPHToolsSetupActionSupportPage(IWindow *parent, IWindow *owner, IPHToolsSetupActionDialog *dialog,
                                 IPHProject::Ptr project);
  void load() override;
  bool loadDefault() override;
  // The parameters (2150) or options library (2151) radio was chosen.
  bool selected(unsigned long control);
  bool save(IPHTool *tool, bool isNew);
  // Chooses the radio ID as a click does.
  void click(unsigned long id);

  IEntryField &helpCommand() { return helpCmd_; }
  IEntryField &helpTopic() { return topic_; }
  IEntryField &fileParameters() { return fileParm_; }
  IEntryField &projectParameters() { return projectParm_; }
  IEntryField &optionsLibrary() { return optionsDll_; }
  IEntryField &entryPoint() { return entryPoint_; }
  IRadioButton &parametersRadio() { return parameters_; }
  IRadioButton &libraryRadio() { return library_; }

private:
  IStaticText helpCmdLabel_, topicLabel_, dllLabel_, entryLabel_, fileParmLabel_, projectParmLabel_;
  IGroupBox helpGroup_, optionsGroup_;
  IEntryField helpCmd_, topic_;
  IRadioButton library_, parameters_;
  // There are two parameter fields because one entry can hold both a file action and a project
  // action, each with its own parm.
  IEntryField fileParm_, projectParm_, optionsDll_, entryPoint_;
};

class IPHToolsSetupActionMenusPage : public IPHToolsSetupActionPage, public IKeyboardHandler {
public:
  IPHToolsSetupActionMenusPage(IWindow *parent, IWindow *owner, IPHToolsSetupActionDialog *dialog,
                               IPHProject::Ptr project);
  // The fields are destroyed after this body and before the IKeyboardHandler base, so the body is
  // the last place where page, fields and handler are all intact.
  ~IPHToolsSetupActionMenusPage() override;
  void load() override;
  bool loadDefault() override;
  bool save(IPHTool *tool);

  ICheckBox &projectMenuBox() { return projectMenu_; }
  ICheckBox &optionsMenuBox() { return optionsMenu_; }
  ICheckBox &toolBarBox() { return toolBar_; }
  IEntryField &acceleratorField() { return accelerator_; }
  const std::string &usedKeys() const { return used_; }

protected:
  // Returning true marks the key as handled and stops its further processing; false lets it go on
  // to the field.
  bool characterKeyPress(IKeyboardEvent &event) override;

private:
  IStaticText acceleratorLabel_, usedLabel_;
  ICheckBox projectMenu_, optionsMenu_, toolBar_;
  IEntryField accelerator_, usedField_;
  IGroupBox menusGroup_, keysGroup_;
  std::string used_;
};

// The modal loop runs inside the constructor, so events reach the dialog before the constructor
// has returned; whatever they use, pages included, must exist before the loop begins. ENTRY must
// stay alive until the dialog is closed.
class IPHToolsSetupActionDialog : public IFrameWindow, public IHandler {
public:
  // Runs modally; returns when the dialog is closed.
  IPHToolsSetupActionDialog(IPHToolsSetupWindow *owner, IPHProject::Ptr project,
                            IPHToolsSetupToolEntry *entry, unsigned long title);
  ~IPHToolsSetupActionDialog() override;

  bool loadPages();
  bool handleSave(IPHToolsSetupToolEntry *entry);
  bool handlePageUndo();
  bool handlePageDefault();
  bool handleFullDefault();
  bool command(unsigned long id);
  bool dispatchHandlerEvent(IEvent &event) override;

  IPHToolsSetupWindow &owner() { return owner_; }
  IPHToolsSetupToolEntry &entry() { return *entry_; }
  // The file action of the entry when it has one, else its project action.
  IPHTool *baseTool() const;
  ActionLoadedValues &loaded() { return loaded_; }
  IPHToolsSetupNotebook &notebook() { return notebook_; }
  // Dereferences the owning pointer, so it may be called only once the page has been made; the
  // same holds for the other three page getters.
  IPHToolsSetupActionGeneralPage &generalPage() { return *general_; }
  IPHToolsSetupActionTypesPage &typesPage() { return *types_; }
  IPHToolsSetupActionSupportPage &supportPage() { return *support_; }
  IPHToolsSetupActionMenusPage &menusPage() { return *menus_; }
  // Null when none could be made.
  IHelpWindow *helpWindow() const { return helpWindow_.get(); }

private:
  // The page on top of the notebook, or null.
  IPHToolsSetupActionPage *topPage() const;

  IPHToolsSetupWindow &owner_;
  IMultiCellCanvas client_;
  ISetCanvas buttons_;
  IPushButton save_, undo_, default_, help_;
  IPHToolsSetupNotebook notebook_;
  // Declared after the notebook, the pages are destroyed before it, in the order Menus, Support,
  // Types, General.
  std::unique_ptr<IPHToolsSetupActionGeneralPage> general_;
  std::unique_ptr<IPHToolsSetupActionTypesPage> types_;
  std::unique_ptr<IPHToolsSetupActionSupportPage> support_;
  std::unique_ptr<IPHToolsSetupActionMenusPage> menus_;
  IPHToolsSetupToolEntry *entry_;
  IPHProject::Ptr project_;
  ActionLoadedValues loaded_;
  std::unique_ptr<IHelpWindow> helpWindow_;
};
