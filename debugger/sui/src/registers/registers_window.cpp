// The registers window: its groups, their containers in the split client
// window, the update after each reply, the split percentages and closing.
#include "registers/registers_window.hpp"

#include "model/debuggee_thread.hpp"
#include "monitors/monitor_window_base.hpp"
#include "registers/reg_cnr.hpp"
#include "services/assertion_report.hpp"
#include "services/session_services.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"

#include <iexcept.hpp>
#include <iframe_handler.hpp>
#include <imenu.hpp>
#include <imenu_handler.hpp>
#include <orxdftk1.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Shows one thread's registers, each register group in its own container inside a split client
// window. The open windows are owned by a static list; the thread only points to its window.
// Construction copies the group list from the register toolkit, applies the session settings and
// runs a first update. updateRegister then drains the toolkit's changes, creating, filling and
// dropping containers as groups gain and lose entries. Closing takes two steps: the close request
// hides the window and posts a message, and that message destroys it. The settings are one shared
// session object and may be null, so they are checked before use.
constexpr const char *sourcePath = "sui/src/ipreg";
constexpr unsigned long titleTextId = 17300, removedItemId = 6701;
// Posted to the window once its groups are closed: the window goes when it
// comes back, outside the close request that sent it.
constexpr unsigned long deleteMessage = WM_APP + 0x49;

// Built at first use and handed by reference to every registers window's frame, so the windows
// share one record.
CascadeRecord &registersCascade() {
  static CascadeRecord record;
  return record;
}

// Null when the session has no settings manager. Otherwise it points at the manager's own object,
// so a write through it changes the session's settings.
RegistersWindowSettings *registersSettingsOf(const SessionServices &services) {
  SettingsManager *manager = services.settingsManager();
  return manager != nullptr ? &manager->registersSettings(true) : nullptr;
}

unsigned long generalToolBarStyle(const SessionServices &services) {
  return MonitorWindowBase::generalToolBarStyle(services);
}

// Where the window opens: the record's rectangle, else the settings'.
const IRectangle *openingRect(const SessionServices &services,
                              const RegistersWindowSettings *record) {
  const RegistersWindowSettings *from = record != nullptr ? record : registersSettingsOf(services);
  if (from == nullptr)
    return nullptr;
  const IRectangle &rect = from->windowRect();
  // A rectangle without area counts as none: 0 by 300 gives null, 640 by 300 is used.
  return rect.size().width() > 0 && rect.size().height() > 0 ? &rect : nullptr;
}

// Owns the open windows: open adds an entry, discard takes it out.
std::vector<std::unique_ptr<RegistersWindow>> &liveWindows() {
  static std::vector<std::unique_ptr<RegistersWindow>> windows;
  return windows;
}

} // namespace

// The lambdas hold the services by reference, so the services must outlive the factory and the
// hooks it makes.
void installRegisterHooks(SessionServices &services) {
  setThreadRegHookFactory([&services](DebuggeeThread &) {
    return std::make_unique<ThreadRegHook>(
        services,
        [&services](DebuggeeThread &thread, int requestFinished, RegistersWindowSettings *record) {
          RegistersWindow::open(services, thread, requestFinished, record);
        });
  });
}

void RegistersWindow::open(SessionServices &services, DebuggeeThread &thread, int requestFinished,
                           RegistersWindowSettings *record) {
  // Comes before construction, which may put a record's values into these same settings for a
  // while.
  if (const RegistersWindowSettings *settings = registersSettingsOf(services))
    rememberWindowRect(WindowKind::registers, settings->windowRect());
  // The window is fully built, first update included, before its entry is in the list; a discard
  // during construction would find nothing.
  liveWindows().push_back(
      std::make_unique<RegistersWindow>(services, thread, requestFinished, record));
}

// Destroys the window it is called on when doomed goes out of scope, so a caller must not touch
// the object afterwards.
void RegistersWindow::discard() {
  std::vector<std::unique_ptr<RegistersWindow>> &windows = liveWindows();
  const auto found = std::find_if(windows.begin(), windows.end(),
                                  [this](const auto &window) { return window.get() == this; });
  if (found == windows.end())
    return;
  // Out of the list first: the destructor may reach the list again.
  std::unique_ptr<RegistersWindow> doomed = std::move(*found);
  windows.erase(found);
}

