// The frame base of the debugger's primary windows.
#include "windows/debugger_frame_window.hpp"

#include "bindings/info_tk.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"

#include <helpmgr.hpp>
#include <iflyover.hpp>
#include <iinfoarea.hpp>
#include <imenu.hpp>
#include <imenu_handler.hpp>
#include <istddlg.hpp>
#include <itoolbar.hpp>
#include <orxdunf1.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string titleText(unsigned long titleId) { return resourceText(static_cast<int>(titleId)); }

// Without a settings manager the cascade counts as off.
int cascadeOn(const SessionServices &services) {
  SettingsManager *settings = services.settingsManager();
  return settings != nullptr && settings->generalSettings(true).option04() != 0;
}

// Slot 0 is the record's own rectangle, and each further slot shifts both corners by one step.
// With x1 = 10, x2 = 410 and a horizontal step of 20, slot 3 runs from 70 to 470.
IRectangle cascadeRect(const CascadeRecord &record, int slot) {
  return IRectangle(
      IPoint(record.x1 + slot * record.horizontalStep, record.y1 + slot * record.verticalStep),
      IPoint(record.x2 + slot * record.horizontalStep, record.y2 + slot * record.verticalStep));
}

} // namespace

// A null rectangle asks for a cascade position, so the empty one given to the base is replaced by
// defaultCascadePosition(). A given rectangle is kept, and the window only claims the slot it
// happens to lie on.
DebuggerFrameWindow::DebuggerFrameWindow(SessionServices &services, unsigned long id,
                                         const IRectangle *rectangle, unsigned long style,
                                         unsigned long titleId, CascadeRecord &cascade,
                                         unsigned long windowsMenu, unsigned long languageMenu,
                                         IWindow *owner)
    : IFrameWindow(id, IWindow::desktopWindow(), owner,
                   rectangle != nullptr ? *rectangle : IRectangle(), style,
                   titleText(titleId).c_str()),
      cascadeTable(&cascade), windowsMenuId(windowsMenu), languageMenuId(languageMenu),
      frameServices_(services) {
  toolBarButtons.reserve(100);
  if (rectangle == nullptr)
    defaultCascadePosition();
  else
    takeCascadeSlot(*rectangle);
  finishConstruction();
}

DebuggerFrameWindow::DebuggerFrameWindow(SessionServices &services, unsigned long id,
                                         const IRectangle &rectangle, unsigned long style,
                                         unsigned long titleId, unsigned long windowsMenu,
                                         unsigned long languageMenu)
    : IFrameWindow(id, IWindow::desktopWindow(), nullptr, rectangle, style,
                   titleText(titleId).c_str()),
      windowsMenuId(windowsMenu), languageMenuId(languageMenu), frameServices_(services) {
  toolBarButtons.reserve(100);
  finishConstruction();
}

void DebuggerFrameWindow::finishConstruction() {
  // The title given at construction becomes the object part, so windowMenuText() has a text before
  // setTitleParts() is first called.
  objectText_ = title();
  frameServices_.registerWindow(this);
}

DebuggerFrameWindow::~DebuggerFrameWindow() {
  // The fly-over handler goes first, because it holds plain pointers to the fly text and the info
  // area. The button pointers are cleared before the tool bar deletes the buttons they point to.
  disableFlyOverHelp(0);
  runButton = haltButton = nullptr;
  toolBar_.reset();
  releaseCascadeSlot();
  frameServices_.unregisterWindow(this);
  toolBarButtons.clear();
  infoArea_.reset();
}

// The listed bitmaps have a counterpart numbered 100 higher, which is used instead. 26000 becomes
// 26100, while 26001 is not listed and stays as it is.
unsigned long DebuggerFrameWindow::toolBarBitmapId(unsigned long bitmapId) {
  static constexpr unsigned long twins[] = {26000, 26002, 26004, 26006, 26008, 26010, 26011, 26012,
                                            26013, 26014, 26015, 26017, 26020, 26021, 26022, 26023,
                                            26024, 26025, 26026, 26027, 26028, 26030, 26031, 26035};
  return std::find(std::begin(twins), std::end(twins), bitmapId) != std::end(twins) ? bitmapId + 100
                                                                                    : bitmapId;
}

