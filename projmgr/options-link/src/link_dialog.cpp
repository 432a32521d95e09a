// The link-options notebook.
#include "link_dialog.hpp"
#include "ph_act_options_util.hpp"

#include <cstring>

namespace orxvlopt {

namespace {
// Builds the notebook page from a table of rows and moves text between its entry fields and an
// option block the caller owns. The dialog edits that block in place: fields are filled from it
// when the window opens, and nothing typed reaches it until OK or the system menu's close runs
// SaveOptions. Choosing the defaults only refills the fields and sets a flag, which SaveOptions
// later turns into a copy of the whole default block. Cancel leaves the option text alone but
// still records the window's place.
struct FieldRow {
  unsigned long label, labelText, field, limit;
};
// Row order is a contract: RefreshOptions and SaveOptions address fields_ by index, so a row moved
// here must move there too. The limits leave room for the terminating NUL, as with 1024 characters
// in the 1025 bytes of szLibraries.
constexpr FieldRow kRows[] = {{7010, 7110, 7011, 256},
                              {7020, 7120, 7021, 256},
                              {7030, 7130, 7031, 1024},
                              {7040, 7140, 7041, 256},
                              {7050, 7150, 7051, 256}};
} // namespace

MCellLink::MCellLink(IWindow *parent, IWindow *owner) : IMultiCellCanvas(7000, parent, owner) {
  labels_.push_back(std::make_unique<IStaticText>(7001, this, this));
  labels_.back()->setText(resourceText(7101).str().c_str());
  addToCell(labels_.back().get(), 2, 2);
  labels_.push_back(std::make_unique<IStaticText>(7002, this, this));
  labels_.back()->setText(resourceText(7103).str().c_str());
  addToCell(labels_.back().get(), 4, 2);
  // Fields take the even rows 4 to 12; the odd rows between them are the gaps sized below.
  unsigned long row = 4;
  for (const FieldRow &r : kRows) {
    labels_.push_back(std::make_unique<IStaticText>(r.label, this, this));
    labels_.back()->setText(resourceText(r.labelText).str().c_str());
    addToCell(labels_.back().get(), 2, row);
    fields_.push_back(std::make_unique<IEntryField>(r.field, this, this));
    fields_.back()->setLimit(r.limit);
    addToCell(fields_.back().get(), 4, row);
    row += 2;
  }
  for (unsigned long column : {1, 3, 5})
    setColumnWidth(column, 10);
  // Column 4 and row 15 are the expandable ones, so a larger window widens the entry fields and
  // puts its extra height below the last row.
  setColumnWidth(4, defaultCell().width(), true);
  for (unsigned long line : {1, 3, 5, 7, 9, 11, 13, 17})
    setRowHeight(line, 10);
  setRowHeight(15, defaultCell().height(), true);
}

void MCellLink::RefreshOptions(const COBOL_OPTIONS &block) {
  fields_[0]->setText(std::string(fieldText(block.szOutFile)).c_str());
  fields_[1]->setText(std::string(fieldText(block.szMapFile)).c_str());
  fields_[2]->setText(std::string(fieldText(block.szLibraries)).c_str());
  fields_[3]->setText(std::string(fieldText(block.szDefFile)).c_str());
  fields_[4]->setText(std::string(fieldText(block.szLinkOptions)).c_str());
}

void MCellLink::SaveOptions(COBOL_OPTIONS &block) const {
  orxvopt::putText(block.szOutFile, fields_[0]->text());
  orxvopt::putText(block.szMapFile, fields_[1]->text());
  orxvopt::putText(block.szLibraries, fields_[2]->text());
  orxvopt::putText(block.szDefFile, fields_[3]->text());
  orxvopt::putText(block.szLinkOptions, fields_[4]->text());
}

PhOptsOptionsDialog::PhOptsOptionsDialog(COBOL_OPTIONS *defaultBlock, COBOL_OPTIONS *block,
                                         const char *title, IWindow *owner)
    : IFrameWindow(2, IWindow::desktopWindow(), owner, IRectangle(), IFrameWindow::defaultStyle,
                   title != nullptr ? title : ""),
      defaults_(defaultBlock), block_(block) {
  const std::string view = resourceText(110).str();
  // A title "Link" and a view text "Options" give "Link - Options"; without a title the view text
  // stands alone, and an empty view text keeps the title given to IFrameWindow.
  if (!view.empty())
    setTitle(((title != nullptr ? std::string(title) + " - " : std::string()) + view).c_str());
  buttons_ = std::make_unique<orxvopt::ButtonRow>(this, resourceText);
  notebook_ = std::make_unique<INotebook>(9, this, this);
  setClient(notebook_.get());
  viewPort_ = std::make_unique<IViewPort>(7999, notebook_.get(), notebook_.get());
  page_ = std::make_unique<MCellLink>(viewPort_.get(), viewPort_.get());
  notebook_->addLastPage(INotebook::PageSettings(resourceText(7102).str().c_str()),
                         viewPort_.get());
  const IFont font = notebook_->font();
  // Tab size follows the notebook's font: the width of a sample text and the height of a
  // character, each with 10 added.
  const ISize tab(font.textWidth("Quorm Tolv2") + 10, font.charHeight() + 10);
  notebook_->setMajorTabSize(tab).setMinorTabSize(tab);
  RefreshOptions(*block_);
  // Handlers are attached last, when page_ and block_ are ready for the commands that use them.
  ICommandHandler::handleEventsFor(this);
  IFrameHandler::handleEventsFor(this);
}

PhOptsOptionsDialog::~PhOptsOptionsDialog() {
  // Detached before the members go, so that no event reaches a page already destroyed.
  ICommandHandler::stopHandlingEventsFor(this);
  IFrameHandler::stopHandlingEventsFor(this);
}

void PhOptsOptionsDialog::SaveOptions() {
  // The defaults must be copied before the page is saved; the other way round they would overwrite
  // what the user typed after choosing them.
  if (defaultsChosen_)
    std::memcpy(block_, defaults_, kLinkSize);
  page_->SaveOptions(*block_);
}

void PhOptsOptionsDialog::storeGeometry() {
  const IRectangle place = rect();
  block_->lX = static_cast<int32_t>(place.minPoint().x());
  block_->lY = static_cast<int32_t>(place.minPoint().y());
  block_->lWidth = static_cast<int32_t>(place.size().width());
  block_->lHeight = static_cast<int32_t>(place.size().height());
}

void PhOptsOptionsDialog::close(int result) {
  // Recorded before dismiss, so dismissedWith already has the result when the modal loop ends.
  dismissed_ = result;
  dismiss(result);
}

bool PhOptsOptionsDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case ok:
    SaveOptions();
    // Follows SaveOptions because the copy of the defaults also covers the geometry members.
    storeGeometry();
    if (CheckOptions() == 0)
      close(ok);
    return true;
  case reset:
    defaultsChosen_ = false;
    // The block is still as it was at opening, so refilling from it drops both the edits and an
    // earlier choice of defaults.
    RefreshOptions(*block_);
    return true;
  case defaults:
    defaultsChosen_ = true;
    RefreshOptions(*defaults_);
    return true;
  case cancel:
    storeGeometry();
    close(cancel);
    return true;
  case help:
    return true;
  default:
    return false;
  }
}

// The system menu's close saves like OK but keeps the stored geometry.
bool PhOptsOptionsDialog::closed(IFrameEvent &) {
  SaveOptions();
  if (CheckOptions() == 0)
    close(ok);
  return true;
}

} // namespace orxvlopt
