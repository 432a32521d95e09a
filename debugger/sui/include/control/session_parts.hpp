// Objects the control object owns that other parts of the program build:
// the dialog manager, the engine features and the
// integration with the project manager, and the start-up logo.
#pragma once

#include "dialog_manager.hpp"
#include "engine_features.hpp"
#include "help_viewer.hpp"
#include "settings/settings_manager.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IWindow;

class ControlObjectWindow;

// The one way to the project manager's integration library: keeps each
// program view's project and help menus and forwards the views' commands.
// Every operation does nothing while the library is not enabled. The program's
// is a ProjectIntegration; the control object is handed it by its part maker.
class Integration {
public:
  virtual ~Integration() = default;
  virtual bool isEnabled() const = 0;
  // Enabled, and the control object's language kind was 1 or 2 at start.
  virtual bool isBrowserAvailable() const = 0;
  // The project and help menus of the program view OWNER.
  virtual void createMenus(IWindow *owner) = 0;
  virtual void destroyMenus(IWindow *owner) = 0;
  // Told when the project submenu opens; nothing is done with either.
  void pendingHook(IWindow *) {}
  void selectionHook(IWindow *, const std::string &) {}
  // Project-manager action ID (9000-9096) on FILENAME, through OWNER's
  // project menu; nothing when OWNER has none.
  virtual void launchAction(IWindow *owner, unsigned long id, const std::string &fileName) = 0;
  // Help item ID (2806-2902) through OWNER's help menu.
  virtual void launchHelp(IWindow *owner, unsigned long id) = 0;
  // The project's editor opens FILENAME at LINE.
  virtual void editFile(const std::string &fileName, int32_t line) = 0;
  virtual void openProjectWindow() = 0;
  // Class-browser command ID (2943-2948) on TEXT (the class name of 2943
  // and 2944); the browser starts on first use.
  virtual void browse(unsigned long id, const std::string &text) = 0;
  // Index help on TEXT; an information box when the library has none.
  virtual void showIndexHelp(const std::string &text) = 0;
  // The integration library's product information over OWNER; answers 1.
  virtual int showProductInformation(IWindow *owner, uint16_t mode) = 0;
};

// The integration through the project manager's library: decides at start
// whether integration is on and starts the class browser on first use.
class ProjectIntegration final : public Integration {
public:
  static constexpr std::size_t menuTableSize = 100;
  struct MenuEntry {
    uint32_t projectMenu = 0;
    uint32_t helpMenu = 0;
    uint32_t owner = 0; // 0: the entry is free
    char fileFilter[8] = {};
  };

  // CONTROL is required: without one the program stops with an assertion.
  explicit ProjectIntegration(ControlObjectWindow *control);
  ~ProjectIntegration() override;
  ProjectIntegration(const ProjectIntegration &) = delete;
  ProjectIntegration &operator=(const ProjectIntegration &) = delete;
  bool isEnabled() const override;
  bool isBrowserAvailable() const override;
  void createMenus(IWindow *owner) override;
  void destroyMenus(IWindow *owner) override;
  void launchAction(IWindow *owner, unsigned long id, const std::string &fileName) override;
  void launchHelp(IWindow *owner, unsigned long id) override;
  void editFile(const std::string &fileName, int32_t line) override;
  void openProjectWindow() override;
  void browse(unsigned long id, const std::string &text) override;
  void showIndexHelp(const std::string &text) override;
  int showProductInformation(IWindow *owner, uint16_t mode) override;

  const std::string &projectName() const { return projectName_; }
  uint32_t browserHandle() const { return browserHandle_; }
  const MenuEntry &menuEntry(std::size_t index) const { return menuTable_[index]; }

private:
  MenuEntry *entryOf(IWindow *owner);

  int32_t enabled_ = 0;
  int32_t browserAvailable_ = 0;
  std::string projectName_;
  uint32_t browserHandle_ = 0;
  std::array<MenuEntry, menuTableSize> menuTable_{};
  ControlObjectWindow *control_ = nullptr;
};

// One line of the integration trace: written to "DBGINTG.OUT" of the
// configuration folder while "DBGINTG.TXT" exists there (looked for once per
// run); the run's first line replaces the old contents.
void traceIntegration(const std::string &message);
// A new run of the trace: the existence check and the first write again.
void restartIntegrationTrace();

// The product information shown as the logo while the control object starts,
// over OWNER; the built-in one closes itself after two seconds.
class StartupLogo {
public:
  explicit StartupLogo(IWindow *owner);
  ~StartupLogo() = default;
  StartupLogo(const StartupLogo &) = delete;
  StartupLogo &operator=(const StartupLogo &) = delete;
};