// Only style 0 gets buttons; other styles are ignored. The first button creates the tool bar.
void DebuggerFrameWindow::addToolBarButton(unsigned long toolBarId, unsigned long style,
                                           unsigned long commandId, unsigned long bitmapId,
                                           unsigned long partnerCommandId,
                                           unsigned long partnerBitmapId) {
  if (style != 0)
    return;
  if (!toolBar_) {
    toolBar_ = std::make_unique<IToolBar>(toolBarId, this);
    // Fly-over help asked for before there was a tool bar was only noted by enableFlyOverHelp(),
    // so it is started now.
    if (flyOverHelpWanted != 0)
      enableFlyOverHelp(flyTextId);
  }
  auto make = [this](unsigned long command, unsigned long bitmap) {
    auto *button = new IToolBarButton(command, toolBar_.get(), toolBarBitmapId(bitmap));
    toolBar_->addAsLast(button); // the tool bar owns its buttons
    if (const IDynamicLinkLibrary *library = frameServices_.resourceLibrary())
      button->setBitmap(toolBarBitmapId(bitmap), *library);
    return button;
  };
  if (partnerCommandId != 0) {
    // The partner is made first and so stands before the main button. A halt partner starts
    // disabled and stays out of toolBarButtons, so it is reached only through haltButton.
    IToolBarButton *partner = make(partnerCommandId, partnerBitmapId);
    if (partnerBitmapId == haltBitmap) {
      haltButton = partner;
      haltButton->disable();
    } else {
      toolBarButtons.push_back(partner);
    }
  }
  IToolBarButton *button = make(commandId, bitmapId);
  // The run button also stays out of toolBarButtons. enableToolBarButton() and
  // disableToolBarButton() therefore don't find it by its command id; only the calls for all
  // buttons change it.
  if (bitmapId == runBitmap)
    runButton = button;
  else
    toolBarButtons.push_back(button);
}

void DebuggerFrameWindow::disableToolBarButton(unsigned long commandId) {
  if (!toolBar_)
    return;
  // Only the first button with this command changes, and an unknown command does nothing.
  for (IToolBarButton *button : toolBarButtons)
    if (button->commandId() == commandId) {
      button->disable();
      return;
    }
}

void DebuggerFrameWindow::enableToolBarButton(unsigned long commandId) {
  if (!toolBar_)
    return;
  for (IToolBarButton *button : toolBarButtons)
    if (button->commandId() == commandId) {
      button->enable();
      return;
    }
}

void DebuggerFrameWindow::removeToolBar(unsigned long style) {
  if (style != 0 || !toolBar_)
    return;
  clearToolBarButtons();
  // Zero keeps the wish for fly-over help, so a tool bar built later gets it again.
  disableFlyOverHelp(0);
  runButton = haltButton = nullptr;
  toolBar_.reset();
}

void DebuggerFrameWindow::changeToolBarStyle(unsigned long style) {
  // The other style is hidden before the new one is shown: 0 hides 1, and any other value hides 0.
  hideToolBar(style == 0 ? 1 : 0, 1);
  showToolBar(style);
}

// A nonzero flag enables the buttons before the layout; updateToolBar() is the counterpart that
// disables them.
void DebuggerFrameWindow::refreshToolBar(int flag) {
  if (!toolBar_)
    return;
  if (flag != 0)
    enableAllToolBarButtons();
  toolBar_->layOutButtons();
}

void DebuggerFrameWindow::updateToolBar(int flag) {
  if (!toolBar_)
    return;
  if (flag != 0)
    disableAllToolBarButtons();
  layOutExtensions();
  toolBar_->layOutButtons();
}

// Halt is enabled last because disableAllToolBarButtons() also disables it. With a zero flag only
// the halt button changes.
void DebuggerFrameWindow::setToolBarRunning(int flag) {
  if (!toolBar_)
    return;
  if (flag != 0)
    disableAllToolBarButtons();
  if (haltButton != nullptr)
    haltButton->enable();
}

