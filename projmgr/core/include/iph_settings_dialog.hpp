// The settings notebook of an open project: target, directories,
// environment and name, and (except for DRCPP.SLX projects) the details
// view's columns and sort column. A modal frame made on the caller's stack
// for one command.
#pragma once

#include "iph_project_window.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <iframe.hpp>
#include <ihelp.hpp>
#include <ilistctl.hpp>
#include <imenu_handler.hpp>
#include <inotebk.hpp>
#include <iselhdr.hpp>

#include <map>
#include <memory>
#include <vector>

class IMultiLineEdit;

// A notebook whose tabs grow to the longest text they were given.
class IPHNotebook : public INotebook {
public:
  IPHNotebook(unsigned long id, IWindow *parent, IWindow *owner);
  // String ID of RESOURCES as the tab text of PAGE.
  void setTabText(unsigned long page, unsigned long id, const IPHResource &resources);
  void setTabText(unsigned long page, const char *text);
  // Grows the tab size so that TEXT fits: its width and half a character,
  // one and a half character heights; tab sizes never shrink.
  void setMaxTabSize(unsigned long page, const char *text);
  ISize maxMajorTabSize() const { return maxMajor_; }

private:
  ISize maxMajor_{0, 0};
};

// A page: the page's own controls above OK, Cancel, Undo and Help.
class IPHSettingsPage : public IMultiCellCanvas {
public:
  IPHSettingsPage(unsigned long id, IWindow *parent, IWindow *owner, const IPHResource &resources);
  ~IPHSettingsPage() override;

  virtual void setClient(IWindow *client);
  virtual void load(IPHProject::Ptr project) = 0;
  // 1 when the save changed what the project window shows.
  virtual int save(IPHProject::Ptr project) = 0;
  virtual void takeFocus() = 0;
  virtual bool isDataValid(IPHProject::Ptr project, INotebook &notebook, IWindow *owner);

  void showError(IWindow *owner, unsigned long message) const;
  void showError(IWindow *owner, const char *text) const;

  unsigned long pageHandle() const { return pageHandle_; }
  void setPageHandle(unsigned long handle) { pageHandle_ = handle; }

protected:
  const IPHResource &resources() const { return resources_; }
  // Turns NOTEBOOK to this page.
  void turnTo(INotebook &notebook) const { notebook.turnToPage(pageHandle_); }

private:
  unsigned long pageHandle_ = 0;
  IPushButton ok_, cancel_, undo_, help_;
  const IPHResource &resources_;
};

class IPHSettingsDialog : public IFrameWindow {
public:
  class TargetPage;
  class DirectoriesPage;
  class EnvPage;
  class NamePage;
  class ColumnsPage;
  class SortPage;

  IPHSettingsDialog(IWindow *owner, IPHProject::Ptr project, const IPHResource &resources);
  ~IPHSettingsDialog() override;

  void showTargetPage();
  void showDirectoriesPage();
  void showEnvPage();
  void showNamePage();
  void showColumnsPage();
  void showSortPage();
  void display(IPHSettingsPage &page);
  void projectRenamed();

  bool command(unsigned long id);
  bool systemCommand(unsigned long command);
  // Help for the page PAGE of the notebook: its panel.
  bool help(unsigned long page);
  bool subitemNotFound(IHelpSubitemNotFoundEvent &event);
  bool handleError(IHelpErrorEvent &event);
  bool helpUndefined(IEvent &event);
  virtual bool handleOk();
  virtual bool handleCancel();
  virtual bool handleUndo();

  IPHNotebook &notebook() { return *notebook_; }
  // The help panel of PAGE (its user data); 0 for none.
  unsigned long helpPanel(unsigned long page) const;
  TargetPage &targetPage() { return *target_; }
  DirectoriesPage &directoriesPage() { return *directories_; }
  EnvPage &envPage() { return *env_; }
  NamePage &namePage() { return *name_; }
  ColumnsPage &columnsPage() { return *columns_; }
  SortPage &sortPage() { return *sort_; }

private:
  class Handlers;

  const IPHResource &resources_;
  std::unique_ptr<IPHNotebook> notebook_;
  std::unique_ptr<TargetPage> target_;
  std::unique_ptr<DirectoriesPage> directories_;
  std::unique_ptr<EnvPage> env_;
  std::unique_ptr<NamePage> name_;
  IPHProject::Ptr project_;
  IHelpWindow *helpWindow_ = nullptr;
  std::unique_ptr<ColumnsPage> columns_;
  std::unique_ptr<SortPage> sort_;
  std::map<unsigned long, unsigned long> panels_;
  std::unique_ptr<Handlers> handlers_;
};

class IPHSettingsDialog::TargetPage : public IPHSettingsPage {
public:
  TargetPage(unsigned long id, IWindow *parent, IWindow *owner, const IPHResource &resources);
  ~TargetPage() override;
  void load(IPHProject::Ptr project) override;
  int save(IPHProject::Ptr project) override;
  void takeFocus() override;
  bool isDataValid(IPHProject::Ptr project, INotebook &notebook, IWindow *owner) override;
  bool checkTarget() const;
  bool checkMake() const;

