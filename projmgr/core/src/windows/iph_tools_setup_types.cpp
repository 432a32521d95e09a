// The types dialog of the tools set-up window: a type's name and masks.
#include "iph_solution.hpp"
#include "iph_tools_setup_window.hpp"
#include "iph_types.hpp"

#include <iphexcpt.hpp>
#include <iphmsg.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <icolor.hpp>
#include <idll.hpp>

#include <windows.h>

#include <string>

namespace {

// Edits one file type, its name and its masks, in a modal dialog that runs entirely inside the
// constructor. The constructor builds the controls, calls load() to copy the type into them and
// returns only when the dialog is closed. OK goes through save(), which writes to the type itself
// or, for a new type, adds a copy to the solution. The result reaches the caller through the owner
// window's solution-changed flag, which decides whether a later refresh does anything.
constexpr const char *kToolsSetupTypesComponent = "IPHToolsSetupTypesDialog";
// These must equal the ids given to the three buttons in the constructor, because command()
// switches on them.
constexpr unsigned long kTypesOk = 2176, kTypesUndo = 2177, kTypesHelp = 2178;

IString typesText(unsigned long id) { return IPHToolsSetupWindow::resources()->loadString(id); }

std::string message(unsigned long id) {
  return IPHMessageText(id, *IPHToolsSetupWindow::resources()).str();
}

} // namespace

IPHToolsSetupTypesDialog::IPHToolsSetupTypesDialog(IPHToolsSetupWindow *owner,
                                                   IPHProject::Ptr project, IPHType *type,
                                                   unsigned long title)
    : IFrameWindow(2172, IWindow::desktopWindow(), owner, IRectangle(), defaultStyle,
                   typesText(title).data()),
      window_(*owner), client_(2180, this, this), inner_(2179, &client_, &client_),
      buttons_(2173, &client_, &client_), nameLabel_(2174, &inner_, &inner_),
      maskLabel_(2175, &inner_, &inner_), name_(2181, &inner_, &inner_),
      masks_(2182, &inner_, &inner_), ok_(2176, &buttons_, &buttons_),
      undo_(2177, &buttons_, &buttons_), help_(2178, &buttons_, &buttons_), project_(project),
      type_(type) {
  IPHTrace trace("IPHToolsSetupTypesDialog::IPHToolsSetupTypesDialog(IPHToolsSetupWindow*,"
                 "IPHProject::Ptr,IPHType*,unsigned long)",
                 2, kToolsSetupTypesComponent);
  name_.setLimit(1024);
  nameLabel_.setText(typesText(246).data());
  maskLabel_.setText(typesText(247).data());
  ok_.setText(typesText(248).data());
  undo_.setText(typesText(249).data());
  help_.setText(typesText(250).data());
  inner_.addToCell(&nameLabel_, 2, 2).addToCell(&maskLabel_, 2, 4);
  inner_.addToCell(&name_, 4, 2).addToCell(&masks_, 4, 4);
  inner_.setRowHeight(4, IMultiCellCanvas::defaultCell().height(), true);
  inner_.setColumnWidth(4, IMultiCellCanvas::defaultCell().width(), true);
  inner_.setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), true);
  client_.addToCell(&inner_, 1, 1, 2, 1).addToCell(&buttons_, 2, 3);
  client_.setRowHeight(1, IMultiCellCanvas::defaultCell().height(), true);
  client_.setColumnWidth(1, IMultiCellCanvas::defaultCell().width(), true);
  setClient(&client_);
  handleEventsFor(this);
  // Centred on the tools set-up window.
  const IRectangle over = owner->rect();
  // Half the sum of the owner's edges less the dialog's size. An owner from x 100 to 900 gives
  // (100 + 900 - 500) / 2 = 250, so the dialog runs from 250 to 750.
  const IPoint at((over.minPoint().x() + over.maxPoint().x() - 500) / 2,
                  (over.minPoint().y() + over.maxPoint().y() - 400) / 2);
  moveSizeTo(IRectangle(at, IPoint(at.x() + 500, at.y() + 400)));
  helpWindow_ = IPHToolsSetupWindow::makeHelp(
      this, "IPHToolsSetupTypesDialog::IPHToolsSetupTypesDialog(IPHToolsSetupWindow*,"
            "IPHProject::Ptr,IPHType*,unsigned long)");
  // Cleared before the dialog runs, so closing it without a successful change leaves the caller's
  // refresh with nothing to do.
  window_.setSolutionChanged(false);
  load();
  if (window_.openMode() == IPHToolsSetupWindow::openForNew) {
    name_.setFocus();
    name_.selectAll();
  }
  // Blocks until the dialog is dismissed, so everything must be set up and filled before it.
  showModally();
}

IPHToolsSetupTypesDialog::~IPHToolsSetupTypesDialog() {
  IPHTrace trace("IPHToolsSetupTypesDialog::~IPHToolsSetupTypesDialog()", 2,
                 kToolsSetupTypesComponent);
  stopHandlingEventsFor(this);
  helpWindow_.reset();
  // The canvas is a member and is destroyed before the frame base class, so the frame has to let
  // go of it here.
  setClient(nullptr);
}

