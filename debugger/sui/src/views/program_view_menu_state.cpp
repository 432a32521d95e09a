// A program view's menu bar fitted to the engine once (items it cannot do go),
// the state of each submenu as it opens, and the step buttons of the tool bar.
#include "views/program_view_window.hpp"

#include "bindings/view_kind.hpp"
#include "control/session_parts.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/engine_capabilities.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"
#include "views/source_text_page.hpp"

#include <imenu.hpp>

#include <initializer_list>

namespace {

// Keeps the menu bar and the step buttons in line with what the engine and the session allow.
// pruneMenuBar deletes items for good, menuShowing then sets the state of what is left each time a
// submenu opens, and menuEnded clears the dynamic entries again. Both menus and buttons draw on
// EngineCapabilities, while pruning prefers the snapshot of the engine features where a rule names
// a bit. The integration counts as present only when it exists and is enabled.
Integration *enabledIntegration(const SessionServices &services) {
  Integration *integration = services.integration();
  return integration != nullptr && integration->isEnabled() ? integration : nullptr;
}

// The step items and buttons with the capabilities that offer them.
struct StepItem {
  // Serves as menu item id and as tool bar button id alike.
  unsigned long id;
  int (EngineCapabilities::*can)() const;
};
// Same order as the table in stepCommand: item 2501 is step command 0 with step kind 2, up to 2504
// with kind 4.
constexpr StepItem kStepItems[] = {{2501, &EngineCapabilities::canStepKind2},
                                   {2502, &EngineCapabilities::canStepKind3},
                                   {2503, &EngineCapabilities::canStepKind1},
                                   {2504, &EngineCapabilities::canStepKind4}};

// Items the engine may not offer: taken off when the capability answers 0
// (or, with REMOVEWHENON, non-zero). Capabilities of the engine features'
// snapshot are read from it (SNAPSHOTBIT), the others asked live.
struct PruneRule {
  // The list only refers to its numbers. Initialising the rules with braces in a static table
  // keeps those numbers alive as long as the table.
  std::initializer_list<unsigned long> ids;
  int (EngineCapabilities::*can)() const;
  // Negative for a capability that has no bit in the snapshot.
  int snapshotBit;
  bool removeWhenOn;
};

// Bit 5 of a snapshot of 0x20 gives 1, so the item is offered. Without engine features, or with a
// negative bit, the capability function is asked instead, which is why every rule needs one.
bool offered(const SessionServices &services, const EngineCapabilities &can,
             const PruneRule &rule) {
  const EngineFeatures *features = services.engineFeatures();
  if (rule.snapshotBit >= 0 && features != nullptr)
    return (features->capabilitySnapshot() >> rule.snapshotBit & 1u) != 0;
  return (can.*rule.can)() != 0;
}

} // namespace

