// The settings pages of the target, the directories, the environment and
// the name.
#include "iph_settings_dialog.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphhost.hpp>
#include <iphlist.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <idll.hpp>
#include <imle.hpp>
#include <imsgbox.hpp>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// Edits four parts of a project on notebook pages: target and makefile, source directories,
// environment variables and project name. Each page copies project values into its controls in
// load(), checks them in isDataValid() and writes them back in save(). The dialog calls these in
// that order, with queryCreate() of the directories page between checking and saving. The
// multi-line fields share a pair of helpers, one that splits the text into lines and one that
// joins values into text. A page that refuses its data turns the notebook to itself and shows a
// message, and the dialog then gives it the focus.
constexpr unsigned long kLimit = 1024;
const IFont settingsGermanFont("MS Sans Serif", 8);

IString stripped(const std::string &text) { return IString::stripBlanks(text); }

// Empty text counts as blank, since all_of is true for an empty range. The cast is needed because
// isspace is undefined for negative values, which a plain char above 127 can have.
bool blank(const std::string &text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// The lines of a multi-line field: no empty ones, CR LF or LF ends.
std::vector<IString> lines(const std::string &whole) {
  // "A", two CR LF pairs and "B" become "A\n\nB", then "A\nB", and give the two entries A and B. A
  // line holding only spaces between others is not removed here, so callers strip each entry and
  // some skip those left empty.
  std::string text = stripped(whole).str();
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
    text.replace(at, 2, "\n");
  // Searches again from the start after each replacement, so longer runs of line ends shrink step
  // by step to one. The loop ends because every replacement shortens the text.
  for (size_t at; (at = text.find("\n\n")) != std::string::npos;)
    text.replace(at, 2, "\n");
  std::vector<IString> result;
  if (text.empty())
    return result;
  // The list handed to the cursor ends in its separator, as in DirectoriesPage::load(). Empty text
  // has returned above, so a lone separator is never passed on.
  IString list = IString(text) + "\n";
  IPHUtilStringListCursor cursor(list, '\n');
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
    result.push_back(cursor.current());
  return result;
}

// Fills FIELD with VALUES, one a line.
void fill(IMultiLineEdit &field, const std::vector<IString> &values) {
  // The reverse of lines(): CR LF goes between the values and not after the last, as a Windows
  // edit field needs both characters to break a line. No values leave the field empty.
  std::string joined;
  for (size_t i = 0; i < values.size(); ++i)
    joined += (i == 0 ? "" : "\r\n") + values[i].str();
  field.setText("");
  field.setText(joined.c_str());
  field.setTop(0);
}

// Folds case so that paths can be compared the way Windows treats them. The cast keeps negative
// char values out of tolower, where they are undefined.
std::string settingsLower(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void germanFontFor(IWindow &window) {
  if (isGerman())
    if (auto *control = dynamic_cast<IControl *>(&window))
      control->setFont(settingsGermanFont);
}

} // namespace

// ---- Target ----

IPHSettingsDialog::TargetPage::TargetPage(unsigned long id, IWindow *parent, IWindow *owner,
                                          const IPHResource &resources)
    : IPHSettingsPage(id, parent, owner, resources), client_(2044, this, this),
      group_(2045, &client_, &client_), targetLabel_(2046, &client_, &client_),
      target_(2047, &client_, &client_), runOptionsLabel_(2048, &client_, &client_),
      runOptions_(2049, &client_, &client_), makefileLabel_(2050, &client_, &client_),
      makefile_(2051, &client_, &client_) {
  // The controls are given client_ as their parent, and C++ builds members in the order of their
  // declaration, so client_ has to stay declared ahead of them in the class.
  IPHTrace trace("IPHSettingsDialog::TargetPage::TargetPage(unsigned long,IWindow*,IWindow*,"
                 "const IPHResource&)",
                 2, "IPHSettingsDialog::TargetPage");
  setClient(&client_);
  group_.setText(resources.loadString(32).data());
  targetLabel_.setText(resources.loadString(30).data());
  runOptionsLabel_.setText(resources.loadString(33).data());
  makefileLabel_.setText(resources.loadString(31).data());
  for (IEntryField *field : {&target_, &runOptions_, &makefile_})
    field->setLimit(kLimit);
  // The group box covers rows 1 to 9 and so frames the target and run options in rows 5 and 7; the
  // makefile in row 11 stands below it. Column 5 holds the entry fields and takes the extra width.
  client_.addToCell(&group_, 1, 1, 9, 9)
      .addToCell(&targetLabel_, 3, 5)
      .addToCell(&target_, 5, 5)
      .addToCell(&runOptionsLabel_, 3, 7)
      .addToCell(&runOptions_, 5, 7)
      .addToCell(&makefileLabel_, 3, 11)
      .addToCell(&makefile_, 5, 11);
  client_.setRowHeight(12, IMultiCellCanvas::defaultCell().height(), true);
  client_.setColumnWidth(5, 200, true);
  for (IControl *control :
       std::initializer_list<IControl *>{&group_, &targetLabel_, &target_, &runOptionsLabel_,
                                         &runOptions_, &makefileLabel_, &makefile_})
    germanFontFor(*control);
}

IPHSettingsDialog::TargetPage::~TargetPage() = default;

void IPHSettingsDialog::TargetPage::load(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::TargetPage::load(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::TargetPage");
  target_.setText(project->target().data());
  runOptions_.setText(project->runOptions().data());
  makefile_.setText(project->makefile().data());
}

// Compares the stripped text with the stored value and calls the setter only on a difference, so
// pressing OK without edits does not touch these settings. The result is 0 because no view refresh
// depends on them.
int IPHSettingsDialog::TargetPage::save(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::TargetPage::save(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::TargetPage");
  const IString target = stripped(target_.text());
  if (target != project->target())
    project->target(target);
  const IString options = stripped(runOptions_.text());
  if (options != project->runOptions())
    project->runOptions(options);
  const IString makefile = stripped(makefile_.text());
  if (makefile != project->makefile())
    project->makefile(makefile);
  return 0;
}

// A field given the focus has its text selected, as Tab gives it: what is
// typed replaces it.
void IPHSettingsDialog::TargetPage::takeFocus() {
  target_.setFocus();
  target_.selectAll();
}

bool IPHSettingsDialog::TargetPage::checkTarget() const {
  IPHTrace trace("IPHSettingsDialog::TargetPage::checkTarget() const", 2,
                 "IPHSettingsDialog::TargetPage");
  return !blank(target_.text());
}

bool IPHSettingsDialog::TargetPage::checkMake() const {
  IPHTrace trace("IPHSettingsDialog::TargetPage::checkMake() const", 2,
                 "IPHSettingsDialog::TargetPage");
  return !blank(makefile_.text());
}

bool IPHSettingsDialog::TargetPage::isDataValid(IPHProject::Ptr, INotebook &notebook,
                                                IWindow *owner) {
  IPHTrace trace("IPHSettingsDialog::TargetPage::isDataValid(IPHProject::Ptr,INotebook&,IWindow*)",
                 2, "IPHSettingsDialog::TargetPage");
  // The first failing check picks the message: with both fields blank the user sees 16432 for the
  // target, and 16433 for the makefile comes once the target is filled.
  const unsigned long message = !checkTarget() ? 16432 : !checkMake() ? 16433 : 0;
  if (message == 0)
    return true;
  // Turns to the page before the message appears, since OK can be pressed while another page is on
  // top.
  turnTo(notebook);
  showError(owner, message);
  return false;
}

// ---- Directories ----

IPHSettingsDialog::DirectoriesPage::DirectoriesPage(unsigned long id, IWindow *parent,
                                                    IWindow *owner, const IPHResource &resources)
    : IPHSettingsPage(id, parent, owner, resources), client_(2052, this, this),
      group_(2053, &client_, &client_), listLabel_(2054, &client_, &client_),
      list_(std::make_unique<IMultiLineEdit>(2055, &client_, &client_)),
      defaultLabel_(2056, &client_, &client_), default_(2057, &client_, &client_) {
  IPHTrace trace("IPHSettingsDialog::DirectoriesPage::DirectoriesPage(unsigned long,IWindow*,"
                 "IWindow*,const IPHResource&)",
                 2, "IPHSettingsDialog::DirectoriesPage");
  setClient(&client_);
  listLabel_.setText(resources.loadString(35).data());
  defaultLabel_.setText(resources.loadString(36).data());
  default_.setLimit(kLimit);
  client_.addToCell(&group_, 1, 1, 5, 11)
      .addToCell(&listLabel_, 3, 3)
      .addToCell(list_.get(), 3, 4)
      .addToCell(&defaultLabel_, 3, 6)
      .addToCell(&default_, 3, 7);
  // Row 4 holds the directory list, which starts 80 high and takes the extra height of the page.
  client_.setRowHeight(4, 80, true);
  client_.setColumnWidth(3, 200, true);
  for (IControl *control : std::initializer_list<IControl *>{&group_, &listLabel_, list_.get(),
                                                             &defaultLabel_, &default_})
    germanFontFor(*control);
}

IPHSettingsDialog::DirectoriesPage::~DirectoriesPage() = default;

// The project stores the directories as one text separated by semicolons, shown here one a line:
// "C:\a;C:\b" gets a final semicolon and becomes two lines. An empty text skips the splitting and
// clears the field.
void IPHSettingsDialog::DirectoriesPage::load(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::DirectoriesPage::load(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::DirectoriesPage");
  default_.setText(project->defaultDir().data());
  std::vector<IString> directories;
  if (project->dirs().length() > 0) {
    IString list = project->dirs();
    if (!list.str().ends_with(";"))
      list += ";";
    IPHUtilStringListCursor cursor(list, ';');
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
      directories.push_back(cursor.current());
  }
  fill(*list_, directories);
}

// "C:\src" passes, while "C:" is too short and "C:src" lacks the backslash in third place. The
// first character of a drive path is not looked at here; queryCreate() tests whether it names a
// drive. An empty list passes.
bool IPHSettingsDialog::DirectoriesPage::checkFullPath() const {
  IPHTrace trace("IPHSettingsDialog::DirectoriesPage::checkFullPath() const", 2,
                 "IPHSettingsDialog::DirectoriesPage");
  for (const IString &line : lines(list_->text())) {
    const std::string path = stripped(line.str()).str();
    // A full path: the file system's (from /), or a drive's (C:\...).
    if (!path.empty() && path[0] == '/')
      continue;
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\')
      return false;
  }
  return true;
}

// Compares each line with those after it, ignoring case, so "C:\Src" and "c:\src" clash. The first
// clash is returned through the argument, in lower case, for the message.
bool IPHSettingsDialog::DirectoriesPage::checkDuplicates(IString &duplicate) const {
  IPHTrace trace("IPHSettingsDialog::DirectoriesPage::checkDuplicates(IString&) const", 2,
                 "IPHSettingsDialog::DirectoriesPage");
  const std::vector<IString> all = lines(list_->text());
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      if (settingsLower(all[i].str()) == settingsLower(all[j].str())) {
        duplicate = settingsLower(all[i].str());
        return false;
      }
  return true;
}

// The default has to be one of the listed directories, compared without case or outer blanks. With
// an empty list nothing can match, so the answer is false.
bool IPHSettingsDialog::DirectoriesPage::checkDefaultDir() const {
  IPHTrace trace("IPHSettingsDialog::DirectoriesPage::checkDefaultDir() const", 2,
                 "IPHSettingsDialog::DirectoriesPage");
  const std::string wanted = settingsLower(stripped(default_.text()).str());
  for (const IString &line : lines(list_->text()))
    if (settingsLower(stripped(line.str()).str()) == wanted)
      return true;
  return false;
}

bool IPHSettingsDialog::DirectoriesPage::isDataValid(IPHProject::Ptr, INotebook &notebook,
                                                     IWindow *owner) {
  IPHTrace trace("IPHSettingsDialog::DirectoriesPage::isDataValid(IPHProject::Ptr,INotebook&,"
                 "IWindow*)",
                 2, "IPHSettingsDialog::DirectoriesPage");
  // Returns false itself, so each check can refuse in a single return statement.
  const auto refuse = [&](const IString &text) {
    turnTo(notebook);
    showError(owner, text.data());
    return false;
  };
  // The full path check comes first, so the later ones compare complete paths. Each failure ends
  // the method, and the user sees one message at a time.
  if (!checkFullPath())
    return refuse(IPHMessageText(16393, resources()));
  IString duplicate;
  if (!checkDuplicates(duplicate))
    return refuse(IPHMessageText(16418, resources(), duplicate.data()));
  if (!checkDefaultDir())
    return refuse(IPHMessageText(16394, resources()));
  IString typed = default_.text();
  if (IphIsDirectoryOnHost(typed))
    return refuse(IPHMessageText(16394, resources()));
  return true;
}

// Goes through the listed directories and offers to create those that do not exist. The result is
// false only when the user cancels; answering No, or a failed creation, leaves the directory in
// the list and goes on.
bool IPHSettingsDialog::DirectoriesPage::queryCreate(INotebook &notebook, IWindow *owner) {
  IPHTrace trace("IPHSettingsDialog::DirectoriesPage::queryCreate(INotebook&,IWindow*)", 2,
                 "IPHSettingsDialog::DirectoriesPage");
  // The drives that exist, tested without changing the process's current
  // drive.
  const DWORD drives = GetLogicalDrives();
  std::vector<IString> missingDrives;
  for (const IString &line : lines(list_->text())) {
    const IString directory = stripped(line.str());
    if (directory.length() == 0)
      continue;
    // A path of the file system has no drive to miss.
    const bool rooted = directory.str()[0] == '/';
    // Turns the drive letter into a bit number of the drive mask: D gives 3, so bit value 8 is
    // tested. With drives C and D present the mask is 12, and 12 & 8 is not zero. E gives 16,
    // which is not in 12, so that drive is missing.
    const int drive = std::toupper(static_cast<unsigned char>(directory.str()[0])) - 'A';
    // The range tests stand before the shift and cut it off for characters that are not letters:
    // "1" gives -16 and counts as a missing drive without any shift.
    if (!rooted && (drive < 0 || drive > 25 || (drives & (1u << drive)) == 0)) {
      // Nothing can be created on a missing drive, so these are set aside and asked about after
      // the other directories.
      missingDrives.push_back(directory);
      continue;
    }
    bool exists = false;
    // An exception during the test is traced and leaves exists false, so the user is asked about
    // the directory rather than shown an error.
    try {
      exists = IPHFileSystem(directory, true).is() != 0;
    } catch (const IException &exception) {
      trace.write(exception.text());
    }
    if (exists)
      continue;
    turnTo(notebook);
    IMessageBox box(owner);
    const IMessageBox::Response answer =
        box.show(IPHMessageText(1001, resources(), directory.data()).data(),
                 IMessageBox::yesNoCancelButton | IMessageBox::warningIcon);
    // Cancel stops the whole OK before anything is saved to the project, but directories created
    // for earlier lines remain on disk.
    if (answer == IMessageBox::cancel)
      return false;
    if (answer != IMessageBox::yes)
      continue;
    try {
      IPHFileSystem(directory, true).makePath();
    } catch (IException &exception) {
      // The failure is shown and the loop continues with the next line; it does not stop the save.
      IphShowException(exception, owner);
    }
  }
  // Here the user can only accept the entry as it stands or cancel; OK keeps the directory in the
  // list.
  for (const IString &directory : missingDrives) {
    turnTo(notebook);
    IMessageBox box(owner);
    if (box.show(IPHMessageText(1002, resources(), directory.data()).data(),
                 IMessageBox::okCancelButton | IMessageBox::warningIcon) == IMessageBox::cancel)
      return false;
  }
  return true;
}

// The result tells the dialog whether the directory list changed, since that calls for a refresh
// of the whole project. A changed default directory alone is stored but still gives 0.
int IPHSettingsDialog::DirectoriesPage::save(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::DirectoriesPage::save(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::DirectoriesPage");
  const IString typed = default_.text();
  if (typed != project->defaultDir())
    project->defaultDir(typed);
  // Joins the stripped lines with semicolons between them and none at the end, skipping lines that
  // are empty after stripping. The lines "C:\a" and "C:\b" give "C:\a;C:\b".
  std::string joined;
  for (const IString &line : lines(list_->text())) {
    const IString directory = stripped(line.str());
    if (directory.length() > 0)
      joined += (joined.empty() ? "" : ";") + directory.str();
  }
  // The comparison is exact, so a change of case or of the order of lines also counts as a change.
  if (joined == project->dirs().str())
    return 0;
  project->dirs(joined);
  return 1;
}

void IPHSettingsDialog::DirectoriesPage::takeFocus() { list_->setFocus(); }

// Rebuilds the choices of the default directory box from the list field and not from the project,
// so directories typed but not yet saved are offered too.
bool IPHSettingsDialog::DirectoriesPage::listShown() {
  IPHTrace trace("IPHSettingsDialog::DirectoriesPage::listShown(IControlEvent&)", 2,
                 "IPHSettingsDialog::DirectoriesPage");
  // The current text is read before the entries are removed, because it is needed afterwards to
  // find the matching entry.
  const std::string wanted = settingsLower(stripped(default_.text()).str());
  default_.removeAll();
  bool matched = false;
  std::string first;
  for (const IString &line : lines(list_->text())) {
    const IString directory = stripped(line.str());
    if (directory.length() == 0)
      continue;
    // The first directory is the fallback when the current text matches none of the lines. With an
    // empty list it stays empty, and so does the box.
    if (first.empty())
      first = directory.str();
    default_.addAsLast(directory.data());
    matched = matched || settingsLower(directory.str()) == wanted;
  }
  default_.setText((matched ? wanted : first).c_str());
  return true;
}

// ---- Environment ----

IPHSettingsDialog::EnvPage::EnvPage(unsigned long id, IWindow *parent, IWindow *owner,
                                    const IPHResource &resources)
    : IPHSettingsPage(id, parent, owner, resources), client_(2058, this, this),
      label_(2059, &client_, &client_),
      list_(std::make_unique<IMultiLineEdit>(2060, &client_, &client_)) {
  IPHTrace trace("IPHSettingsDialog::EnvPage::EnvPage(unsigned long,IWindow*,IWindow*,const "
                 "IPHResource&)",
                 2, "IPHSettingsDialog::EnvPage");
  setClient(&client_);
  label_.setText(resources.loadString(38).data());
  client_.addToCell(&label_, 2, 2).addToCell(list_.get(), 2, 3);
  client_.setRowHeight(3, 80, true);
  client_.setColumnWidth(2, 200, true);
  germanFontFor(label_);
  germanFontFor(*list_);
}

IPHSettingsDialog::EnvPage::~EnvPage() = default;

void IPHSettingsDialog::EnvPage::load(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::EnvPage::load(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::EnvPage");
  fill(*list_, project->environment());
}

// Each line must contain exactly one equals sign: "MODE=debug" passes, "MODE" has none and "A=B=C"
// has two, so both are refused. An empty field passes, as it has no lines to test.
bool IPHSettingsDialog::EnvPage::checkEnv() const {
  IPHTrace trace("IPHSettingsDialog::EnvPage::checkEnv() const", 2, "IPHSettingsDialog::EnvPage");
  for (const IString &line : lines(list_->text()))
    if (stripped(line.str()).occurrencesOf('=') != 1)
      return false;
  return true;
}

bool IPHSettingsDialog::EnvPage::isDataValid(IPHProject::Ptr, INotebook &notebook, IWindow *owner) {
  IPHTrace trace("IPHSettingsDialog::EnvPage::isDataValid(IPHProject::Ptr,INotebook&,IWindow*)", 2,
                 "IPHSettingsDialog::EnvPage");
  if (checkEnv())
    return true;
  turnTo(notebook);
  showError(owner, 16434);
  return false;
}

// Replaces the whole environment each time without comparing it first; an empty field therefore
// stores an empty list. The lines have passed checkEnv() by then, because the dialog saves only
// after the checks.
int IPHSettingsDialog::EnvPage::save(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::EnvPage::save(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::EnvPage");
  std::vector<IString> variables;
  for (const IString &line : lines(list_->text()))
    variables.push_back(stripped(line.str()));
  project->environment(variables);
  return 0;
}

void IPHSettingsDialog::EnvPage::takeFocus() { list_->setFocus(); }

// ---- Name ----

IPHSettingsDialog::NamePage::NamePage(unsigned long id, IWindow *parent, IWindow *owner,
                                      const IPHResource &resources)
    : IPHSettingsPage(id, parent, owner, resources), client_(2061, this, this),
      label_(2062, &client_, &client_), name_(2063, &client_, &client_) {
  IPHTrace trace("IPHSettingsDialog::NamePage::NamePage(unsigned long,IWindow*,IWindow*,const "
                 "IPHResource&)",
                 2, "IPHSettingsDialog::NamePage");
  setClient(&client_);
  label_.setText(resources.loadString(40).data());
  name_.setLimit(kLimit);
  client_.addToCell(&label_, 2, 2).addToCell(&name_, 4, 2);
  client_.setRowHeight(5, IMultiCellCanvas::defaultCell().height(), true);
  client_.setColumnWidth(4, 200, true);
  germanFontFor(label_);
  germanFontFor(name_);
}

IPHSettingsDialog::NamePage::~NamePage() = default;

void IPHSettingsDialog::NamePage::load(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::NamePage::load(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::NamePage");
  name_.setText(project->name().data());
}

// A name of nothing but white space is refused like an empty one.
bool IPHSettingsDialog::NamePage::checkNoName() const {
  IPHTrace trace("IPHSettingsDialog::NamePage::checkNoName() const", 2,
                 "IPHSettingsDialog::NamePage");
  return !blank(name_.text());
}

bool IPHSettingsDialog::NamePage::isDataValid(IPHProject::Ptr, INotebook &notebook,
                                              IWindow *owner) {
  IPHTrace trace("IPHSettingsDialog::NamePage::isDataValid(IPHProject::Ptr,INotebook&,IWindow*)", 2,
                 "IPHSettingsDialog::NamePage");
  if (checkNoName())
    return true;
  turnTo(notebook);
  showError(owner, 16431);
  return false;
}

// The new name is stored before the window is told, so the window finds it in the project. A
// project without a window is only renamed, and an unchanged name skips both steps.
int IPHSettingsDialog::NamePage::save(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::NamePage::save(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::NamePage");
  const IString name = stripped(name_.text());
  if (name != project->name()) {
    project->name(name);
    if (project->window() != nullptr)
      project->window()->projectRenamed();
  }
  return 0;
}

// The text is selected so that typing replaces the old name, which also helps after a refused
// blank name.
void IPHSettingsDialog::NamePage::takeFocus() {
  name_.setFocus();
  name_.selectAll();
}
