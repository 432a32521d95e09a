// The monitors of one process: the change walk after each reply, the window
// choice for new monitors and the requests that open them.
#include "monitors/monitor_model.hpp"

#include "model/debuggee_process.hpp"
#include "monitors/view_monitors.hpp"
#include "profile/program_view_record.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "views/program_view_window.hpp"

#include <ihandler.hpp>
#include <windows.h>

#include <algorithm>

namespace {

// Ties the toolkit's numbered monitors to the entries and windows on screen. An open request first
// stores where its result should appear in the single slot pending_ and then calls the toolkit;
// when applyChanges meets the new id, windowForNewMonitor empties the slot and picks the window.
// The prepare call therefore has to come directly before its request. Entries enter and leave the
// model's lists in their own constructor and destructor, while the windows that hold them own
// them. Timer ticks and posted window deletions both arrive at the model's own window through
// Handlers.
MonitorWindowKindsFactory &kindsFactory() {
  static MonitorWindowKindsFactory made;
  return made;
}

// Takes out every occurrence and does nothing for a window that is not in the list, so windowGone
// and deleteWindow can call it on both popup lists without asking first.
void eraseWindow(std::vector<MonitorWindowSite *> &list, MonitorWindowSite &window) {
  list.erase(std::remove(list.begin(), list.end(), &window), list.end());
}

} // namespace

// Gives null when the process has no monitor tree or one of another class, so the result needs a
// check.
MonitorModel *monitorModelOf(DebuggeeProcess &process) {
  return dynamic_cast<MonitorModel *>(process.monitorTree());
}

void installMonitorModels() {
  setMonitorTreeFactory(
      [](DebuggeeProcess &process) { return std::make_unique<MonitorModel>(process); });
}

// The factory is read in the MonitorModel constructor, so a new one affects only models made after
// this call.
void setMonitorWindowKindsFactory(MonitorWindowKindsFactory factory) {
  kindsFactory() = std::move(factory);
}

// ---- Entries ----

MonitorEntry::MonitorEntry(MonitorModel &model, uint16_t monitorId)
    : model_(model), monitorId_(monitorId), toolkit_(model.process().services()) {
  // The model keeps this address. Moving the unique_ptr that owns the entry is harmless, but the
  // entry object itself must stay where it was built.
  model_.addEntry(*this);
}

MonitorEntry::~MonitorEntry() { model_.removeEntry(*this); }

void MonitorModel::addEntry(MonitorEntry &entry) {
  entries_.push_back(&entry);
  // emplace keeps the first entry of an id: a duplicate goes into entries_ but findEntry goes on
  // returning the earlier one.
  byId_.emplace(entry.monitorId(), &entry);
}

void MonitorModel::removeEntry(MonitorEntry &entry) {
  const auto at = std::find(entries_.begin(), entries_.end(), &entry);
  if (at == entries_.end()) {
    reportFatalError("M2.4", 0);
    return;
  }
  entries_.erase(at);
  const auto held = byId_.find(entry.monitorId());
  // An unmapped duplicate must not take the mapped entry's place with it, so the pointer is
  // compared as well as the id.
  if (held != byId_.end() && held->second == &entry)
    byId_.erase(held);
  // A second entry of the same id (never made by the walk) takes the place.
  for (MonitorEntry *other : entries_)
    if (other->monitorId() == entry.monitorId()) {
      // With entries A and B of id 7 and A in the map, removing A puts B in its place. Removing B
      // leaves A mapped, and emplace then changes nothing.
      byId_.emplace(other->monitorId(), other);
      break;
    }
}

MonitorEntry *MonitorModel::findEntry(uint16_t monitorId) const {
  const auto found = byId_.find(monitorId);
  return found != byId_.end() ? found->second : nullptr;
}

// ---- The model's window: the popup timer and the deletion event ----

class MonitorModel::Handlers : public ITimerHandler {
public:
  explicit Handlers(MonitorModel &model) : model_(model) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    // The event carries a number from postDeleteWindow rather than a window pointer, so an event
    // that arrives after the window has gone can be recognised.
    if (event.eventId() == deleteWindowEvent) {
      model_.deleteWindow(event.parameter1());
      return true;
    }
    return ITimerHandler::dispatchHandlerEvent(event);
  }

protected:
  bool tick(IEvent &, unsigned long timerId) override {
    if (timerId != popupTimerId)
      return false;
    model_.timerTick();
    return true;
  }