RegistersWindowSettings *RegistersWindow::sessionSettings() const {
  return registersSettingsOf(services_);
}

bool RegistersWindow::pending() const { return services_.isRequestPending(); }

RegPara::RegPara(uint32_t id, std::string name)
    : groupId(id), groupName(std::move(name)), nameColor(IColor::black), valueColor(IColor::black) {
}

RegPara::~RegPara() = default;

// Passes frame and menu events on to the window. Having two handler bases, it overrides the
// dispatch and offers each event to both by hand.
class RegistersWindow::Handlers : public IFrameHandler, public IMenuHandler {
public:
  explicit Handlers(RegistersWindow &window) : window_(window) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() == deleteMessage) {
      // The window and this handler go here: nothing of either is touched
      // afterwards.
      window_.discard();
      return true;
    }
    // The menu side sees only events that the frame side left unhandled.
    return IFrameHandler::dispatchHandlerEvent(event) || IMenuHandler::dispatchHandlerEvent(event);
  }

protected:
  bool closed(IFrameEvent &) override { return window_.closed(); }
  bool frameCommand(ICommandEvent &event) override {
    return window_.handleCommand(event.commandId());
  }
  bool menuShowing(IMenuEvent &event, ISubmenu &) override {
    return window_.menuBar_ && window_.handleMenuShow(*window_.menuBar_, event.menuItemId());
  }
  bool menuEnded(IMenuEvent &event) override {
    return window_.menuBar_ && window_.clearDynamicMenu(*window_.menuBar_, event.menuItemId()) != 0;
  }

private:
  RegistersWindow &window_;
};

// The order matters. The menu bar comes before the extras, whose state is kept as check marks, and
// the client before the first update, whose findCnr puts new containers into it. Events are
// handled only near the end, so no command or close request reaches a half-built window through
// the handler.
RegistersWindow::RegistersWindow(SessionServices &services, DebuggeeThread &thread,
                                 int requestFinished, RegistersWindowSettings *record)
    : DebuggerFrameWindow(services, resourceId, openingRect(services, record),
                          IFrameWindow::defaultStyle, 0, registersCascade(), windowsMenuId,
                          noMenuId, nullptr),
      services_(services), thread_(thread) {
  handlers_ = std::make_unique<Handlers>(*this);
  try {
    menuBar_ = std::make_unique<IMenuBar>(resourceId, this, services_.resourceLibrary());
  } catch (IInvalidRequest &) {
    // The window goes on without a menu: check then does nothing and isChecked answers false.
    menuBar_.reset();
  }
  if (menuBar_)
    buildHelpMenu(*menuBar_, helpMenuId);
  setParameters();
  RegistersWindowSettings *settings = sessionSettings();
  // A record's settings stand in for the session's while the window is built.
  std::unique_ptr<RegistersWindowSettings> saved;
  // Without session settings there is nothing to swap, and the record supplies only the opening
  // rectangle.
  if (record != nullptr && settings != nullptr) {
    saved = std::make_unique<RegistersWindowSettings>(*settings);
    settings->assign(*record);
  }
  thread_.setRegistersWindow(this);
  setTitle();
  client_ = std::make_unique<ISplitCanvas>(clientId, this, this);
  setClient(client_.get());
  const uint8_t direction = settings != nullptr ? settings->containerFlag() : 1;
  // Flag 1 gives a vertical split and any other value a horizontal one; without settings the split
  // is vertical.
  client_->setOrientation(direction == 1 ? ISplitCanvas::verticalSplit
                                         : ISplitCanvas::horizontalSplit);
  const unsigned long style = generalToolBarStyle(services_);
  // Each extra has its bit in the frame flags. A clear bit, or no settings at all, leaves the
  // extra off and clears its menu mark, so that mark and window agree.
  if (settings != nullptr && (settings->frameFlags & RegistersWindowSettings::toolBarBit) != 0)
    showToolBar(style);
  else
    check(6204, false);
  if (settings != nullptr && (settings->frameFlags & RegistersWindowSettings::infoAreaBit) != 0)
    turnInfoAreaOn();
  else
    check(6206, false);
  if (settings != nullptr && (settings->frameFlags & RegistersWindowSettings::flyOverHelpBit) != 0)
    turnFlyOverHelpOn();
  else
    check(6205, false);
  // Maximized wins when both flags are set.
  if (settings != nullptr && settings->maximized != 0)
    maximize();
  else if (settings != nullptr && settings->minimized != 0)
    minimize();
  keepSplit_ = settings != nullptr ? settings->displayOption : 1;
  updateRegister(requestFinished);
  if (requestFinished == 1)
    setDisplayPercentage();
  if (menuBar_ && menuBar_->hasItem(removedItemId))
    menuBar_->deleteItem(removedItemId);
  // The cast picks one of the two handler bases; the dispatch override then serves both kinds of
  // event.
  static_cast<IFrameHandler &>(*handlers_).handleEventsFor(this);
  if (saved)
    settings->assign(*saved);
}

