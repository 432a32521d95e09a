// The build options notebook and its four pages.
#include "iph_build_notebook.hpp"

#include "iph_project_file.hpp"
#include "iph_solution.hpp"
#include "mmake_options.hpp"
#include "option_words.hpp"

#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>
#include <imsgbox.hpp>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

namespace {
// Shows the build options in a modal window and hands back the edited record if the person presses
// OK. IPHBuildOptionsMgr::query makes a working copy and an IPHBuildNotebook, whose constructor
// creates the pages, runs the window and returns only once it is closed. The pages share the
// notebook's workingOptions: restore fills their controls from a record, and save writes the
// controls into it. Records carry allocated strings, so they are duplicated with copyOptions and
// given up with freeOptions.
constexpr unsigned long okId = 6002, undoId = 6003, defaultId = 6004, cancelId = 6005,
                        helpId = 6006, dezoviruId = 6013;
// The most text the entry fields of the make page accept.
constexpr unsigned long textLimit = 1024;

// A new malloc copy of TEXT; null when memory ran out.
char *copyOf(const std::string &text) {
  auto *copy = static_cast<char *>(std::malloc(text.size() + 1));
  if (copy != nullptr)
    std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::string textOf(const char *text) { return text != nullptr ? text : ""; }

// Falls back to the standard error stream when the box or its title cannot be made, so the text is
// not lost and no exception leaves an error path.
void showError(IWindow *owner, const std::string &text) {
  try {
    IMessageBox box(owner);
    const IString title = IDynamicLinkLibrary(resourceFileName()).loadString(10030);
    box.setTitle(title.data());
    box.show(text.c_str(), IMessageBox::okButton | IMessageBox::errorIcon |
                               IMessageBox::applicationModal | IMessageBox::moveable);
  } catch (...) {
    std::cerr << text << std::endl;
  }
}
} // namespace

IPHBuildPage::IPHBuildPage(unsigned long id, IWindow *parent, IFrameWindow *frame,
                           IPHBuildOptionsMgr *manager, IPHBuildOptions *record,
                           const IDynamicLinkLibrary &resources)
    : IMultiCellCanvas(id, parent, parent), manager_(manager), record_(record),
      resources_(resources) {
  // The page listens on the frame, where it meets commands of other pages and of the notebook too;
  // command() must therefore claim only its own button numbers.
  handleEventsFor(frame);
}

IPHBuildPage::~IPHBuildPage() = default;

// Makes a control, puts it into a cell of GRID, or of the page itself when GRID is null, and keeps
// ownership in windows_. The pointer returned is valid as long as the page keeps its windows, and
// must not be deleted by the caller. A text number of 0 leaves the control without text, as for
// lists and entry fields.
template <class T>
T *IPHBuildPage::add(unsigned long id, unsigned long text, unsigned long column, unsigned long row,
                     unsigned long columns, unsigned long style, IMultiCellCanvas *grid) {
  IMultiCellCanvas *on = grid != nullptr ? grid : this;
  auto control = std::make_unique<T>(id, on, on, IRectangle(), style);
  T *made = control.get();
  if (text != 0)
    made->setText(resources_.loadString(text).data());
  on->addToCell(made, column, row, columns);
  windows_.push_back(std::move(control));
  return made;
}

// The three buttons take consecutive numbers for identity and text, and command() works them out
// from undoId_. On the actions page, 6014 is undo, 6015 is default and 6016 is help. Each page
// needs its own range, since all pages listen on one frame.
void IPHBuildPage::addButtons(unsigned long firstId, unsigned long firstText, unsigned long row,
                              IMultiCellCanvas *grid) {
  undoId_ = firstId;
  add<IPushButton>(firstId, firstText, 2, row, 1, IControl::tabStop, grid);
  add<IPushButton>(firstId + 1, firstText + 1, 4, row, 1, IControl::tabStop, grid);
  add<IPushButton>(firstId + 2, firstText + 2, 6, row, 1,
                   IControl::tabStop | IPushButton::helpButton, grid);
}

bool IPHBuildPage::command(ICommandEvent &event) {
  IPHTrace trace("IPHBuildPage::command(ICommandEvent&)", 2, "");
  const unsigned long id = event.commandId();
  // Undo goes back to the shared working record, which the controls have not touched since the
  // last save.
  if (id == undoId_)
    restore(*record_);
  else if (id == undoId_ + 1) {
    // The defaults are only shown in this page's controls. The record stays as it is until save,
    // so undo can still bring the former values back.
    IPHBuildOptions given = manager_->solutionDefaults();
    restore(given);
    // The help button is claimed with nothing further done here; any other number is left to the
    // other handlers.
    IPHBuildOptionsMgr::freeOptions(given);
  } else if (id != undoId_ + 2)
    return false;
  return true;
}

void IPHBuildPage::useFont(const IFont &font) {
  for (const std::unique_ptr<IWindow> &window : windows_)
    if (auto *control = dynamic_cast<IControl *>(window.get()))
      control->setFont(font);
}

IPHBuildActions::IPHBuildActions(IWindow *parent, IFrameWindow *frame, const IString &projectName,
                                 IPHBuildOptionsMgr *manager, IPHBuildOptions *record,
                                 const IDynamicLinkLibrary &resources)
    : IPHBuildPage(6010, parent, frame, manager, record, resources) {
  IPHTrace trace("IPHBuildActions::IPHBuildActions()", 2, "");
  add<IStaticText>(6011, 12011, 2, 2, 6, IControl::noStyle);
  list_ = add<IListBox>(6012, 0, 2, 4, 6, IControl::tabStop | IListBox::multipleSelect);
  // Placed a second time with a height of two rows, so that the list also covers row 5, the one
  // that grows with the window.
  addToCell(list_, 2, 4, 6, 2);
  add<IPushButton>(dezoviruId, 12012, 9, 4);
  addButtons(6014, 12013, 7);
  setRowHeight(1, 10).setRowHeight(8, 10).setRowHeight(5, 10, true);
  setColumnWidth(1, 10).setColumnWidth(10, 10).setColumnWidth(7, 10, true);
  if (!projectName.isEmpty()) {
    IPHProjectFile file(projectName);
    // Both arrays come from new[] and end with an empty name. They run in parallel: the title is
    // shown, while the name at the same index is what the options store.
    IString *names = file.actions(false), *titles = file.actions(true);
    for (size_t k = 0; !names[k].isEmpty(); ++k) {
      names_.push_back(names[k].str());
      titles_.push_back(titles[k].str());
    }
    delete[] names;
    delete[] titles;
  }
  // Must come after names_ and titles_ are filled, because the list is built from them.
  restore(*record_);
}

// Refills the list and selects the actions the options name, by exact comparison. Rows are added
// in the order of names_, so row k stands for names_[k]. An action the project does not have gets
// no row, and so the next save leaves it out.
void IPHBuildActions::restore(const IPHBuildOptions &options) {
  list_->removeAll();
  for (size_t k = 0; k < names_.size(); ++k) {
    list_->addAsLast(titles_[k].c_str());
    for (uint16_t i = 0; i < options.actionCount && options.actions != nullptr; ++i)
      if (options.actions[i] != nullptr && names_[k] == options.actions[i])
        list_->selectItem(static_cast<unsigned long>(k));
  }
}

// Overwrites the record's action pointers without freeing them, so the caller must have freed the
// record first, as saveAll does.
void IPHBuildActions::save() {
  const unsigned long count = list_->numberOfSelections();
  record_->actionCount = 0;
  record_->actions = nullptr;
  // The record counts its actions in 16 bits, as /action does.
  if (count > std::numeric_limits<uint16_t>::max()) {
    const IPHMessageText text(10017, "/action");
    ITHROW(IInvalidParameter(text.data(), 0, IException::unrecoverable));
  }
  record_->actionCount = static_cast<uint16_t>(count);
  if (count == 0)
    return;
  record_->actions = static_cast<char **>(std::calloc(count, sizeof(char *)));
  if (record_->actions == nullptr) {
    // The count goes back to 0 before the throw, so that it never promises entries behind a null
    // array.
    record_->actionCount = 0;
    raiseOutOfMemory(12050);
  }
  unsigned long at = 0;
  for (unsigned long k = 0; k < list_->count() && at < count; ++k) {
    if (!list_->isSelected(k))
      continue;
    record_->actions[at] = copyOf(names_[k]);
    if (record_->actions[at] == nullptr) {
      // Counts just the names copied so far, so the record describes only filled entries when the
      // exception leaves.
      record_->actionCount = static_cast<uint16_t>(at);
      raiseOutOfMemory(12050);
    }
    ++at;
  }
}

IPHBuildMake::IPHBuildMake(IWindow *parent, IFrameWindow *frame, IPHBuildOptionsMgr *manager,
                           IPHBuildOptions *record, const IDynamicLinkLibrary &resources)
    : IPHBuildPage(6019, parent, frame, manager, record, resources) {
  IPHTrace trace("IPHBuildMake::IPHBuildMake()", 2, "");
  add<IStaticText>(6020, 12020, 2, 2, 7, IControl::noStyle);
  makefile_ = add<ICheckBox>(6021, 12021, 2, 4, 7);
  force_ = add<ICheckBox>(6022, 12022, 2, 6, 7);
  dependencies_ = add<ICheckBox>(6023, 12023, 2, 8, 7);
  // Each pass makes a label and its entry field, with even numbers for labels and odd ones for
  // fields: the first pair is 6024 and 6025 in row 10, the last 6028 and 6029 in row 14. The
  // buttons then start at 6030.
  IEntryField **fields[] = {&extension_, &script_, &make_};
  for (unsigned long i = 0; i < 3; ++i) {
    add<IStaticText>(6024 + 2 * i, 12024 + i, 2, 10 + 2 * i, 4, IControl::noStyle);
    *fields[i] = add<IEntryField>(6025 + 2 * i, 0, 6, 10 + 2 * i, 3);
    (*fields[i])->setLimit(textLimit);
  }
  // The buttons sit in a canvas of their own across row 16, so the columns addButtons uses are
  // those of this inner grid and not the page's.
  auto buttons = std::make_unique<IMultiCellCanvas>(7500, this, this);
  IMultiCellCanvas *row = buttons.get();
  addToCell(row, 1, 16, 8);
  windows_.push_back(std::move(buttons));
  row->setColumnWidth(1, 10);
  addButtons(6030, 12027, 1, row);
  setRowHeight(1, 10).setRowHeight(17, 10).setRowHeight(15, 10, true);
  setColumnWidth(1, 10).setColumnWidth(9, 10).setColumnWidth(8, 10, true);
  restore(*record_);
}

// A box is ticked only for IPHOptionOn, so off and not given look the same. A null text shows as
// an empty field.
void IPHBuildMake::restore(const IPHBuildOptions &options) {
  makefile_->select(options.genMakeFile == IPHOptionOn);
  force_->select(options.genForce == IPHOptionOn);
  dependencies_->select(options.genDepFile == IPHOptionOn);
  extension_->setText(textOf(options.depFileExtension).c_str());
  script_->setText(textOf(options.genScript).c_str());
  make_->setText(textOf(options.makeCommand).c_str());
}

// All three copies are stored before any is checked, so when memory runs out the record holds new
// strings or nulls and no pointers already freed. An empty field is saved as an empty string, not
// as null. The record must have been freed beforehand.
void IPHBuildMake::save() {
  record_->genMakeFile = switchOf(makefile_);
  record_->genForce = switchOf(force_);
  record_->genDepFile = switchOf(dependencies_);
  record_->depFileExtension = copyOf(extension_->text());
  record_->genScript = copyOf(script_->text());
  record_->makeCommand = copyOf(make_->text());
  if (record_->depFileExtension == nullptr || record_->genScript == nullptr ||
      record_->makeCommand == nullptr)
    raiseOutOfMemory(12050);
}

IPHBuildProject::IPHBuildProject(IWindow *parent, IFrameWindow *frame, IPHBuildOptionsMgr *manager,
                                 IPHBuildOptions *record, const IDynamicLinkLibrary &resources)
    : IPHBuildPage(6040, parent, frame, manager, record, resources) {
  IPHTrace trace("IPHBuildProject::IPHBuildProject()", 2, "");
  add<IStaticText>(6041, 12031, 2, 2, 6, IControl::noStyle);
  for (unsigned long i = 0; i < 5; ++i)
    boxes_[i] = add<ICheckBox>(6042 + i, 12032 + i, 2, 4 + 2 * i, 6);
  addButtons(6047, 12037, 14);
  setRowHeight(1, 10).setRowHeight(15, 10).setRowHeight(13, 10, true);
  setColumnWidth(1, 10).setColumnWidth(8, 10).setColumnWidth(7, 10, true);
  restore(*record_);
}

namespace {
// The order ties each switch to a check box: entry i belongs to boxes_[i], numbered 6042 + i with
// text 12032 + i. A change of order here needs the same change in the texts, or a box would set
// another switch than its label says.
IPHCommandOption IPHBuildOptions::*const projectSwitches[] = {
    &IPHBuildOptions::useParentOptions, &IPHBuildOptions::passOptionsToSubprojects,
    &IPHBuildOptions::buildSubprojects, &IPHBuildOptions::lockProjects,
    &IPHBuildOptions::checkTargets};
}

void IPHBuildProject::restore(const IPHBuildOptions &options) {
  for (size_t i = 0; i < 5; ++i)
    boxes_[i]->select(options.*projectSwitches[i] == IPHOptionOn);
}

void IPHBuildProject::save() {
  for (size_t i = 0; i < 5; ++i)
    record_->*projectSwitches[i] = switchOf(boxes_[i]);
}

IPHBuildDisplay::IPHBuildDisplay(IWindow *parent, IFrameWindow *frame, IPHBuildOptionsMgr *manager,
                                 IPHBuildOptions *record, const IDynamicLinkLibrary &resources)
    : IPHBuildPage(6050, parent, frame, manager, record, resources) {
  IPHTrace trace("IPHBuildDisplay::IPHBuildDisplay()", 2, "");
  add<IStaticText>(6051, 12041, 2, 2, 6, IControl::noStyle);
  prompt_ = add<ICheckBox>(6052, 12042, 2, 4, 6);
  display_ = add<ICheckBox>(6053, 12043, 2, 6, 6);
  addButtons(6054, 12044, 8);
  setRowHeight(1, 10).setRowHeight(9, 10).setColumnWidth(1, 10);
  restore(*record_);
}

// As on the make page, a switch that was not given appears as an empty box.
void IPHBuildDisplay::restore(const IPHBuildOptions &options) {
  prompt_->select(options.prompt == IPHOptionOn);
  display_->select(options.display == IPHOptionOn);
}

void IPHBuildDisplay::save() {
  record_->prompt = switchOf(prompt_);
  record_->display = switchOf(display_);
}

// Runs the whole dialogue: when the constructor returns, the window has been closed and the caller
// asks pressedOk for the outcome. OPTIONS stays the caller's and changes only on OK. RESOURCES
// must not be null.
IPHBuildNotebook::IPHBuildNotebook(IWindow *parent, IWindow *owner, IString *projectName,
                                   IPHBuildOptionsMgr *manager, IPHBuildOptions *options,
                                   const IString &title, const IDynamicLinkLibrary *resources)
    : IFrameWindow(101, *resources, parent, owner, IRectangle(IPoint(0, 0), IPoint(690, 470))),
      client_(6000, this, this), projectName_(projectName != nullptr ? *projectName : IString()),
      manager_(manager), options_(options),
      workingOptions(IPHBuildOptionsMgr::copyOptions(*options)),
      placement_("IPHBuild", "OPTIONS", this), resources_(*resources),
      notebook_(6001, &client_, &client_) {
  IPHTrace trace("IPHBuildNotebook::IPHBuildNotebook(IWindow*,IWindow*,IString*,"
                 "IPHBuildOptionsMgr*,IPHBuildOptions*,const IString&,IPHResource*)",
                 2, "");
  setTitle((title + " - " + resources_.loadString(12005)).data());
  client_.addToCell(&notebook_, 2, 2, 10);
  // Makes buttons 6002 to 6006 with texts 12000 to 12004 in columns 2, 4, 6, 8 and 10. The first
  // is the default button and the last the help button.
  for (unsigned long i = 0; i < 5; ++i) {
    unsigned long style = IControl::tabStop;
    if (i == 0)
      style |= IPushButton::defaultButton;
    if (i == 4)
      style |= IPushButton::helpButton;
    auto button = std::make_unique<IPushButton>(okId + i, &client_, &client_, IRectangle(), style);
    button->setText(resources_.loadString(12000 + i).data());
    client_.addToCell(button.get(), 2 + 2 * i, 3);
    buttons_.push_back(std::move(button));
  }
  client_.setRowHeight(1, 10).setRowHeight(4, 10).setRowHeight(2, 10, true);
  client_.setColumnWidth(1, 10).setColumnWidth(12, 10).setColumnWidth(11, 10, true);
  setClient(&client_);
  notebook_.setMajorTabSize(ISize(100, 30));

  // The pages keep the address of workingOptions, so later changes replace its contents in place.
  actions_ = std::make_unique<IPHBuildActions>(&notebook_, this, projectName_, manager_,
                                               &workingOptions, resources_);
  make_ = std::make_unique<IPHBuildMake>(&notebook_, this, manager_, &workingOptions, resources_);
  project_ =
      std::make_unique<IPHBuildProject>(&notebook_, this, manager_, &workingOptions, resources_);
  display_ =
      std::make_unique<IPHBuildDisplay>(&notebook_, this, manager_, &workingOptions, resources_);
  // The tab texts match the order pages() returns; a new page needs an entry at the same place in
  // both.
  const unsigned long tabs[] = {12010, 12019, 12030, 12040};
  const std::vector<IPHBuildPage *> all = pages();
  for (size_t i = 0; i < all.size(); ++i)
    notebook_.addLastPage(INotebook::PageSettings(resources_.loadString(tabs[i]).data()), all[i]);

  useLanguageFont(isGerman());

  // Help is optional: if any step fails, help_ is emptied, the reason is traced, and the notebook
  // opens without it.
  try {
    help_ = std::make_unique<IHelpWindow>(17000, this, resources_.loadString(12140).data());
    if (manager_->projectIsSet()) {
      const IPHProject::Ptr project = manager_->project();
      if (project && project->solution() != nullptr)
        help_->setHelpLibraries(project->solution()->helpFile().data());
    }
    help_->setAssociatedWindow(this);
    helpHandler_.handleEventsFor(this);
  } catch (IException &exception) {
    help_.reset();
    trace.write("Create help window failed.");
    trace.write(exception);
  }

  handleEventsFor(this);
  // This handler is local to the constructor and serves only while the window runs. The previous
  // one is put back afterwards, so that no pointer to a dead object stays registered.
  IPHExceptionHandler2 exceptions(this);
  IWindow::ExceptionFn *previous = IWindow::setExceptionFunction(&exceptions);
  actions_->list().setFocus();
  // Without a stored placement the frame keeps its first size.
  placement_.restore();
  showModally();
  IWindow::setExceptionFunction(previous);
}

// A help window still held means its handler was attached, so only then is it detached. The pages
// leave the notebook before their owners destroy them.
IPHBuildNotebook::~IPHBuildNotebook() {
  IPHTrace trace("IPHBuildNotebook::~IPHBuildNotebook()", 2, "");
  if (help_)
    helpHandler_.stopHandlingEventsFor(this);
  stopHandlingEventsFor(this);
  notebook_.removeAllPages();
  IPHBuildOptionsMgr::freeOptions(workingOptions);
}

// Does nothing unless the language is German; then the tabs, the notebook's buttons and the
// controls on the pages all get the same font.
void IPHBuildNotebook::useLanguageFont(IPH_BOOLEAN german) {
  if (german == 0)
    return;
  const IFont font("MS Sans Serif", 8);
  notebook_.setFont(font);
  for (const std::unique_ptr<IPushButton> &button : buttons_)
    button->setFont(font);
  for (IPHBuildPage *page : pages())
    page->useFont(font);
}

// A placement that cannot be saved is only traced, so it does not keep the window from closing.
void IPHBuildNotebook::keepPlacement() {
  try {
    placement_.save();
  } catch (IException &exception) {
    IPHTrace("IPHBuildNotebook::keepPlacement()", 2, "").write(exception);
  }
}

std::vector<IPHBuildPage *> IPHBuildNotebook::pages() const {
  return {actions_.get(), make_.get(), project_.get(), display_.get()};
}

// Frees the old contents first because the pages overwrite the pointers. Every page then writes
// its own part, so the record again reflects all the controls.
void IPHBuildNotebook::saveAll() {
  IPHBuildOptionsMgr::freeOptions(workingOptions);
  for (IPHBuildPage *page : pages())
    page->save();
}

void IPHBuildNotebook::restoreAll() {
  for (IPHBuildPage *page : pages())
    page->restore(workingOptions);
}

// Replaces the working record with a copy of OPTIONS. OPTIONS must not be workingOptions itself,
// since that is freed before the copy is made.
void IPHBuildNotebook::workOn(const IPHBuildOptions &options) {
  IPHBuildOptionsMgr::freeOptions(workingOptions);
  workingOptions = IPHBuildOptionsMgr::copyOptions(options);
}

bool IPHBuildNotebook::command(ICommandEvent &event) {
  IPHTrace trace("IPHBuildNotebook::command(ICommandEvent&)", 2, "");
  switch (event.commandId()) {
  case okId: {
    saveAll();
    // The caller gets a copy of its own, because the destructor frees workingOptions. The caller's
    // former record is freed before it is replaced.
    IPHBuildOptions copy = IPHBuildOptionsMgr::copyOptions(workingOptions);
    IPHBuildOptionsMgr::freeOptions(*options_);
    *options_ = copy;
    okPressed = 1;
    keepPlacement();
    dismiss(static_cast<int>(okId));
    return true;
  }
  case undoId:
    // Drops edits on all pages at once, back to the record the caller gave; the undo button on a
    // page affects that page alone.
    workOn(*options_);
    restoreAll();
    return true;
  case defaultId: {
    // Defaults pass through the working record just to fill the controls, and then the caller's
    // options are put back into it. Undo on a page therefore returns to those options, while OK
    // saves what the controls show.
    IPHBuildOptions given = manager_->solutionDefaults();
    workOn(given);
    IPHBuildOptionsMgr::freeOptions(given);
    restoreAll();
    workOn(*options_);
    return true;
  }
  case cancelId:
    // Only the window's placement is kept; the caller's options were not touched.
    keepPlacement();
    dismiss(static_cast<int>(cancelId));
    return true;
  case helpId:
    return true;
  case dezoviruId:
    dezoviruNow();
    return true;
  default:
    return false;
  }
}

// Runs the generator with what the controls show now, without waiting for OK. The switches forced
// below go into the working record alone, so neither the controls nor the caller's options change.
void IPHBuildNotebook::dezoviruNow() {
  IPHTrace trace("IPHBuildNotebook::dezoviruNow()", 2, "");
  saveAll();
  // With neither a makefile nor a dependency file chosen there would be nothing to make, so the
  // makefile is switched on for this run.
  if (workingOptions.genMakeFile == IPHOptionOff && workingOptions.genDepFile == IPHOptionOff)
    workingOptions.genMakeFile = IPHOptionOn;
  // Both on is the case in which IPHDezoViru opens its window instead of running straight through.
  workingOptions.prompt = IPHOptionOn;
  workingOptions.display = IPHOptionOn;
  try {
    IPHMMakeOptionsMgr(workingOptions).dezoviru(projectName_, 1);
  } catch (const IException &e) {
    showError(this, textOf(e.text()));
  } catch (...) {
    showError(this, IPHMessageText(10022).str());
  }
  // Puts the caller's options back in the working record. The person's edits remain in the
  // controls, and OK reads them from there.
  workOn(*options_);
}

// Edits a copy, so cancelling or an exception leaves the current options as they were. On OK the
// old record is freed and the copy takes its place, which is why it is not freed in that branch.
IPHBuildOptions IPHBuildOptionsMgr::query(const IString &title, IWindow *owner) {
  IPHTrace trace("IPHBuildOptionsMgr::query(const IString&,IWindow*)", 2, "");
  const IDynamicLinkLibrary resources(resourceFileName());
  IPHBuildOptions working = copyOptions(current);
  IString name = projectIsSet() ? project()->projectFile() : IString();
  bool ok = false;
  try {
    // The notebook is gone at the end of this block, before the working record is kept or freed.
    IPHBuildNotebook notebook(nullptr, owner, &name, this, &working, title, &resources);
    ok = notebook.pressedOk() != 0;
  } catch (...) {
    freeOptions(working);
    throw;
  }
  // Tells whether OK was pressed, not whether a value differs; IPHQUERYBUILDOPTIONS relies on it
  // to decide whether to store the text.
  optionsChanged = ok ? 1 : 0;
  if (ok) {
    freeOptions(current);
    current = working;
  } else {
    freeOptions(working);
  }
  return current;
}
