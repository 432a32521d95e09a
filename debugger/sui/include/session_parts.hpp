// Objects the control object owns that other parts of the program build:
// the dialog manager, the engine features and the
// integration with the project manager, and the start-up logo.
#pragma once

#include "dialog_manager.hpp"
#include "engine_capabilities.hpp"
#include "settings/settings_manager.hpp"

#include <cstdint>
#include <memory>
#include <string>

class DataRepresentations;
class IWindow;

class EngineFeatures : public EngineCapabilities {
public:
  // Takes the capability snapshot; the representation model comes later.
  EngineFeatures();
  ~EngineFeatures();
  EngineFeatures(const EngineFeatures &) = delete;
  EngineFeatures &operator=(const EngineFeatures &) = delete;
  // Asks the sixteen snapshot queries (line, entry, address, watch and load
  // breakpoints, step kinds 2, 3, 1 and 4, run to and jump to a location,
  // halt, restart, exception filtering, load, attach) and keeps their
  // answers, the first in bit 0.
  void takeCapabilitySnapshot();
  uint16_t capabilitySnapshot() const { return snapshot_; }
  // The data-representation model, made on the first call and kept.
  DataRepresentations *dataRepresentations();

private:
  std::unique_ptr<DataRepresentations> dataRepresentations_;
  uint16_t snapshot_ = 0;
};

class Integration {
public:
  Integration();
  ~Integration();
  bool isEnabled() const;
  // Enabled, and the control object's language kind is 1 or 2.
  bool hasLanguageMenus() const;
  // The integration library builds its project menu into submenu 2940 of
  // FRAME.
  void createWindowMenus(IWindow *frame);
  // Told when the project submenu opens; nothing is done with either.
  void pendingHook(IWindow *) {}
  void selectionHook(IWindow *, const std::string &) {}
  // Project-manager action ID (9000-9096) on FILENAME, through OWNER's
  // project menu; nothing when OWNER has none.
  void launchAction(IWindow *owner, unsigned long id, const std::string &fileName);
  // Help item ID (2806-2902) through OWNER's help menu.
  void launchHelp(IWindow *owner, unsigned long id);
  // The project's editor opens FILENAME at LINE.
  void editFile(const std::string &fileName, int32_t line);
  void openProjectWindow();
  // Class-browser command ID (2943-2948) on TEXT (the class name of 2943
  // and 2944); the browser starts on first use.
  void browse(unsigned long id, const std::string &text);
  // Index help on TEXT; an information box when the library has none.
  void showIndexHelp(const std::string &text);
};

// The tutorial in the help viewer; 0 when the viewer could not be started.
int launchHelpViewer(DialogManager *manager);

// The product information shown as the start-up logo, and removed again.
void showStartupLogo();
void removeStartupLogo();