// The profile is written while the client and containers can still be read. The containers go
// before the canvas that is their parent, and the canvas is detached from the frame before it is
// destroyed. Passing 0 switches the extras off without storing that as the user's choice.
RegistersWindow::~RegistersWindow() {
  turnFlyOverHelpOff(0);
  turnInfoAreaOff(0);
  saveToProfile();
  deleteAllCnr();
  setClient(nullptr);
  client_.reset();
  static_cast<IFrameHandler &>(*handlers_).stopHandlingEventsFor(this);
  // Cleared only while it still names this window, so a link set for another window survives.
  if (thread_.registersWindow() == this)
    thread_.clearRegistersWindow();
  menuBar_.reset();
  handlers_.reset();
}

void RegistersWindow::setTitle() {
  setTitleParts(services_.resourceText(static_cast<int>(resourceId)),
                services_.resourceText(static_cast<int>(titleTextId)),
                std::to_string(thread_.threadId()));
}

void RegistersWindow::setParameters() {
  // The details are fetched only when the toolkit holds none. Ids and titles are then copied, so
  // groups_ does not lean on the toolkit's arrays.
  if (regTK_.detailsInTK() == 0)
    regTK_.detailsGet();
  uint32_t count = 0, defaults = 0;
  tk_details_record **records = nullptr;
  uint32_t *defaultIds = nullptr;
  regTK_.detailsSync(count, records, defaults, defaultIds);
  // The ordinals and the split table hold ten groups.
  groupCount_ = std::min(count, maximumGroups);
  if (records == nullptr)
    groupCount_ = 0;
  for (uint32_t i = 0; i < groupCount_; ++i) {
    const tk_details_record *record = records[i];
    if (record == nullptr) {
      reportAssertion("pRegParameters", sourcePath, __LINE__);
      continue;
    }
    groups_.push_back(
        std::make_unique<RegPara>(record->id, record->title != nullptr ? record->title : ""));
  }
  // Counts the groups really added: ten records with one null among them give 9, and each ordinal
  // below the count is a valid index into groups_.
  groupCount_ = static_cast<uint32_t>(groups_.size());
  defaultGroupCount_ = defaultIds != nullptr ? std::min(defaults, maximumGroups) : 0;
  activeGroupCount_ = 0;
  // The defaults stand in as the active groups until NoOfActiveCnr replaces them with those that
  // have a container.
  for (uint32_t i = 0; i < defaultGroupCount_; ++i) {
    defaultGroupIds_[i] = defaultIds[i];
    activeGroupIds_[i] = defaultIds[i];
    ++activeGroupCount_;
  }
}

// ---- The group list ----

RegCnr *RegistersWindow::findCnr(uint32_t groupId) {
  for (const std::unique_ptr<RegPara> &group : groups_) {
    if (group->groupId != groupId)
      continue;
    // A container is made only when its group is first asked for, so a group without reported
    // registers takes no room in the split. The refresh mark has setCnrRefreshOn draw it.
    if (!group->container) {
      group->container = std::make_unique<RegCnr>(groupId, client_.get(), client_.get(), *this);
      group->container->setText(group->groupName.c_str());
      group->refresh = 1;
      group->active = 1;
      client_->layout();
    }
    return group->container.get();
  }
  reportAssertion("0", sourcePath, __LINE__);
  return nullptr;
}