// Needs an existing menu bar, which is used without a test. Deleted items do not come back, so a
// capability gained later cannot restore them.
void ProgramViewWindow::pruneMenuBar() {
  using C = EngineCapabilities;
  static const PruneRule head[] = {{{2106}, &C::canLoadProgram, 14, false},
                                   {{2107}, &C::canAttachProcess, 15, false}};
  // Ids in one rule stand or fall together. The last rule is the reverse of the others: its items
  // go when the capability is present.
  static const PruneRule rules[] = {{{2204, 2614}, &C::hasGeneralFunction26, -1, false},
                                    {{2203, 2301, 2307}, &C::canSetLineBreakpoint, 0, false},
                                    {{2302}, &C::canSetEntryBreakpoint, 1, false},
                                    {{2303}, &C::canSetAddressBreakpoint, 2, false},
                                    {{2304}, &C::canSetWatchBreakpoint, 3, false},
                                    {{2305}, &C::canSetLoadBreakpoint, 4, false},
                                    {{2405}, &C::hasLocalsMonitor, -1, false},
                                    {{2403}, &C::hasRegistersWindow, -1, false},
                                    {{2402}, &C::hasStackWindow, -1, false},
                                    {{2404}, &C::hasStorageWindow, -1, false},
                                    {{2408}, &C::hasCommandLogWindow, -1, false},
                                    {{2409}, &C::hasStatusInfoMenuItem, -1, false},
                                    {{2501}, &C::canStepKind2, 5, false},
                                    {{2502}, &C::canStepKind3, 6, false},
                                    {{2503}, &C::canStepKind1, 7, false},
                                    {{2504}, &C::canStepKind4, 8, false},
                                    {{2508}, &C::canRunToLocation, 9, false},
                                    {{2509}, &C::canJumpToLocation, 10, false},
                                    {{2506}, &C::canHalt, 11, false},
                                    {{2512}, &C::canFreezeThreads, -1, false},
                                    {{2511}, &C::canCheckHeap, -1, false},
                                    {{2507}, &C::canRestart, 12, false},
                                    {{2623}, &C::canDebugMessageQueue, -1, false},
                                    {{2634}, &C::canSetEnvironment, -1, false},
                                    {{2635}, &C::canSetSourcePath, -1, false},
                                    {{2625}, &C::hasExceptionFiltering, 13, false},
                                    {{2631, 2632, 2633, 2630}, &C::hasGeneralFunction30, -1, true}};
  IMenuBar &bar = *menuBar_;
  const EngineCapabilities can;
  const auto removeIf = [&bar](bool condition, std::initializer_list<unsigned long> ids) {
    if (condition)
      for (const unsigned long id : ids)
        bar.deleteItem(id);
  };
  // Removes on equality: an offered item under an ordinary rule compares true with false and
  // stays, while one that is not offered compares false with false and goes.
  const auto apply = [&](const PruneRule &rule) {
    removeIf(offered(services(), can, rule) == rule.removeWhenOn, rule.ids);
  };
  for (const PruneRule &rule : head)
    apply(rule);
  set_.thread().process().addViewMenuItems(bar, 2200);
  if (can.canShowStatusInfo() != 0)
    bar.disableItem(2300);
  for (const PruneRule &rule : rules)
    apply(rule);
  // This item depends on the kind of view, not on the engine.
  removeIf(!kind_->attrFlag80, {2401});
  // These go whatever the engine can do.
  removeIf(true, {2611, 2639});
  removeIf(true, {2702, 901});
  Integration *integration = enabledIntegration(services());
  // Submenu 2940 needs both the view kind's flag and an enabled integration. The return also
  // guards the integration pointer, which is used without a test below.
  if (!kind_->attrFlag40 || integration == nullptr) {
    bar.deleteItem(2940);
    return;
  }
  removeIf(!integration->isBrowserAvailable(), {2942});
  integration->createMenus(this);
}

// Returns false on every path, so the event goes on to other handlers after the states are set. A
// pending request disables nearly everything.
bool ProgramViewWindow::menuShowing(unsigned long submenuId) {
  if (!menuBar_)
    return false;
  IMenuBar &bar = *menuBar_;
  // Asked anew at each opening, not read from the snapshot.
  const EngineCapabilities can;
  const bool pending = services().isRequestPending();
  const bool enable = !pending;
  SourceTextPage *front = page(currentFile_);
  const auto enableAll = [&bar](std::initializer_list<unsigned long> ids, bool on) {
    for (const unsigned long id : ids)
      bar.enableItem(id, on);
  };
  // Without a settings manager the check marks of submenu 2600 stay as they were.
  SettingsManager *manager = services().settingsManager();
  GeneralSettings *general = manager != nullptr ? &manager->generalSettings(true) : nullptr;
  switch (submenuId) {
  case 2100:
    // Items pruning took off are not found, so enabling them does nothing.
    enableAll({2101, 2109, 2103}, enable);
    bar.enableItem(2106, enable && can.canLoadProgram() != 0);
    bar.enableItem(2107, enable && can.canAttachProcess() != 0);
    return false;
  case 2200: {
    bar.enableItem(2201, enable);
    if (can.canSetLineBreakpoint() != 0 && kind_->attrFlag40)
      bar.enableItem(2203, enable);
    // A choice among files needs at least two of them.
    bar.enableItem(2204, enable && fileCount_ >= 2);
    bar.enableItem(2205,
                   enable && front != nullptr && viewTK_.canChangeText(front->control().key()));
    bar.enableItem(findNextItem, enable && findText_.has_value());
    // Item 2906 + i stands for the i-th kind in this order, so the third kind is item 2908. The
    // items must have been added in the same order or the wrong ones are enabled.
    const std::vector<ViewKind *> kinds = set_.thread().process().viewKindsInOrder();
    for (size_t i = 0; i < kinds.size(); ++i)
      bar.enableItem(2906 + i, enable && viewTK_.isViewValid(partId(), kinds[i]->viewNumber));
    return false;
  }
  case 2300:
    enableAll({2301, 2302, 2303, 2304, 2305, 2306, 2307}, enable);
    // The order of the tests matters: the list is dereferenced only when the process says it has
    // one.
    bar.enableItem(2308, enable && set_.thread().process().hasBreakpointList() &&
                             set_.thread().process().breakpointList()->hasBreakpoints());
    return false;
  case 2400:
    enableAll({2401, 2405, 2403, 2402, 2404, 2408}, enable);
    bar.enableItem(2409, enable && can.canShowStatusInfo() != 0);
    return false;
  case 2500:
    stepMenuState(pending);
    return false;
  case 2600:
    bar.enableItem(2610, enable);
    bar.enableItem(2620, enable);
    if (can.hasGeneralFunction26() != 0 && enable)
      bar.enableItem(2614, fileCount_ >= 2);
    // Mirrors the reversed pruning rule: these items are still in the menu only when the
    // capability answers 0.
    if (can.hasGeneralFunction30() == 0)
      enableAll({2631, 2632, 2633}, enable);
    bar.enableItem(2625, enable && can.hasExceptionFiltering() != 0);
    if (general != nullptr) {
      bar.checkItem(2628, general->option04() != 0);
      bar.checkItem(2636, general->toolBarDefault() != 0);
      bar.checkItem(2637, general->flyOverHelpDefault() != 0);
      bar.checkItem(2638, general->infoAreaDefault() != 0);
    }
    return false;
  case 2940: {
    Integration *integration = enabledIntegration(services());
    if (integration == nullptr)
      return false;
    bar.enableItem(2941, enable);
    // Without a browser item 2942 was pruned, so its entries are left alone.
    if (integration->isBrowserAvailable()) {
      if (pending) {
        bar.disableItem(2942);
      } else {
        const bool selected = front != nullptr && front->control().selectionLine != -1;
        // These two work on selected text, so they need a selection in the page in front; a
        // selection line of -1 means none.
        enableAll({2943, 2944}, selected);
        enableAll({2945, 2947, 2948}, true);
      }
    }
    // Exactly one hook is called, or none if nothing is pending and no page is in front. The file
    // name is that of the page in front.
    if (pending)
      integration->pendingHook(this);
    else if (front != nullptr)
      integration->selectionHook(this, viewTK_.fileName(front->control().key()).pathName);
    return false;
  }
  default:
    // Submenus without fixed states here are filled as they open; menuEnded empties them by the
    // same id.
    fillDynamicMenu(bar, submenuId);
    return false;
  }
}

