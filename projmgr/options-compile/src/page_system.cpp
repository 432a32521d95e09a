// The System page.
#include "page_system.hpp"
#include "ph_act_options_util.hpp"

#include <options_common.hpp>

#include <windows.h>

#include <string>

namespace orxvcopt {

using orxvopt::fieldText;
using orxvopt::stripped;
using orxvopt::upperCase;

namespace {
// Puts the two parts in as they are: "A" and "B" give SYSTEM(A,B), and an empty second part still
// leaves the comma, SYSTEM(A,).
std::string systemOption(std::string_view first, std::string_view second) {
  return "SYSTEM(" + std::string(first) + "," + std::string(second) + ")";
}
} // namespace

// Each control takes the page as parent and owner. Texts and limits are set first, then the grid,
// and the event handlers are attached last.
MCellPSystem::MCellPSystem(unsigned long id, IWindow *parent)
    : IMultiCellCanvas(id, parent, parent),
      system_(6205, this, this, IRectangle(), IControl::noStyle),
      system2_(6207, this, this, IRectangle(), IControl::noStyle),
      systemText_(6212, this, this, IRectangle(), IControl::group), default_(6211, this, this),
      defaultText_(6209, this, this, IRectangle(), IControl::group), heading_(6201, this, this),
      textHeading_(6202, this, this), systemLabel_(6203, this, this),
      systemLabel1_(6204, this, this), systemLabel2_(6206, this, this),
      defaultLabel_(6208, this, this) {
  // Pairs each label with the number of its text in the resource library, so a new label needs one
  // more entry here.
  const std::pair<IStaticText *, unsigned long> labels[] = {
      {&heading_, 6300},      {&textHeading_, 6302},  {&systemLabel_, 6304},
      {&systemLabel1_, 6305}, {&systemLabel2_, 6306}, {&defaultLabel_, 6313}};
  for (const auto &[label, number] : labels)
    label->setText(textOf(number).c_str());
  system_.setItems({textOf(6307), textOf(6308)}).setLimit(11);
  system2_.setItems({textOf(6309), textOf(6311), textOf(6312)}).setLimit(11);
  // 32 holds the longest preview the two spin buttons allow: 7 for "SYSTEM(", 11, a comma, 11 and
  // the closing bracket make 31.
  systemText_.setLimit(32).setReadOnly();
  default_.setLimit(500);
  defaultText_.setLimit(500).setReadOnly();
  // The cell arguments are column, then row: entry controls start in columns 2 and 4, previews in
  // column 8 beside the control they follow.
  addToCell(&system_, 4, 5).addToCell(&system2_, 4, 7).addToCell(&systemText_, 8, 7);
  addToCell(&default_, 2, 9).addToCell(&defaultText_, 8, 9);
  addToCell(&heading_, 2, 3).addToCell(&textHeading_, 8, 3).addToCell(&systemLabel_, 2, 4);
  addToCell(&systemLabel1_, 2, 5).addToCell(&systemLabel2_, 2, 7).addToCell(&defaultLabel_, 2, 8);
  setColumnWidth(2, 10).setColumnWidth(3, 10).setRowHeight(2, 10);
  ISpinHandler::handleEventsFor(&system_);
  ISpinHandler::handleEventsFor(&system2_);
  // Both handlers sit on default_ because the key handlers post their command to that field and
  // not to the page.
  IKeyboardHandler::handleEventsFor(&default_);
  ICommandHandler::handleEventsFor(&default_);
}

// The destructor body runs before the member controls and the handler bases are destroyed, so both
// sides still exist while they are separated.
MCellPSystem::~MCellPSystem() {
  ICommandHandler::stopHandlingEventsFor(&default_);
  IKeyboardHandler::stopHandlingEventsFor(&default_);
  ISpinHandler::stopHandlingEventsFor(&system2_);
  ISpinHandler::stopHandlingEventsFor(&system_);
}

// Fills the controls from the block. The SYSTEM preview is built from the block's own fields and
// not read back from the spin buttons, so it shows the stored values whatever spinToValue selects.
void MCellPSystem::RefreshOptions(COBOL_OPTIONS *block) {
  spinToValue(system_, fieldText(block->szSystem));
  spinToValue(system2_, fieldText(block->szSystem2));
  systemText_.setText(
      systemOption(fieldText(block->szSystem), fieldText(block->szSystem2)).c_str());
  const std::string defaults(fieldText(block->szDefault));
  default_.setText(defaults.c_str());
  defaultText_.setText(("DEFAULT(" + defaults + ") ").c_str());
}

// The counterpart of RefreshOptions. Both SYSTEM parts are stored in upper case, while the DEFAULT
// text loses only its surrounding blanks, so its case survives. The previews are not read.
void MCellPSystem::SaveOptions(COBOL_OPTIONS *block) {
  orxvopt::putText(block->szSystem, upperCase(strippedText(system_)));
  orxvopt::putText(block->szSystem2, upperCase(strippedText(system2_)));
  orxvopt::putText(block->szDefault, std::string(stripped(default_.text())));
}

// Only the button that raised the event has its text upper-cased; the other one is shown as it
// stands. With "abc" and "def", an event from system_ gives SYSTEM(ABC,def). The case of the
// stored values does not depend on this, since SaveOptions converts both.
bool MCellPSystem::spinEnded(IEvent &event) {
  std::string first = strippedText(system_), second = strippedText(system2_);
  if (event.window() == &system_)
    first = upperCase(first);
  if (event.window() == &system2_)
    second = upperCase(second);
  systemText_.setText(systemOption(first, second).c_str());
  return false;
}

bool MCellPSystem::command(ICommandEvent &event) {
  if (event.commandId() == defaultCommand) {
    const std::string typed(stripped(default_.text()));
    // An empty field clears the preview, so no empty pair of brackets is shown; "X" gives
    // "DEFAULT(X) " with a trailing blank.
    defaultText_.setText(typed.empty() ? "" : ("DEFAULT(" + typed + ") ").c_str());
  }
  return false;
}

bool MCellPSystem::characterKeyPress(IKeyboardEvent &) {
  // The handler runs before the field has taken the key, so reading the text here would miss it.
  // The posted command waits in the queue and is handled once the field holds the new text.
  default_.postEvent(WM_COMMAND, defaultCommand, 0);
  // False is what lets the key reach the field; true would swallow the typing.
  return false;
}

bool MCellPSystem::virtualKeyPress(IKeyboardEvent &) {
  // Keys such as Delete change the text without being ordinary characters, so they need the same
  // delayed update.
  default_.postEvent(WM_COMMAND, defaultCommand, 0);
  return false;
}

} // namespace orxvcopt
