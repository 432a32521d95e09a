// RegistersWindow: the registers of one debuggee thread, one container per
// open register group in a split client window. The thread's register hook
// makes it from a reply and keeps it current; it never polls the engine.
#pragma once

#include "bindings/reg_tk.hpp"
#include "model/thread_reg_hook.hpp"
#include "registers/register_display_style.hpp"
#include "windows/debugger_frame_window.hpp"

#include <icanvas.hpp>
#include <icolor.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DebuggeeThread;
class IMenu;
class IMenuBar;
class RegCnr;
class RegistersWindowSettings;
class SessionServices;

// One register group of the window.
struct RegPara {
  RegPara(uint32_t id, std::string name);
  ~RegPara();
  uint32_t groupId;
  std::string groupName;
  int active = 0;
  std::unique_ptr<RegCnr> container;
  // The container changed while its refresh was off.
  int refresh = 0;
  IColor nameColor;
  IColor valueColor;
};

class RegistersWindow : public DebuggerFrameWindow,
                        public ThreadRegistersWindow,
                        public RegisterStyleSource {
public:
  static constexpr unsigned long resourceId = 6000;
  static constexpr unsigned long clientId = 6001;
  static constexpr unsigned long windowsMenuId = 6300;
  static constexpr unsigned long helpMenuId = 6400;
  static constexpr unsigned long toolBarId = 6700;
  static constexpr unsigned long editValueId = 6601;
  static constexpr uint32_t maximumGroups = 10;

  // Made only by the thread's register hook; registers itself with THREAD.
  // SERVICES outlive it.
  RegistersWindow(SessionServices &services, DebuggeeThread &thread, int requestFinished,
                  RegistersWindowSettings *record);
  ~RegistersWindow() override;

  // The window the hook's first reply makes: at the registers settings'
  // rectangle, or at the kind's next place; the window list holds it until
  // it is discarded.
  static void open(SessionServices &services, DebuggeeThread &thread, int requestFinished,
                   RegistersWindowSettings *record);

  SessionServices &services() const { return services_; }
  DebuggeeThread &thread() const { return thread_; }
  ISplitCanvas &clientWindow() { return *client_; }
  IMenuBar *menuBar() const { return menuBar_.get(); }
  const std::vector<std::unique_ptr<RegPara>> &groups() const { return groups_; }
  uint32_t activeGroupCount() const { return activeGroupCount_; }
  const std::array<uint32_t, maximumGroups> &activeGroupIds() const { return activeGroupIds_; }
  uint32_t defaultGroupCount() const { return defaultGroupCount_; }
  int keepSplit() const { return keepSplit_; }
  int showsColumnTitles() const { return showColumnTitles_; }
  int styleChangeInProgress() const { return styleChangeInProgress_; }
  RegCnr *popupContainer() const { return popupContainer_; }
  void setPopupContainer(RegCnr *container) { popupContainer_ = container; }

  // ---- The group list ----
  RegCnr *findCnr(uint32_t groupId);
  RegCnr *firstCnr() const;
  void markForRefresh(const RegCnr &container);
  uint32_t NoOfActiveCnr();
  void showAllCnr(int show);
  void setCnrRefreshOff();
  void setCnrRefreshOn();
  void removeGroup(const RegPara &group);
  RegisterGroupOrdinal getOrdinalFromGroupId(uint32_t groupId) const;
  uint32_t getGroupFromOrdinal(RegisterGroupOrdinal ordinal) const;
  uint32_t displayPercentage(uint32_t groupId) const;
  void saveSplitPercent(RegistersWindowSettings &record);
  void showColumnTitles();
  void removeColumnTitles();
  // The frame's close request; true keeps the frame.
  bool closed();

  // ---- ThreadRegistersWindow ----
  void updateRegister(int requestFinished) override;
  void setDisplayPercentage() override;
  IFrameWindow &frame() override { return *this; }
  void discard() override;

  // ---- Display style, fonts and colours ----
  RegisterDisplayStyle &displaySettings() override;
  RegisterDisplayStyle getDefaultDisplaySettings() override;
  const std::string &getGroupName(RegisterGroupOrdinal ordinal) override;
  uint32_t groupCount() const override { return groupCount_; }
  IWindow *styleWindow() override { return this; }
  void UpdateDisplayStyle();
  void setDisplayStyle(const RegisterDisplayStyle &style);
  void resetDisplayToDefault();
  void setGroupColors(uint32_t groupId, const IColor &valueColor, const IColor &nameColor);
  void setContainersColors(const IColor &valueColor, const IColor &nameColor);
  void setContainersFont(const IFont &font);

  // ---- Commands and menus ----
  bool handleCommand(unsigned long commandId);
  bool handleMenuShow(IMenu &menu, unsigned long submenuId);

  // ---- The frame base's operations ----
  void saveWindowPlacement() override;
  void saveToProfile() override;
  void showToolBar(unsigned long style) override;
  void hideToolBar(unsigned long style, int update) override;
  // Only a tool bar that is shown is built again.
  void rebuildToolBar(unsigned long style);
  void changeToolBarStyle(unsigned long style) override { rebuildToolBar(style); }
  void turnFlyOverHelpOn() override;
  void turnFlyOverHelpOff(int update) override;
  void turnInfoAreaOn() override;
  void turnInfoAreaOff(int update) override;
  void setWindowFont(const IFont &font) override;
  // The settings the window's profile record holds: the session's frame
  // options, the window's placement, display state and split table.
  RegistersWindowSettings profileSettings();

private:
  class Handlers;
  void setParameters();
  void setTitle();
  void deleteAllCnr();
  // Opens the groups of the registers settings' split table in order, the
  // last with the hook's requestFinished 1.
  void openSplitGroups();
  bool isChecked(unsigned long item) const;
  void check(unsigned long item, bool on);
  void removeEmptyContainers();
  // Placement, split direction, the first container's font and colours,
  // column titles and keep-split into SETTINGS.
  void storeDisplayState(RegistersWindowSettings &settings);
  // The session's registers settings (none before the session start).
  RegistersWindowSettings *sessionSettings() const;
  bool pending() const;

  SessionServices &services_;
  RegTK regTK_{services_};
  DebuggeeThread &thread_;
  std::unique_ptr<ISplitCanvas> client_;
  uint32_t groupCount_ = 0;
  uint32_t defaultGroupCount_ = 0;
  std::array<uint32_t, maximumGroups> defaultGroupIds_{};
  uint32_t activeGroupCount_ = 0;
  std::array<uint32_t, maximumGroups> activeGroupIds_{};
  std::unique_ptr<IMenuBar> menuBar_;
  int styleChangeInProgress_ = 0;
  int showColumnTitles_ = 0;
  int keepSplit_ = 0;
  std::vector<std::unique_ptr<RegPara>> groups_;
  RegCnr *popupContainer_ = nullptr;
  std::unique_ptr<Handlers> handlers_;
  bool closing_ = false;
};

// Every thread's registers come through a ThreadRegHook made with SERVICES,
// which outlive every thread; its window is a RegistersWindow.
void installRegisterHooks(SessionServices &services);