// Shows the stored masks one to a line: "*.c;*.h" becomes two lines. Undo calls this too, which
// drops edits not yet saved.
void IPHToolsSetupTypesDialog::load() {
  IPHTrace trace("IPHToolsSetupTypesDialog::load()", 2, kToolsSetupTypesComponent);
  name_.setText(type_->name().data());
  masks_.setText("");
  const std::string list = type_->masks().str();
  std::string lines;
  size_t from = 0;
  while (from <= list.size()) {
    // When no separator is left, find() gives npos and min() turns it into the list's length. The
    // last piece then sets from to one past that length, which ends the loop.
    const size_t end = std::min(list.find(';', from), list.size());
    const std::string piece = list.substr(from, end - from);
    // The first empty piece ends the list, which covers both an empty list and one with a closing
    // semicolon.
    if (piece.empty())
      break;
    lines += (lines.empty() ? "" : "\r\n") + piece;
    from = end + 1;
  }
  masks_.setText(lines.c_str());
  // Filling is no edit: an unedited list is kept as stored.
  masks_.resetChangedFlag();
}

// Returns true only when the dialog may close. On a refused entry it shows a message and returns
// false, which keeps the dialog open.
bool IPHToolsSetupTypesDialog::save() {
  IPHTrace trace("IPHToolsSetupTypesDialog::save()", 2, kToolsSetupTypesComponent);
  window_.setSolutionChanged(false);
  const IString name = IString::stripBlanks(name_.text());
  if (name.length() == 0) {
    IPHToolsSetupWindow::showError(this, message(16442).c_str());
    return false;
  }
  IPHTypes &types = *project_->solution()->types();
  const bool fresh = window_.openMode() == IPHToolsSetupWindow::openForNew;
  IPHType copy(*type_);
  IPHType *target = type_;
  if (fresh) {
    // A new type may begin as a copy of an existing one, so its name must differ from that type's
    // name and from those already in the solution.
    if (copy.name() == name || types.find(name) != nullptr) {
      IPHToolsSetupWindow::showError(this, message(16436).c_str());
      name_.setFocus();
      name_.selectAll();
      return false;
    }
    // From here the changes go to the copy. The type it was based on stays as it was, and the copy
    // joins the solution only after the masks have been accepted.
    target = &copy;
  }
  if (name != target->name()) {
    target->setName(name);
    window_.setSolutionChanged(true);
  }
  if (masks_.numberOfLines() == 0 || masks_.text().empty()) {
    IPHToolsSetupWindow::showError(this, message(16443).c_str());
    masks_.setFocus();
    return false;
  }
  // Only an edited list is rebuilt, so otherwise the stored string keeps its exact form.
  if (masks_.isChanged()) {
    std::string joined;
    for (unsigned long line = 0; line < masks_.numberOfLines(); ++line) {
      std::string mask = masks_.line(line);
      // Carriage returns are stripped from both ends, so lines "*.c" and "*.h" join to "*.c;*.h"
      // without stray characters.
      while (!mask.empty() && mask.front() == '\r')
        mask.erase(0, 1);
      while (!mask.empty() && mask.back() == '\r')
        mask.pop_back();
      joined += (line == 0 ? "" : ";") + mask;
    }
    target->setMasks(joined);
    window_.setSolutionChanged(true);
  }
  if (fresh) {
    types.addType(copy);
    window_.setSolutionChanged(true);
  }
  return true;
}

// Exceptions are shown and end here, so they do not travel out through the event dispatch. Unknown
// ids return false to let others handle them.
bool IPHToolsSetupTypesDialog::command(unsigned long id) {
  IPHTrace trace("IPHToolsSetupTypesDialog::command(ICommandEvent&)", 2, kToolsSetupTypesComponent);
  try {
    switch (id) {
    case kTypesOk:
      if (save())
        dismiss(static_cast<int>(kTypesOk));
      return true;
    case kTypesUndo:
      load();
      masks_.resetChangedFlag();
      return true;
    case kTypesHelp:
      // makeHelp() returns null when the help window could not be created; the button then does
      // nothing.
      if (helpWindow_)
        helpWindow_->show(IHelpWindow::general);
      return true;
    default:
      return false;
    }
  } catch (IException &exception) {
    IphShowException(exception, this);
    return true;
  }
}

bool IPHToolsSetupTypesDialog::dispatchHandlerEvent(IEvent &event) {
  // The low 16 bits of the first parameter hold the command id; the upper half carries the
  // notification code and is masked off.
  if (event.eventId() == WM_COMMAND)
    return command(event.parameter1() & 0xFFFF);
  return IPHToolsSetupWindow::dialogHelp(event, helpWindow_.get(), 15028,
                                         "IPHToolsSetupTypesDialog::subitemNotFound("
                                         "IHelpSubitemNotFoundEvent&)");
}
