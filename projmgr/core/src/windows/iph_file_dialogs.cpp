// The file menu's delete, copy/move and rename questions.
#include "iph_file_dialogs.hpp"

#include <iphexcpt.hpp>
#include <iphframe.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <idll.hpp>
#include <ihelp.hpp>
#include <imsgbox.hpp>

#include <windows.h>

#include <cctype>
#include <string>

namespace {

constexpr const char *kFileDialogsComponent = "IPH3Dlgs";
constexpr unsigned long kEntryLimit = 1020;

std::string text(const IDynamicLinkLibrary &resources, unsigned long id) {
  return resources.loadString(id).str();
}

} // namespace

bool iphIsFullyQualifiedPath(const IString &path) {
  const std::string &p = path.str();
  return p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
         p[2] == '\\';
}

IString iphCompleteDirectory(const IString &entry, const IString &base) {
  std::string directory = entry.str();
  // The platform's own full names start with a slash.
  const bool hostPath = !directory.empty() && directory[0] == '/';
  if (!iphIsFullyQualifiedPath(entry) && !hostPath) {
    if (!directory.empty() && directory[0] == '\\')
      directory = base.str().substr(0, 2) + directory;
    else if (directory.size() < 2 || directory[1] != ':' ||
             (directory.size() > 2 && directory[2] == '\\'))
      directory = base.str() + "\\" + directory;
  }
  while (!directory.empty() && directory.back() == '\\')
    directory.pop_back();
  return directory;
}

// ---- Delete ----

IPHDelete::IPHDelete(IWindow *owner, Mode mode, IString file)
    : IFrameWindow(2005, IWindow::desktopWindow(), owner, IRectangle(),
                   titleBar | systemMenu | dialogBorder) {
  IPHTrace trace("IPHDelete::IPHDelete(IWindow*,Mode,IString)", 2, kFileDialogsComponent);
  resources_ = std::make_unique<IDynamicLinkLibrary>(resourceFileName());
  handleEventsFor(this);
  client_ = std::make_unique<IMultiCellCanvas>(2006, this, this);
  inner_ = std::make_unique<IMultiCellCanvas>(2007, client_.get(), client_.get());
  buttons_ = std::make_unique<ISetCanvas>(2008, client_.get(), client_.get());
  icon_ = std::make_unique<IIconControl>(2014, inner_.get(), inner_.get(),
                                         ISystemPointerHandle(ISystemPointerHandle::questionIcon));
  question_ = std::make_unique<IStaticText>(2013, inner_.get(), inner_.get());
  question_->setText(IPHMessageText(1000, *resources_, file.data()).data());
  // The question takes the room of its text in the canvas.
  question_->setMinimumSize(
      ISize(question_->font().textWidth(question_->text()), question_->font().charHeight()));
  yes_ = std::make_unique<IPushButton>(2009, buttons_.get(), buttons_.get(), IRectangle(),
                                       IControl::tabStop | IPushButton::defaultButton);
  yesToAll_ = std::make_unique<IPushButton>(2010, buttons_.get(), buttons_.get());
  no_ = std::make_unique<IPushButton>(2011, buttons_.get(), buttons_.get());
  cancel_ = std::make_unique<IPushButton>(2012, buttons_.get(), buttons_.get());
  yes_->setText(text(*resources_, 7).c_str());
  yesToAll_->setText(text(*resources_, 8).c_str());
  no_->setText(text(*resources_, 9).c_str());
  // String 10 of the library is an error message; the Cancel button takes
  // the library's own Cancel text.
  cancel_->setText(text(*resources_, 25).c_str());
  if (mode == oneFile)
    yesToAll_->disable();
  inner_->addToCell(icon_.get(), 2, 2).addToCell(question_.get(), 4, 2);
  inner_->setColumnWidth(1, 10).setColumnWidth(5, 10).setColumnWidth(3, 20);
  inner_->setRowHeight(1, 15).setRowHeight(3, 15);
  client_->addToCell(inner_.get(), 1, 1).addToCell(buttons_.get(), 1, 2);
  setClient(client_.get());
  setTitle(text(*resources_, 6).c_str());
  IPHPositionAndSize(this, 1.0f, 1.0f);
  yes_->setFocus();
  showModally();
}

