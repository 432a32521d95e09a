// The Subsystem page.
#include "page_subsystem.hpp"
#include "ph_act_options_util.hpp"
#include "sql_options_window.hpp"

#include <options_common.hpp>

#include <string>

namespace orxvcopt {

// Builds the page and attaches the handlers last. From then on a click ends in one of the enable
// methods, which open or close the controls that depend on a box, and a push button ends in
// runOptionsWindow(). The block is touched only by RefreshOptions() and SaveOptions().
MCellSubsystem::MCellSubsystem(unsigned long id, IWindow *parent)
    : IMultiCellCanvas(id, parent, parent), pp_(8303, this, this), macro_(8304, this, this),
      macroOpts_(8306, this, this), ppOpts_(8322, this, this), dbpwd_(8326, this, this),
      sql_(8010, this, this), sqlOpts_(8012, this, this), sqlButton_(8013, this, this),
      quil_(8020, this, this), quilOpts_(8022, this, this), quilButton_(8023, this, this),
      heading_(8001, this, this), textHeading_(8002, this, this), macroLabel_(8305, this, this),
      ppLabel_(8321, this, this), dbpwdLabel_(8325, this, this), sqlLabel_(8011, this, this),
      quilLabel_(8021, this, this) {
  // The text number is separate from the control id: heading_ has id 8001 and text 8101.
  const std::pair<IControl *, unsigned long> texts[] = {
      {&heading_, 8101},    {&textHeading_, 8103}, {&pp_, 8404},         {&macro_, 8405},
      {&macroLabel_, 8406}, {&sql_, 8110},         {&sqlLabel_, 8111},   {&sqlButton_, 8113},
      {&quil_, 8120},       {&quilLabel_, 8121},   {&quilButton_, 8123}, {&ppLabel_, 8414},
      {&dbpwdLabel_, 8415}};
  for (const auto &[control, number] : texts)
    control->setText(textOf(number).c_str());
  macroOpts_.setLimit(32);
  sqlOpts_.setLimit(4096);
  quilOpts_.setLimit(256);
  ppOpts_.setLimit(128);
  // Masks the typed characters on screen; SaveOptions() still reads the actual text.
  dbpwd_.setLimit(32).setUnreadable();
  addToCell(&heading_, 2, 2, 2, 1).addToCell(&textHeading_, 5, 2, 2, 1);
  addToCell(&pp_, 2, 4, 2, 1).addToCell(&macro_, 2, 6, 2, 1);
  addToCell(&macroLabel_, 2, 7, 2, 1).addToCell(&macroOpts_, 5, 7, 2, 1);
  addToCell(&sql_, 2, 12, 2, 1).addToCell(&dbpwdLabel_, 3, 13).addToCell(&dbpwd_, 5, 13, 2, 1);
  addToCell(&sqlLabel_, 3, 14).addToCell(&sqlOpts_, 5, 14, 2, 1).addToCell(&sqlButton_, 5, 16);
  addToCell(&quil_, 2, 18, 2, 1).addToCell(&quilLabel_, 3, 20).addToCell(&quilOpts_, 5, 20, 2, 1);
  addToCell(&quilButton_, 5, 22).addToCell(&ppLabel_, 2, 24, 2, 1).addToCell(&ppOpts_, 5, 24, 2, 1);
  setColumnWidth(1, 10).setColumnWidth(2, 30).setColumnWidth(4, 10).setColumnWidth(7, 10);
  setRowHeight(1, 10).setRowHeight(24, 10);
  for (ICheckBox *box : {&pp_, &macro_, &sql_, &quil_})
    ISelectHandler::handleEventsFor(box);
  ISelectHandler::handleEventsFor(this);
  // A push button sends its command to its owner. The page owns both buttons, so one handler here
  // serves them.
  ICommandHandler::handleEventsFor(this);
}

MCellSubsystem::~MCellSubsystem() {
  ICommandHandler::stopHandlingEventsFor(this);
  ISelectHandler::stopHandlingEventsFor(this);
  for (ICheckBox *box : {&pp_, &macro_, &sql_, &quil_})
    ISelectHandler::stopHandlingEventsFor(box);
}

// Only the label is disabled. The field turns read-only instead, so its text stays legible and is
// still saved while the option is off.
void MCellSubsystem::enableMacro(bool on) {
  macroLabel_.enable(on);
  macroOpts_.setReadOnly(!on);
}

void MCellSubsystem::enableSql(bool on) {
  dbpwdLabel_.enable(on);
  sqlLabel_.enable(on);
  sqlButton_.enable(on);
  dbpwd_.setReadOnly(!on);
  sqlOpts_.setReadOnly(!on);
}

void MCellSubsystem::enableQuil(bool on) {
  quilLabel_.enable(on);
  quilButton_.enable(on);
  quilOpts_.setReadOnly(!on);
}

// PP on: the three boxes and the PP options, each group after its box;
// off: everything but the PP box.
void MCellSubsystem::enablePp(bool on) {
  for (ICheckBox *box : {&sql_, &macro_, &quil_})
    box->enable(on);
  ppLabel_.enable(on);
  ppOpts_.setReadOnly(!on);
  // A group opens only if PP and its own box are both on. With PP on and SQL off, the SQL box can
  // be clicked, but its fields stay read-only and its button disabled. The check marks themselves
  // are not changed, so switching PP off and on again brings back the same groups.
  enableSql(on && sql_.isSelected());
  enableMacro(on && macro_.isSelected());
  enableQuil(on && quil_.isSelected());
}

// Adds MACRO behind the PP options already there: A becomes "A MACRO " with a blank at the end.
void MCellSubsystem::quilTextRule() {
  ppOpts_.setText((strippedText(ppOpts_) + " MACRO ").c_str());
}

// Opens the SQL and QUIL groups by their own flags first and looks at PP last, because PP off
// overrules them.
void MCellSubsystem::RefreshOptions(COBOL_OPTIONS *block) {
  sql_.select(block->bSql != 0);
  enableSql(block->bSql != 0);
  sqlOpts_.setText(std::string(readField(block->szSqlopts)).c_str());
  quil_.select(block->bQuil != 0);
  enableQuil(block->bQuil != 0);
  quilOpts_.setText(std::string(readField(block->szQuilopts)).c_str());
  // PP and MACRO are read from their words, SQL and QUIL from the numeric flags. SaveOptions()
  // writes a word as well as a flag for the latter two, and the two must agree.
  pp_.select(readField(block->szPp) == "PP");
  macro_.select(readField(block->szMacro) == "MACRO");
  macroOpts_.setText(std::string(readField(block->szMacroopts)).c_str());
  dbpwd_.setText(std::string(readField(block->szDbpwd)).c_str());
  // Set after the boxes, so the stored text replaces anything a select event may have put into the
  // field.
  ppOpts_.setText(std::string(readField(block->szPpopts)).c_str());
  // With PP on, the SQL and QUIL groups are already right, which leaves the boxes, the PP options
  // and the MACRO group. With PP off, enablePp(false) closes the groups again, even one opened
  // above because bSql is set.
  if (pp_.isSelected()) {
    for (ICheckBox *box : {&sql_, &macro_, &quil_})
      box->enable();
    ppLabel_.enable();
    ppOpts_.setReadOnly(false);
    enableMacro(macro_.isSelected());
  } else {
    enablePp(false);
  }
}

void MCellSubsystem::SaveOptions(COBOL_OPTIONS *block) {
  writeField(block->szPp, pp_.isSelected() ? "PP" : "NOPP");
  writeField(block->szMacro, macro_.isSelected() ? "MACRO" : "NOMACRO");
  writeField(block->szMacroopts, strippedText(macroOpts_));
  writeField(block->szPpopts, strippedText(ppOpts_));
  block->bSql = sql_.isSelected() ? 1 : 0;
  writeField(block->szSql, sql_.isSelected() ? "SQL" : "NOSQL");
  // The SQL and QUIL texts are stored as typed, without the stripping the other fields get.
  writeField(block->szSqlopts, sqlOpts_.text());
  writeField(block->szDbpwd, strippedText(dbpwd_));
  block->bQuil = quil_.isSelected() ? 1 : 0;
  writeField(block->szQuil, quil_.isSelected() ? "QUIL" : "NOQUIL");
  writeField(block->szQuilopts, quilOpts_.text());
  // QUIL also fixes the two system fields. Without QUIL they are not written and keep what the
  // block already holds.
  if (quil_.isSelected()) {
    writeField(block->szSystem, "QUIL");
    writeField(block->szSystem2, "PENTIUM");
  }
}

bool MCellSubsystem::selected(ISelectEvent &event) {
  if (event.window() == &pp_) {
    enablePp(pp_.isSelected());
    // Switching PP on while QUIL is already checked applies the same text rule as checking QUIL
    // itself.
    if (pp_.isSelected() && quil_.isSelected())
      quilTextRule();
  } else if (event.window() == &macro_) {
    enableMacro(macro_.isSelected());
  } else if (event.window() == &sql_) {
    enableSql(sql_.isSelected());
  } else if (event.window() == &quil_) {
    enableQuil(quil_.isSelected());
    if (quil_.isSelected())
      quilTextRule();
    else
      ppOpts_.setText(" ");
  }
  return false;
}

// Climbs until the next parent is null or the desktop. For a page inside A, with A inside B and B
// on the desktop, the result is B; a page without a parent returns itself.
IWindow *MCellSubsystem::GetRootWindow() {
  IWindow *root = this;
  while (root->parent() != nullptr && root->parent() != IWindow::desktopWindow())
    root = root->parent();
  return root;
}

// The field takes the window's text only on OK.
void MCellSubsystem::runOptionsWindow(unsigned long id, unsigned long title, IEntryField &field) {
  // The window gets this copy, so closing it in another way than with OK leaves the field as it
  // was. showModally() returns only after the window has closed, and its result tells which way
  // that was.
  std::string text = field.text();
  FWindowSQLOptions window(id, IWindow::desktopWindow(), GetRootWindow(), textOf(title), text,
                           4096);
  window.moveSizeTo(IRectangle(IPoint(0, 0), IPoint(400, 300)));
  if (window.showModally() == static_cast<int>(FWindowSQLOptions::okId))
    field.setText(text.c_str());
}

// No command of the page goes further.
bool MCellSubsystem::command(ICommandEvent &event) {
  // 8013 and 8023 are the control ids of the SQL and QUIL buttons, which arrive as command ids.
  if (event.commandId() == 8013)
    runOptionsWindow(8014, 8116, sqlOpts_);
  else if (event.commandId() == 8023)
    runOptionsWindow(8024, 8126, quilOpts_);
  return true;
}

} // namespace orxvcopt
