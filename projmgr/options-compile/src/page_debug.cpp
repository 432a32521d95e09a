// The Debug page.
#include "page_debug.hpp"
#include "ph_act_options_util.hpp"

#include <options_common.hpp>

namespace orxvcopt {

namespace {

// selectedWhen is the block text that checks the box. The three numbers are resource texts: the
// caption, and the option text for a checked and for a cleared box.
struct Row {
  const char *selectedWhen;
  unsigned long caption, selectedText, clearedText;
};
// The order must match withField, boxes_ and texts_, which share the row index: row 1 is PROFILE
// in all four.
constexpr Row kRows[MCellPDebug::rowCount] = {{"GONUMBER", 6554, 6558, 6559},
                                              {"PROFILE", 6555, 6560, 6561},
                                              {"SNAP", 6556, 6562, 6563},
                                              {"TEST", 6557, 6564, 6565}};

// Calls WORK with the block field of ROW.
template <typename Work> void withField(COBOL_OPTIONS *block, int row, Work work) {
  // WORK gets the field itself by reference, so a lambda taking auto & sees its declared type. Any
  // row other than 0, 1 or 2 ends at szTest, so callers keep to 0 through 3.
  switch (row) {
  case 0:
    return work(block->szGonumber);
  case 1:
    return work(block->szProfile);
  case 2:
    return work(block->szSnap);
  default:
    return work(block->szTest);
  }
}

} // namespace

MCellPDebug::MCellPDebug(unsigned long id, IWindow *parent)
    : IMultiCellCanvas(id, parent, parent), gonumber_(4412, this, this),
      gonumberText_(4416, this, this, IRectangle(), IControl::group), profile_(4413, this, this),
      profileText_(4417, this, this, IRectangle(), IControl::group), snap_(4414, this, this),
      snapText_(4418, this, this, IRectangle(), IControl::group), test_(4415, this, this),
      testText_(4419, this, this, IRectangle(), IControl::group), optionHeading_(4410, this, this),
      textHeading_(4411, this, this), boxes_{&gonumber_, &profile_, &snap_, &test_},
      texts_{&gonumberText_, &profileText_, &snapText_, &testText_} {
  optionHeading_.setText(resourceText(6550).str().c_str());
  textHeading_.setText(resourceText(6552).str().c_str());
  addToCell(&optionHeading_, 2, 3).addToCell(&textHeading_, 8, 3);
  for (int row = 0; row < rowCount; ++row) {
    boxes_[row]->setText(resourceText(kRows[row].caption).str().c_str());
    texts_[row]->setLimit(17).setReadOnly();
    // Rows 0 to 3 land in cell rows 5, 7, 9 and 11, below the headings in row 3.
    const unsigned long cellRow = 5 + 2 * static_cast<unsigned long>(row);
    addToCell(boxes_[row], 2, cellRow, 5, 1).addToCell(texts_[row], 8, cellRow);
    ISelectHandler::handleEventsFor(boxes_[row]);
  }
  setColumnWidth(2, 10).setColumnWidth(3, 10);
  for (unsigned long row : {2, 7, 9, 11, 12})
    setRowHeight(row, 10);
  ISelectHandler::handleEventsFor(this);
  IKeyboardHandler::handleEventsFor(this);
  ICommandHandler::handleEventsFor(this);
}

// The boxes are members and still exist while this body runs, so their handlers can be taken off
// here.
MCellPDebug::~MCellPDebug() {
  ICommandHandler::stopHandlingEventsFor(this);
  IKeyboardHandler::stopHandlingEventsFor(this);
  ISelectHandler::stopHandlingEventsFor(this);
  for (ICheckBox *box : boxes_)
    ISelectHandler::stopHandlingEventsFor(box);
}

// Reads the box and sets the text beside it: row 0 shows text 6558 when checked and 6559 when
// cleared. The entry field is read-only to the user, so its contents follow the box.
void MCellPDebug::show(int row) {
  const Row &texts = kRows[row];
  optionText(row).setText(
      resourceText(box(row).isSelected() ? texts.selectedText : texts.clearedText).str().c_str());
}

void MCellPDebug::RefreshOptions(COBOL_OPTIONS *block) {
  for (int row = 0; row < rowCount; ++row) {
    withField(block, row, [&](auto &field) {
      // Needs the exact word; NOTEST, an empty field or any other text clears the TEST box.
      box(row).select(orxvopt::fieldText(field) == kRows[row].selectedWhen);
    });
    // Must follow select(), since show() reads the box state.
    show(row);
  }
}

// The option texts are stored, not the boxes.
void MCellPDebug::SaveOptions(COBOL_OPTIONS *block) {
  for (int row = 0; row < rowCount; ++row) {
    // Because the resource text goes into the block, the checked text of a row has to equal its
    // selectedWhen, or the next RefreshOptions would clear a box that was saved as checked.
    const std::string text = optionText(row).text();
    withField(block, row, [&](auto &field) { orxvopt::putText(field, orxvopt::stripped(text)); });
  }
}

// Events from a window other than the four boxes match no row and change nothing.
bool MCellPDebug::selected(ISelectEvent &event) {
  for (int row = 0; row < rowCount; ++row)
    if (event.window() == boxes_[row])
      show(row);
  return false;
}

} // namespace orxvcopt
