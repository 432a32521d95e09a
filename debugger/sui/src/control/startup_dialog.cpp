// The startup dialog: fields by the engine's capabilities, the start modes
// and their fields, OK copying everything out, and the browse, job and
// option commands.
#include "control/startup_dialog.hpp"

#include "bindings/engine_tk.hpp"
#include "control/control_object.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/job_list_dialog.hpp"
#include "services/engine_capabilities.hpp"
#include "services/engine_features.hpp"
#include "services/error_reporting.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"
#include "windows/debugger_frame_window.hpp"

#include <idll.hpp>
#include <ilistctl.hpp>
#include <istddlg.hpp>
#include <orxdunf1.h>
#include <windows.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Builds the startup dialog from what the engine can do, lets the user fill it in, and on OK
// copies the values to the control object and the stored settings before an event asks for the
// start. Parts the engine does not support are never made, so their pointers stay null and the
// code tests for that. The chosen mode enables or disables fields, and OK reads that enabled state
// to decide what to take. The dialog is hidden and shown again rather than rebuilt, so its state
// and its owner window have to be put right around each showing.
constexpr unsigned long kCancel = 2, kAttach = 16011, kOptions = 16016, kReset = 16013,
                        kDefaults = 16005, kProgramBrowse = 16006, kChildBrowse = 16015,
                        kJobList = 16008, kReshow = 16012, kChildSwitch = 16497,
                        kProgramListId = 16492;
constexpr unsigned long kTextLimit = 256;
constexpr unsigned long kOkStyle = IPushButton::defaultButton | IControl::tabStop | IControl::group;
constexpr unsigned long kHelpStyle = IPushButton::helpButton | IControl::tabStop;
constexpr unsigned long kPlainStyle = IControl::tabStop;
constexpr int kPlatformWithoutParameters = 4;
constexpr std::size_t kBrowseRoom = 1024;

using BrowseEntry = void (*)(void *frame, char *text, unsigned long size);
using OptionsEntry = void (*)(void *frame);

std::string text(unsigned long id) { return resourceText(static_cast<int>(id)); }

// The control's id is also the id of its resource text: label 16491 shows text 16491. A new
// control made this way needs a text under the same number.
template <typename Control> std::unique_ptr<Control> made(unsigned long id, IWindow *grid) {
  auto control = std::make_unique<Control>(id, grid, grid);
  control->setText(text(id).c_str());
  if constexpr (!std::is_same_v<Control, IPushButton>)
    fitToText(*control); // a push button sizes itself
  return control;
}

std::unique_ptr<IEntryField> field(unsigned long id, IWindow *grid, const std::string &value) {
  auto control = std::make_unique<IEntryField>(id, grid, grid);
  control->setLimit(kTextLimit);
  control->setMinimumSize(ISize(300, 20));
  control->setText(value.c_str());
  return control;
}

// Null stands for a part this engine does not have, so the mode methods can name every field
// without testing for it.
template <typename Control> void enableIf(const std::unique_ptr<Control> &control, bool on) {
  if (control)
    control->enable(on);
}

// A field that is absent or switched off by the mode or the child switch has no say when OK copies
// the values.
bool usable(const std::unique_ptr<IEntryField> &f) { return f && f->isEnabled(); }

} // namespace

std::string LibraryEntryPoint::libraryName(const char *suffix) {
  // Room for the prefix, the suffix and the digit, never less than the
  // library asks for.
  const std::size_t room =
      std::max<std::size_t>(18, std::strlen(getFilenamePrefix(0)) + std::strlen(suffix) + 2);
  // The 2 is for the digit and the closing zero. With "dfbr" and a prefix of 15 characters the sum
  // is 15 + 4 + 2 = 21; with a prefix of 3 it is 9, and 18 is taken.
  std::vector<char> buffer(room, '\0');
  fabricateName(buffer.data(), suffix);
  return buffer.data();
}

// The library has to be loaded before the entry is looked up in it, so library_ must stay declared
// ahead of entry_. The entry is good only while this object lives, which is why callers hold it in
// a local across the call.
LibraryEntryPoint::LibraryEntryPoint(const char *suffix, const char *name)
    : library_(std::make_unique<IDynamicLinkLibrary>(libraryName(suffix).c_str())),
      entry_(library_->procAddress(name)) {}

LibraryEntryPoint::~LibraryEntryPoint() = default;

