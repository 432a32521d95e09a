// The Listing page.
#include "page_listing.hpp"
#include "ph_act_options_util.hpp"

#include <options_common.hpp>

#include <windows.h>

#include <cctype>
#include <string>

namespace orxvcopt {

using orxvopt::fieldText;
using orxvopt::stripped;
using orxvopt::upperCase;

namespace {

// Fills the Listing page from a COBOL_OPTIONS block, keeps an option text beside each setting
// while the user works, and writes the page back. The seven on/off options are driven by one
// table, whose index is also the index of the box and of its text field; FLAG, LINECOUNT and
// MARGINI have code of their own. Box and spin events rebuild the matching text at once, while a
// key press posts commands that rebuild the texts later. Saving reads the on/off options from
// their texts, so a box and its text must be in step by then.
struct Row {
  const char *selectedWhen;
  // box and text are control ids; caption, selectedText and clearedText are string ids for textOf.
  unsigned long box, caption, text, selectedText, clearedText, cellRow;
  FieldOf field;
};
// The position of a row matters: SaveOptions names rows 0 to 3 by number and loops from 4, and
// kRefreshOrder must list each index once. Row 2, for example, makes box 1331 and field 1332 in
// cell row 11, and shows string 1470 when on and 1471 when off.
const Row kRows[MCellPListing::boxCount] = {
    {"AGGREGATE", 1312, 1454, 1313, 1455, 1456, 4,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szAggregate); }},
    {"ATTRIBUTES", 1314, 1457, 1315, 1458, 1459, 6,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szAttributes); }},
    {"SOURCE", 1331, 1469, 1332, 1470, 1471, 11,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szSource); }},
    {"INSOURCE", 1333, 1472, 1334, 1473, 1474, 12,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szInsource); }},
    {"OPTIONS", 1361, 1480, 1362, 1481, 1482, 16,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szOptions); }},
    {"XREF", 1363, 1483, 1364, 1484, 1485, 17,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szXref); }},
    {"NEST", 1365, 1486, 1366, 1487, 1488, 18,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szNest); }}};

// The order the refresh visits the rows in.
constexpr int kRefreshOrder[MCellPListing::boxCount] = {1, 0, 2, 3, 4, 6, 5};

struct Label {
  unsigned long id, text, column, row;
};
constexpr Label kLabels[9] = {{1310, 1450, 2, 3},  {1311, 1452, 8, 3},  {1321, 1460, 2, 7},
                              {1322, 1461, 2, 8},  {1324, 1462, 2, 9},  {1326, 1463, 2, 10},
                              {1341, 1476, 2, 13}, {1343, 1477, 2, 14}, {1351, 1479, 2, 15}};

// Gives a string of one letter, or an empty one for empty input, so "error" becomes "E". The cast
// to unsigned char is needed because toupper is undefined for negative char values.
std::string firstUpper(std::string_view text) {
  return text.empty() ? std::string()
                      : std::string(1, static_cast<char>(
                                           std::toupper(static_cast<unsigned char>(text.front()))));
}

} // namespace