private:
  MonitorModel &model_;
};

MonitorModel::MonitorModel(DebuggeeProcess &process)
    : process_(process), toolkit_(process.services()),
      handlers_(std::make_unique<Handlers>(*this)) {
  // The default windows are also made when an installed factory returns null, so kinds_ can be
  // used without a check while the model is in service.
  kinds_ = kindsFactory() ? kindsFactory()() : nullptr;
  if (!kinds_)
    kinds_ = makeMonitorWindows(*this);
  entries_.reserve(100);
  runPopups_.reserve(100);
  partPopups_.reserve(100);
  handlers_->handleEventsFor(this);
}

MonitorModel::~MonitorModel() {
  // The windows, and the entries they hold, go first.
  kinds_.reset();
  // A close may still be scheduled. The timer is stopped here while the window handle it belongs
  // to still exists.
  if (timerRunning_)
    KillTimer(handle(), popupTimerId);
  handlers_->stopHandlingEventsFor(this);
}

// ---- Placement ----

void MonitorModel::clearPlacement() { pending_ = Pending{}; }

void MonitorModel::preparePopup(PopupMonitorRegistry *owner, const ProfileRecord *record) {
  clearPlacement();
  pending_.popupOwner = owner;
  pending_.record = record;
}

void MonitorModel::prepareViewMonitor(ProgramViewWindow *view, const ProfileRecord *record) {
  clearPlacement();
  pending_.view = view;
  pending_.record = record;
  pending_.reveal = true;
}

void MonitorModel::prepareProgramMonitor(const ProfileRecord *record) {
  clearPlacement();
  pending_.record = record;
  pending_.reveal = true;
}

void MonitorModel::prepareInPlace(MonitorWindowSite *window, MonitorEntry *anchor, bool reveal,
                                  int indent) {
  // Cleared before the null check, so a refused call leaves an empty slot and not the placement of
  // an earlier request.
  clearPlacement();
  if (window == nullptr) {
    reportFatalError("M2.6", 0);
    return;
  }
  pending_.target = window;
  pending_.anchor = anchor;
  pending_.reveal = reveal;
  pending_.indent = indent;
}

// ---- The change walk ----

namespace {
struct MonitorChange {
  uint16_t id;
  uint16_t flags;
  uint8_t type;
};
} // namespace

// Works in two passes: the toolkit's changes are first copied into a list, and only then are
// entries and windows touched. Nothing a window does during the second pass can disturb the walk.
void MonitorModel::applyChanges() {
  std::vector<MonitorChange> changes;
  changes.reserve(100);
  uint16_t id = 0;
  for (;;) {
    uint16_t next = 0, flags = 0;
    // The walk starts at 0 and passes each id back to get the next. If 3 and 7 changed, the calls
    // pass 0, 3 and 7; the last one ends the loop by giving 0 or 7 again.
    toolkit_.nextChanged(id, next, flags);
    // A walk that does not move on ends too.
    if (next == 0 || next == id)
      break;
    changes.push_back({next, flags, toolkit_.monitorType(next)});
    id = next;
  }
  std::vector<MonitorViewListener *> touched;
  touched.reserve(100);
  for (const MonitorChange &change : changes) {
    MonitorEntry *entry = findEntry(change.id);
    MonitorViewListener *window = nullptr;
    Placement placement;
    bool made = false;
    // A known entry is used even if MONCHG_NEW is set, so an id does not get a second entry here.
    if (entry != nullptr) {
      window = entry->windowListener();
    } else if ((change.flags & MONCHG_NEW) != 0) {
      placement = windowForNewMonitor(change.id, change.type);
      window = placement.window;
      // Without a window no entry is made. Later changes to this id that lack MONCHG_NEW are then
      // skipped too.
      if (window == nullptr)
        continue;
      made = true;
    } else {
      continue;
    }
    // Each window gets one beginUpdate, however many of its monitors changed, and the matching
    // endUpdate after the last change.
    if (window != nullptr && std::find(touched.begin(), touched.end(), window) == touched.end()) {
      touched.push_back(window);
      window->beginUpdate();
    }
    if (made) {
      auto fresh = std::make_unique<MonitorEntry>(*this, change.id);
      fresh->setIndent(placement.indent);
      // The raw pointer is taken before the move, because fresh is empty afterwards and the flags
      // below still need the entry.
      entry = fresh.get();
      window->addMonitor(std::move(fresh), placement.anchor, placement.reveal);
    }
    MonitorEntryListener *listener = entry->entryListener();
    if (listener == nullptr)
      continue;
    // Deletion overrides the other flags, and nothing reads the entry once the listener has
    // removed it.
    if ((change.flags & MONCHG_DELETED) != 0) {
      listener->remove(*entry);
      continue;
    }
    if ((change.flags & MONCHG_ENABLEMENT) != 0)
      listener->updateEnablement(*entry);
    // A rebuild replaces a refresh, so value and name flags count only without MONCHG_TREE. The
    // second argument of refresh tells whether names changed and not just values.
    if ((change.flags & MONCHG_TREE) != 0)
      listener->rebuild();
    else if ((change.flags & (MONCHG_VALUES | MONCHG_NAMES)) != 0)
      listener->refresh(*entry, (change.flags & MONCHG_NAMES) != 0);
  }
  // The windows collected above must still exist here. Destruction through postDeleteWindow waits
  // for a later event, which keeps it out of this loop.
  for (MonitorViewListener *window : touched)
    window->endUpdate();
}