IPHDelete::~IPHDelete() {
  IPHTrace trace("IPHDelete::~IPHDelete()", 2, kFileDialogsComponent);
  stopHandlingEventsFor(this);
}

bool IPHDelete::dispatchHandlerEvent(IEvent &event) {
  return event.eventId() == WM_COMMAND && command(event.parameter1() & 0xFFFF);
}

bool IPHDelete::command(unsigned long id) {
  IPHTrace trace("IPHDelete::command(ICommandEvent&)", 2, kFileDialogsComponent);
  if (id < 2009 || id > 2012)
    return false;
  response_ = static_cast<uint8_t>(id - 2009);
  dismiss(static_cast<int>(id));
  return true;
}

// ---- Copy, move and rename ----

IPHTargetDialog::IPHTargetDialog(IWindow *owner, bool oneFile, bool readOnlyDirectory,
                                 const Numbers &numbers, IString &directory, IString &name)
    : IFrameWindow(numbers.frame, IWindow::desktopWindow(), owner, IRectangle(),
                   titleBar | systemMenu | dialogBorder),
      numbers_(numbers), oneFile_(oneFile), directory_(directory), name_(name), base_(directory) {
  resources_ = std::make_unique<IDynamicLinkLibrary>(resourceFileName());
  handleEventsFor(this);
  client_ = std::make_unique<IMultiCellCanvas>(numbers.client, this, this);
  inner_ = std::make_unique<IMultiCellCanvas>(numbers.inner, client_.get(), client_.get());
  buttons_ = std::make_unique<ISetCanvas>(numbers.buttons, client_.get(), client_.get());
  ok_ = std::make_unique<IPushButton>(numbers.ok, buttons_.get(), buttons_.get(), IRectangle(),
                                      IControl::tabStop | IPushButton::defaultButton);
  cancel_ = std::make_unique<IPushButton>(numbers.cancel, buttons_.get(), buttons_.get());
  help_ = std::make_unique<IPushButton>(numbers.help, buttons_.get(), buttons_.get(), IRectangle(),
                                        IControl::tabStop | IPushButton::helpButton);
  ok_->setText(text(*resources_, numbers.okText).c_str());
  cancel_->setText(text(*resources_, numbers.cancelText).c_str());
  help_->setText(text(*resources_, numbers.helpText).c_str());
  nameEntry_ = std::make_unique<IEntryField>(numbers.name, inner_.get(), inner_.get());
  dirEntry_ = std::make_unique<IEntryField>(numbers.dir, inner_.get(), inner_.get());
  nameLabel_ = std::make_unique<IStaticText>(numbers.nameLabel, inner_.get(), inner_.get());
  dirLabel_ = std::make_unique<IStaticText>(numbers.dirLabel, inner_.get(), inner_.get());
  nameLabel_->setText(text(*resources_, numbers.nameText).c_str());
  dirLabel_->setText(text(*resources_, numbers.dirText).c_str());
  nameEntry_->setLimit(kEntryLimit);
  dirEntry_->setLimit(kEntryLimit);
  nameEntry_->setText(name.data());
  dirEntry_->setText(directory.data());
  if (readOnlyDirectory)
    dirEntry_->disable();
  if (oneFile) {
    inner_->addToCell(nameLabel_.get(), 2, 2).addToCell(nameEntry_.get(), 2, 3, 2);
    inner_->addToCell(dirLabel_.get(), 2, 5).addToCell(dirEntry_.get(), 2, 6, 2);
    inner_->setRowHeight(7, 10);
  } else {
    nameLabel_->hide();
    nameEntry_->hide();
    inner_->addToCell(dirLabel_.get(), 2, 2).addToCell(dirEntry_.get(), 2, 3, 2);
  }
  inner_->setColumnWidth(1, 10).setColumnWidth(4, 10).setRowHeight(1, 10).setRowHeight(4, 10);
  client_->addToCell(inner_.get(), 1, 1).addToCell(buttons_.get(), 1, 2);
  setClient(client_.get());
  setTitle(text(*resources_, numbers.title).c_str());
}

