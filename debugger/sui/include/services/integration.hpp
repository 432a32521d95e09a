// The integration with the project manager, as the windows use it.
#pragma once

#include <cstdint>
#include <string>

class IWindow;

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
