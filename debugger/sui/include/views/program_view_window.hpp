// ProgramViewWindow: the primary window that shows one view kind of one part
// for one thread: one source text page per source file of the view, one at
// a time in a single-cell canvas.
#pragma once

#include "dialogs/source_file_dialogs.hpp"
#include "model/part_view_set.hpp"
#include "views/source_text_control.hpp"
#include "views/view_colours_dialog.hpp"
#include "views/view_file_list_dialog.hpp"
#include "windows/debugger_frame_window.hpp"

#include <ihandler.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class DebuggeePart;
class DebuggeeThread;
class IKeyboardEvent;
class IMenuBar;
class IResizeEvent;
class INotebook;
class OwnedMonitorWindow;
class PopupMonitorRegistry;
class SourceTextPage;
class ProgramViewRecord;
class SessionServices;
class ViewKind;
enum class WindowOption;

// The settings every program view of the session shares (none before the
// settings are read).
ProgramViewSettings *sharedProgramViewSettings(const SessionServices &services);

class ProgramViewWindow : public DebuggerFrameWindow,
                          public ProgramView,
                          public SourceTextOwner,
                          public SourceFileRenamer,
                          public RunToLocationSource,
                          public ViewFileChooser,
                          public ColourPairView {
public:
  static constexpr unsigned long frameId = 2000, titleId = 2000, windowsMenu = 2700,
                                 languageMenu = 2624, canvasId = 26503, notebookId = 26500,
                                 notebookItem = 2614, menuBarId = 2000, helpMenu = 2806,
                                 keyCharactersText = 15154, threadTitleText = 17600;
  // Where views built without a restore rectangle go.
  static CascadeRecord &placement();
  // The first call sets where new views go; a later one replaces it unless
  // KEEP is set.
  static void setDefaultPlacement(const IRectangle &rect, bool keep);
  // Builds a view of SET; it joins the set when it could be built (VIEWNUMBER
  // -1: the first kind in view order that the part offers).
  static void build(PartViewSet &set, int viewNumber,
                    const std::map<uint16_t, ThreadViewLocation> *cache, const IRectangle *rect,
                    const ProgramViewRecord *record = nullptr);
  // Builds the view a saved RECORD describes, in its rectangle.
  static void buildFromRecord(PartViewSet &set, uint16_t viewNumber,
                              const ProgramViewRecord &record);
  // The kind shown for VIEWNUMBER in PART of PROCESS's kinds (or none).
  static ViewKind *chooseViewKind(PartViewSet &set, int viewNumber);

  ~ProgramViewWindow() override;

  DebuggeePart &part() const { return set_.part(); }
  DebuggeeThread &thread() const { return set_.thread(); }
  // The session's services, as the view's process has them.
  SessionServices &services() const override;
  // The tool bars' style the general settings give (0 without settings).
  unsigned long generalToolBarStyle() const;
  const ViewKind *viewRecord() const { return kind_; }
  uint32_t currentFileIndex() const { return currentFile_; }
  uint32_t sourceFileCount() const override { return fileCount_; }
  std::string sourceFileName(uint32_t fileIndex) override;
  uint32_t notebookFlag() const { return notebookFlag_; }
  uint32_t toolBarFlag() const { return toolBarFlag_; }
  uint32_t flyOverHelpFlag() const { return flyOverHelpFlag_; }
  uint32_t infoAreaFlag() const { return infoAreaFlag_; }
  // The page of FILEINDEX (or none).
  SourceTextPage *page(uint32_t fileIndex) const;
  int hiddenFlag = 0;

  void updateTitle();
  IFont font() const { return font_; }
  void setWindowFont(const IFont &font) override;
  // Makes the page of FILEINDEX the current one, in front of the canvas;
  // false (the previous page kept) when its source file cannot be read.
  bool showSourcePage(uint32_t fileIndex);
  // True when the current source file is verified, after asking the user
  // for its name while it cannot be read.
  bool ensureSourceVerified();
  // The page whose file is called NAME comes in front.
  void showSourceFileNamed(const std::string &name) override;
  // Positions the view at WHERE (none: the thread's stop in this part, else
  // file 0 line 0); FORCESCROLL puts the line at the top.
  bool showLocation(const ThreadViewLocation *where, bool forceScroll);
  ViewLineLocation lineLocation(int32_t line, uint32_t fileIndex) const;
  // 0 no breakpoint of the view's thread at the line, 1 one disabled, 2 all
  // enabled.
  int lineBreakpointState(int32_t line, uint32_t fileIndex) const;
  // ---- SourceFileRenamer ----
  bool renameSourceFile(const std::string &name) override;
  // The notebook of the source files (none in single-cell mode).
  INotebook *notebook() const { return notebook_.get(); }
  // The view's own monitor and its pop-up monitors: while it owns any, a
  // close only hides the view with them.
  OwnedMonitorWindow *viewMonitor() const { return viewMonitor_.get(); }
  // Takes MONITOR as the view's own (none: the old one is deleted).
  void setViewMonitor(std::unique_ptr<OwnedMonitorWindow> monitor);
  // None until the view's first pop-up monitor.
  PopupMonitorRegistry *popupMonitors() const { return popups_.get(); }
  // Made on first use and kept.
  PopupMonitorRegistry &popupMonitorRegistry();
  bool ownsMonitors() const;
  void setMonitorsFont(const IFont &font) override;
  // With SKIP set (a font of all windows) the view keeps its source font.
  void applySourceFont(const IFont &font, bool skip) override {
    if (!skip)
      setWindowFont(font);
  }
  // ---- Window options: each goes to the view's monitors first ----
  static constexpr unsigned long toolBarId = 2950, toolBarItem = 2615, flyOverItem = 2616,
                                 infoAreaItem = 2617, flyOverText = 17814, infoAreaText = 17815;
  void showToolBar(unsigned long style) override;
  // With UPDATE the item, the settings and the view's flag follow.
  void hideToolBar(unsigned long style, int update) override;
  void changeToolBarStyle(unsigned long style) override;
  void refreshToolBar(int flag) override;
  void updateToolBar(int flag) override;
  void turnInfoAreaOn() override;
  void turnInfoAreaOff(int update) override;
  void turnFlyOverHelpOn() override;
  void turnFlyOverHelpOff(int update) override;
  // Commands 2615, 2616 and 2617: on when the item is unchecked, else off.
  void toggleWindowOption(unsigned long item);

  // ---- Monitors ----
  // The selection goes once the expression is monitored.
  int monitorExpression(MonitorKind kind, int32_t line, const std::string *expression,
                        IWindow *owner) override;

  // Command 2613: font, colours, place, notebook and window options as the
  // settings' defaults, which the session's settings take as well.
  void restoreDefaultSettings();
  // Command 2614: the pages go from the notebook onto the single-cell canvas
  // or back, each keeping its place; the location shown stays.
  void toggleNotebook();
  static constexpr unsigned long placeholderId = 9999;
  // A notebook page was turned to; true when the turn is refused.
  bool onPageSelected(unsigned long notebookPage);
  // Gives the focus to the current page's source text control.
  void focusSourceText() override;

  // ---- ProgramView ----
  uint16_t viewNumber() const override;
  bool isOpen() const override { return openFlag_ != 0; }
  bool isVisible() const override { return IWindow::isVisible(); }
  bool isMinimized() const override { return IFrameWindow::isMinimized(); }
  IRectangle rect() const override { return IFrameWindow::rect(); }
  IWindow *frameWindow() override { return this; }
  IRectangle restoredRect() const override { return IFrameWindow::restoreRect(); }
  void show() override;
  void hide() override;
  void activate() override;
  void bringToFront() override;
  void close() override;
  void minimize() override { IFrameWindow::minimize(); }
  void maximize() override { IFrameWindow::maximize(); }
  // The monitors come back, then the frame.
  void restore();
  // Follows the thread: its execution line in this view, drawn again.
  bool showThreadLocation() override;
  bool showLocation(const ThreadViewLocation *where) override { return showLocation(where, false); }
  // The four step buttons enabled while the thread stopped in this view's
  // part, disabled otherwise.
  void updateStepButtons() override;
  void redrawHeldLine(const ThreadViewLocation *where) override;
  void repaintPrefixes() override;
  void reloadSourceFile(uint32_t fileIndex) override;
  void executionStarted(int) override {}
  void executionEnded(int) override {}
  // Hands the view's record to its process, for the first thread's
  // visible views of a process that keeps program views.
  void saveToProfile() override;
  void savePlacement() override;

  // ---- SourceTextOwner ----
  uint16_t partId() const override;
  IFont sourceFont() const override { return font_; }
  ProgramViewSettings::ColorPair colourPair(int element) const override;
  // ---- ColourPairView ----
  void setColorPair(int index, const ProgramViewSettings::ColorPair &pair, bool repaint) override;
  bool stopLocation(ThreadViewLocation &where, uint16_t &part) const override;
  bool isThreadFrozen() const override;
  int breakpointState(const ViewLineLocation &line) const override;
  int *readyFlag() override { return &readyFlag_; }
  bool isLineBased() const override;
  void toggleBreakpoint(const ViewLineLocation &line, int everyThread,
                        const std::string &address) override;
  void stepInView() override;
  void monitorSelection(int target, int32_t line, const std::string &text) override {
    monitorExpression(static_cast<MonitorKind>(target), line, &text, nullptr);
  }
  int mouseButton2Action() const override;
  void openGoToLine(const std::string &initial) override;
  bool viewCommand(unsigned long commandId) override { return handleCommand(commandId); }

  // The user asks to close the frame: refused with a beep while the view is
  // not ready; otherwise the view closes through its set (the window stays
  // until the set destroys the view).
  bool closeRequested();

  // ---- Commands, keys, focus and menus ----
  IMenuBar *menuBar() const { return menuBar_.get(); }
  const std::string &keyCharacters() const { return keyCharacters_; }
  // A command of the view (menu, tool bar, pop-up menu, keys); false when
  // neither the view nor the shared handling of the frames takes it.
  bool handleCommand(unsigned long commandId);
  // Step command N (0 to 3: the thread's step kinds 2, 3, 1 and 4).
  void stepCommand(int n);
  // The integration's commands: project actions, help items, the editor,
  // the class browser and the project window; false when the integration
  // is off or ID is none of them.
  bool integrationCommand(unsigned long id);
  static constexpr unsigned long firstProjectAction = 9000, lastProjectAction = 9096,
                                 lastIntegrationHelp = 2902;
  // The modules (2101) and locate-entry (2109) dialogs for the view's thread.
  void openThreadDialog(unsigned long id);
  // The new-breakpoint dialogs 2301-2305, starting from the view's place.
  void openBreakpointDialog(unsigned long id);
  // The stack, registers and locals windows of the thread, the status
  // window of the process: false when the engine has no such window.
  bool showDataWindow(unsigned long id);
  // 2937 shows the entry the selected text names, 2938 sets an entry
  // breakpoint there.
  void actOnSelectedEntry(unsigned long id);
  // The selected text of the current page (empty without a selection).
  std::string selectedText();
  // The path name of the current source file.
  std::string sourcePathName();
  bool characterKey(IKeyboardEvent &event);
  bool virtualKey(IKeyboardEvent &event);
  bool gotFocus();
  // While a request is outstanding the frame grows only as far as the held
  // lines reach (scrolled back when that is needed); further, it goes back.
  bool windowResize(IResizeEvent &event);
  // Fits each submenu to the request state, the engine, the thread and the
  // settings as it opens.
  bool menuShowing(unsigned long submenuId);
  bool menuEnded(unsigned long submenuId);
  // The cursor line of the current page.
  ViewLineLocation runToLocationTarget() const override;

  // The cursor of the current page to LINE (clamped to the file's lines),
  // scrolled into view.
  void goToLine(int32_t line);
  // A line breakpoint for every thread at LINE of the current source file;
  // 0 when set, 1 when not (the breakpoint code said why).
  int setLineBreakpoint(int32_t line);

  // ---- Find ----
  static constexpr unsigned long findNextItem = 2202;
  // Asks for the text in the find dialog, starting from the selection or
  // the text last searched in any view.
  void openFindDialog();
  // Searches the find text again (posted to the view); beeps without one.
  void findNext();
  // The selected text becomes the find text, searched from its line.
  void findSelection();
  // The find event: RESULT 0 when TEXT was found (selected and shown), 1
  // when not; false when the view has no find text.
  bool onFind(const std::string &text, bool matchCase, long &result);
  // Absent until the first find, and again after a dialog left empty.
  const std::optional<std::string> &findText() const { return findText_; }

private:
  class Canvas;
  class CloseHandler;
  class FindEventHandler;
  class FocusHandler;
  class KeyHandler;
  class MenuHandler;
  class PageHandler;
  class ResizeHandler;
  // The client (notebook or canvas) and a page per source file on it.
  void createPages();
  void sizeNotebookTabs();
  void forEachMonitor(const std::function<void(OwnedMonitorWindow &)> &act);
  // Deletes the view's monitors and tells the model the view is gone.
  void releaseMonitors();
  void passOn(WindowOption option, unsigned long style = 0, int update = 0);
  // The view's own tool bar, without its monitors.
  void buildToolBar(unsigned long style);
  void dropToolBar(unsigned long style, int update);
  // Hidden with the monitors and out of the Windows menu; still open.
  void hideWithMonitors();
  // Attaches the view's handlers to the frame and to CONTROL, or takes them
  // off again.
  void attachHandlers();
  void detachHandlers();
  void attachFindHandler();
  void detachFindHandler();
  void buildMenuBar();
  // Takes off the items the engine does not offer and adds the view kinds.
  void pruneMenuBar();
  void stepMenuState(bool pending);
  ProgramViewWindow(PartViewSet &set, ViewKind *kind,
                    const std::map<uint16_t, ThreadViewLocation> *cache, const IRectangle *rect);
  // False when the view could not be built.
  bool construct(const std::map<uint16_t, ThreadViewLocation> *cache,
                 const ProgramViewRecord *record);

  PartViewSet &set_;
  ViewKind *kind_;
  ViewTK viewTK_;
  int readyFlag_ = 0, openFlag_ = 1;
  uint32_t fileCount_ = 1, currentFile_ = 0;
  uint32_t notebookFlag_ = 0, toolBarFlag_ = 0, flyOverHelpFlag_ = 0, infoAreaFlag_ = 0;
  IFont font_{"", 0};
  std::array<ProgramViewSettings::ColorPair, ProgramViewSettings::pairCount> pairs_{};
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<CloseHandler> closeHandler_;
  std::unique_ptr<IHandler> findHandler_;
  std::optional<std::string> findText_;
  std::unique_ptr<FocusHandler> focusHandler_;
  std::unique_ptr<KeyHandler> keyHandler_;
  std::unique_ptr<MenuHandler> menuHandler_;
  std::unique_ptr<PageHandler> pageHandler_;
  std::unique_ptr<ResizeHandler> resizeHandler_;
  std::unique_ptr<INotebook> notebook_;
  std::map<uint32_t, unsigned long> notebookPages_;
  std::unique_ptr<OwnedMonitorWindow> viewMonitor_;
  std::unique_ptr<PopupMonitorRegistry> popups_;
  std::unique_ptr<IMenuBar> menuBar_;
  std::string keyCharacters_;
  std::map<uint32_t, std::unique_ptr<SourceTextPage>> pages_;
};