MCellPListing::MCellPListing(unsigned long id, IWindow *parent)
    : IMultiCellCanvas(id, parent, parent),
      severity_(1323, this, this, IRectangle(), IControl::noStyle),
      flag_(1325, this, this, IRectangle(), IControl::tabStop),
      flagText_(1327, this, this, IRectangle(), IControl::group),
      linecount_(1342, this, this, IRectangle(), IControl::tabStop),
      linecountText_(1344, this, this, IRectangle(), IControl::group),
      margini_(1352, this, this, IRectangle(), IControl::tabStop),
      marginiText_(1353, this, this, IRectangle(), IControl::group) {
  // The boxes and texts must exist before the handler loops further down, which take their
  // addresses.
  for (int row = 0; row < boxCount; ++row) {
    const Row &r = kRows[row];
    boxes_[row] = std::make_unique<ICheckBox>(r.box, this, this, IRectangle(),
                                              IControl::group | IControl::tabStop);
    texts_[row] = std::make_unique<IEntryField>(r.text, this, this, IRectangle(), IControl::group);
    boxes_[row]->setText(textOf(r.caption).c_str());
    texts_[row]->setLimit(17).setReadOnly();
    // The box spans five columns, 2 to 6, which leaves column 8 for the option text.
    addToCell(boxes_[row].get(), 2, r.cellRow, 5, 1).addToCell(texts_[row].get(), 8, r.cellRow);
  }
  for (size_t i = 0; i < std::size(kLabels); ++i) {
    labels_[i] = std::make_unique<IStaticText>(kLabels[i].id, this, this);
    labels_[i]->setText(textOf(kLabels[i].text).c_str());
    addToCell(labels_[i].get(), kLabels[i].column, kLabels[i].row);
  }
  severity_.setItems({textOf(1464), textOf(1465), textOf(1466), textOf(1467)}).setLimit(11);
  flag_.setLimit(5);
  linecount_.setLimit(5);
  margini_.setLimit(1);
  for (IEntryField *text : {&flagText_, &linecountText_, &marginiText_})
    text->setLimit(17).setReadOnly();
  addToCell(&severity_, 4, 8).addToCell(&flag_, 4, 10).addToCell(&flagText_, 8, 10);
  addToCell(&linecount_, 4, 14).addToCell(&linecountText_, 8, 14);
  addToCell(&margini_, 4, 15).addToCell(&marginiText_, 8, 15);
  setColumnWidth(2, 10).setColumnWidth(3, 10);
  for (unsigned long row : {2, 6, 10})
    setRowHeight(row, 10);
  // The boxes and the spin button report to the page through their own handlers.
  for (auto &box : boxes_)
    ISelectHandler::handleEventsFor(box.get());
  // The handler base has to be named in each call, because the class inherits a handleEventsFor
  // from four handler types and a bare call would be ambiguous.
  ISelectHandler::handleEventsFor(this);
  ISpinHandler::handleEventsFor(&severity_);
  ISpinHandler::handleEventsFor(this);
  IKeyboardHandler::handleEventsFor(this);
  ICommandHandler::handleEventsFor(this);
  // These three fields need both handlers: the keyboard handler sees the key, and the command
  // handler receives what postKeyCommands posts to the same field.
  for (IEntryField *entry : {&flag_, &linecount_, &margini_}) {
    IKeyboardHandler::handleEventsFor(entry);
    ICommandHandler::handleEventsFor(entry);
  }
}

// Undoes the constructor's registrations while the controls still exist, since members are
// destroyed after this body has run. A control added to a handler in the constructor needs its
// counterpart here.
MCellPListing::~MCellPListing() {
  for (IEntryField *entry : {&flag_, &linecount_, &margini_}) {
    ICommandHandler::stopHandlingEventsFor(entry);
    IKeyboardHandler::stopHandlingEventsFor(entry);
  }
  ICommandHandler::stopHandlingEventsFor(this);
  IKeyboardHandler::stopHandlingEventsFor(this);
  ISpinHandler::stopHandlingEventsFor(this);
  ISpinHandler::stopHandlingEventsFor(&severity_);
  ISelectHandler::stopHandlingEventsFor(this);
  for (auto &box : boxes_)
    ISelectHandler::stopHandlingEventsFor(box.get());
}

void MCellPListing::show(int row) {
  const Row &r = kRows[row];
  optionText(row).setText(textOf(box(row).isSelected() ? r.selectedText : r.clearedText).c_str());
}

// The letter comes from the caller and the second part from the entry field: "W" with "E" in flag_
// gives "FLAG(W,E)".
void MCellPListing::showFlag(std::string_view letter) {
  flagText_.setText(("FLAG(" + std::string(letter) + "," + strippedText(flag_) + ")").c_str());
}

void MCellPListing::showLinecount() {
  linecountText_.setText(("LINECOUNT(" + strippedText(linecount_) + ")").c_str());
}

