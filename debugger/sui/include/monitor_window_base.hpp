// MonitorWindowBase: the frame every monitor window stands on. Its client is
// a MonitorContainer; it keeps the tool bar, fly-over help and info area in
// step with the kind's settings record and fills that record from the live
// window. Each kind brings its ids, buttons and settings record.
#pragma once

#include "debugger_frame_window.hpp"
#include "monitor_container.hpp"
#include "monitor_model.hpp"

#include <iframe_handler.hpp>
#include <imenu.hpp>

#include <functional>
#include <memory>

class MonitorWindowSettings;

class MonitorWindowBase : public DebuggerFrameWindow, public MonitorWindowSite {
public:
  struct Options {
    bool toolBar = false, flyOverHelp = false, infoArea = false;
    bool statusColumn = false, locationColumn = false;
    float splitPercentage = 40.0F;
  };
  // The options SETTINGS name (the status column only when the kind
  // offers it).
  static Options optionsOf(const MonitorWindowSettings &settings, bool statusColumn);
  // The style new tool bars are built in.
  static unsigned long generalToolBarStyle();
  // A kind's placement RECORD, cascading by the caption height: its
  // rectangle is the one the kind's settings hold until one was taken.
  static CascadeRecord &placementFrom(CascadeRecord &record, const IRectangle &settingsRect);
  static CascadeRecord captionCascade();

  MonitorWindowBase(unsigned long resourceId, const IRectangle *rect, CascadeRecord &placement,
                    unsigned long windowsMenuId, const Options &options, IWindow *owner);
  ~MonitorWindowBase() override;

  // ---- MonitorWindowSite ----
  MonitorViewListener &monitorContainer() override { return *container_; }
  void deleteAllMonitors() override { container_->deleteAllMonitors(); }

  MonitorContainer &container() { return *container_; }
  // The font the user chose: the container shows it and the kind's
  // settings keep it.
  void setWindowFont(const IFont &font) override;
  MonitorWindowSettings *windowSettings() override { return &monitorSettings(); }
  bool fontChosen() const override { return fontChosen_; }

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
  // frame's maximised and minimised flags. The container is drawn in the
  // window core's colours: the colours are those of the kind's settings.
  void fillProfileRecord(MonitorWindowSettings &settingsPart, int32_t &maximized,
                         int32_t &minimized);

  // The container's optional columns, kept in step with the settings.
  void setStatusColumnVisible(bool on);
  void setLocationColumnVisible(bool on);
  // FORCE puts the frame on top; otherwise the state is toggled.
  void setAlwaysOnTop(bool force);
  // A new settings record with the kind's defaults (none: the kind has no
  // defaults of its own).
  virtual std::unique_ptr<MonitorWindowSettings> newDefaultSettings() const;
  // The window and the kind's settings back to the defaults; the tool bar
  // and fly-over help end up off in the window.
  void restoreDefaultSettings();

  // The menu items a kind's menu bar carries for the options (0: none),
  // the two items taken away from it and its help submenu.
  struct MenuBarItems {
    unsigned long toolBar = 0, flyOverHelp = 0, infoArea = 0, statusColumn = 0, locationColumn = 0,
                  removedA = 0, removedB = 0, helpMenu = 0;
  };
  // The menu bar, when the kind has one.
  IMenuBar *menuBar() const { return menuBar_.get(); }
  void closeAllMonitors() { container_->deleteAllMonitors(); }

protected:
  // The close request: true keeps the frame.
  virtual bool closeRequested() = 0;
  // The kinds' close: refused with a beep while a request is pending; else,
  // once, the split percentage into the settings, CLOSEINENGINE, and the
  // window goes through MODEL once the replies' events are done. True.
  bool closeThrough(MonitorModel &model, const std::function<void()> &closeInEngine);
  // The run button, with halt on it when the engine can halt.
  void addRunButton(unsigned long toolBarId, unsigned long style);
  // The options the kind shows at once, after the container is built.
  void applyOptions(const Options &options);
  // Loads the menu bar RESOURCEID with ITEMS' check marks from the shown
  // options, and takes the two items away.
  void installMenuBar(unsigned long resourceId, const MenuBarItems &items);

private:
  class CloseHandler : public IFrameHandler {
  public:
    explicit CloseHandler(MonitorWindowBase &window) : window_(window) {}

  protected:
    bool closed(IFrameEvent &) override { return window_.closeRequested(); }

  private:
    MonitorWindowBase &window_;
  };

  // Checks ITEM (when the kind has it) as ON says.
  void markItem(unsigned long item, bool on);

  std::unique_ptr<MonitorContainer> container_;
  std::unique_ptr<IMenuBar> menuBar_;
  MenuBarItems menuItems_;
  CloseHandler closeHandler_{*this};
  bool toolBarShown_ = false, flyOverHelpOn_ = false, infoAreaShown_ = false;
  // The option shown, whatever the flag says (a removal without update
  // keeps the flag).
  bool toolBarPresent_ = false, flyOverPresent_ = false, infoAreaPresent_ = false;
  bool closing_ = false;
  bool fontChosen_ = false;
};
