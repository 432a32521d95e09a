// What the program views and their dialogs store into the settings the
// program views share.
#include "settings/program_view_settings.hpp"

#include "bindings/engine_tk.hpp"
#include "model/part_view_set.hpp"
#include "views/source_text_control.hpp"

namespace {

// The settings dialog's controls.
constexpr unsigned long kFirstStopChoice = 16396;
constexpr unsigned long kLeaveOtherViews = 16392, kMinimizeOtherViews = 16393;
constexpr unsigned long kKeepOtherViewKinds = 16399;
// The position in this array is the value stored in mouseButton2Action, so the order matters:
// 16412 stores 0, 16401 stores 1 and 16411 stores 2.
constexpr unsigned long kMouseButton2Choices[] = {16412, 16401, 16411};
constexpr unsigned long kAutomaticEntryBreakpoints = 16405, kDeferredBreakpoints = 16414;
// The find dialog's case option.
constexpr unsigned long kCaseOption = 16423;

// A control the dialog does not have counts as unticked, and it is not asked for its state.
int32_t ticked(const ProgramViewChoices &dialog, unsigned long id) {
  return dialog.hasControl(id) && dialog.isSelected(id) ? 1 : 0;
}

} // namespace

void ProgramViewSettings::setWindowRectFrom(const ProgramView &view) {
  // A minimized view hands over its restored rectangle, so the size to return to is what gets
  // kept.
  windowRect = view.isMinimized() ? view.restoredRect() : view.rect();
  offerWindowRect(windowRect, false);
}

void ProgramViewSettings::setFontFrom(const SourceTextOwner &view) {
  sourceFont = view.sourceFont();
}

void ProgramViewSettings::setColorPair(int index, const ColorPair &pair) {
  // An index outside the range is ignored; the test for negative values must come before the cast,
  // which would turn them into huge ones.
  if (index >= 0 && index < pairCount)
    colourPairs[static_cast<size_t>(index)] = pair;
}

void ProgramViewSettings::fillFromDialog(const ProgramViewChoices &dialog,
                                         SessionServices &services) {
  // If none of the three is selected, mouseButton2Action keeps its former value.
  for (uint8_t choice = 0; choice < 3; ++choice)
    if (dialog.isSelected(kMouseButton2Choices[choice])) {
      mouseButton2Action = choice;
      break;
    }
  keepOtherViewKinds = ticked(dialog, kKeepOtherViewKinds);
  viewChoiceOnStop = dialog.isSelected(kFirstStopChoice) ? 0 : 1;
  // 1 is the remaining case, stored when neither of the two tested choices is selected.
  previousViewAction = dialog.isSelected(kLeaveOtherViews)      ? 0
                       : dialog.isSelected(kMinimizeOtherViews) ? 2
                                                                : 1;
  // Only a changed option goes to the engine.
  const int32_t automatic = ticked(dialog, kAutomaticEntryBreakpoints);
  // The stored value is what the next call compares with, so it has to change along with the
  // engine; otherwise the same option would be sent again.
  if (automatic != automaticEntryBreakpoints) {
    automaticEntryBreakpoints = automatic;
    EngineTK(services).setAutoEntryBreakpoints(automatic);
  }
  const int32_t deferred = ticked(dialog, kDeferredBreakpoints);
  if (deferred != deferredBreakpoints) {
    deferredBreakpoints = deferred;
    EngineTK(services).setDeferredBreakpoints(deferred);
  }
}

// Writes the field from which FindTextDialog sets its case box when it opens.
void ProgramViewSettings::setSourceOption(const ProgramViewChoices &dialog) {
  findOption = ticked(dialog, kCaseOption);
}