// The controls are made first, then given their initial mode, then connected to the handlers, and
// the dialog is shown last. The desktop is the parent and the control object the first owner.
StartupDialog::StartupDialog(ControlObjectWindow &control, DialogManager *manager)
    : DebuggerDialog(control.services(), dialogId, IWindow::desktopWindow(), &control, dialogId),
      controlObject_(control), manager_(manager) {
  // The window that asked is the active one until the focus moves here.
  HWND asker = GetActiveWindow();
  if (manager_ != nullptr)
    manager_->pushDialog(this);
  const EngineFeatures *features = control.engineFeatures();
  // Stands in when there is no engine yet, so the capability questions below need no null test. It
  // must live as long as the reference to it.
  const EngineCapabilities none;
  const EngineCapabilities &can =
      features != nullptr ? static_cast<const EngineCapabilities &>(*features) : none;
  IWindow *grid = &client();
  StartupSettings &stored = settings();
  // The next free grid row. Parts that are made move it on, so missing ones leave no gap: without
  // the mode group the program label is in row 2, its list in 3, the parameters label in 6 and
  // their field in 7; with the group each is two rows lower.
  unsigned long r = 2;
  if (can.hasStartupOption24() || can.hasStartupOption25()) {
    modeGroup_ = std::make_unique<ISetCanvas>(16506, grid, grid);
    modeGroup_->setText(text(16506).c_str());
    IWindow *group = modeGroup_.get();
    // Made whenever the group is, while the other two depend on their own capability. selectMode
    // relies on this button as its fallback.
    modeButtons_[defaultMode] = std::make_unique<DefaultModeButton>(
        16507, group, group, IRectangle(), IControl::tabStop | IControl::group);
    if (can.hasStartupOption24())
      modeButtons_[javaMode] = std::make_unique<JavaModeButton>(16508, group, group);
    if (can.hasStartupOption25())
      modeButtons_[threadMode] = std::make_unique<ThreadModeButton>(16509, group, group);
    for (auto &button : modeButtons_)
      if (button)
        fitToText(button->setText(text(button->id()).c_str()));
    place(modeGroup_.get(), 2, r, 1, 1);
    r += 2;
  }
  programLabel_ = made<IStaticText>(16491, grid);
  place(programLabel_.get(), 2, r, 3, 1);
  r += 1;
  programList_ = std::make_unique<IComboBox>(kProgramListId, grid, grid);
  programList_->setLimit(kTextLimit);
  programList_->setMinimumSize(ISize(300, 20));
  programList_->setText(control.debuggeeProgram.c_str());
  // Empty history slots are left out, so a position in the list is not a history index; selected()
  // has to count its way back.
  for (const IString &program : stored.programHistory)
    if (program.length() != 0)
      programList_->addAsLast(static_cast<const char *>(program));
  place(programList_.get(), 2, r, 3, 7);
  if (can.hasGeneralFunction28()) {
    programBrowse_ = made<IPushButton>(kProgramBrowse, grid);
    place(programBrowse_.get(), 6, r, 3, 1);
  }
  r += 3;
  parametersLabel_ = made<IStaticText>(16493, grid);
  place(parametersLabel_.get(), 2, r, 3, 1);
  r += 1;
  parametersField_ = field(16494, grid, control.debuggeeParameters);
  place(parametersField_.get(), 2, r, 3, 1);
  r += 2;
  if (can.hasGeneralFunction27()) {
    childLabel_ = made<IStaticText>(16495, grid);
    place(childLabel_.get(), 2, r, 3, 1);
    r += 1;
    childField_ = field(16496, grid, control.childProgramsOption);
    place(childField_.get(), 2, r, 3, 1);
    if (can.hasGeneralFunction28()) {
      childBrowse_ = made<IPushButton>(kChildBrowse, grid);
      place(childBrowse_.get(), 6, r, 3, 2);
    }
    r += 2;
  }
  if (can.hasStartupOption29()) {
    jobLabel_ = made<IStaticText>(16498, grid);
    place(jobLabel_.get(), 2, r, 3, 1);
    r += 1;
    // A job already set in the control object goes before the stored one, which is used only when
    // the former is empty.
    jobField_ =
        field(16499, grid,
              control.jobOption.empty() ? std::string(static_cast<const char *>(stored.jobText))
                                        : control.jobOption);
    place(jobField_.get(), 2, r, 3, 1);
    jobList_ = made<IPushButton>(kJobList, grid);
    place(jobList_.get(), 6, r, 3, 2);
    r += 2;
  }
  if (can.hasStartupOption27()) {
    extraLabel_ = made<IStaticText>(16500, grid);
    place(extraLabel_.get(), 2, r, 3, 1);
    r += 1;
    extraField_ = field(16501, grid, control.extraPrepareText);
    place(extraField_.get(), 2, r, 3, 1);
    r += 2;
  }
  restoreBox_ = made<ICheckBox>(16502, grid);
  restoreBox_->select(stored.restoreProfile != 0);
  place(restoreBox_.get(), 2, r, 3, 1);
  r += 1;
  if (can.hasStartupOption30()) {
    initialStopBox_ = made<ICheckBox>(16503, grid);
    initialStopBox_->select(stored.initialStop != 0);
    place(initialStopBox_.get(), 2, r, 3, 1);
    r += 1;
  }
  if (can.hasGeneralFunction27()) {
    childSwitch_ = made<ICheckBox>(kChildSwitch, grid);
    place(childSwitch_.get(), 2, r, 3, 1);
    r += 1;
    // The child program fields stay disabled until the user ticks the switch.
    enableChildPrograms(false);
  }
  if (can.hasStartupOption26()) {
    spgmBox_ = made<ICheckBox>(16505, grid);
    spgmBox_->select(control.spgmOption != 0);
    place(spgmBox_.get(), 2, r, 3, 1);
  }
  // Without mode buttons the parameters stay enabled, except on the one platform that gets the
  // default mode's settings directly.
  if (modeGroup_) {
    selectMode(control.startupMode);
  } else if (control.engineBinding() != nullptr &&
             control.engineBinding()->enginePlatform() == kPlatformWithoutParameters) {
    applyDefaultMode();
  }
  // A margin right of the buttons beside the fields, as on the left.
  client().setColumnWidth(9, IMultiCellCanvas::defaultCell().width(), false);
  addPushButtons();
  positionOverOwner(clientCanvas(), &control, 0);
  // Connected after the initial mode is set: selectMode applies the field states itself and does
  // not wait for a select event.
  for (auto &button : modeButtons_)
    if (button)
      ISelectHandler::handleEventsFor(button.get());
  ISelectHandler::handleEventsFor(programList_.get());
  if (childSwitch_)
    ISelectHandler::handleEventsFor(childSwitch_.get());
  // With no program named yet, the first one of the history is offered; an empty list has nothing
  // to select.
  if (control.debuggeeProgram.empty() && programList_->count() > 0)
    programList_->select(0);
  // Connected before the dialog first shows, so that the first hide already gives the ownership
  // back.
  ownerReturn_.handleEventsFor(this);
  focusProgramList();
  // Must come before show(), since a visible dialog keeps the owner it has.
  takeAskerAsOwner(asker);
  show();
}