MonitorModel::Placement MonitorModel::windowForNewMonitor(uint16_t monitorId, uint8_t type) {
  const MonitorTK::Context context = toolkit_.context(monitorId);
  // The slot is copied and emptied before anything else, so it serves one monitor only. If one
  // walk brings two new monitors, the second finds no target, view, owner or record.
  const Pending pending = pending_;
  clearPlacement();
  Placement placement{nullptr, pending.anchor, pending.reveal, pending.indent};
  MonitorWindowSite *site = nullptr;
  switch (type) {
  case MONTYPE_PROGRAM:
    site = kinds_->programMonitor(process_, pending.record);
    break;
  case MONTYPE_VIEW:
    // Each prepare function clears the slot first, so at most one of target and view is set. With
    // neither, site stays null and the walk skips the monitor.
    if (pending.target != nullptr)
      site = pending.target;
    else if (pending.view != nullptr)
      site = kinds_->viewMonitor(*pending.view, pending.record);
    break;
  case MONTYPE_POPUP:
    site = kinds_->newPopup(pending.popupOwner, *this, pending.record);
    break;
  // The thread comes from the toolkit's context for the monitor; the window in the pending slot
  // plays no part in choosing a locals window.
  case MONTYPE_LOCALS: {
    DebuggeeThread *thread = process_.findThread(context.thread);
    if (thread == nullptr) {
      reportFatalError("M2.7", 0);
      return placement;
    }
    site = kinds_->localsMonitor(*thread);
    break;
  }
  default:
    reportFatalError("M2.8", 0);
    return placement;
  }
  if (site != nullptr)
    placement.window = &site->monitorContainer();
  return placement;
}

// ---- Requests ----

MonitorTK::OpenRequest MonitorModel::openRequest(uint8_t type, const Expression &expression) {
  MonitorTK::OpenRequest request;
  request.expression = expression.text;
  request.thread = expression.thread;
  request.location = {expression.partId, expression.line, expression.view, expression.column};
  request.contextEntry = expression.contextEntry;
  request.type = type;
  request.owner = expression.owner;
  return request;
}

// Does not prepare a placement itself, so the caller must have done so. A result of 0 means the
// toolkit refused the request.
int MonitorModel::monitorIn(uint8_t type, const Expression &expression) {
  return toolkit_.openMonitor(openRequest(type, expression));
}

int MonitorModel::monitorInPopup(PopupMonitorRegistry *popupOwner, const Expression &expression) {
  // Tested before the slot is written: a refused call must not overwrite the placement that an
  // outstanding request is still waiting to use.
  if (process_.services().isRequestPending()) {
    beep();
    return 0;
  }
  preparePopup(popupOwner, nullptr);
  return monitorIn(MONTYPE_POPUP, expression);
}

int MonitorModel::monitorInViewMonitor(ProgramViewWindow *view, const Expression &expression) {
  if (process_.services().isRequestPending()) {
    beep();
    return 0;
  }
  prepareViewMonitor(view, nullptr);
  return monitorIn(MONTYPE_VIEW, expression);
}

