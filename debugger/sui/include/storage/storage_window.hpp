// StorageWindow: one storage view of a debuggee process. Its client is a
// StorageContainer; it owns how the view is shown (display style, unit,
// units per line, window options, font and colours) and writes new choices
// into the stored storage settings, which later storage windows start from.
// The window never deletes its view: closing asks the control object, and
// the storage manager deletes the window when the change list reports it.
#pragma once

#include "storage/storage_container.hpp"
#include "storage/storage_manager.hpp"
#include "windows/data_window_frame.hpp"
#include "windows/debugger_frame_window.hpp"

#include <cstdint>
#include <memory>
#include <string>

class DebuggeeProcess;
class DialogManager;
class IAccelerator;
class IMenu;
class IMenuBar;
class StorageProfileRecord;
class StorageWindowSettings;

class StorageWindow : public DebuggerFrameWindow,
                      public StorageManagedWindow,
                      public StorageContainerOwner {
public:
  static constexpr unsigned long resourceId = 7000;
  static constexpr unsigned long windowsMenuId = 7300;
  static constexpr unsigned long helpMenuId = 7400;
  static constexpr unsigned long toolBarId = 7700;
  static constexpr unsigned long closeStorageEvent = 1072;
  // Shown in the session window while a display style is sent.
  static constexpr unsigned long busyText = 17124;

  // The window of PROCESS's storage view STORAGEID. A profile record is not
  // read yet: the window starts from the stored storage settings.
  StorageWindow(DebuggeeProcess &process, uint16_t storageId, const StorageProfileRecord *record);
  ~StorageWindow() override;

  uint16_t storageId() const { return container_->storageId(); }
  DebuggeeProcess &process() const { return process_; }
  StorageContainer &container() const { return *container_; }
  IMenuBar *menuBar() const { return menuBar_.get(); }
  bool isConstructing() const override { return constructing_; }
  bool fontChosen() const override { return fontChosen_; }

  // Always handled: the frame stays until the engine has deleted the view.
  bool handleClose();
  // True for the window's own commands (also when they only beeped).
  bool handleCommand(unsigned long commandId);
  bool handleMenuShow(IMenu &menu, unsigned long submenuId);
  bool handleMenuEnd(IMenu &menu, unsigned long submenuId);

  void setTitleText(const std::string &text) override;
  void focusContainer();
  void openSettingsDialog();
  void openExpressionDialog();
  // STYLE into the stored settings; a style other than the view's is sent
  // with its default units per line.
  void setDisplayStyle(uint8_t style);
  // Sends SETTINGS' style, unit and units per line, the view keeping its top
  // line; true when refused (by the engine, a pending request or a failure).
  bool changeDisplayStyle(const StorageWindowSettings &settings);
  // The settings dialog's OK: true when refused.
  bool applySettings(const StorageWindowSettings &settings);
  // The expression dialog's OK: true when not done.
  bool applyExpression();
  void restoreDefaultSettings();
  // The rectangle the next storage window opens at.
  static void rememberWindowRect(const IRectangle &rect);
  // Every process's storage manager makes its windows as StorageWindows.
  static void install();

  // ---- Frame base ----
  void showToolBar(unsigned long style) override;
  void hideToolBar(unsigned long style, int update) override;
  // Only while the tool bar is shown.
  void changeToolBarStyle(unsigned long style) override;
  void turnFlyOverHelpOn() override;
  void turnFlyOverHelpOff(int update) override;
  void turnInfoAreaOn() override;
  void turnInfoAreaOff(int update) override;
  void setWindowFont(const IFont &font) override;
  void saveWindowPlacement() override;

  // ---- What the storage manager asks ----
  void applyChange(uint16_t id, uint16_t flags) override;
  void updateTitle(bool marker) override;
  void showAndFocus() override;
  // Hands the window's record in when the process keeps storage windows.
  void doProfile() override;
  // The window's profile record, filled from the live window.
  std::unique_ptr<StorageProfileRecord> profileRecord();
  void savePlacement() override { saveWindowPlacement(); }
  void applyFont(const IFont &font) override { setWindowFont(font); }
  void showFrame(bool show) override;
  void refreshToolBar(int flag) override { DebuggerFrameWindow::refreshToolBar(flag); }
  void updateToolBar(int flag) override { DebuggerFrameWindow::updateToolBar(flag); }
  void setTypedExpression(const std::string &text) override {
    container_->setTypedExpression(text);
  }

private:
  bool isChecked(unsigned long item) const;
  void check(unsigned long item, bool on);
  void applyLook(const StorageWindowSettings &settings);
  void makeContainer(const std::string &selectText);
  StorageWindowSettings *settings() const;
  bool pending() const;
  DialogManager *dialogManager() const;

  DebuggeeProcess &process_;
  bool constructing_ = true;
  bool fontChosen_ = false;
  std::unique_ptr<StorageContainer> container_;
  std::unique_ptr<IMenuBar> menuBar_;
  std::unique_ptr<IAccelerator> accelerator_;
  std::unique_ptr<DataWindowHandlers<StorageWindow>> handlers_;
};