// The handlers are taken off while the controls still exist, in the same groups as the constructor
// connected them.
StartupDialog::~StartupDialog() {
  ownerReturn_.stopHandlingEventsFor(this);
  for (auto &button : modeButtons_)
    if (button)
      ISelectHandler::stopHandlingEventsFor(button.get());
  ISelectHandler::stopHandlingEventsFor(programList_.get());
  if (childSwitch_)
    ISelectHandler::stopHandlingEventsFor(childSwitch_.get());
  // The buttons are children of modeGroup_. Destroying them here puts them ahead of the group,
  // whatever the order of the members.
  for (auto &button : modeButtons_)
    button.reset();
}

// A reference into the settings manager, not a copy: what okPressed sets here is set in the stored
// settings. The settings manager must exist before the dialog is opened.
StartupSettings &StartupDialog::settings() {
  return controlObject_.settingsManager->startupSettings(true);
}

// The last two numbers are spans, not end positions: column 2 with 3 columns covers 2 to 4, which
// leaves column 6 free for the browse and list buttons.
void StartupDialog::place(IWindow *window, unsigned long column, unsigned long row,
                          unsigned long columns, unsigned long rows) {
  client().addToCell(window, column, row, columns, rows);
}

// Call it only when modeGroup_ exists, as the last branch uses the default button untested. The
// numbers are those of startupMode, not indexes into modeButtons_.
void StartupDialog::selectMode(int mode) {
  if (mode == 2 && modeButtons_[javaMode]) {
    modeButtons_[javaMode]->select();
    applyJavaMode();
  } else if (mode == 1 && modeButtons_[threadMode]) {
    modeButtons_[threadMode]->select();
    applyThreadMode();
  } else {
    // Also reached when the wanted mode has no button: mode 2 with an engine that lacks the Java
    // button becomes 0 here, so the control object does not keep a mode that cannot be chosen.
    controlObject_.startupMode = 0;
    modeButtons_[defaultMode]->select();
    applyDefaultMode();
  }
}