int MonitorModel::monitorInProgramMonitor(const Expression &expression) {
  if (process_.services().isRequestPending()) {
    beep();
    return 0;
  }
  prepareProgramMonitor(nullptr);
  return monitorIn(MONTYPE_PROGRAM, expression);
}

namespace {
MonitorModel::Expression expressionOf(const std::string &text, const MonitorContext &context,
                                      IWindow *owner) {
  MonitorModel::Expression expression;
  expression.text = text;
  expression.thread = context.threadId;
  expression.view = context.viewNumber;
  expression.partId = context.partId;
  // The toolkit's location holds the source-file index where its line word
  // is and the line in its last word, as the engine's location does.
  expression.line = context.fileIndex;
  expression.column = static_cast<uint32_t>(context.line);
  expression.owner = owner;
  return expression;
}
} // namespace

int MonitorModel::openPopupMonitor(const std::string &expression, const MonitorContext &context,
                                   IWindow *owner, PopupMonitorRegistry &registry) {
  return monitorInPopup(&registry, expressionOf(expression, context, owner));
}

int MonitorModel::openViewMonitor(const std::string &expression, const MonitorContext &context,
                                  IWindow *owner, ProgramViewWindow &view) {
  return monitorInViewMonitor(&view, expressionOf(expression, context, owner));
}

void MonitorModel::forgetView(ProgramViewWindow &view) {
  // The slot must not keep a pointer to a view that is going away, nor to its popup registry. The
  // null test matters because popupMonitors() can be null too, and two nulls would otherwise count
  // as a match.
  if (pending_.view == &view ||
      (pending_.popupOwner != nullptr && pending_.popupOwner == view.popupMonitors()))
    clearPlacement();
}

int MonitorModel::openProgramMonitor(const std::string &expression, const MonitorContext &context,
                                     IWindow *owner) {
  return monitorInProgramMonitor(expressionOf(expression, context, owner));
}

bool MonitorModel::dereference(MonitorEntry &entry, const tk_tree_node *node,
                               MonitorWindowSite &window, int indent) {
  switch (window.windowKind()) {
  case MonitorWindowSite::localsKind:
  case MonitorWindowSite::viewKind:
  case MonitorWindowSite::programKind:
    // Shown under the pointer's row.
    prepareInPlace(&window, &entry, true, indent);
    break;
  // A popup does not take the result as a row of its own. Only its owner is stored, so a resulting
  // popup monitor gets a new window under the same owner.
  case MonitorWindowSite::popupKind:
    preparePopup(window.popupOwner(), nullptr);
    break;
  default:
    reportFatalError("M2.3", 0);
    return false;
  }
  return toolkit_.dereference(entry.monitorId(), node);
}

void MonitorModel::restoreMonitors(uint8_t type, const std::vector<SavedMonitor> &monitors,
                                   const std::function<void()> &prepare) {
  for (const SavedMonitor &saved : monitors) {
    // Repeated for each monitor, because windowForNewMonitor empties the slot every time it places
    // one.
    prepare();
    // openRequest takes just the Expression part of the saved monitor, so the names that go with
    // byNames have to be added afterwards.
    MonitorTK::OpenRequest request = openRequest(type, saved);
    request.owner = nullptr;
    request.byNames = 1;
    request.moduleName = saved.moduleName;
    request.partName = saved.partName;
    request.fileName = saved.fileName;
    // The person monitored it in an earlier session: a restore the engine
    // refuses says why, one box each.
    if (toolkit_.openMonitor(request) == 0)
      process_.services().showPendingMessage();
  }
}

namespace {
const std::vector<MonitorModel::SavedMonitor> &savedMonitorsOf(const ProfileRecord &record) {
  // Static, because a reference to it is returned. A record of another class yields this empty
  // list, and the restore then opens nothing.
  static const std::vector<MonitorModel::SavedMonitor> none;
  const auto *saved = dynamic_cast<const SavedMonitorsRecord *>(&record);
  return saved != nullptr ? saved->savedMonitors() : none;
}
} // namespace

void MonitorModel::restoreViewMonitor(ProgramViewWindow &view, const ProfileRecord &record) {
  // Asked for before the monitors, so the window is requested even when the record holds none.
  kinds_->viewMonitor(view, &record);
  restoreMonitors(MONTYPE_VIEW, savedMonitorsOf(record),
                  [this, &view, &record] { prepareViewMonitor(&view, &record); });
}

