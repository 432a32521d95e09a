// The commands of a program view: each checks what it needs first (a
// request outstanding, lines held, the engine's capability), then opens a
// dialog, posts an event or sends a request. Others go to the frames'
// shared handling.
#include "bindings/view_kind.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "monitors/monitor_expression_dialog.hpp"
#include "program_view_dialogs.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"
#include "views/program_view_window.hpp"
#include "views/source_text_page.hpp"

#include <windows.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the command ids of a program view into actions. handleCommand() tries the range of view
// kinds first, then integrationCommand(), then its switch, and leaves the remaining ids to
// handleSharedCommand(). The text control of the current page and its cursor line are fetched once
// before the switch; the control is null without a page, so the cases that use it test it first.
// Commands that cannot run during an outstanding request beep and still count as handled. The two
// helpers serve the clipboard and the options that apply to all windows.
constexpr unsigned long kFirstStepCommand = 2501, kLastStepCommand = 2504;

// Puts TEXT on the clipboard as plain text; false when the clipboard is
// held elsewhere.
bool copyToClipboard(HWND owner, const std::string &text) {
  if (!OpenClipboard(owner))
    return false;
  // Emptying the clipboard discards the old contents and makes this window its owner, so it has to
  // come before the new data is set.
  EmptyClipboard();
  // CF_TEXT data must end in a null character, hence the extra byte, and the clipboard requires a
  // movable block.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  bool done = false;
  if (block != nullptr) {
    if (void *bytes = GlobalLock(block)) {
      std::memcpy(bytes, text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      done = SetClipboardData(CF_TEXT, block) != nullptr;
    }
    // After a successful SetClipboardData() the system owns the block and it must not be freed
    // here. If locking or setting failed, it still belongs to this function.
    if (!done)
      GlobalFree(block);
  }
  // Reached on each path after a successful open; while the clipboard stays open, no other window
  // can use it.
  CloseClipboard();
  return done;
}

// The tool bars (2636), fly-over help (2637) or info areas (2638) of all
// windows: the default is inverted and every window follows it.
void toggleForAllWindows(SessionServices &session, unsigned long id) {
  // The manager is dereferenced without a test, so callers must make sure that there is one.
  SettingsManager &manager = *session.settingsManager();
  GeneralSettings &general = manager.generalSettings(true);
  switch (id) {
  case 2636: {
    // This is the new state, the opposite of the stored default. Open windows are switched first,
    // then the default and the value for all windows follow.
    const bool on = general.toolBarDefault() == 0;
    if (on)
      session.showToolBarInAllWindows(general.toolBarStyle());
    else
      session.hideToolBarInAllWindows(general.toolBarStyle());
    general.setToolBarDefault(on);
    manager.setToolBarForAllWindows(on);
    return;
  }
  case 2637: {
    const bool on = general.flyOverHelpDefault() == 0;
    if (on)
      session.enableFlyOverHelpInAllWindows();
    else
      session.disableFlyOverHelpInAllWindows();
    general.setFlyOverHelpDefault(on);
    manager.setFlyOverHelpForAllWindows(on);
    return;
  }
  // Only 2638 arrives here, as handleCommand() passes no ids but these three.
  default: {
    const bool on = general.infoAreaDefault() == 0;
    if (on)
      session.showInfoAreaInAllWindows();
    else
      session.hideInfoAreaInAllWindows();
    general.setInfoAreaDefault(on);
    manager.setInfoAreaForAllWindows(on);
    return;
  }
  }
}

} // namespace

