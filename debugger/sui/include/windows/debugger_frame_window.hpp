// DebuggerFrameWindow: the base of every primary window of the debugger. It
// registers with the window list of the session services it is made with, takes a cascade slot of
// its kind, and keeps the mechanics of the tool bar (with the run button and
// its halt partner), the info area, fly-over help, the shared menus and the
// shared commands; each window kind supplies its buttons, ids and settings.
#pragma once

#include "services/help_support.hpp"

#include <ifont.hpp>
#include <iframe.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

class ICommandEvent;
class IFlyOverHelpHandler;
class IFlyText;
class IInfoArea;
class IMenu;
class IToolBar;
class IToolBarButton;
class SessionServices;

// One per window kind: where its new windows go and which slots are taken.
struct CascadeRecord {
  long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  long horizontalStep = 0;
  long verticalStep = 0;
  std::array<IWindow *, 16> slots{};
};

class DebuggerFrameWindow : public IFrameWindow {
public:
  static constexpr unsigned long runBitmap = 26000;
  static constexpr unsigned long haltBitmap = 26014;
  static constexpr unsigned long noMenuId = 268435455;
  static constexpr unsigned long infoAreaTextOffset = 45000;
  static constexpr unsigned long flyTextOffset = 30000;

  // Cascading form: without RECTANGLE the window goes to its kind's next
  // cascade position; with one it takes the slot it was restored near.
  DebuggerFrameWindow(SessionServices &services, unsigned long id, const IRectangle *rectangle,
                      unsigned long style, unsigned long titleId, CascadeRecord &cascade,
                      unsigned long windowsMenuId, unsigned long languageMenuId, IWindow *owner);
  // Fixed form (the session control window): no owner, no cascade.
  DebuggerFrameWindow(SessionServices &services, unsigned long id, const IRectangle &rectangle,
                      unsigned long style, unsigned long titleId, unsigned long windowsMenuId,
                      unsigned long languageMenuId);
  ~DebuggerFrameWindow() override;

  virtual void saveWindowPlacement() {}
  virtual void saveToProfile() {}
  virtual void removeToolBar(unsigned long style);
  virtual void showToolBar(unsigned long) {}
  virtual void hideToolBar(unsigned long, int) {}
  virtual void changeToolBarStyle(unsigned long style);
  // Lay the tool bar out again when there is one; with FLAG first every
  // button is enabled (refresh) or disabled (update). The update lays out the
  // frame's extension strips before the buttons.
  virtual void refreshToolBar(int flag);
  virtual void updateToolBar(int flag);
  virtual void setToolBarRunning(int flag);
  virtual void setToolBarStopped(int flag);
  virtual void turnFlyOverHelpOn() {}
  virtual void turnFlyOverHelpOff(int) {}
  virtual void turnInfoAreaOn() {}
  virtual void turnInfoAreaOff(int) {}
  virtual void disableAllToolBarButtons();
  virtual void enableAllToolBarButtons();
  virtual void setWindowFont(const IFont &font) = 0;

  static unsigned long toolBarBitmapId(unsigned long bitmapId);

  void addToolBarButton(unsigned long toolBarId, unsigned long style, unsigned long commandId,
                        unsigned long bitmapId, unsigned long partnerCommandId = 0,
                        unsigned long partnerBitmapId = 0);
  void disableToolBarButton(unsigned long commandId);
  void enableToolBarButton(unsigned long commandId);
  void clearToolBarButtons() { toolBarButtons.clear(); }

  void showInfoArea(unsigned long id);
  void hideInfoArea();
  // What happened last in the session: the info area's text while the
  // pointer is over nothing it describes (virtual so that a test can watch).
  virtual void showEventText(const std::string &text);
  void enableFlyOverHelp(unsigned long id);
  void disableFlyOverHelp(int clearFlag);

  int fillDynamicMenu(IMenu &menu, unsigned long submenuId);
  int clearDynamicMenu(IMenu &menu, unsigned long submenuId);
  void buildHelpMenu(IMenu &menu, unsigned long helpSubmenuId);
  int handleSharedCommand(ICommandEvent &event);
  int handleSharedCommand(unsigned long commandId);
  void showHelpIndex();
  void showGeneralHelp();
  void showUsingHelp();
  // Whether a help file is there for the help items; without one the help
  // notice is shown.
  bool helpShown();

  // Runs the font dialog until a font of at most 72 points is chosen or it
  // is cancelled; the choice goes to this window or to all windows.
  void chooseFont(IWindow *owner, IFont &font, int allWindows, unsigned long dialogStyle);
  void restoreRect(IRectangle &rectangle, int &maximized, int &minimized) const;

  void defaultCascadePosition();
  void takeCascadeSlot(const IRectangle &rectangle);
  void releaseCascadeSlot();
  static void resetCascade(IWindow *window, CascadeRecord &cascade);
  // The index of the slot this window holds, or -1.
  int cascadeSlot() const;

  // The title's three parts: the Windows menu shows them.
  void setTitleParts(const std::string &objectText, const std::string &viewText = "",
                     const std::string &viewNumber = "0");
  std::string windowMenuText() const;

  IToolBar *toolBar() const { return toolBar_.get(); }
  IInfoArea *infoArea() const { return infoArea_.get(); }
  IFlyText *flyText() const { return flyText_.get(); }
  IFlyOverHelpHandler *flyOverHandler() const { return flyOverHandler_.get(); }
  IToolBarButton *runButton = nullptr;
  IToolBarButton *haltButton = nullptr;
  unsigned long infoAreaId = 0;
  unsigned long flyTextId = 0;
  int flyOverHelpWanted = 0;
  std::vector<IToolBarButton *> toolBarButtons;
  CascadeRecord *cascadeTable = nullptr;
  unsigned long windowsMenuId = 0;
  unsigned long languageMenuId = noMenuId;

  // The session services it was made with.
  SessionServices &frameServices() const { return frameServices_; }

private:
  void finishConstruction();

  SessionServices &frameServices_;
  HelpSupportHandler help_{frameServices_, this};
  std::unique_ptr<IInfoArea> infoArea_;
  std::unique_ptr<IToolBar> toolBar_;
  std::unique_ptr<IFlyText> flyText_;
  std::unique_ptr<IFlyOverHelpHandler> flyOverHandler_;
  std::string objectText_, viewText_, viewNumber_ = "0";
};
