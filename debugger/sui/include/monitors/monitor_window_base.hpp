// MonitorWindowBase: the frame every monitor window stands on. Its client is
// a MonitorContainer; it keeps the tool bar, fly-over help and info area in
// step with the kind's settings record and fills that record from the live
// window. Each kind brings its ids, buttons and settings record.
#pragma once

#include "monitors/monitor_command_ids.hpp"
#include "monitors/monitor_container.hpp"
#include "monitors/monitor_model.hpp"
#include "windows/debugger_frame_window.hpp"

#include <icolor.hpp>
#include <ifont.hpp>
#include <iframe_handler.hpp>
#include <imenu.hpp>

#include <functional>
#include <memory>
#include <optional>

class IKeyboardEvent;
class IMenu;
class IMenuBar;
class MonitorWindowSettings;
class ProfileRecord;
class SessionServices;

class MonitorWindowBase : public DebuggerFrameWindow, public MonitorWindowSite {
public:
  struct Options {
    bool toolBar = false, flyOverHelp = false, infoArea = false;
    bool statusColumn = false, locationColumn = false;
    float splitPercentage = 40.0F;
    // A restored window's font and colours (none: the window core's font,
    // and the colours of the kind's settings).
    std::optional<IFont> font;
    std::optional<IColor> colorA, colorB;
  };
  // The options SETTINGS name (the status column only when the kind
  // offers it).
  static Options optionsOf(const MonitorWindowSettings &settings, bool statusColumn);
  // The same from a profile record's SETTINGSPART, its font and colours
  // with them.
  static Options restoredOptionsOf(const MonitorWindowSettings &settingsPart, bool statusColumn);
  // A window restored from RECORD: the record's saved window part (none for
  // a new window), its stored rectangle, and its options, else KIND's.
  static const SavedMonitorWindowRecord *savedWindowOf(const ProfileRecord *record);
  static const IRectangle *storedRectOf(const ProfileRecord *record);
  static Options optionsFor(const ProfileRecord *record, const MonitorWindowSettings &kind,
                            bool statusColumn);
  // The style new tool bars are built in, as the session's settings name it.
  static unsigned long generalToolBarStyle(const SessionServices &services);
  // A kind's placement RECORD, cascading by the caption height: its
  // rectangle is the one the kind's settings hold until one was taken.
  static CascadeRecord &placementFrom(CascadeRecord &record, const IRectangle &settingsRect);
  static CascadeRecord captionCascade();

  // The window and its container ask the session through SERVICES.
  MonitorWindowBase(SessionServices &services, unsigned long resourceId, const IRectangle *rect,
                    CascadeRecord &placement, unsigned long windowsMenuId, const Options &options,
                    IWindow *owner);
  ~MonitorWindowBase() override;

  SessionServices &services() const { return services_; }

  // ---- MonitorWindowSite ----
  MonitorViewListener &monitorContainer() override { return *container_; }
  void deleteAllMonitors() override { container_->deleteAllMonitors(); }

  MonitorContainer &container() { return *container_; }
  // The font the user chose: the container shows it and the kind's
  // settings keep it.
  void setWindowFont(const IFont &font) override;
  MonitorWindowSettings *windowSettings() override { return &monitorSettings(); }
  bool fontChosen() const override { return fontChosen_; }
  bool isConstructing() const override { return constructing_; }

  // The kind's settings record.
  virtual MonitorWindowSettings &monitorSettings() = 0;
  // The kind's tool-bar buttons; its fly-over and info-area texts.
  virtual void buildToolBar(unsigned long style) = 0;
  virtual unsigned long flyOverTextId() const = 0;
  virtual unsigned long infoAreaTextId() const = 0;

  // Each keeps flag and settings field in step; a removal without UPDATE
  // only takes the item away for the moment.
  void setToolBar(bool on, unsigned long style, bool update);
  void setFlyOverHelp(bool on, bool update);
  void setInfoArea(bool on, bool update);
  bool isToolBarShown() const { return toolBarShown_; }
  bool isFlyOverHelpOn() const { return flyOverHelpOn_; }
  bool isInfoAreaShown() const { return infoAreaShown_; }

  void showToolBar(unsigned long style) override { setToolBar(true, style, true); }
  void hideToolBar(unsigned long style, int update) override {
    setToolBar(false, style, update != 0);
  }
  void turnFlyOverHelpOn() override { setFlyOverHelp(true, true); }
  void turnFlyOverHelpOff(int update) override { setFlyOverHelp(false, update != 0); }
  void turnInfoAreaOn() override { setInfoArea(true, true); }
  void turnInfoAreaOff(int update) override { setInfoArea(false, update != 0); }

  // The restore rectangle, split percentage and always-on-top flag into
  // SETTINGS.
  void saveWindowSettings(MonitorWindowSettings &settings);