// The three apply methods set the same six controls, so switching from any mode to any other
// leaves nothing over from the one before. A control added to one belongs in all three.
void StartupDialog::applyDefaultMode() {
  enableIf(parametersLabel_, false);
  enableIf(parametersField_, false);
  enableIf(jobLabel_, true);
  enableIf(jobField_, true);
  enableIf(jobList_, true);
  enableIf(spgmBox_, true);
}

// The reverse of the default mode for parameters and job; spgmBox_ stays enabled in both.
void StartupDialog::applyThreadMode() {
  enableIf(parametersLabel_, true);
  enableIf(parametersField_, true);
  enableIf(jobLabel_, false);
  enableIf(jobField_, false);
  enableIf(jobList_, false);
  enableIf(spgmBox_, true);
}

// As the thread mode, but with spgmBox_ disabled too, so okPressed leaves spgmOption as it was.
void StartupDialog::applyJavaMode() {
  enableIf(parametersLabel_, true);
  enableIf(parametersField_, true);
  enableIf(jobLabel_, false);
  enableIf(jobField_, false);
  enableIf(jobList_, false);
  enableIf(spgmBox_, false);
}

void StartupDialog::enableChildPrograms(bool on) {
  enableIf(childLabel_, on);
  enableIf(childField_, on);
  enableIf(childBrowse_, on);
}

// Without an engine the attach and options buttons are left out and the other five remain.
void StartupDialog::addPushButtons() {
  const EngineFeatures *features = controlObject_.engineFeatures();
  addPushButton(okId, kOkStyle);
  if (features != nullptr && features->canAttachProcess())
    addPushButton(kAttach, kPlainStyle);
  if (features != nullptr && features->hasStartupOption23())
    addPushButton(kOptions, kPlainStyle);
  addPushButton(kReset, kPlainStyle);
  addPushButton(kDefaults, kPlainStyle);
  addPushButton(kCancel, kPlainStyle);
  addPushButton(helpId, kHelpStyle);
}

// Takes just the two check boxes from VALUES; the texts come from the control object whichever
// settings are passed. Because it enables the fields of every mode, a caller with mode buttons
// must apply the mode again afterwards, or fields foreign to that mode would stay open and OK
// would read them.
void StartupDialog::fillFields(const StartupSettings &values) {
  restoreBox_->select(values.restoreProfile != 0);
  if (initialStopBox_)
    initialStopBox_->select(values.initialStop != 0);
  if (childSwitch_)
    childSwitch_->select(false);
  programLabel_->enable();
  programList_->enable();
  enableIf(programBrowse_, true);
  parametersLabel_->enable();
  parametersField_->enable();
  enableIf(jobLabel_, true);
  enableIf(jobField_, true);
  enableIf(jobList_, true);
  enableIf(extraLabel_, true);
  enableIf(extraField_, true);
  // Goes with the switch cleared above: the two have to agree, as OK looks at the field's enabled
  // state and not at the switch.
  enableChildPrograms(false);
  restoreBox_->enable();
  enableIf(initialStopBox_, true);
  enableIf(childSwitch_, true);
  enableButton(okId);
  parametersField_->setText(controlObject_.debuggeeParameters.c_str());
  if (childField_)
    childField_->setText(controlObject_.childProgramsOption.c_str());
  if (jobField_)
    jobField_->setText(controlObject_.jobOption.c_str());
  if (extraField_)
    extraField_->setText(controlObject_.extraPrepareText.c_str());
}

void StartupDialog::reshow() {
  // The window that asked is the active one until the focus moves here.
  HWND asker = GetActiveWindow();
  focusProgramList();
  takeAskerAsOwner(asker);
  show();
}

// The program's name has the focus selected whole, as a field reached by
// Tab: a key typed replaces it where it shows, not spliced in before it.
void StartupDialog::focusProgramList() {
  programList_->setFocus();
  programList_->selectAll();
}