// Each saved monitor leads to its own newPopup call, all with the same owner and record.
void MonitorModel::restorePopups(PopupMonitorRegistry *owner, const ProfileRecord &record) {
  restoreMonitors(MONTYPE_POPUP, savedMonitorsOf(record),
                  [this, owner, &record] { preparePopup(owner, &record); });
}

void MonitorModel::restoreProgramMonitor(const ProfileRecord &record) {
  restoreMonitors(MONTYPE_PROGRAM, savedMonitorsOf(record),
                  [this, &record] { prepareProgramMonitor(&record); });
}

void MonitorModel::restoreViewMonitors(ProgramViewWindow &view, const ProgramViewRecord &record) {
  if (record.viewMonitor)
    restoreViewMonitor(view, *record.viewMonitor);
  for (const std::unique_ptr<ProfileRecord> &popup : record.popups)
    if (popup)
      restorePopups(&view.popupMonitorRegistry(), *popup);
}

// ---- Popups closed by execution ----

void MonitorModel::addRunPopup(MonitorWindowSite &window) { runPopups_.push_back(&window); }
void MonitorModel::addPartPopup(MonitorWindowSite &window) { partPopups_.push_back(&window); }
void MonitorModel::removeRunPopup(MonitorWindowSite &window) { eraseWindow(runPopups_, window); }
void MonitorModel::removePartPopup(MonitorWindowSite &window) { eraseWindow(partPopups_, window); }

void MonitorModel::closeRunPopups() {
  // Works on a copy, since closing a popup can lead to removeRunPopup, which would change the list
  // under the loop.
  const std::vector<MonitorWindowSite *> popups = runPopups_;
  for (MonitorWindowSite *popup : popups)
    popup->deleteAllMonitors();
}

void MonitorModel::schedulePartPopupsClose() {
  // A running timer is left alone. Setting it again with the same id would restart its interval
  // and put the close off each time.
  if (partPopups_.empty() || timerRunning_)
    return;
  SetTimer(handle(), popupTimerId, popupTimerInterval, nullptr);
  timerRunning_ = true;
}

// ---- The windows the process and its threads reach ----

DebuggerFrameWindow *MonitorModel::existingProgramMonitor() {
  return kinds_->existingProgramMonitor();
}

DebuggerFrameWindow *MonitorModel::existingLocalsMonitor(DebuggeeThread &thread) {
  return kinds_->existingLocalsMonitor(thread);
}

void MonitorModel::showLocalsMonitor(DebuggeeThread &thread) { kinds_->showLocalsMonitor(thread); }

void MonitorModel::threadEnded(DebuggeeThread &thread) { kinds_->threadEnded(thread); }

void MonitorModel::timerTick() {
  // The timer keeps running on this path, so the next tick tries again. Only a tick that has
  // closed the popups stops it.
  if (process_.services().isRequestPending())
    return;
  const std::vector<MonitorWindowSite *> popups = partPopups_;
  for (MonitorWindowSite *popup : popups)
    popup->deleteAllMonitors();
  KillTimer(handle(), popupTimerId);
  timerRunning_ = false;
}

void MonitorModel::postDeleteWindow(MonitorWindowSite &window) {
  // If a window is posted under number 5 and goes before the event arrives, windowGone drops 5 and
  // deleteWindow(5) finds nothing to do.
  const unsigned long number = nextDoomed_++;
  doomed_[number] = &window;
  postEvent(deleteWindowEvent, number);
}

void MonitorModel::windowGone(MonitorWindowSite &window) {
  removeRunPopup(window);
  removePartPopup(window);
  for (auto at = doomed_.begin(); at != doomed_.end();)
    at = at->second == &window ? doomed_.erase(at) : std::next(at);
  if (pending_.target == &window)
    clearPlacement();
  // Null while the destructor's kinds_.reset() is destroying the windows, so a window that reports
  // from there does not call back into the object being destroyed.
  if (kinds_)
    kinds_->forget(window);
}

void MonitorModel::deleteWindow(unsigned long parameter) {
  const auto found = doomed_.find(parameter);
  if (found == doomed_.end())
    return;
  MonitorWindowSite *window = found->second;
  // Erased before destroyWindow, which can come back through windowGone and change doomed_ while
  // found still points into it.
  doomed_.erase(found);
  removeRunPopup(*window);
  removePartPopup(*window);
  kinds_->destroyWindow(*window);
}