// Check marks are set in either state, since they show settings and not what can be done now.
// Items are then enabled according to whether a request is pending.
void ProgramViewWindow::stepMenuState(bool pending) {
  IMenuBar &bar = *menuBar_;
  const EngineCapabilities can;
  const bool running = services().isProgramRunning();
  if (SettingsManager *manager = services().settingsManager()) {
    const GeneralSettings &general = manager->generalSettings(true);
    bar.checkItem(2510, general.option01() != 0);
    if (can.canCheckHeap() != 0)
      bar.checkItem(2511, general.heapCheck() != 0);
  }
  // The mark means that the thread is not frozen.
  if (can.canFreezeThreads() != 0)
    bar.checkItem(2512, !thread().isFrozen());
  if (pending) {
    // Only Halt can be had, and only while the program runs.
    bar.enableItem(2506, can.canHalt() != 0 && running);
    for (const unsigned long id :
         {2512ul, 2511ul, 2501ul, 2502ul, 2503ul, 2504ul, 2505ul, 2508ul, 2509ul, 2507ul, 2510ul})
      bar.disableItem(id);
    return;
  }
  // With nothing pending there is nothing to halt.
  if (can.canHalt() != 0)
    bar.disableItem(2506);
  for (const unsigned long id : {2512ul, 2511ul, 2505ul, 2510ul})
    bar.enableItem(id);
  bar.enableItem(2508, can.canRunToLocation() != 0);
  bar.enableItem(2509, can.canJumpToLocation() != 0);
  bar.enableItem(2507, can.canRestart() != 0);
  // Stepping is offered only in a view of the part where the thread stopped, the same condition
  // stepCommand tests before it acts.
  const bool here = thread().stopPart() == partId();
  for (const StepItem &step : kStepItems)
    bar.enableItem(step.id, here && (can.*step.can)() != 0);
}

bool ProgramViewWindow::menuEnded(unsigned long submenuId) {
  if (menuBar_)
    clearDynamicMenu(*menuBar_, submenuId);
  return false;
}

// Has to run again whenever the thread's stop part changes, because the buttons, unlike the menu,
// are not refreshed on opening.
void ProgramViewWindow::updateStepButtons() {
  const EngineCapabilities can;
  const bool here = thread().stopPart() == partId();
  for (const StepItem &step : kStepItems) {
    // A button for a step the engine lacks is passed over and keeps its state.
    if ((can.*step.can)() == 0)
      continue;
    if (here)
      enableToolBarButton(step.id);
    else
      disableToolBarButton(step.id);
  }
}