// First in the order of the group list, not of opening; null when no group is shown. Its font and
// colours stand for the whole window.
RegCnr *RegistersWindow::firstCnr() const {
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container)
      return group->container.get();
  return nullptr;
}

void RegistersWindow::markForRefresh(const RegCnr &container) {
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container.get() == &container) {
      group->refresh = 1;
      return;
    }
}

// More than a query: it rewrites the active ids and their count. With groups 3, 5 and 8, and
// containers for 3 and 8, the ids become 3, 8 and the result is 2.
uint32_t RegistersWindow::NoOfActiveCnr() {
  uint32_t count = 0;
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container && count < maximumGroups)
      activeGroupIds_[count++] = group->groupId;
  activeGroupCount_ = count;
  return count;
}

void RegistersWindow::showAllCnr(int show) {
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container)
      group->container->show(show == 1);
}

void RegistersWindow::deleteAllCnr() {
  for (std::unique_ptr<RegPara> &group : groups_) {
    if (group->active != 0 && group->container) {
      if (group->container->objectCount() != 0) {
        // Switched off first, so that emptying the container does not redraw it along the way.
        group->container->setRefreshOff(true);
        group->container->deleteAllEntries();
      }
      group->container.reset();
    }
  }
  groups_.clear();
}

void RegistersWindow::setCnrRefreshOff() {
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container && !group->container->isRefreshOff())
      group->container->setRefreshOff(true);
}

// Drawing resumes for the active containers, but only those marked by findCnr or markForRefresh
// are refreshed here. Clearing the mark keeps the next call from drawing them again.
void RegistersWindow::setCnrRefreshOn() {
  for (const std::unique_ptr<RegPara> &group : groups_) {
    if (group->active != 0 && group->container)
      group->container->setRefreshOff(false);
    if (group->container && group->refresh != 0) {
      group->container->refresh();
      group->refresh = 0;
    }
  }
}

// Only tells the toolkit to close the group. The container stays until an update finds it without
// entries and removeEmptyContainers drops it.
void RegistersWindow::removeGroup(const RegPara &group) {
  regTK_.closeReg(thread_.threadId(), group.groupId);
}

// An ordinal is an index into groups_: with ids 4, 7 and 9, id 7 gives 1, and getGroupFromOrdinal
// turns 1 back into 7. An id not in the list gives 0.
RegisterGroupOrdinal RegistersWindow::getOrdinalFromGroupId(uint32_t groupId) const {
  for (uint32_t i = 0; i < groups_.size(); ++i)
    if (groups_[i]->groupId == groupId)
      return {i};
  return {0};
}

uint32_t RegistersWindow::getGroupFromOrdinal(RegisterGroupOrdinal ordinal) const {
  return ordinal.value < groups_.size() ? groups_[ordinal.value]->groupId : 0;
}

// The result refers to a buffer in the shared display style. The next call overwrites it, so a
// caller that needs two names must copy the first.
const std::string &RegistersWindow::getGroupName(RegisterGroupOrdinal ordinal) {
  std::string &buffer = registerDisplayStyle().groupName;
  buffer = ordinal.value < groups_.size() ? groups_[ordinal.value]->groupName : std::string();
  return buffer;
}

uint32_t RegistersWindow::displayPercentage(uint32_t groupId) const {
  const RegistersWindowSettings *settings = sessionSettings();
  if (settings == nullptr)
    return 0;
  // The stored count is clamped, so a larger value cannot lead the loop past the ends of the two
  // parallel arrays.
  const uint32_t count = std::min(settings->groupCount, RegistersWindowSettings::maximumGroups);
  for (uint32_t i = 0; i < count; ++i)
    if (settings->groupId[i] == groupId)
      return settings->groupShare[i];
  return 0;
}

void RegistersWindow::setDisplayPercentage() {
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->active != 0 && group->container)
      client_->setSplitWindowPercentage(group->container.get(), displayPercentage(group->groupId));
}

// Packs the shown groups into the table: when the first and third of three groups are shown, they
// take slots 0 and 1. Each slot's id and share belong together, and displayPercentage finds the
// share by the id.
void RegistersWindow::saveSplitPercent(RegistersWindowSettings &record) {
  record.groupCount = NoOfActiveCnr();
  uint32_t slot = 0;
  for (const std::unique_ptr<RegPara> &group : groups_) {
    if (group->active == 0 || !group->container || slot >= record.groupCount)
      continue;
    record.groupId[slot] = group->groupId;
    record.groupShare[slot] = client_->splitWindowPercentage(group->container.get());
    ++slot;
  }
}

