// The Execution page.
#include "page_execution.hpp"
#include "ph_act_options_util.hpp"

#include <options_common.hpp>

#include <windows.h>

#include <string>

namespace orxvcopt {

using orxvopt::fieldText;
using orxvopt::putText;
using orxvopt::stripped;

namespace {

// Only an empty string gets the fallback, so callers strip blanks first: a field of blanks becomes
// "" and then, for WINDOW, 1950.
std::string orDefault(const std::string &value, const char *fallback) {
  return value.empty() ? fallback : value;
}

// The command each entry field gets after a key, in Field order.
constexpr unsigned long kCommands[] = {6716, 6717, 6727, 6728, 6726, 6732};

} // namespace

// entries_, texts_ and kCommands share one index, so their orders must agree: index 2 is track_,
// trackText_ and command 6727.
MCellPExecution::MCellPExecution(unsigned long id, IWindow *parent)
    : IMultiCellCanvas(id, parent, parent), exit_(6703, this, this),
      exitText_(6704, this, this, IRectangle(), IControl::group), exitOptions_(6705, this, this),
      imprecise_(6708, this, this), impreciseText_(6709, this, this, IRectangle(), IControl::group),
      prefix_(6710, this, this), prefixText_(6711, this, this, IRectangle(), IControl::group),
      respectText_(6712, this, this, IRectangle(), IControl::group), respect_(6713, this, this),
      trackText_(6714, this, this, IRectangle(), IControl::group), track_(6715, this, this),
      windowText_(6718, this, this, IRectangle(), IControl::group), window_(6719, this, this),
      checkText_(6720, this, this, IRectangle(), IControl::group), check_(6721, this, this),
      heading_(6722, this, this), textHeading_(6723, this, this), exitHeading_(6724, this, this),
      prefixHeading_(6729, this, this), respectHeading_(6730, this, this),
      trackHeading_(6731, this, this), windowHeading_(6733, this, this),
      checkHeading_(6734, this, this), entries_{&exitOptions_, &prefix_, &track_,
                                                &respect_,     &window_, &check_},
      texts_{&exitText_, &prefixText_, &trackText_, &respectText_, &windowText_, &checkText_} {
  const std::pair<IControl *, unsigned long> texts[] = {
      {&heading_, 6800},       {&textHeading_, 6802},    {&exitHeading_, 6805},
      {&prefixHeading_, 6807}, {&respectHeading_, 6817}, {&trackHeading_, 6818},
      {&windowHeading_, 6819}, {&checkHeading_, 6820},   {&exit_, 6808},
      {&imprecise_, 6806}};
  for (const auto &[control, number] : texts)
    control->setText(textOf(number).c_str());
  for (IEntryField *entry : entries_)
    entry->setLimit(32);
  // Comes after the loop, which gave every entry a limit of 32. The default PREFIX text is far
  // longer than that.
  prefix_.setLimit(512);
  for (IEntryField *text : texts_)
    text->setLimit(17).setReadOnly();
  // Raised again for the same reason after the limit of 17; the field stays read-only from the
  // loop.
  prefixText_.setLimit(512);
  impreciseText_.setLimit(17).setReadOnly();

  addToCell(&heading_, 2, 3).addToCell(&textHeading_, 8, 3);
  addToCell(&windowHeading_, 2, 5).addToCell(&window_, 2, 6).addToCell(&windowText_, 8, 6);
  addToCell(&respectHeading_, 2, 7).addToCell(&respect_, 2, 8).addToCell(&respectText_, 8, 8);
  addToCell(&trackHeading_, 2, 9).addToCell(&track_, 2, 10).addToCell(&trackText_, 8, 10);
  addToCell(&exit_, 2, 12, 5, 1).addToCell(&exitHeading_, 2, 13);
  addToCell(&exitOptions_, 2, 14).addToCell(&exitText_, 8, 14);
  addToCell(&imprecise_, 2, 15, 5, 1).addToCell(&impreciseText_, 8, 15);
  addToCell(&prefixHeading_, 2, 16).addToCell(&prefix_, 2, 17).addToCell(&prefixText_, 8, 17);
  addToCell(&checkHeading_, 2, 19).addToCell(&check_, 2, 20).addToCell(&checkText_, 8, 20);
  setColumnWidth(2, 10).setColumnWidth(3, 10).setRowHeight(2, 10);

  // The two check boxes report selections, while the entry fields need both key and command
  // handling, because a key press is answered by a command posted back to the entry.
  ISelectHandler::handleEventsFor(&exit_);
  ISelectHandler::handleEventsFor(&imprecise_);
  for (IEntryField *entry : entries_) {
    IKeyboardHandler::handleEventsFor(entry);
    ICommandHandler::handleEventsFor(entry);
  }
}

// Undoes the constructor's registrations in reverse order while the member controls still exist.
MCellPExecution::~MCellPExecution() {
  for (IEntryField *entry : entries_) {
    ICommandHandler::stopHandlingEventsFor(entry);
    IKeyboardHandler::stopHandlingEventsFor(entry);
  }
  ISelectHandler::stopHandlingEventsFor(&imprecise_);
  ISelectHandler::stopHandlingEventsFor(&exit_);
}

// Rebuilds the option text from what is typed in one entry. An empty TRACK or RESPECT shows as
// TRACK() or RESPECT(), while an empty WINDOW or CHECK falls back to its default; 1960 typed for
// WINDOW shows WINDOW(1960).
void MCellPExecution::show(Field field) {
  const std::string typed = strippedText(entry(field));
  switch (field) {
  case exitOptions:
    showExit();
    return;
  case prefix:
    prefixText_.setText(typed.c_str());
    return;
  case track:
    trackText_.setText(("TRACK(" + typed + ")").c_str());
    return;
  case respect:
    respectText_.setText(("RESPECT(" + typed + ")").c_str());
    return;
  case window:
    windowText_.setText(("WINDOW(" + orDefault(typed, "1950") + ")").c_str());
    return;
  default:
    checkText_.setText(("CHECK(" + orDefault(typed, "NOSTORAGE") + ")").c_str());
    return;
  }
}

// A cleared box shows text 6811 whatever the suboptions are. A checked box shows 6809 without
// suboptions, and EXIT(ABC) when they are ABC.
void MCellPExecution::showExit() {
  if (!exit_.isSelected()) {
    exitText_.setText(textOf(6811).c_str());
    return;
  }
  const std::string options = strippedText(exitOptions_);
  // The temporary strings behind both c_str() calls live until the end of the full statement, so
  // the pointer is valid during setText.
  exitText_.setText(options.empty() ? textOf(6809).c_str() : ("EXIT(" + options + ")").c_str());
}

// Read-only rather than emptied, so the suboptions survive clearing and rechecking EXIT, and
// SaveOptions stores them even with NOEXIT.
void MCellPExecution::enableExitOptions(bool enabled) {
  exitOptions_.setReadOnly(!enabled);
  exitHeading_.enable(enabled);
}

void MCellPExecution::RefreshOptions(COBOL_OPTIONS *block) {
  // The fallback goes into the entry itself, so the user sees 1950 even when the block's field is
  // blank.
  window_.setText(orDefault(std::string(stripped(fieldText(block->szWindow))), "1950").c_str());
  // Each show() reads its entry, so it has to come after the setText for that entry.
  show(window);
  check_.setText(orDefault(std::string(stripped(fieldText(block->szCheck))), "NOSTORAGE").c_str());
  show(check);
  track_.setText(std::string(stripped(fieldText(block->szTrack))).c_str());
  show(track);
  respect_.setText(std::string(stripped(fieldText(block->szRespect))).c_str());
  show(respect);
  // Set before showExit() below, which builds its text from both the suboptions and the box.
  exitOptions_.setText(std::string(fieldText(block->szExitopts)).c_str());
  exit_.select(fieldText(block->szExit) == "EXIT");
  enableExitOptions(exit_.isSelected());
  showExit();
  imprecise_.select(fieldText(block->szImprecise) == "IMPRECISE");
  impreciseText_.setText(textOf(imprecise_.isSelected() ? 6812 : 6813).c_str());
  prefix_.setText(std::string(fieldText(block->szPrefix)).c_str());
  prefixText_.setText(std::string(fieldText(block->szPrefix)).c_str());
}

// Stores the suboptions from the entries, not the wrapped texts: WINDOW(1960) on the page is saved
// as 1960. An emptied WINDOW or CHECK is saved as its default.
void MCellPExecution::SaveOptions(COBOL_OPTIONS *block) {
  putText(block->szTrack, strippedText(track_));
  putText(block->szRespect, strippedText(respect_));
  putText(block->szWindow, orDefault(strippedText(window_), "1950"));
  putText(block->szCheck, orDefault(strippedText(check_), "NOSTORAGE"));
  putText(block->szExit, exit_.isSelected() ? "EXIT" : "NOEXIT");
  putText(block->szExitopts, strippedText(exitOptions_));
  // Taken from the shown text, not from the box, so text 6812 must read IMPRECISE for the box to
  // be checked again on the next refresh.
  putText(block->szImprecise, strippedText(impreciseText_));
  putText(block->szPrefix, strippedText(prefix_));
}

// Changing the EXIT box switches its suboption entry between editable and read-only and rebuilds
// the text; the IMPRECISE box only swaps its text.
bool MCellPExecution::selected(ISelectEvent &event) {
  if (event.window() == &exit_) {
    enableExitOptions(exit_.isSelected());
    showExit();
  } else if (event.window() == &imprecise_) {
    impreciseText_.setText(textOf(imprecise_.isSelected() ? 6812 : 6813).c_str());
  }
  return false;
}

// The commands are posted, not sent, so they are handled after the entry has taken in the key.
// With 195 in WINDOW and a 0 typed, reading the entry at once would still give 195; the later
// command shows WINDOW(1950). All six entries are refreshed, whichever one got the key.
void MCellPExecution::postCommands() {
  for (int field = 0; field < fieldCount; ++field)
    entries_[field]->postEvent(WM_COMMAND, kCommands[field], 0);
}

bool MCellPExecution::characterKeyPress(IKeyboardEvent &) {
  postCommands();
  // False lets the key go on to the entry field, which still has to insert it.
  return false;
}

bool MCellPExecution::virtualKeyPress(IKeyboardEvent &) {
  postCommands();
  return false;
}

// Second half of a key press: finds the entry whose command arrived and rebuilds its text, so 6726
// updates WINDOW. Other ids match nothing and pass through.
bool MCellPExecution::command(ICommandEvent &event) {
  for (int field = 0; field < fieldCount; ++field)
    if (event.commandId() == kCommands[field]) {
      // The EXIT text follows its suboptions only while EXIT is checked.
      if (field != exitOptions || exit_.isSelected())
        show(static_cast<Field>(field));
    }
  return false;
}

} // namespace orxvcopt
