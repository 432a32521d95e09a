// The project window: a frame whose client is a container of the project's
// files in the icon, tree or details view, with the menu bar, the project,
// filter and actions tool bars, fly-over help and an info line.
#pragma once

#include "iph_column_list.hpp"
#include "iph_project.hpp"
#include "iph_window_save.hpp"

#include <icnrctl.hpp>
#include <icnrhdr.hpp>
#include <icnrobj.hpp>
#include <idate.hpp>
#include <iframe.hpp>
#include <iframe_handler.hpp>
#include <ihandler.hpp>
#include <ihelp.hpp>
#include <imenu_handler.hpp>
#include <iselhdr.hpp>
#include <itime.hpp>

#include <map>
#include <memory>
#include <set>
#include <vector>

struct HMENU__;
class IAccelerator;
class IComboBox;
class IDynamicLinkLibrary;
class IFlyOverHelpHandler;
class IFlyText;
class IHelpErrorEvent;
class IHelpSubitemNotFoundEvent;
class IHelpWindow;
class IMenuBar;
class IMultiCellCanvas;
class IPHFile;
class IPHProjectMenuCfg;
class IPHProjPopUpCfg;
class IPHSolutionConfig;
class IPHToolBarCfg;
class IStaticText;
class IToolBar;
class IToolBarButton;
class IWindow;

// The resource library of the project manager's windows.
using IPHResource = IDynamicLinkLibrary;

class IPHProjectWindow;

// One record of the file container: a file of the project, or a folder of
// the tree view. Its text fields are numbered by IPHColumnElement's record
// fields.
class IPHContainerObj : public IContainerObject {
public:
  explicit IPHContainerObj(IPHFile *file);
  IPHContainerObj(const IString &text, const IPointerHandle &icon);

  void GetDetails(IPHFile *file);
  // Runs the file's default action in the project's default directory;
  // IPHNotFoundError 16413 when the file has none.
  void processOpen(IPHProjectWindow &window, IPHProject::Ptr project);

  IPHFile *file() const { return file_; }
  const IString &name() const { return name_; }
  const IString &fullName() const { return fullName_; }
  const IString &location() const { return location_; }
  const IString &hostness() const { return hostness_; }
  unsigned long size() const { return size_; }
  bool isFolder() const { return isFolder_; }
  // The date or time the record field FIELD holds (a date or time field).
  IDate dateOf(IPHColumnElement::RecordField field) const;
  ITime timeOf(IPHColumnElement::RecordField field) const;

private:
  IPHFile *file_ = nullptr;
  IString name_;
  ITime writeTime_;
  IDate writeDate_;
  unsigned long size_ = 0;
  IString extension_;
  IString attributes_;
  IString fullName_;
  ITime accessTime_;
  IDate accessDate_;
  ITime creationTime_;
  IDate creationDate_;
  IString location_;
  IString hostness_;
  bool isFolder_ = false;
};

// The folder index of the tree view: a folder record by its exact
// directory text.
class IPHDirElement {
public:
  IPHDirElement(IPHContainerObj *folder, IString key) : key_(key), folder_(folder) {}
  const IString &key() const { return key_; }
  IPHContainerObj *folder() const { return folder_; }

private:
  IString key_;
  IPHContainerObj *folder_;
};

class IPHProjectWindow : public IFrameWindow {
public:
  // Whether a record of the file container is shown under a filter: ";"
  // separated name patterns ("*", "?") and hostness elements ("<..."),
  // case ignored.
  class FilterFunc {
  public:
    explicit FilterFunc(const IString &filter);
    // FILE null: a folder record, always shown.
    bool isMemberOf(const IPHFile *file) const;
    // For a file's full name with its hostness text in front.
    bool matches(const IString &fullNameWithHostness) const;

  private:
    IString filter_;
  };

  // Orders records on one column of the container.
  class SortItems : public IContainerControl::CompareFn {
  public:
    SortItems(IContainerColumn *column, bool ascending);
    int isEqual(IContainerObject *first, IContainerObject *second,
                IContainerControl *container) const override;

  private:
    IContainerColumn *column_;
    int direction_;
  };

  // How the container presents the records, from the view and the
  // project's icon view size and type.
  enum Presentation {
    iconPresentation,
    flowedIconPresentation,
    textPresentation,
    flowedTextPresentation,
    namePresentation,
    treeIconPresentation,
    treeTextPresentation,
    detailsPresentation
  };

  // Builds and shows the window of PROJECT.
  explicit IPHProjectWindow(const IPHProject::Ptr &project);
  // Stores the view settings into the project, tears the window down and
  // tells the project.
  ~IPHProjectWindow() override;

  static IPHResource *resourceLib();

  // Help: the container's own, and the help system's reports.
  bool help(ICnrEvent &event);
  bool subitemNotFound(IHelpSubitemNotFoundEvent &event);
  bool handleError(IHelpErrorEvent &event);
  bool helpUndefined(IEvent &event);
  // Null when none could be made.
  IHelpWindow *helpWindow() const { return help_.get(); }
  // The tools library's help menu; null when none.
  void *helpMenu() const { return helpMenu_; }