void IPHTargetDialog::run(IWindow *owner) {
  // The Help button shows the owner's help.
  if (IHelpWindow *help = owner != nullptr ? IHelpWindow::helpWindow(owner) : nullptr)
    help->setAssociatedWindow(this);
  IPHPositionAndSize(this, 1.0f, 1.0f);
  (oneFile_ ? nameEntry_ : dirEntry_)->setFocus();
  showModally();
}

IPHTargetDialog::~IPHTargetDialog() { stopHandlingEventsFor(this); }

bool IPHTargetDialog::dispatchHandlerEvent(IEvent &event) {
  return event.eventId() == WM_COMMAND && command(event.parameter1() & 0xFFFF);
}

bool IPHTargetDialog::command(unsigned long id) {
  IPHTrace trace((IString(numbers_.component) + "::command(ICommandEvent&)").data(), 2,
                 kFileDialogsComponent);
  if (id == numbers_.cancel) {
    response_ = cancel;
    dismiss(static_cast<int>(id));
    return true;
  }
  if (id != numbers_.ok)
    return false;
  handleOk();
  return true;
}

void IPHTargetDialog::handleOk() {
  IPHTrace trace((IString(numbers_.component) + "::handleOk()").data(), 2, kFileDialogsComponent);
  response_ = ok;
  if (oneFile_)
    name_ = nameEntry_->text();
  directory_ = iphCompleteDirectory(dirEntry_->text(), base_);
  bool usable = directory_.length() > 0;
  if (usable) {
    try {
      const IPHFileSystem path(directory_, true);
      usable = path.isDirectory() || path.isRoot();
    } catch (const IException &exception) {
      trace.write(IString("Directory not resolved: ") + exception.text());
      usable = false;
    }
  }
  if (usable) {
    dismiss(static_cast<int>(numbers_.ok));
    return;
  }
  IMessageBox box(this);
  box.setTitle(IPHMessageText(numbers_.boxTitle, *resources_).data());
  const IMessageBox::Response answer =
      box.show(IPHMessageText(numbers_.refusal, *resources_, directory_.data()).data(),
               IMessageBox::okCancelButton | IMessageBox::warningIcon);
  if (answer == IMessageBox::cancel) {
    response_ = cancel;
    dismiss(static_cast<int>(numbers_.cancel));
    return;
  }
  dirEntry_->setFocus();
  dirEntry_->selectAll();
}

IPHCopyMove::IPHCopyMove(IWindow *owner, Mode mode, IString &directory, IString &name)
    : IPHTargetDialog(owner, mode == copyOne || mode == moveOne, false,
                      Numbers{2015,
                              2016,
                              2017,
                              2018,
                              2019,
                              2020,
                              2065,
                              2023,
                              2024,
                              2021,
                              2022,
                              mode == copyOne       ? 12ul
                              : mode == copySeveral ? 19ul
                              : mode == moveOne     ? 13ul
                                                    : 20ul,
                              mode == copyOne || mode == copySeveral ? 14ul : 15ul,
                              16,
                              63,
                              17,
                              18,
                              41,
                              16400,
                              "IPHCopyMove"},
                      directory, name) {
  run(owner);
}

IPHRename::IPHRename(IWindow *owner, Mode mode, IString &directory, IString &name)
    : IPHTargetDialog(owner, mode == oneFile, true,
                      Numbers{2082,  2083,       2084, 2085, 2086, 2087,
                              2092,  2090,       2091, 2088, 2089, mode == oneFile ? 93ul : 98ul,
                              94,    95,         100,  96,   97,   99,
                              16445, "IPHRename"},
                      directory, name) {
  run(owner);
}
