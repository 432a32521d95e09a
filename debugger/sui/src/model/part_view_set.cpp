// The program views of one part for one thread: which kind opens, which
// views stay in sight after a stop, and the relays to every view.
#include "model/part_view_set.hpp"

#include "bindings/view_kind.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "profile/program_view_record.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"

#include <vector>

namespace {

// Holds the program views of one part for one thread, at most one per view number, and decides
// which is shown. openView() picks a kind and showView() handles a given one; both have the
// registered builder make a view that is not held, then look in views_ to see whether it arrived.
// showAfterStop() uses them when the thread stops, and most other methods pass a call on to the
// held views. The active view is shared by all sets, so a set checks with holds() whether it is
// its own.
PartViewSet::ViewBuilder theBuilder;
PartViewSet::RecordViewBuilder theRecordBuilder;
ProgramView *theActiveView = nullptr;

// Null without a settings manager; callers then fall back on their own defaults.
ProgramViewSettings *settings(const SessionServices &services) {
  SettingsManager *manager = services.settingsManager();
  return manager == nullptr ? nullptr : &manager->programViewSettings(true);
}

} // namespace

void PartViewSet::setViewBuilder(ViewBuilder builder) { theBuilder = std::move(builder); }
void PartViewSet::setRecordViewBuilder(RecordViewBuilder builder) {
  theRecordBuilder = std::move(builder);
}
ProgramView *PartViewSet::activeView() { return theActiveView; }
void PartViewSet::setActiveView(ProgramView *view) { theActiveView = view; }

PartViewSet::PartViewSet(DebuggeeThread &thread, DebuggeePart &part)
    : thread_(thread), part_(part), viewTK_(thread.process().services()) {
  part_.addViewSet(this);
}

PartViewSet::~PartViewSet() {
  // The map is read afresh each round, and each view leaves it before being destroyed, so a lookup
  // during the destruction does not find it. The shared active pointer is cleared while the view
  // still exists.
  while (!views_.empty()) {
    std::unique_ptr<ProgramView> view = std::move(views_.begin()->second);
    views_.erase(views_.begin());
    if (theActiveView == view.get())
      theActiveView = nullptr;
  }
  part_.removeViewSet(this);
}

ProgramView *PartViewSet::view(uint16_t viewNumber) const {
  const auto found = views_.find(viewNumber);
  return found == views_.end() ? nullptr : found->second.get();
}

bool PartViewSet::holds(const ProgramView *candidate) const {
  // The candidate is asked for its number, so it must still exist. Comparing addresses tells it
  // from another set's view with the same number.
  return candidate != nullptr && view(candidate->viewNumber()) == candidate;
}

void PartViewSet::addView(std::unique_ptr<ProgramView> added) {
  // The number is read before the move empties the pointer. A view already held under it is
  // replaced and destroyed.
  const uint16_t number = added->viewNumber();
  views_[number] = std::move(added);
}

// Ownership passes to the caller; if the result is dropped, the view is destroyed at once.
std::unique_ptr<ProgramView> PartViewSet::removeView(uint16_t viewNumber) {
  const auto found = views_.find(viewNumber);
  if (found == views_.end())
    return nullptr;
  std::unique_ptr<ProgramView> removed = std::move(found->second);
  views_.erase(found);
  if (theActiveView == removed.get())
    theActiveView = nullptr;
  return removed;
}

void PartViewSet::closeView(uint16_t viewNumber) {
  ProgramView *closing = view(viewNumber);
  if (closing == nullptr)
    return;
  closing->close();
  // A view that owns monitors stays, hidden.
  if (view(viewNumber) == closing && !closing->isOpen())
    removeView(viewNumber);
}

bool PartViewSet::anyOpenVisible() const {
  for (const auto &[number, held] : views_)
    if (held->isOpen() && held->isVisible())
      return true;
  return false;
}

bool PartViewSet::isCurrent() const {
  // A set is current when the thread stands in its part and is also the last one to stop. A
  // nonzero viewChoiceOnStop lifts the second condition.
  if (thread_.stopPart() != part_.partId())
    return false;
  if (thread_.process().lastStopThread() == thread_.threadId())
    return true;
  const ProgramViewSettings *chosen = settings(thread_.process().services());
  return chosen != nullptr && chosen->viewChoiceOnStop != 0;
}

ProgramView *PartViewSet::lowestOrderedView() const {
  ProgramView *lowest = nullptr;
  int32_t lowestOrder = 9999;
  for (const auto &[number, held] : views_) {
    const ViewKind *kind = thread_.process().findViewKind(number);
    // A kind the process does not know sorts last, as 9999. On equal orders the view with the
    // lower number wins, as the map is walked upwards.
    const int32_t order = kind != nullptr ? kind->order : 9999;
    if (lowest == nullptr || order < lowestOrder) {
      lowest = held.get();
      lowestOrder = order;
    }
  }
  return lowest;
}