  void addFiles();
  void refreshView(bool reload, bool force);
  // Rebuilds the container's columns from the column list.
  void refreshColumns();
  // Shows the records FILTER lets through (all for "*" and "*.*").
  void filterFiles(const IString &filter);
  // Enter in the control CONTROLID: the filter box stores its text as the
  // project's filter and applies it.
  bool enterFilter(unsigned long controlId);
  void setView();
  void refreshMenus();
  // Ends the window's life at once (the frame's close request does so on
  // the next turn of the message loop).
  void close();
  // The frame that owns the window's boxes.
  IWindow *frame() const { return const_cast<IPHProjectWindow *>(this); }

  IPHSolutionConfig *solution() const { return solution_; }
  void setSolution(IPHSolutionConfig *solution) { solution_ = solution; }
  // The command identifiers of tool-bar buttons: below the menu bar's (20000
  // on), as the window asks its tool bar first.
  static constexpr unsigned long firstButtonId = 7500;
  static constexpr unsigned long lastButtonId = 19999;
  // The command identifier of the next tool-bar button the window makes:
  // 7500 on, not reused until the range is used up.
  unsigned long nextButtonId() { return nextButtonId_++; }
  // A tool bar of COUNT buttons whose identifiers would pass the range's end
  // takes them from its start again (the old buttons are gone by then).
  void fitButtonIds(size_t count);
  int activeOptionsDialogs() const { return optionsDialogs_; }
  void setActiveOptionsDialogs(int count) { optionsDialogs_ = count; }

  // Menus, pop-ups and tool bars.
  bool menuShowing(IMenuEvent &event, ISubmenu &submenu);
  // Builds and shows the container's pop-up menu for the record OBJECT (null:
  // the container's background) at AT; false when no menu is shown.
  bool handlePopUpEvent(IContainerObject *object, const IPoint &at);
  bool setupSelectedMenu(ISubmenu &submenu);
  void controlMenuItems();
  void projectRenamed();
  void refreshToolbar();
  IPHProjPopUpCfg *popUpCfg() const { return popUpCfg_.get(); }
  bool showInfoLine() const { return showInfoLine_; }
  bool showToolbar() const { return showToolbar_; }
  bool showHoverHelp() const { return showHoverHelp_; }
  int toolbarStyle() const { return toolbarStyle_; }

  // Commands of the menus, tool bars and accelerators; false when an
  // exception was shown.
  bool command(unsigned long id);
  bool handleEvent(unsigned long id);
  void handleToolAccelerator(unsigned long id);
  // An action of the project started PROCESS (its handle, taken over): its end refreshes the
  // list, and a build's end is told in the info line.
  void watchAction(const IString &actionName, bool isBuild, void *process);
  // The event the window gets when such a program ended: first parameter its exit code,
  // second 1 for a build.
  static constexpr unsigned long actionEndedEvent = 0x8001;
  void actionEnded(unsigned long code, bool isBuild);
  // The system menu's commands; true for Close, refused while busy.
  bool systemCommand(unsigned long command);
  // Enter on a record opens its file.
  void enter(IContainerObject *object);

  // The tree view keeps expanded folders expanded across refreshes.
  void treeExpanded(IPHContainerObj *folder);
  void treeCollapsed(IPHContainerObj *folder);

  int view() const { return view_; }
  Presentation presentation() const { return presentation_; }
  bool showsMiniIcons() const { return miniIcons_; }
  bool showsTreeLines() const { return treeLines_; }
  IContainerControl &container() const { return *container_; }
  IMenuBar &menuBar() const { return *menuBar_; }
  IToolBar &projectToolBar() const { return *projectBar_; }
  IToolBar &actionsToolBar() const { return *actionsBar_; }
  IComboBox &filterBox() const { return *filterBox_; }
  IStaticText &infoLine() const { return *infoLine_; }
  IFlyOverHelpHandler &flyOver() const { return *flyOver_; }
  IFlyText &flyText() const { return *flyText_; }
  IPHColList &columns() { return columns_; }
  IPHWindowSave &placement() { return placement_; }

private:
  class CloseHandler : public IFrameHandler {
  public:
    explicit CloseHandler(IPHProjectWindow &window) : window_(window) { handleEventsFor(&window); }
    bool dispatchHandlerEvent(IEvent &event) override;

  protected:
    bool closed(IFrameEvent &event) override;

  private:
    IPHProjectWindow &window_;
  };

  class MenuHdr : public IMenuHandler {
  public:
    explicit MenuHdr(IPHProjectWindow &window) : window_(window) { handleEventsFor(&window); }

  protected:
    bool menuShowing(IMenuEvent &event, ISubmenu &submenu) override {
      return window_.menuShowing(event, submenu);
    }

  private:
    IPHProjectWindow &window_;
  };
  // The container's pop-up requests.
  class CnrMenuHdr : public ICnrHandler {
  public:
    CnrMenuHdr(IPHProjectWindow *window, IContainerControl *container);
    ~CnrMenuHdr() override;

