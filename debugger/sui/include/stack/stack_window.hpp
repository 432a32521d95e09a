// StackWindow: the call stack of one debuggee thread. Its client is a
// StackContainer; it answers the close request, the menu, tool-bar and
// pop-up commands and the opening of its submenus.
#pragma once

#include "stack/stack_container.hpp"
#include "windows/data_window_frame.hpp"
#include "windows/debugger_frame_window.hpp"

#include <cstdint>
#include <memory>

class DebuggeeThread;
class IMenu;
class IMenuBar;
class SessionServices;
class StackProfileRecord;
class StackWindowSettings;

class StackWindow : public DebuggerFrameWindow {
public:
  static constexpr unsigned long resourceId = 4000;
  static constexpr unsigned long windowsMenuId = 4300;
  static constexpr unsigned long helpMenuId = 4400;
  static constexpr unsigned long toolBarId = 4700;
  static constexpr unsigned long closeStackEvent = 1071;

  // The window of THREADID, with SETTINGS' display word; RECT (none: the
  // kind's next place) is where a restored window stood. SERVICES outlive it.
  StackWindow(SessionServices &services, uint32_t threadId, const StackWindowSettings &settings,
              IWindow *owner, const IRectangle *rect = nullptr);
  ~StackWindow() override;

  SessionServices &services() const { return services_; }
  uint32_t threadId() const { return threadId_; }
  uint32_t displayWord() const { return displayWord_; }
  StackContainer &container() { return *container_; }
  IMenuBar *menuBar() const { return menuBar_.get(); }
  // A window opened at the kind's place widens to show every column whole,
  // as far as the screen allows.
  void widenToColumns();

  // Always handled: the thread's stack manager deletes the window once the
  // engine reports the stack closed.
  bool handleClose();
  // True for the window's own commands (also when they only beeped).
  bool handleCommand(unsigned long commandId);
  bool handleMenuShow(IMenu &menu, unsigned long submenuId);
  bool handleMenuEnd(IMenu &menu, unsigned long submenuId);

  // Command 4202: the options dialog; accepted, the window takes its
  // columns and row order.
  void openOptionsDialog();
  // Command 4601: the cursored entry's source in a program view of the
  // window's thread.
  void showEntrySource();
  // The thread the entries' sources are shown in (its stack manager's).
  void setThread(DebuggeeThread *thread) { thread_ = thread; }
  void setBreakpointAtReturn();
  void openEntryStorage();
  void restoreDefaultSettings();

  void showToolBar(unsigned long style) override;
  void hideToolBar(unsigned long style, int update) override;
  void turnFlyOverHelpOn() override;
  void turnFlyOverHelpOff(int update) override;
  void turnInfoAreaOn() override;
  void turnInfoAreaOff(int update) override;
  void setWindowFont(const IFont &font) override;
  bool fontChosen() const { return fontChosen_; }
  // The window's profile record: the stack settings with the window's
  // display word, font, colours, restore rectangle and frame state.
  std::unique_ptr<StackProfileRecord> profileRecord();

private:
  bool isChecked(unsigned long item) const;
  void check(unsigned long item, bool on);
  void setDisplayBit(uint32_t bit, bool on);
  StackWindowSettings *settings() const;
  bool pending() const;

  SessionServices &services_;
  const uint32_t threadId_;
  DebuggeeThread *thread_ = nullptr;
  uint32_t displayWord_;
  bool fontChosen_ = false;
  std::unique_ptr<StackContainer> container_;
  std::unique_ptr<IMenuBar> menuBar_;
  std::unique_ptr<DataWindowHandlers<StackWindow>> handlers_;
};