ProgramView *PartViewSet::openView(int viewNumber,
                                   const std::map<uint16_t, ThreadViewLocation> *cache, int skip,
                                   const IRectangle *rect) {
  if (thread_.process().services().refusedForModalDialog())
    return nullptr;
  const ProgramViewSettings *chosen = settings(thread_.process().services());
  const bool keepOthers = chosen != nullptr && chosen->keepOtherViewKinds != 0;
  // A number other than -1 asks for exactly that kind, and null comes back if it can't be shown.
  // With -1 the code below chooses.
  if (viewNumber != -1) {
    const auto number = static_cast<uint16_t>(viewNumber);
    if (!showView(number, nullptr, keepOthers, false, cache))
      return nullptr;
    return view(number);
  }
  if (anyOpenVisible())
    return lowestOrderedView();

  DebuggeeProcess &process = thread_.process();
  ViewKind *current = process.findViewKind(-1);
  if (current == nullptr)
    return nullptr;
  ProgramView *last = nullptr;
  int createdFirst = -1;
  for (;;) {
    // The next valid kind from CURRENT, round once.
    ViewKind *found = nullptr;
    ViewKind *walk = current;
    do {
      // SKIP leaves out one kind, such as the one just closed because it could not show the stop;
      // -1 matches no view number.
      if (walk->viewNumber != skip && viewTK_.isViewValid(part_.partId(), walk->viewNumber)) {
        found = walk;
        break;
      }
      walk = process.nextViewKind(walk->order);
    } while (walk != nullptr && walk != current);
    if (found == nullptr)
      return nullptr;

    if (ProgramView *held = view(found->viewNumber); held != nullptr) {
      showView(found->viewNumber, nullptr, keepOthers, false, cache);
      last = view(found->viewNumber);
    } else if (createdFirst == found->viewNumber) {
      // The view built first closed itself: no kind stays.
      return nullptr;
    } else {
      if (theBuilder)
        theBuilder(*this, found->viewNumber, cache, rect);
      // Remembered to end the search. If kinds 1 and 2 are built in turn and both views close
      // themselves, coming round to 1 again finds it missing and returns null instead of building
      // for ever.
      if (createdFirst == -1)
        createdFirst = found->viewNumber;
      last = view(found->viewNumber);
    }
    if (!views_.empty()) {
      for (const auto &[number, held] : views_)
        if (held->isOpen())
          return last;
    }
    // No view stayed open, so the search goes on from the kind after the one just tried.
    current = process.nextViewKind(found->order);
    if (current == nullptr)
      return last;
  }
}

bool PartViewSet::showView(uint16_t viewNumber, const IRectangle *rect, bool keepOthers,
                           bool activate, const std::map<uint16_t, ThreadViewLocation> *cache) {
  if (thread_.process().services().refusedForModalDialog())
    return false;
  // A view already held is only made visible; the other views stay as they are, whatever
  // keepOthers says.
  if (ProgramView *held = view(viewNumber); held != nullptr) {
    if (!held->isVisible()) {
      held->activate();
      held->show();
    }
    if (activate)
      held->bringToFront();
    return true;
  }
  if (!viewTK_.isViewValid(part_.partId(), viewNumber))
    return false;
  if (theBuilder)
    theBuilder(*this, viewNumber, cache, keepOthers ? nullptr : rect);
  // The builder returns nothing, so success is judged by whether the view is now in the set. The
  // others are closed only after that, and a failed build leaves them in place.
  ProgramView *built = view(viewNumber);
  if (built == nullptr)
    return false;
  if (!keepOthers) {
    // The numbers are copied first because closeView() erases from views_, which would break a
    // loop running over the map.
    std::vector<uint16_t> others;
    for (const auto &[number, held] : views_)
      if (number != viewNumber)
        others.push_back(number);
    for (uint16_t number : others)
      closeView(number);
  }
  if (activate) {
    built->activate();
    built->show();
  }
  return true;
}

void PartViewSet::showAfterStop(const IRectangle *rect, bool toFront) {
  // For a set that isn't current, mode 1 closes the old views, 2 minimizes them and any other
  // value leaves them alone. Without settings the mode is 1.
  if (!isCurrent()) {
    const ProgramViewSettings *chosen = settings(thread_.process().services());
    const int mode = chosen != nullptr ? chosen->previousViewAction : 1;
    std::vector<uint16_t> numbers;
    for (const auto &[number, held] : views_)
      numbers.push_back(number);
    for (uint16_t number : numbers) {
      if (mode == 1)
        closeView(number);
      else if (mode == 2 && view(number) != nullptr)
        view(number)->minimize();
    }
    return;
  }
  ProgramView *chosenView = nullptr;
  if (views_.empty()) {
    chosenView = openView(-1, nullptr, -1, rect);
    if (chosenView == nullptr)
      return;
  } else {
    int lastClosed = -1;
    std::vector<uint16_t> numbers;
    for (const auto &[number, held] : views_)
      numbers.push_back(number);
    for (uint16_t number : numbers) {
      ProgramView *candidate = view(number);
      // Closing one view may have taken this one along, so each number is looked up again.
      if (candidate == nullptr)
        continue;
      if (candidate->showThreadLocation()) {
        chosenView = candidate;
        break;
      }
      closeView(number);
      // Passed to openView() as the kind to skip. If views 1 and 3 both fail to show the stop,
      // both are closed and 3 is left out of the new choice, while 1 may be tried again.
      lastClosed = number;
    }
    if (chosenView == nullptr)
      chosenView = openView(-1, nullptr, lastClosed, nullptr);
    // An active view of this set takes precedence over the one found above.
    if (holds(theActiveView))
      chosenView = theActiveView;
    if (chosenView == nullptr)
      return;
  }
  if (!chosenView->isVisible())
    chosenView->show();
  if (toFront)
    chosenView->bringToFront();
}