  // A monitor profile record's settings part from the live window, and the
  // frame's maximised and minimised flags. The colours are those a restored
  // window was built with, else the kind's settings'.
  void fillProfileRecord(MonitorWindowSettings &settingsPart, int32_t &maximized,
                         int32_t &minimized);

  // FORCE puts the frame on top; otherwise the state is toggled.
  void setAlwaysOnTop(bool force);
  // A new settings record with the kind's defaults (none: the kind has no
  // defaults of its own).
  virtual std::unique_ptr<MonitorWindowSettings> newDefaultSettings() const;
  // The window and the kind's settings back to the defaults; the tool bar
  // and fly-over help end up off in the window.
  void restoreDefaultSettings();

  void closeAllMonitors() { container_->deleteAllMonitors(); }

  // ---- Commands, submenus and the Delete key: one body for every kind ----
  // The kind's ids.
  virtual const MonitorCommandIds &commandIds() const = 0;
  // The menu bar of the window's resource (none when it has no menu).
  IMenuBar *menuBar() const { return menuBar_.get(); }
  // True when the window took the command (also when it only beeped).
  bool handleCommand(unsigned long commandId);
  // SUBMENUID of MENU is about to open: its items follow the selection and
  // the request state.
  void handleMenuShow(IMenu &menu, unsigned long submenuId);
  void handleMenuEnd(IMenu &menu, unsigned long submenuId);
  bool handleKey(IKeyboardEvent &event);
  // The representations every selected item offers, in the first one's
  // order; the Representation item is enabled when there is one.
  virtual void updateRepresentationMenu();
  const std::vector<uint32_t> &commonRepresentations() const { return commonRepresentations_; }
  // The selected rows' items, and the monitors whose top row is selected.
  void collectSelection();
  const std::vector<MonitorItem *> &selectedItems() const { return selectedItems_; }
  const std::vector<MonitorContainerEntry *> &selectedMonitors() const { return selectedMonitors_; }
  // Each keeps column, check mark and settings field in step.
  void setStatusColumnVisible(bool on);
  void setLocationColumnVisible(bool on);

protected:
  // The close request: true keeps the frame.
  virtual bool closeRequested() = 0;
  // The kinds' close: refused with a beep while a request is pending; else,
  // once, the split percentage into the settings, CLOSEINENGINE, and the
  // window goes through MODEL once the replies' events are done. True.
  bool closeThrough(MonitorModel &model, const std::function<void()> &closeInEngine);
  // The run button, with halt on it when the engine can halt.
  void addRunButton(unsigned long toolBarId, unsigned long style);
  // The options the kind shows at once, after the container is built (the
  // tool bar in the general style).
  void applyOptions(const Options &options);
  // A restored window back in the frame state RECORD saved: maximised or
  // minimised. False when it was neither (or is new): the kind shows it.
  bool restoreSavedFrameState(const ProfileRecord *record);
  // The menu bar's option items checked as the window shows them, the two
  // items REMOVEDA and REMOVEDB taken away and the kind's help submenu built.
  void prepareMenuBar(unsigned long removedA = 0, unsigned long removedB = 0);

private:
  class CloseHandler : public IFrameHandler {
  public:
    explicit CloseHandler(MonitorWindowBase &window) : window_(window) {}

  protected:
    bool closed(IFrameEvent &) override { return window_.closeRequested(); }

  private:
    MonitorWindowBase &window_;
  };

  class CommandHandlers;
  // The menu bar of RESOURCEID and the command, menu and key handlers.
  void attachCommandHandlers(unsigned long resourceId);
  void detachCommandHandlers();
  void fillRepresentationMenu(IMenu &menu);
  // A choice of the container's pop-up menu, on the rows it was shown for.
  bool handlePopupCommand(unsigned long id);
  // Checks ITEM (when the kind has it) as ON says.
  void markItem(unsigned long item, bool on);

  SessionServices &services_;
  std::unique_ptr<MonitorContainer> container_;
  CloseHandler closeHandler_{*this};
  std::unique_ptr<IMenuBar> menuBar_;
  std::unique_ptr<CommandHandlers> commandHandlers_;
  std::vector<MonitorItem *> selectedItems_;
  std::vector<MonitorContainerEntry *> selectedMonitors_;
  std::vector<uint32_t> commonRepresentations_;
  // Names the representations of the Representation submenu.
  MonitorTK monitorTK_{services_};
  bool toolBarShown_ = false, flyOverHelpOn_ = false, infoAreaShown_ = false;
  // The option shown, whatever the flag says (a removal without update
  // keeps the flag).
  bool toolBarPresent_ = false, flyOverPresent_ = false, infoAreaPresent_ = false;
  // The colours a restored window was built with.
  std::optional<IColor> colorA_, colorB_;
  bool closing_ = false;
  bool fontChosen_ = false;
  bool constructing_ = true;
};