// The mirror of setToolBarRunning(): enabling all buttons also enables halt, so halt must be
// disabled afterwards.
void DebuggerFrameWindow::setToolBarStopped(int flag) {
  if (!toolBar_)
    return;
  if (flag != 0)
    enableAllToolBarButtons();
  if (haltButton != nullptr)
    haltButton->disable();
}

void DebuggerFrameWindow::disableAllToolBarButtons() {
  if (!toolBar_)
    return;
  for (IToolBarButton *button : toolBarButtons)
    button->disable();
  if (runButton != nullptr)
    runButton->disable();
  if (haltButton != nullptr)
    haltButton->disable();
}

void DebuggerFrameWindow::enableAllToolBarButtons() {
  if (!toolBar_)
    return;
  for (IToolBarButton *button : toolBarButtons)
    button->enable();
  if (runButton != nullptr)
    runButton->enable();
  if (haltButton != nullptr)
    haltButton->enable();
}

// An info area that already exists is kept, even when another id is asked for.
void DebuggerFrameWindow::showInfoArea(unsigned long id) {
  if (infoArea_)
    return;
  // The fly-over handler receives the info area pointer when it is built, so it must be taken down
  // and built again to use the new area.
  const bool hadFlyOver = flyOverHandler_ != nullptr;
  if (hadFlyOver)
    disableFlyOverHelp(0);
  infoAreaId = id;
  infoArea_ = std::make_unique<IInfoArea>(this, frameServices_.resourceLibrary(), id);
  infoArea_->setStringTableOffset(infoAreaTextOffset);
  infoArea_->setInactiveText(frameServices_.eventText().c_str());
  if (hadFlyOver)
    enableFlyOverHelp(flyTextId);
}

void DebuggerFrameWindow::showEventText(const std::string &text) {
  if (infoArea_)
    infoArea_->setInactiveText(text.c_str());
}

void DebuggerFrameWindow::hideInfoArea() {
  if (!infoArea_)
    return;
  // The handler still points to the info area and must be gone before the area is deleted. It is
  // then rebuilt with a null info area.
  const bool hadFlyOver = flyOverHandler_ != nullptr;
  if (hadFlyOver)
    disableFlyOverHelp(0);
  infoArea_.reset();
  if (hadFlyOver)
    enableFlyOverHelp(flyTextId);
}

// The id and the wish are stored even when nothing can start yet; addToolBarButton() picks them up
// with the first button. If a handler is already running, a new id takes effect only when it is
// next rebuilt.
void DebuggerFrameWindow::enableFlyOverHelp(unsigned long id) {
  flyTextId = id;
  flyOverHelpWanted = 1;
  if (!toolBar_ || flyOverHandler_)
    return;
  flyText_.reset();
  flyText_ = std::make_unique<IFlyText>(id, this);
  flyOverHandler_ = std::make_unique<IFlyOverHelpHandler>(flyText_.get(), infoArea_.get());
  flyOverHandler_->setInitialDelayTime(100)
      .setDelayTime(100)
      .setLongStringTableOffset(infoAreaTextOffset)
      .setFlyTextStringTableOffset(flyTextOffset)
      .setResourceLibrary(frameServices_.resourceLibrary())
      .handleEventsFor(this);
}

// Zero suspends the help and leaves flyOverHelpWanted alone, as the rebuilds need; nonzero also
// drops the wish. The handler goes before the fly text it points to.
void DebuggerFrameWindow::disableFlyOverHelp(int clearFlag) {
  if (clearFlag != 0)
    flyOverHelpWanted = 0;
  if (flyOverHandler_) {
    flyOverHandler_->stopHandlingEventsFor(this);
    flyOverHandler_.reset();
  }
  flyText_.reset();
}

// Returns 1 when the submenu is the windows or language menu, and 0 lets the caller look further.
// clearDynamicMenu() takes the same items out again and must know the same ids.
int DebuggerFrameWindow::fillDynamicMenu(IMenu &menu, unsigned long submenuId) {
  if (submenuId == windowsMenuId) {
    frameServices_.addWindowMenuItems(menu, submenuId);
    return 1;
  }
  if (submenuId == languageMenuId) {
    frameServices_.addLanguageMenuItems(menu, submenuId);
    return 1;
  }
  return 0;
}