// As on the desktop, the window that asked for the dialog owns it while it
// shows, and the dialog stays above it. Only a debugger window of the
// control object's list may own it: such a window gives the dialog back
// before it goes (ControlObjectWindow::unregisterWindow), or the session's
// one dialog would go with it. Hidden, the control object owns it again.
void StartupDialog::takeAskerAsOwner(HWND asker) {
  // Keeps the owner of a dialog already showing, so a second request just brings the focus to it.
  if (isVisible())
    return;
  // The window that asked, else the session window: one the person sees,
  // which the window manager keeps it above (a view that asked may be gone,
  // as after the program's end).
  HWND owner = controlObject_.handle();
  if (SessionControlWindow *session = controlObject_.sessionWindow;
      session != nullptr && session->frameWindow() != nullptr &&
      IsWindowVisible(session->frameWindow()->handle()))
    owner = session->frameWindow()->handle();
  // The last match wins over the choices above. An asker that is null or not in the list, such as
  // another program's window, changes nothing.
  for (DebuggerFrameWindow *window : controlObject_.windowList)
    if (asker != nullptr && window != nullptr && window->handle() == asker)
      owner = asker;
  SetWindowLongPtrA(handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

// WM_SHOWWINDOW with a zero first parameter means the window is being hidden. Hooking the message
// covers every way of hiding, and returning false lets the other handlers see it as well.
bool StartupDialog::OwnerReturn::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == WM_SHOWWINDOW && event.parameter1() == 0)
    SetWindowLongPtrA(dialog_.handle(), GWLP_HWNDPARENT,
                      reinterpret_cast<LONG_PTR>(dialog_.controlObject_.handle()));
  return false;
}

// Hidden first, so the owner goes back to the control object before the start begins. A disabled
// field does not overwrite what the control object holds: in default mode the earlier parameters
// survive for the next switch of mode.
void StartupDialog::okPressed() {
  disable();
  hide();
  ControlObjectWindow &c = controlObject_;
  if (modeGroup_)
    for (auto &button : modeButtons_)
      if (button && button->isSelected())
        c.startupMode = button->modeValue();
  c.debuggeeProgram = programList_->text();
  if (parametersField_->isEnabled())
    c.debuggeeParameters = parametersField_->text();
  // Unlike the other fields, this one is emptied when it is not usable: clearing the child switch
  // means no child programs, not the earlier ones.
  c.childProgramsOption = usable(childField_) ? childField_->text() : std::string();
  if (usable(jobField_))
    c.jobOption = jobField_->text();
  if (usable(extraField_))
    c.extraPrepareText = extraField_->text();
  if (spgmBox_ && spgmBox_->isEnabled())
    c.spgmOption = spgmBox_->isSelected() ? 1 : 0;
  StartupSettings &stored = settings();
  if (initialStopBox_ && initialStopBox_->isEnabled())
    stored.setInitialStop(initialStopBox_->isSelected() ? 1 : 0);
  stored.setRestoreProfile(restoreBox_->isSelected() ? 1 : 0);
  // Sent after the last value is stored, because the start works from the control object and the
  // settings, not from the dialog's fields.
  c.sendEvent(UIEV_PREPARE_AND_START, 0, 0);
  // The same dialog object is shown again later, and reshow() does not enable it; without this it
  // would come back dead to input.
  enable();
}

void StartupDialog::browseProgram() {
  const EngineFeatures *features = controlObject_.engineFeatures();
  if (features != nullptr && features->hasStartupOption21()) {
    LibraryEntryPoint browse("dfbr", "BrowseDialog");
    std::vector<char> chosen(kBrowseRoom, '\0');
    // The library is told 1023 of the 1024 bytes, so the last one stays zero and the text is
    // always ended.
    if (browse.entry() != nullptr)
      reinterpret_cast<BrowseEntry>(browse.entry())(handle(), chosen.data(),
                                                    static_cast<unsigned long>(chosen.size() - 1));
    programList_->setText(chosen.data());
    return;
  }
  std::string file;
  if (showFileOpenDialog(this, exeFileFilter(), file) == 1)
    programList_->setText(file.c_str());
}

// The class library's file dialog takes one file; the field then holds it
// followed by a blank, as a list of several would.
void StartupDialog::browseChildPrograms() {
  IFileDialog::Settings settings;
  settings.setFileName("*.EXE").setMultipleSelection();
  IFileDialog dialog(IWindow::desktopWindow(), this, settings);
  if (!dialog.pressedOK())
    return;
  std::string names;
  for (const std::string &name : dialog.fileNames())
    names += name + " ";
  childField_->setText(names.c_str());
}