void RegistersWindow::showColumnTitles() {
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->container)
      group->container->showColumnTitles(true);
  showColumnTitles_ = 1;
}

void RegistersWindow::removeColumnTitles() {
  for (const std::unique_ptr<RegPara> &group : groups_)
    if (group->container)
      group->container->showColumnTitles(false);
  showColumnTitles_ = 0;
}

// ---- The update after a reply ----

void RegistersWindow::updateRegister(int requestFinished) {
  // Each call passes the last id seen and gets the next changed register. With 12 and 15 changed,
  // the calls pass 0, 12 and 15; the last gets 0 or 15 again and ends the loop.
  int changed = 0;
  const uint32_t threadId = thread_.threadId();
  uint32_t after = 0;
  for (;;) {
    uint32_t registerId = 0, groupId = 0, flags = 0;
    regTK_.getNextChanged(threadId, after, registerId, groupId, flags);
    if (registerId == 0 || registerId == after)
      break;
    after = registerId;
    RegCnr *container = findCnr(groupId);
    // A group the details do not list: reported by findCnr, and skipped.
    if (container == nullptr)
      continue;
    // Stays off over partial replies, until a call with requestFinished 1 reaches setCnrRefreshOn.
    if (!container->isRefreshOff())
      container->setRefreshOff(true);
    // The first matching flag wins: new before removed, removed before a changed value.
    if ((flags & RegTK::newRegister) != 0) {
      changed = 1;
      container->addRegEntry(registerId);
      markForRefresh(*container);
    } else if ((flags & RegTK::registerRemoved) != 0) {
      container->deleteRegEntry(registerId);
    } else if ((flags & (RegTK::valueChanged | RegTK::valueAndNameChanged)) != 0) {
      changed = 1;
      container->updateRegEntry(registerId, (flags & RegTK::valueAndNameChanged) != 0);
    } else {
      reportAssertion("0", sourcePath, __LINE__);
    }
  }
  removeEmptyContainers();
  if (requestFinished != 1)
    return;
  setCnrRefreshOn();
  const RegistersWindowSettings *settings = sessionSettings();
  if (settings == nullptr || settings->showColumnTitles() != 0)
    showColumnTitles();
  else
    removeColumnTitles();
  InvalidateRect(handle(), nullptr, TRUE);
  // Removals alone do not bring the window up, and a minimized or maximized window is left as it
  // is.
  if (changed == 1 && !isMinimized() && !isMaximized()) {
    showAllCnr(1);
    show();
  }
}

void RegistersWindow::removeEmptyContainers() {
  bool removed = false;
  for (const std::unique_ptr<RegPara> &group : groups_) {
    // The group itself stays in the list, so findCnr can give it a new container when its
    // registers come back.
    if (!group->container || group->container->objectCount() != 0)
      continue;
    // The edit command calls through this pointer, which must not outlive the container.
    if (popupContainer_ == group->container.get())
      popupContainer_ = nullptr;
    group->container.reset();
    group->active = 0;
    group->refresh = 0;
    removed = true;
  }
  if (removed)
    client_->layout();
}

// ---- Closing ----

bool RegistersWindow::closed() {
  // True marks the request as handled, so the frame does not close by itself. While a reply is
  // outstanding the window stays open.
  if (pending()) {
    services_.beep();
    return true;
  }
  // A second request while the message is still queued must not close the registers or post again.
  if (closing_)
    return true;
  // The percentages are read while the containers are still in the split, before the toolkit is
  // told to close.
  if (RegistersWindowSettings *settings = sessionSettings(); settings != nullptr && keepSplit_ == 1)
    saveSplitPercent(*settings);
  hide();
  // With 0 the buttons go, but the settings keep the tool bar flag for the next window.
  hideToolBar(generalToolBarStyle(services_), 0);
  regTK_.closeReg(thread_.threadId(), 0);
  closing_ = true;
  PostMessageA(handle(), deleteMessage, 0, 0);
  return true;
}