  protected:
    bool popupMenuRequest(ICnrMenuEvent &event) override;

  private:
    IPHProjectWindow *window_;
    IContainerControl *container_;
  };

  // Removes every item of MENU, separators too.
  static void clearItems(HMENU__ *menu);
  // The same for the menu bar's submenu ID.
  void clearSubmenu(unsigned long id);
  class CommandHdr : public IHandler {
  public:
    explicit CommandHdr(IPHProjectWindow &window) : window_(window) { handleEventsFor(&window); }
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    IPHProjectWindow &window_;
  };
  // Enter in the filter box.
  class FilterHdr : public ISelectHandler {
  public:
    FilterHdr(IPHProjectWindow &window, IComboBox &box) : window_(window), box_(box) {
      handleEventsFor(&box_);
    }
    ~FilterHdr() override { stopHandlingEventsFor(&box_); }

  protected:
    bool selected(ISelectEvent &) override { return false; }
    bool enter(IEvent &event) override;

  private:
    IPHProjectWindow &window_;
    IComboBox &box_;
  };
  class CnrHdr : public ICnrHandler {
  public:
    CnrHdr(IPHProjectWindow &window, IContainerControl &container);
    ~CnrHdr() override;

  protected:
    bool enter(ICnrEvent &event) override;
    bool help(ICnrEvent &event) override;
    bool treeExpanded(IContainerObject *object, IContainerControl *container) override;
    bool treeCollapsed(IContainerObject *object, IContainerControl *container) override;

  private:
    IPHProjectWindow &window_;
    IContainerControl &container_;
  };
  class HelpHdr : public IHelpHandler {
  public:
    explicit HelpHdr(IPHProjectWindow &window) : window_(window) { handleEventsFor(&window); }
    ~HelpHdr() override { stopHandlingEventsFor(&window_); }

  protected:
    bool subitemNotFound(IHelpSubitemNotFoundEvent &event) override {
      return window_.subitemNotFound(event);
    }
    bool handleError(IHelpErrorEvent &event) override { return window_.handleError(event); }
    bool helpUndefined(IEvent &event) override { return window_.helpUndefined(event); }

  private:
    IPHProjectWindow &window_;
  };
  // Makes the help window and the tools library's help menu; the window
  // works without either.
  void createHelp();
  // Tries the pop-up, options and project menus' help for item ID; false
  // when none of them holds it.
  bool configuredItemHelp(unsigned long id);
  // Raises the busy count for its life.
  struct Busy {
    explicit Busy(int &count) : count_(count) { ++count_; }
    ~Busy() { --count_; }
    int &count_;
  };

  bool isDrcppProject() const;
  void addTopFolder(IPHContainerObj *folder);
  void addColumns();
  IToolBarButton *addButton(unsigned long id, unsigned long text, unsigned long bitmap);

  IPHProject::Ptr project_;
  std::unique_ptr<IMenuBar> menuBar_;
  // The client and the info line go after the tool bars, whose removal
  // lays the frame out.
  std::unique_ptr<IMultiCellCanvas> canvas_;
  std::unique_ptr<IContainerControl> container_;
  std::unique_ptr<IStaticText> infoLine_;
  std::unique_ptr<IToolBar> projectBar_;
  std::unique_ptr<IToolBar> filterBar_;
  std::unique_ptr<IComboBox> filterBox_;
  std::unique_ptr<IToolBar> actionsBar_;
  std::unique_ptr<IPHToolBarCfg> toolBarCfg_;
  std::unique_ptr<IPHProjPopUpCfg> popUpCfg_;
  std::unique_ptr<IPHProjectMenuCfg> projectMenu_;
  std::unique_ptr<IAccelerator> accelerators_;
  IPHSolutionConfig *solution_ = nullptr;
  bool showInfoLine_ = true, showToolbar_ = true, showHoverHelp_ = true;
  int toolbarStyle_ = 0;
  bool isDBCS_ = false;
  // Before the placement: the placement is stored before the close.
  CloseHandler closeHandler_{*this};
  IPHWindowSave placement_;
  IPHColList columns_;
  std::vector<std::unique_ptr<IContainerColumn>> columnDefinitions_;
  std::unique_ptr<IFlyText> flyText_;
  std::unique_ptr<IFlyOverHelpHandler> flyOver_;
  bool flyOverOn_ = false;
  int view_ = 0;
  int optionsDialogs_ = 0;
  std::set<IString> expandedFolders_;
  Presentation presentation_ = detailsPresentation;
  bool miniIcons_ = false, treeLines_ = true;
  unsigned long nextButtonId_ = firstButtonId;
  std::unique_ptr<MenuHdr> menuHdr_;
  std::unique_ptr<CnrMenuHdr> cnrMenuHdr_;
  std::unique_ptr<CommandHdr> commandHdr_;
  std::unique_ptr<CnrHdr> cnrHdr_;
  std::unique_ptr<FilterHdr> filterHdr_;
  std::unique_ptr<IHelpWindow> help_;
  std::unique_ptr<HelpHdr> helpHdr_;
  void *helpMenu_ = nullptr;
};