// Gives showStopLocation() the place for the next part's view. With several views and none of them
// active, this may open one. An empty set gives an empty rectangle, which the caller takes as no
// place at all.
IRectangle PartViewSet::representativeRect() {
  ProgramView *chosen = nullptr;
  if (views_.size() == 1)
    chosen = views_.begin()->second.get();
  else if (views_.size() >= 2 && holds(theActiveView))
    chosen = theActiveView;
  else if (views_.size() >= 2)
    chosen = openView(-1, nullptr, -1, nullptr);
  if (chosen == nullptr)
    return {};
  return chosen->isMinimized() ? chosen->restoredRect() : chosen->rect();
}

ProgramView *PartViewSet::viewFromRecord(const ProgramViewRecord &record) {
  const int number =
      thread_.process().viewNumberByName(ProgramViewRecord::text(record.viewKindName));
  if (number < 0)
    return nullptr;
  // A view already held is returned as it is, without applying the record.
  if (ProgramView *held = view(static_cast<uint16_t>(number)))
    return held;
  if (theRecordBuilder)
    theRecordBuilder(*this, static_cast<uint16_t>(number), record);
  return view(static_cast<uint16_t>(number));
}

void PartViewSet::saveViewPlacement() {
  ProgramView *chosen = nullptr;
  if (theActiveView != nullptr) {
    // When the active view belongs to another set, this one saves nothing, so its placement does
    // not replace that of the view in use.
    if (!holds(theActiveView))
      return;
    chosen = theActiveView;
  } else if (views_.size() == 1) {
    chosen = views_.begin()->second.get();
  } else if (!views_.empty()) {
    chosen = openView(-1, nullptr, -1, nullptr);
  }
  if (chosen != nullptr)
    chosen->savePlacement();
}

void PartViewSet::setFont(const IFont &font) {
  for (const auto &[number, held] : views_) {
    held->applySourceFont(font, true);
    held->setMonitorsFont(font);
  }
}

void PartViewSet::saveToProfile() {
  for (const auto &[number, held] : views_)
    held->saveToProfile();
}

void PartViewSet::clearExecutionMarks(const std::map<uint16_t, ThreadViewLocation> &oldCache) {
  for (const auto &[number, held] : views_) {
    // A kind without an old location gets null.
    const auto found = oldCache.find(number);
    held->redrawHeldLine(found == oldCache.end() ? nullptr : &found->second);
  }
}

void PartViewSet::refreshBreakpointMarks() {
  for (const auto &[number, held] : views_)
    held->repaintPrefixes();
}

void PartViewSet::refreshViews() {
  for (const auto &[number, held] : views_)
    held->showThreadLocation();
}

void PartViewSet::showAllViews() {
  for (const auto &[number, held] : views_) {
    held->show();
    held->updateStepButtons();
  }
}

void PartViewSet::hideAllViews() {
  for (const auto &[number, held] : views_)
    held->hide();
}

void PartViewSet::executionStarting(bool hide, int flag) {
  for (const auto &[number, held] : views_) {
    // Hiding comes first, and the flag is then ignored. With neither, the views are left
    // untouched.
    if (hide)
      held->hide();
    else if (flag != 0)
      held->executionStarted(flag);
  }
}

void PartViewSet::executionStartingQuiet(bool hide) {
  if (hide)
    return;
  for (const auto &[number, held] : views_)
    held->executionStarted(1);
}

void PartViewSet::notifyOpenViews(uint32_t fileIndex) {
  for (const auto &[number, held] : views_)
    if (held->isOpen())
      held->reloadSourceFile(fileIndex);
}

void PartViewSet::executionEnded(bool show, int value) {
  if (show) {
    // Kept before the loop, since showing the views may change which one is active.
    ProgramView *remembered = theActiveView;
    for (const auto &[number, held] : views_) {
      held->show();
      held->updateStepButtons();
    }
    if (remembered != nullptr)
      remembered->focusSourceText();
    return;
  }
  for (const auto &[number, held] : views_) {
    held->executionEnded(value);
    held->updateStepButtons();
  }
  // Focus is taken only by the set where the last stopped thread stands, so other threads' sets
  // don't pull it away.
  if (views_.empty() || thread_.process().lastStopThread() != thread_.threadId() ||
      thread_.stopPart() != part_.partId())
    return;
  if (holds(theActiveView))
    theActiveView->focusSourceText();
  else
    views_.begin()->second->focusSourceText();
}