// OPENING is "MARGINI(" while typing and "MARGINI (" on refresh.
void MCellPListing::showMargini(const char *opening) {
  // An empty margin is shown as a blank between the quotes, so the text reads MARGINI(' '); with a
  // * in the field it reads MARGINI('*').
  const std::string margin = strippedText(margini_);
  marginiText_.setText(
      (std::string(opening) + "'" + (margin.empty() ? " " : margin) + "')").c_str());
}

// Each control is filled before the text built from it, because the show methods read the control
// and not the block. FLAG is put together here from the stored severity: "error" and "W" give
// "FLAG (E,W)", with a blank that showFlag does not write.
void MCellPListing::RefreshOptions(COBOL_OPTIONS *block) {
  linecount_.setText(std::string(fieldText(block->szLinecount)).c_str());
  showLinecount();
  margini_.setText(std::string(fieldText(block->szMargini)).c_str());
  showMargini("MARGINI (");
  flag_.setText(std::string(fieldText(block->szFlag2)).c_str());
  spinToValue(severity_, fieldText(block->szFlag));
  flagText_.setText(
      ("FLAG (" + firstUpper(fieldText(block->szFlag)) + "," + strippedText(flag_) + ")").c_str());
  for (int row : kRefreshOrder) {
    // The comparison is for the exact keyword, and any other stored value clears the box. Since
    // SaveOptions stores the option text, the string behind selectedText has to match selectedWhen
    // for a saved option to come back on.
    box(row).select(readField(kRows[row].field(block)) == kRows[row].selectedWhen);
    show(row);
  }
}

// The option texts of the boxes are stored, not the boxes.
void MCellPListing::SaveOptions(COBOL_OPTIONS *block) {
  // Takes the text as displayed, so whatever show() last put in the field is what reaches the
  // block.
  const auto saveRow = [&](int row) {
    writeField(kRows[row].field(block), strippedText(optionText(row)));
  };
  saveRow(0);
  saveRow(1);
  // The severity is stored in capitals, whatever the case of the spin button's items.
  writeField(block->szFlag, upperCase(strippedText(severity_)));
  writeField(block->szFlag2, strippedText(flag_));
  saveRow(2);
  saveRow(3);
  writeField(block->szLinecount, strippedText(linecount_));
  writeField(block->szMargini, strippedText(margini_));
  for (int row = 4; row < boxCount; ++row)
    saveRow(row);
}

bool MCellPListing::selected(ISelectEvent &event) {
  for (int row = 0; row < boxCount; ++row)
    if (event.window() == boxes_[row].get())
      show(row);
  // False lets the event go on to further handlers; the page only updates its own text.
  return false;
}

bool MCellPListing::spinEnded(IEvent &event) {
  showFlag(event.window() == &severity_ ? firstUpper(strippedText(severity_)) : "");
  return false;
}

// Receives the commands posted after a key press. By now the entry field has taken the key, so its
// text is current. MARGINI is written here without the blank that a refresh puts before the
// parenthesis.
bool MCellPListing::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case flagCommand:
    showFlag(firstUpper(strippedText(severity_)));
    break;
  case linecountCommand:
    showLinecount();
    break;
  case marginiCommand:
    showMargini("MARGINI(");
    break;
  default:
    break;
  }
  return false;
}

// The keyboard handler runs before the entry field has processed the key, so reading the field
// there would give the old text. Posting queues the update behind the key. All three commands are
// posted whichever field had the key; rebuilding an unchanged text gives the same result.
void MCellPListing::postKeyCommands() {
  linecount_.postEvent(WM_COMMAND, linecountCommand, 0);
  flag_.postEvent(WM_COMMAND, flagCommand, 0);
  margini_.postEvent(WM_COMMAND, marginiCommand, 0);
}

// Returning true here would stop the key from reaching the entry field.
bool MCellPListing::characterKeyPress(IKeyboardEvent &) {
  postKeyCommands();
  return false;
}

// Keys such as Delete change a field without producing a character, so they need the same update.
bool MCellPListing::virtualKeyPress(IKeyboardEvent &) {
  postKeyCommands();
  return false;
}

} // namespace orxvcopt
