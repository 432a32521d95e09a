// What the user does on the threads tree: the rows' default actions, their
// pop-up menus and the commands of those menus.
#include "session/session_threads_container.hpp"

#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/error_reporting.hpp"
#include "services/event_records.hpp"
#include "services/session_services.hpp"
#include "services/ui_events.hpp"
#include "session_tree_support.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icnrhdr.hpp>
#include <imenu.hpp>

namespace {

constexpr unsigned long threadMenu = 1800, processMenu = 1840;

// Null whenever a link is missing: no application, no process 0, a thread id of 0, or a process
// that does not know the id. Callers test the result.
DebuggeeThread *threadOfCurrentProcess(const SessionServices &services, uint32_t threadId) {
  Application *application = services.application();
  DebuggeeProcess *process = application != nullptr ? application->process(0) : nullptr;
  return process != nullptr && threadId != 0 ? process->findThread(threadId) : nullptr;
}

} // namespace

// Enter and double clicks, pop-up requests, presentation changes.
class SessionThreadsContainer::Handler
    : public SessionTreeHandler<SessionThreadsContainer, ThreadsContainerRow> {
public:
  using SessionTreeHandler::SessionTreeHandler;
};

SessionThreadsContainer::SessionThreadsContainer(IWindow *owner, IWindow *parent,
                                                 const std::string &title, bool sorting,
                                                 SessionServices &services)
    : ListContainerBase(windowId, parent, owner), title_(title), order_(sorting),
      services_(services), processTK_(services), threadTK_(services),
      handler_(std::make_unique<Handler>(*this)) {
  handler_->handleEventsFor(this);
  showTreeView();
  setRefreshOff(false);
  refresh();
}

SessionThreadsContainer::~SessionThreadsContainer() {
  if (handler_)
    handler_->stopHandlingEventsFor(this);
}

void SessionThreadsContainer::setSorting(bool sorting) {
  // Replacing order_ also decides whether updateThreads() sorts after later changes. Switching
  // sorting off leaves the rows where they stand; nothing here restores an earlier order.
  order_ = ThreadsRowOrder(sorting);
  if (sorting)
    sort(order_);
  refresh();
}

void SessionThreadsContainer::takePresentation(unsigned long flags) {
  if (SettingsManager *manager = services_.settingsManager()) {
    GeneralSettings &settings = manager->generalSettings(true);
    takeTreeLook(*this, flags, settings.containerColorA, settings.containerFont);
  }
}

void SessionThreadsContainer::applyListSettings(const GeneralSettings &settings) {
  // The first colour is the rows' background; the class library has no
  // place for the second (the original's highlight), which stays stored.
  applyTreeLook(*this, settings.containerColorA, settings.containerFont);
}

void SessionThreadsContainer::openSelectedRow() {
  if (services_.isRequestPending()) {
    beep();
    return;
  }
  IContainerObject *cursored = cursoredObject();
  if (cursored == nullptr)
    return;
  // The cursored row decides: a process is switched to, an enablement row is toggled, and a thread
  // row shows the thread's current location. State and number rows fall to the default, where
  // selectedThreadId() climbs to the parent thread.
  switch (rowOf(cursored)->kind()) {
  case ThreadsContainerRow::processKind:
    if (ProcessRow *process = selectedProcessRow())
      services_.sendEvent(UIEV_SWITCH_PROCESS, process->processId(), 0);
    return;
  case ThreadsContainerRow::enablementKind:
    toggleSelectedThread();
    return;
  case ThreadsContainerRow::threadKind: {
    const uint32_t id = selectedThreadId() != 0 ? selectedThreadId() : selectedOrFirstThreadId();
    if (DebuggeeThread *thread = threadOfCurrentProcess(services_, id))
      thread->showCurrentLocation();
    return;
  }
  default:
    if (DebuggeeThread *thread = threadOfCurrentProcess(services_, selectedThreadId()))
      thread->showCurrentLocation();
    return;
  }
}

void SessionThreadsContainer::showRowMenu(ThreadsContainerRow *row, const IPoint &position) {
  unsigned long menuId = 0;
  std::vector<unsigned long> removed;
  switch (row->kind()) {
  case ThreadsContainerRow::threadKind:
    // The cursor must move first, because selectedThreadId() and selectedThreadEnablement() work
    // from the cursored row and not from the row passed in.
    setCursor(row);
    if (selectedThreadId() == 0)
      return;
    menuId = threadMenu;
    removed = threadMenuRemovals(selectedThreadEnablement());
    setSelected(row);
    break;
  case ThreadsContainerRow::processKind:
    menuId = processMenu;
    removed = processMenuRemovals(*static_cast<ProcessRow *>(row));
    setSelected(row);
    setCursor(row);
    break;
  default:
    return;
  }
  // The commands reach the session window through the menu's owner.
  IWindow *owner = this->owner() != nullptr ? this->owner() : this;
  IPopUpMenu menu(menuId, owner, services_.resourceLibrary());
  // The removal lists are made from engine capabilities and row state, without looking at the
  // menu, so an item the menu does not hold is passed over.
  for (const unsigned long item : removed)
    if (menu.hasItem(item))
      menu.deleteItem(item);
  menu.show(position);
}

void SessionThreadsContainer::processRowCommand(ProcessRow &row, unsigned long command) {
  // The record travels as a number in the event's first parameter. release() gives up ownership,
  // so whoever takes the event has to free it.
  auto record = std::make_unique<DetachRecord>();
  record->processId = row.processId();
  // 1842 gives action 1, 1844 gives 2, and 1843, the remaining command that gets here from
  // runCommand(), gives 0.
  record->action = command == 1842 ? 1 : command == 1844 ? 2 : 0;
  // The control object restarts its engine side when no other process
  // stays under the debugger.
  for (IContainerObject *object : childObjects())
    if (object != &row && rowOf(object)->kind() == ThreadsContainerRow::processKind)
      record->othersRemain = 1;
  services_.sendEvent(UIEV_DETACH_PROCESS, reinterpret_cast<unsigned long>(record.release()), 0);
}

// True means the command belongs to this tree, even when nothing was done because a request is
// pending or no process row is cursored. False leaves it to others.
bool SessionThreadsContainer::runCommand(unsigned long command) {
  switch (command) {
  case 1802:
  case 1803:
  case 1841:
  case 1842:
  case 1843:
  case 1844:
    break;
  default:
    return false;
  }
  if (services_.isRequestPending()) {
    beep();
    return true;
  }
  // Both ids toggle: threadMenuRemovals() leaves only the one that fits the thread's present
  // enablement, so the direction need not be read from the id.
  if (command == 1802 || command == 1803) {
    toggleSelectedThread();
    return true;
  }
  // showRowMenu() put the cursor on the process row, so this finds the row the menu was opened on.
  ProcessRow *process = selectedProcessRow();
  if (process == nullptr)
    return true;
  if (command == 1841)
    services_.sendEvent(UIEV_SWITCH_PROCESS, process->processId(), 0);
  else
    processRowCommand(*process, command);
  return true;
}