// The button is off while the list is open, so a second one cannot be started from it. The result
// is read straight after construction, so the list has run to its end inside its constructor. The
// inner block destroys it before the button comes back.
void StartupDialog::chooseJob() {
  jobList_->disable();
  {
    JobListDialog jobs(this, jobField_ ? jobField_->text() : std::string(),
                       controlObject_.services());
    // Leaving the list in any way but OK keeps the job text as it was.
    if (jobs.resultId == static_cast<int32_t>(okId) && jobField_)
      jobField_->setText(jobs.jobText.c_str());
    // The job list goes from the stack before it is destroyed, so nothing
    // there refers to it afterwards.
    if (manager_ != nullptr && manager_->topDialog() == &jobs)
      manager_->popDialog();
    if (manager_ != nullptr)
      manager_->pushDialog(this);
  }
  jobList_->enable();
}

void StartupDialog::runOptions() {
  const EngineFeatures *features = controlObject_.engineFeatures();
  if (features == nullptr || !features->hasStartupOption22())
    return;
  // Held in a local so that the library stays loaded until its dialog has returned.
  LibraryEntryPoint options("dfop", "OptionsDialog");
  if (options.entry() != nullptr)
    reinterpret_cast<OptionsEntry>(options.entry())(handle());
  if (manager_ != nullptr)
    manager_->pushDialog(this);
}

// True ends the handling of a command; false passes one unknown here on to others.
bool StartupDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    okPressed();
    return true;
  case kAttach:
    controlObject_.sendEvent(UIEV_OPEN_ATTACH_DIALOG, 0, 0);
    return true;
  case kOptions:
    runOptions();
    return true;
  case kReset:
    // Reset goes back to the stored settings and to the control object's mode. The fields are
    // filled first, since that enables them all and the mode then disables its own.
    fillFields(settings());
    if (modeGroup_)
      selectMode(controlObject_.startupMode);
    if (spgmBox_)
      spgmBox_->select(false);
    return true;
  // Works on a local set, so the stored settings do not change until OK. The mode button is
  // selected without touching startupMode: a Reset afterwards still finds the earlier mode, and OK
  // reads the button.
  case kDefaults: {
    StartupSettings defaults(false);
    defaults.fillDefaults();
    fillFields(defaults);
    if (modeGroup_) {
      modeButtons_[defaultMode]->select();
      applyDefaultMode();
    }
    if (spgmBox_)
      spgmBox_->select(false);
    return true;
  }
  case kCancel:
    controlObject_.sendEvent(UIEV_DIALOG_DONE, 0, 0);
    return true;
  case kProgramBrowse:
    browseProgram();
    return true;
  case kChildBrowse:
    if (childField_)
      browseChildPrograms();
    return true;
  case kJobList:
    if (jobList_)
      chooseJob();
    return true;
  case kReshow:
    reshow();
    return true;
  default:
    return false;
  }
}

// The frame stays (the dialog manager keeps the one dialog); a close asked
// by Escape or the window manager is the Cancel button's.
bool StartupDialog::closed(IFrameEvent &) {
  // With a request pending the user hears a beep and the dialog stays. True is returned either
  // way, so the default handling does not destroy the frame.
  if (!beepIfRequestPending())
    controlObject_.sendEvent(UIEV_DIALOG_DONE, 0, 0);
  return true;
}

bool StartupDialog::selected(ISelectEvent &event) {
  IWindow *window = event.window();
  // An event without a window gets id 0, which matches nothing below and is passed on.
  const unsigned long id = window != nullptr ? window->id() : 0;
  if (id == kProgramListId) {
    const long chosen = programList_->selection();
    long listed = -1;
    const StartupSettings &stored = settings();
    for (int i = 0; i < StartupSettings::historySize; ++i)
      if (stored.programHistory[i].length() != 0 && ++listed == chosen) {
        parametersField_->setText(static_cast<const char *>(stored.parameterHistory[i]));
        break;
      }
    return true;
  }
  if (id == kChildSwitch) {
    enableChildPrograms(childSwitch_->isSelected());
    return true;
  }
  if (id == 16507)
    applyDefaultMode();
  else if (id == 16508)
    applyJavaMode();
  else if (id == 16509)
    applyThreadMode();
  else
    return false;
  return true;
}

// The startup dialog the dialog manager opens for CONTROL.
std::unique_ptr<DebuggerDialog> DialogManager::makeStartupDialog(ControlObjectWindow &control) {
  // Hands itself over as the manager, so the new dialog puts itself on this manager's stack while
  // being constructed.
  return std::make_unique<StartupDialog>(control, this);
}