// True means the command is used up, even where it only beeped or had nothing to act on. False can
// come from a storage or command log window the engine does not offer, from showDataWindow() and
// from handleSharedCommand().
bool ProgramViewWindow::handleCommand(unsigned long id) {
  DebuggeeProcess &process = thread().process();
  SessionServices &session = services();
  // The view kinds of the View menu.
  if (id >= 2906 && id < 2906 + process.viewKindCount()) {
    const std::vector<ViewKind *> kinds = process.viewKindsInOrder();
    // Ids count up from 2906 in the order of the list, so 2908 is index 2.
    const size_t index = id - 2906;
    // The count and the list come from separate calls; an index past the end of the list is used
    // up without effect.
    if (index < kinds.size()) {
      const ProgramViewSettings *settings =
          session.settingsManager() != nullptr
              ? &session.settingsManager()->programViewSettings(true)
              : nullptr;
      // Without a settings manager the other view kinds are not kept.
      set_.showView(kinds[index]->viewNumber, nullptr,
                    settings != nullptr && settings->keepOtherViewKinds != 0, true,
                    &thread().locationCache());
    }
    return true;
  }
  // This comes ahead of the switch, so an id it accepts does not reach the cases below.
  if (integrationCommand(id))
    return true;
  SourceTextPage *front = page(currentFile_);
  SourceTextControl *text = front != nullptr ? &front->control() : nullptr;
  const int32_t cursor = text != nullptr ? text->layout().cursorLine : 0;
  // Guards the commands that run the program or move its location. A true result also proves that
  // text is not null, so cursor then comes from a real page.
  const auto heldOrBeep = [&] {
    if (services().isRequestPending() || text == nullptr || !text->hasHeldLines()) {
      beep();
      return false;
    }
    return true;
  };
  switch (id) {
  case 2101:
  case 2109:
    openThreadDialog(id);
    return true;
  case 2103:
    thread().showCurrentLocation();
    return true;
  case 2106:
    session.openStartupDialog();
    return true;
  case 2107:
    session.openProcessAttachDialog();
    return true;
  case 2108:
    session.exitDebugger();
    return true;
  case 2110:
    // Only under the quality-assurance harness.
    if (std::getenv("ZOLT_QAP_RUNNING") != nullptr && text != nullptr)
      openSourceInformation(services(), this,
                            {isLineBased() ? std::to_string(cursor) : text->addressText(cursor),
                             std::to_string(thread().threadId()), part().name(),
                             kind_ != nullptr ? kind_->name : std::string()});
    return true;
  case 2201:
    openFindDialog();
    return true;
  case 2202:
    findNext();
    return true;
  case 2936:
    findSelection();
    return true;
  case 2203:
    openGoToLineDialog(services(), this, std::string());
    return true;
  case 2204:
  case 2621:
  case 2622:
  case 2623:
  case 2625:
  case 2631:
  case 2632:
  case 2633:
  case 2634:
  case 2635:
    // Ten ids share this opener and are told apart by the id passed along; without a page the file
    // name is empty.
    openViewCommandDialog(services(), this, id,
                          text != nullptr ? viewTK_.fileName(text->key()).fileName : "");
    return true;
  case 2205:
    if (text != nullptr)
      openViewFileNameDialog(services(), this, *this, viewTK_.fileName(text->key()).pathName);
    return true;
  case 2301:
  case 2302:
  case 2303:
  case 2304:
  case 2305:
    openBreakpointDialog(id);
    return true;
  case 2306:
    if (services().isRequestPending())
      beep();
    else
      process.showBreakpointsWindow(this);
    return true;
  case 2402:
  case 2403:
  case 2405:
  case 2409:
    // The outcome is passed on as it is, so this command can also be reported as not handled.
    return showDataWindow(id);
  case 2307:
  case 2309:
  case 2310:
    if (text != nullptr)
      text->toggleBreakpoint(cursor, 1);
    return true;
  case 2308:
    process.deleteAllBreakpoints(this);
    return true;
  case 2401:
    if (services().isRequestPending()) {
      beep();
      return true;
    }
    // The dialog starts from the selected text and its line; without a selection line it gets the
    // cursor line.
    openMonitorExpressionDialog(
        services(), *this, text != nullptr ? text->selectionText : std::string(), part().name(),
        text != nullptr && text->selectionLine >= 0 ? text->selectionLine : cursor,
        kind_ != nullptr ? kind_->name : std::string(), static_cast<int32_t>(thread().threadId()));
    return true;
  case 2404:
  case 2408:
    // The windows the engine offers, each through its manager.
    if (services().isRequestPending()) {
      beep();
      return true;
    }
    // A pending request beeps before the capability is looked at, while a missing capability
    // returns false without a sound.
    if (id == 2404) {
      if (EngineCapabilities().hasStorageWindow() == 0)
        return false;
      process.openStorageWindow(std::string());
    } else {
      if (EngineCapabilities().hasCommandLogWindow() == 0)
        return false;
      process.openCommandLog(0);
    }
    return true;
  case kFirstStepCommand:
  case kFirstStepCommand + 1:
  case kFirstStepCommand + 2:
  case kLastStepCommand:
    // The step is passed as 0 to 3, so 2503 becomes 2. The four ids must stay consecutive for
    // this.
    stepCommand(int(id - kFirstStepCommand));
    return true;
  case 2505:
    if (heldOrBeep())
      session.runProgram();
    return true;
  case 2506:
    session.haltProgram();
    return true;
  case 2507:
    session.restartProgram();
    return true;
  case 2508:
    if (heldOrBeep())
      thread().runToLocation(*this);
    return true;
  case 2509:
    if (heldOrBeep())
      thread().jumpToLocation(partId(), currentFile_, viewNumber(), uint32_t(cursor));
    return true;
  case 2512:
    // Passing the frozen state as the new thawed state flips it: a frozen thread is thawed and any
    // other is frozen. The text and the prefixes are repainted afterwards, if there is a page.
    thread().setThawed(thread().isFrozen());
    if (text != nullptr) {
      text->repaintText();
      text->repaintPrefixes();
    }
    return true;
  case 2510:
  case 2628:
    if (session.settingsManager() != nullptr) {
      GeneralSettings &general = session.settingsManager()->generalSettings(true);
      if (id == 2510)
        general.setOption01(general.option01() == 0);
      else
        general.setOption04(general.option04() == 0);
    }
    return true;
  case 2511:
    if (services().isRequestPending()) {
      beep();
    } else if (session.settingsManager() != nullptr) {
      // The engine first, then the setting.
      session.settingsManager()->generalSettings(true).toggleHeapCheck(services());
    }
    return true;
  case 2611:
    openViewColours(services(), this, *this, pairs_);
    return true;
  case 2612: {
    // A fixed-pitch font of at most 72 points, or nothing.
    IFont chosen = font_;
    // The chooser works on a copy, so font_ is left alone when nothing is chosen.
    if (ProgramViewSettings::chooseSourceFont(this, chosen))
      setWindowFont(chosen);
    if (text != nullptr)
      text->repaintText();
    return true;
  }
  case 2613:
    restoreDefaultSettings();
    return true;
  case notebookItem:
    toggleNotebook();
    return true;
  case toolBarItem:
  case flyOverItem:
  case infoAreaItem:
    toggleWindowOption(id);
    return true;
  case 2636:
  case 2637:
  case 2638:
    // toggleForAllWindows() relies on this test.
    if (session.settingsManager() != nullptr)
      toggleForAllWindows(session, id);
    return true;
  case 2627: {
    IFont chosen = font_;
    chooseFont(this, chosen, 1, 0);
    return true;
  }
  case 2801:
    showUsingHelp();
    return true;
  case 2802:
    showGeneralHelp();
    return true;
  case 2803:
    showHelpIndex();
    return true;
  case 2626:
    session.saveAllWindowPlacements(this);
    return true;
  case 2804:
    session.launchHelpViewer();
    return true;
  case 2805:
    session.openProductInformation(this, 1);
    return true;
  case 2905:
    session.activateSessionWindow();
    return true;
  case 2917: {
    if (services().isRequestPending()) {
      beep();
      return true;
    }
    // The next kind in view order that can be shown, round from the last.
    const ViewKind *start = kind_;
    // Goes on until showView() accepts a kind, passing over those it refuses, and gives up on
    // coming back to the current one. The false argument means that other kinds are not kept,
    // whatever the setting used by the View menu says.
    for (ViewKind *next = process.nextViewKind(start->order); next != nullptr && next != start;
         next = process.nextViewKind(next->order))
      if (set_.showView(next->viewNumber, nullptr, false, true, &thread().locationCache()))
        break;
    return true;
  }
  case 2921:
  case 2922:
    // 2922 passes 1 to enable and 2921 passes 0 to disable; a process without a list has nothing
    // to change.
    if (BreakpointList *list = process.breakpointList())
      list->enableAtLocation(lineLocation(cursor, currentFile_), thread().threadId(),
                             id == 2922 ? 1 : 0);
    return true;
  case 2931:
  case 2932:
  case 2933:
  case 2934:
    // The offset from 2931 is the enumerator's value, 2933 giving 2, so the ids and the order of
    // MonitorKind must change together.
    monitorExpression(static_cast<MonitorKind>(id - 2931), 0, nullptr, nullptr);
    return true;
  case 2937:
  case 2938:
    actOnSelectedEntry(id);
    return true;
  case 2935:
    if (text != nullptr && text->selectionLine > 0) {
      // The text is made before it is copied, and the selection is cleared only after that.
      text->makeSelectionText();
      copyToClipboard(handle(), text->selectionText);
      text->clearSelection();
    }
    return true;
  default:
    return handleSharedCommand(id) != 0;
  }
}