  IEntryField &targetField() { return target_; }
  IEntryField &runOptionsField() { return runOptions_; }
  IEntryField &makefileField() { return makefile_; }

private:
  IMultiCellCanvas client_;
  IGroupBox group_;
  IStaticText targetLabel_;
  IEntryField target_;
  IStaticText runOptionsLabel_;
  IEntryField runOptions_;
  IStaticText makefileLabel_;
  IEntryField makefile_;
};

class IPHSettingsDialog::DirectoriesPage : public IPHSettingsPage {
public:
  DirectoriesPage(unsigned long id, IWindow *parent, IWindow *owner, const IPHResource &resources);
  ~DirectoriesPage() override;
  void load(IPHProject::Ptr project) override;
  int save(IPHProject::Ptr project) override;
  void takeFocus() override;
  bool isDataValid(IPHProject::Ptr project, INotebook &notebook, IWindow *owner) override;
  bool checkFullPath() const;
  bool checkDefaultDir() const;
  bool checkDuplicates(IString &duplicate) const;
  // Offers to create the missing directories; false when the user
  // cancelled.
  bool queryCreate(INotebook &notebook, IWindow *owner);
  // The default directory's list is about to be shown: refilled from the
  // directory list.
  bool listShown();

  IMultiLineEdit &directoryList() { return *list_; }
  IComboBox &defaultDirectory() { return default_; }

private:
  IMultiCellCanvas client_;
  IGroupBox group_;
  IStaticText listLabel_;
  std::unique_ptr<IMultiLineEdit> list_;
  IStaticText defaultLabel_;
  IComboBox default_;
};

class IPHSettingsDialog::EnvPage : public IPHSettingsPage {
public:
  EnvPage(unsigned long id, IWindow *parent, IWindow *owner, const IPHResource &resources);
  ~EnvPage() override;
  void load(IPHProject::Ptr project) override;
  int save(IPHProject::Ptr project) override;
  void takeFocus() override;
  bool isDataValid(IPHProject::Ptr project, INotebook &notebook, IWindow *owner) override;
  bool checkEnv() const;

  IMultiLineEdit &environmentList() { return *list_; }

private:
  IMultiCellCanvas client_;
  IStaticText label_;
  std::unique_ptr<IMultiLineEdit> list_;
};

class IPHSettingsDialog::NamePage : public IPHSettingsPage {
public:
  NamePage(unsigned long id, IWindow *parent, IWindow *owner, const IPHResource &resources);
  ~NamePage() override;
  void load(IPHProject::Ptr project) override;
  int save(IPHProject::Ptr project) override;
  void takeFocus() override;
  bool isDataValid(IPHProject::Ptr project, INotebook &notebook, IWindow *owner) override;
  bool checkNoName() const;

  IEntryField &nameField() { return name_; }

private:
  IMultiCellCanvas client_;
  IStaticText label_;
  IEntryField name_;
};

class IPHSettingsDialog::ColumnsPage : public IPHSettingsPage, public ISelectHandler {
public:
  ColumnsPage(unsigned long id, IWindow *parent, IWindow *owner, const IPHResource &resources);
  ~ColumnsPage() override;
  void load(IPHProject::Ptr project) override;
  int save(IPHProject::Ptr project) override;
  void takeFocus() override;
  bool moveUp();
  bool moveDown();
  bool RecalibrateSavedSelections(unsigned long index);
  void clearPage();

  IListBox &columnList() { return list_; }
  int changedMark() const { return changed_; }
  const std::vector<unsigned long> &savedSelections() const { return saved_; }
  unsigned long lastChangedIndex() const { return lastChanged_; }

protected:
  bool selected(ISelectEvent &event) override;

private:
  void move(bool up);
  // Finds the one item whose selection changed since the page last knew.
  void noteSelection();

  IMultiCellCanvas client_;
  IGroupBox group_;
  IStaticText label_;
  ISetCanvas buttons_;
  IPushButton up_, down_;
  std::vector<unsigned long> loaded_;
  IListBox list_;
  int changed_ = 0;
  std::vector<unsigned long> saved_;
  unsigned long lastChanged_ = 0;
  // The page's own removing and inserting in a move is no user's change.
  bool moving_ = false;
};

class IPHSettingsDialog::SortPage : public IPHSettingsPage {
public:
  static constexpr unsigned long noItem = static_cast<unsigned long>(IListBox::noSelection);

  SortPage(unsigned long id, IWindow *parent, IWindow *owner, const IPHResource &resources);
  ~SortPage() override;
  void load(IPHProject::Ptr project) override;
  int save(IPHProject::Ptr project) override;
  void takeFocus() override;

  IListBox &sortList() { return list_; }
  IRadioButton &ascending() { return ascending_; }
  IRadioButton &descending() { return descending_; }

private:
  IMultiCellCanvas client_;
  IGroupBox group_;
  IStaticText label_;
  unsigned long previous_ = noItem;
  IListBox list_;
  IRadioButton ascending_, descending_;
  unsigned long excluded_ = 100;
};