int DebuggerFrameWindow::clearDynamicMenu(IMenu &menu, unsigned long submenuId) {
  if (submenuId == windowsMenuId) {
    frameServices_.removeWindowMenuItems(menu, submenuId);
    return 1;
  }
  if (submenuId == languageMenuId) {
    frameServices_.removeLanguageMenuItems(menu);
    return 1;
  }
  return 0;
}

// Applies to HTML help only; otherwise the menu stays as it was. The full submenu is put in first,
// then the items without a help page are deleted. Without a help file name no page can be looked
// up, and the full submenu remains.
void DebuggerFrameWindow::buildHelpMenu(IMenu &menu, unsigned long helpSubmenuId) {
  HelpManager &help = helpSupport(this).helpManager();
  if (!help.isHtmlHelp())
    return;
  menu.replaceSubmenu(helpSubmenuId, 9500);
  const std::string fileName = InfoTK(frameServices_).helpFileName();
  if (fileName.empty())
    return;
  auto drop = [&](unsigned long item) {
    if (!help.isHelpPageAvailable(static_cast<unsigned>(item), fileName.c_str()) &&
        menu.hasItem(item))
      menu.deleteItem(item);
  };
  for (unsigned long item : {9501, 9502, 9503, 9504, 9506, 9507, 9509})
    drop(item);
  std::string prefix = getFilenamePrefix(0) != nullptr ? getFilenamePrefix(0) : "";
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // These two items need the prefix ZJV as well as a help page. The prefix was put in upper case,
  // so zjv matches too; with any other prefix they are deleted without looking for a page.
  for (unsigned long item : {9505, 9508}) {
    if (prefix != "ZJV") {
      if (menu.hasItem(item))
        menu.deleteItem(item);
    } else {
      drop(item);
    }
  }
}

int DebuggerFrameWindow::handleSharedCommand(ICommandEvent &event) {
  return handleSharedCommand(event.commandId());
}

// The id ranges are inclusive and are turned into indexes from 0: 926 to 945 give windows 0 to 19,
// and 901 to 911 give languages 0 to 10. The result 0 tells the caller that the command is not a
// shared one.
int DebuggerFrameWindow::handleSharedCommand(unsigned long id) {
  if (id >= 926 && id <= 945) {
    frameServices_.activateWindowByIndex(static_cast<int>(id - 926));
    return 1;
  }
  if (id >= 901 && id <= 911) {
    frameServices_.chooseLanguage(static_cast<int>(id - 901), this);
    return 1;
  }
  if (id >= 9501 && id <= 9509) {
    // Without a resource library no help is shown, yet the command still counts as handled.
    if (const IDynamicLinkLibrary *library = frameServices_.resourceLibrary())
      helpSupport(this).helpManager().show(static_cast<unsigned>(id), *library);
    return 1;
  }
  if (id == 9510) {
    frameServices_.openProductInformation(this, 1);
    return 1;
  }
  return 0;
}

// Without a help file the help notice says where the help is.
bool DebuggerFrameWindow::helpShown() { return helpOrNotice(frameServices(), this); }

void DebuggerFrameWindow::showHelpIndex() {
  if (helpShown())
    helpSupport(this).helpManager().showHelpIndex();
}
void DebuggerFrameWindow::showGeneralHelp() {
  if (helpShown())
    helpSupport(this).helpManager().showGeneralHelp();
}
void DebuggerFrameWindow::showUsingHelp() {
  if (helpShown())
    helpSupport(this).helpManager().showUsingHelp();
}

