// Objects the control object owns that other parts of the program build:
// the dialog manager, the engine features and the
// integration with the project manager, and the start-up logo.
#pragma once

#include "control/help_viewer.hpp"
#include "dialogs/dialog_manager.hpp"
#include "services/engine_features.hpp"
#include "services/integration.hpp"
#include "settings/settings_manager.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IWindow;

class ControlObjectWindow;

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