// The caller's font is both the starting choice and the result. On cancel it stays unchanged and
// no window gets a new font.
void DebuggerFrameWindow::chooseFont(IWindow *owner, IFont &font, int allWindows,
                                     unsigned long dialogStyle) {
  // Reopened on the refused choice; the font changes only when accepted.
  IFont chosen = font;
  for (;;) {
    IFontDialog dialog(IWindow::desktopWindow(), owner, chosen, dialogStyle);
    if (!dialog.pressedOK())
      return;
    // A size of 72 is accepted; 73 beeps and brings the dialog up again.
    if (chosen.pointSize() > 72) {
      beep();
      continue;
    }
    font = chosen;
    break;
  }
  if (allWindows != 0)
    frameServices_.setFontForAllWindows(font);
  else
    setWindowFont(font);
}

void DebuggerFrameWindow::restoreRect(IRectangle &rectangle, int &maximized, int &minimized) const {
  maximized = isMaximized() ? 1 : 0;
  minimized = isMinimized() ? 1 : 0;
  // A maximized or minimized window reports the rectangle it would return to, not the one it fills
  // now.
  rectangle = (maximized != 0 || minimized != 0) ? IFrameWindow::restoreRect() : rect();
}

// With the cascade off the window goes to slot 0 without being recorded, so several windows can
// share that place. With it on, the first free slot is taken and recorded.
void DebuggerFrameWindow::defaultCascadePosition() {
  if (cascadeTable == nullptr)
    return;
  CascadeRecord &record = *cascadeTable;
  int slot = 0;
  if (cascadeOn(frameServices_) != 0) {
    // This is the result when all 16 slots are taken: the window goes to slot 15 and replaces the
    // entry there.
    slot = 15;
    for (int i = 0; i < 16; ++i)
      if (record.slots[i] == nullptr) {
        slot = i;
        break;
      }
    record.slots[slot] = this;
  }
  moveSizeTo(cascadeRect(record, slot));
}

// The window is not moved; it is only recorded in the first slot whose place it nearly matches,
// whatever that slot held before. The cascade setting is not consulted.
void DebuggerFrameWindow::takeCascadeSlot(const IRectangle &r) {
  if (cascadeTable == nullptr)
    return;
  for (int i = 0; i < 16; ++i) {
    const IRectangle c = cascadeRect(*cascadeTable, i);
    // The distances of the left edge and of the maximum y are added up and must stay below 20.
    // Offsets of 12 and 7 match, 12 and 8 do not.
    if (std::labs(r.minPoint().x() - c.minPoint().x()) +
            std::labs(r.maxPoint().y() - c.maxPoint().y()) <
        20) {
      cascadeTable->slots[i] = this;
      return;
    }
  }
}

// A window whose slot was given to another one finds no entry and changes nothing.
void DebuggerFrameWindow::releaseCascadeSlot() {
  if (cascadeTable == nullptr)
    return;
  for (IWindow *&slot : cascadeTable->slots)
    if (slot == this) {
      slot = nullptr;
      return;
    }
}

// Only the record changes, no window is moved. Windows other than the given one lose their entry,
// and cascadeSlot() then returns -1 for them.
void DebuggerFrameWindow::resetCascade(IWindow *window, CascadeRecord &cascade) {
  cascade.slots.fill(nullptr);
  cascade.slots[0] = window;
}

int DebuggerFrameWindow::cascadeSlot() const {
  if (cascadeTable == nullptr)
    return -1;
  for (int i = 0; i < 16; ++i)
    if (cascadeTable->slots[i] == this)
      return i;
  return -1;
}

void DebuggerFrameWindow::setTitleParts(const std::string &objectText, const std::string &viewText,
                                        const std::string &viewNumber) {
  objectText_ = objectText;
  viewText_ = viewText;
  viewNumber_ = viewNumber;
  // The title bar uses the same text as windowMenuText(), so the two agree after each change of
  // the parts.
  setTitle(windowMenuText().c_str());
}

// The parts main.c, Source and 2 give "main.c - Source : 2". An empty view text is left out
// together with its dash, and a number that is empty or "0" together with its colon.
std::string DebuggerFrameWindow::windowMenuText() const {
  std::string text = objectText_;
  if (!viewText_.empty())
    text += " - " + viewText_;
  if (viewNumber_ != "0" && !viewNumber_.empty())
    text += " : " + viewNumber_;
  return text;
}
