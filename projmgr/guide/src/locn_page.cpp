// The location page: defaults by kind, the drives, the remembered location.
#include "locn_page.hpp"

#include "file_page.hpp"
#include "guide_files.hpp"
#include "guide_texts.hpp"
#include "kenguide_book.hpp"

#include <algorithm>
#include <cctype>
#include <icolor.hpp>
#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphpjio.hpp>
#include <orxwenv.h>
#include <orxwpsm.h>

#include <windows.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

DirectoryItem::~DirectoryItem() = default;

namespace {
constexpr unsigned long kDriveBoxId = 1574;

struct KindDefaults {
  unsigned long directory;
  unsigned long name;
};
constexpr KindDefaults kDefaults[] = {{12005, 5100}, {12007, 5101}, {12009, 5102}, {12011, 5103}};

IString stripTrailing(IString text, char character) {
  text.stripTrailing(character);
  return text;
}

// Whether the box's drive of the Linux file tree is its root "/": the tree
// stands as drive C: unless C: is mapped to a folder of its own.
bool treeIsRoot() { return (OrxMappedDrives() & (1u << 2)) == 0; }

// PATH of the Linux file tree as the tree names it: below its root "/" (or
// on drive C: when C: is mapped), with backslashes.
IString treeForm(const IString &path) {
  std::string text = path.str();
  if (text.empty() || text[0] != '/')
    return path;
  for (char &c : text)
    if (c == '/')
      c = '\\';
  return IString((treeIsRoot() ? "/" : "C:") + text);
}

// The folder the person started in: the current one, by the name the shell
// gave it (PWD) when that names it. Started by the project manager, whose
// own folder is the root, the guide finds the folder the manager was
// started in in PWD (which the manager keeps).
IString startFolder() {
  struct stat named {
  }, here{};
  const char *pwd = std::getenv("PWD");
  const bool valid = pwd != nullptr && pwd[0] == '/' && ::stat(pwd, &named) == 0 &&
                     S_ISDIR(named.st_mode) && ::stat(".", &here) == 0;
  char current[4096];
  const bool known = ::getcwd(current, sizeof current) != nullptr;
  if (valid && ((named.st_dev == here.st_dev && named.st_ino == here.st_ino) ||
                (known && std::string(current) == "/")))
    return IString(pwd);
  return IString(known ? current : ".");
}

// The desktop folder when the system has one (version 4 and later).
bool desktopFolder(IString &folder) {
  if (getWinMajor() < 4)
    return false;
  folder = getDesktop();
  return !folder.startsWith("Error");
}
} // namespace

LocnPage::LocnPage(unsigned long id, KenGuideBook *book, INotebook *notebook)
    : PlainPage(id, book, notebook), fieldsArea(1571, &client, &client),
      nameLabel(1566, &fieldsArea, &fieldsArea), nameField(1567, &fieldsArea, &fieldsArea),
      directoryLabel(1577, &fieldsArea, &fieldsArea),
      directoryField(1578, &fieldsArea, &fieldsArea), locationGroup(1572, &client, &client),
      locationArea(1573, &client, &client), driveLabel(1576, &locationArea, &locationArea),
      drives(kDriveBoxId, &locationArea, &locationArea),
      directoryTree(1575, &locationArea, &locationArea),
      fileLabel(1570, &locationArea, &locationArea), fileField(1571, &locationArea, &locationArea) {
  setTitle(5025);
  setDescription(5026);
  const std::pair<IStaticText *, unsigned long> labels[] = {
      {&nameLabel, 5027}, {&directoryLabel, 5028}, {&driveLabel, 5032}, {&fileLabel, 5035}};
  for (const auto &[label, text] : labels) {
    label->setText(guideText(text));
    label->setFont(textFont);
    label->setBackgroundColor(IColor::paleGray);
  }
  locationGroup.setText(guideText(5033));
  locationGroup.setFont(textFont);
  const std::pair<IEntryField *, std::pair<unsigned long, long>> fields[] = {
      {&nameField, {150, 250}}, {&directoryField, {150, 250}}, {&fileField, {50, 80}}};
  for (const auto &[field, limits] : fields) {
    field->setLimit(limits.first);
    field->setMinimumSize(ISize(limits.second, field->minimumSize().height()));
    field->setForegroundColor(IColor::black);
    field->setFont(textFont);
  }
  drives.setFont(textFont);
  drives.setMinimumSize(ISize(150, drives.minimumSize().height()));
  directoryTree.showTreeView();
  directoryTree.setFont(textFont);
  directoryTree.setMinimumSize(ISize(210, 70));

  client.addToCell(&fieldsArea, 4, 1, 6, 2);
  client.addToCell(&locationGroup, 2, 4, 8, 9);
  client.addToCell(&locationArea, 4, 6, 4, 6);
  client.setColumnWidth(1, 5);
  client.setColumnWidth(2, 10);
  client.setRowHeight(3, 4);
  fieldsArea.addToCell(&nameLabel, 1, 1);
  fieldsArea.addToCell(&nameField, 3, 1);
  fieldsArea.addToCell(&directoryLabel, 1, 2);
  fieldsArea.addToCell(&directoryField, 3, 2);
  locationArea.addToCell(&directoryTree, 1, 1, 15, 7);
  locationArea.addToCell(&driveLabel, 18, 1);
  locationArea.addToCell(&drives, 18, 2);
  locationArea.addToCell(&fileLabel, 18, 4);
  locationArea.addToCell(&fileField, 18, 5, 1, 2);

  ISelectHandler::handleEventsFor(this);
  ISelectHandler::handleEventsFor(&drives);
  ICnrHandler::handleEventsFor(&directoryTree);
  for (IEntryField *field : {&nameField, &directoryField, &fileField})
    fieldHandler_.handleEventsFor(field);
  setup(true, Empty);
}

LocnPage::~LocnPage() {
  for (IEntryField *field : {&nameField, &directoryField, &fileField})
    fieldHandler_.stopHandlingEventsFor(field);
  ICnrHandler::stopHandlingEventsFor(&directoryTree);
  ISelectHandler::stopHandlingEventsFor(&drives);
  ISelectHandler::stopHandlingEventsFor(this);
}

bool LocnPage::setup(bool fill, Project kind) {
  if (kind <= ZOQ_Local) {
    // A new project goes below the folder the person started in, in a folder
    // named after it, its project file there named after it too.
    baseFolder_ = startFolder();
    directoryFollows_ = fileFollows_ = true;
    nameField.setText(guideText(kDefaults[kind].name));
    fieldTyped(nameField);
  }
  if (!fill)
    return true;
  const DWORD mask = GetLogicalDrives();
  const UINT mode = SetErrorMode(0);
  SetErrorMode(mode);
  for (int index = 0; index < 26; ++index) {
    if ((mask & (1u << index)) == 0)
      continue;
    const char letter = static_cast<char>('A' + index);
    // The Linux file tree is one drive, its root "/", without a label.
    if (index == 2 && treeIsRoot()) {
      drives.addAsLast("/");
      continue;
    }
    IString item = IString(letter) + ":";
    if (index >= 2) {
      SetErrorMode(mode | SEM_FAILCRITICALERRORS);
      char label[51] = {};
      const char root[] = {letter, ':', '\\', '\0'};
      if (GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0) &&
          label[0] != '\0')
        item += IString("    [") + label + "]";
      SetErrorMode(mode);
    }
    drives.addAsLast(item);
  }
  presetLocation();
  return true;
}

bool LocnFieldHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() != IEntryField::changedEvent)
    return false;
  if (auto *field = dynamic_cast<IEntryField *>(event.window()))
    page_.fieldTyped(*field);
  return false;
}

void LocnPage::fieldTyped(const IEntryField &field) {
  if (&field == &directoryField) {
    directoryFollows_ = false;
    return;
  }
  if (&field == &fileField) {
    fileFollows_ = false;
    return;
  }
  const IString name = projectName();
  if (directoryFollows_)
    directoryField.setText(shownPath(baseFolder_ + "/" + name));
  if (fileFollows_)
    fileField.setText(name);
}

bool LocnPage::focusProjectName() {
  nameField.selectAll();
  nameField.setFocus();
  return true;
}

IString LocnPage::selectedDrive() const {
  if (drives.selection() == IListBox::noSelection)
    return IString();
  return IString(drives.itemText(static_cast<unsigned long>(drives.selection())).substr(0, 2));
}

IString LocnPage::projectDirectory() const {
  IString directory(directoryField.text());
  directory.stripTrailing(' ');
  directory.stripTrailing('\\');
  directory.stripTrailing(' ');
  return directory + "\\";
}

IString LocnPage::projectFile() const {
  // With no folder chosen in the tree the file goes with the project, never
  // to the root of the file tree.
  IString folder = selectedDirectory();
  if (folder.isEmpty())
    folder = stripTrailing(projectDirectory(), '\\');
  return folder + "\\" + stripTrailing(IString(fileField.text()), ' ') + ".PXP";
}

IString LocnPage::projectName() const { return stripTrailingWhiteSpace(nameField.text()); }

bool LocnPage::isComplete() const {
  for (const IEntryField *field : {&nameField, &directoryField, &fileField})
    if (stripTrailingWhiteSpace(field->text()).isEmpty())
      return false;
  return true;
}

void LocnPage::selectDrivePrefix(char letter, bool fallBackToSecond) {
  // Drive C: of the system's settings is the file tree, its root "/".
  if (letter == 'C' && treeIsRoot())
    letter = '/';
  for (unsigned long i = 0; i < drives.count(); ++i)
    if (!drives.itemText(i).empty() && drives.itemText(i)[0] == letter) {
      drives.select(i);
      return;
    }
  if (fallBackToSecond && drives.count() > 1)
    drives.select(1);
  else if (fallBackToSecond && drives.count() == 1)
    drives.select(0);
}

bool LocnPage::selectDefaultDrive() {
  IString folder;
  char letter = 'C';
  if (desktopFolder(folder) && !folder.isEmpty()) {
    letter = folder[1];
  } else {
    const char *user = readenv("IPLIDIR", "Common");
    if (user != nullptr && *user != '\0')
      letter = user[0];
  }
  // A folder of the Linux file tree has no letter: it is on the tree's own drive.
  if (!std::isalpha(static_cast<unsigned char>(letter)))
    letter = 'C';
  selectDrivePrefix(letter, true);
  return true;
}

void LocnPage::report(const IString &text) { showMessage(text, this); }

bool LocnPage::templatesConfigured() {
  try {
    IString unused;
    templateDirectory(unused);
    return true;
  } catch (const KenningCPPMAINNotSet &error) {
    report(error.text(0));
    return false;
  }
}

bool LocnPage::presetLocation() {
  if (!templatesConfigured()) {
    selectDefaultDrive();
    if (auto *frame = dynamic_cast<IFrameWindow *>(book_))
      frame->close();
    return false;
  }
  IString guideFile;
  guideFilePath(guideFile);
  const IString full = IPHFileSystem::fullName(guideFile);
  if (!fileExists(full)) {
    selectDefaultDrive();
    return true;
  }
  try {
    IPHPjio lock(full, 0, 2500, 2500);
    const char *driveValue = readenv("DRIVE", "Plexhall");
    IString drive = driveValue != nullptr ? driveValue : "DEFAULT";
    const char *directoryValue = readenv("PRJDIR", "Plexhall");
    // An empty value names no folder: as good as none.
    const bool directorySet = directoryValue != nullptr && *directoryValue != '\0';
    IString directory = directorySet ? directoryValue : "DEFAULT";
    drive.toUpperCase();
    if (drive != "DEFAULT")
      selectDrivePrefix(drive.length() > 0 ? drive[1] : ' ', false);
    else
      selectDefaultDrive();
    if (IString desktop; desktopFolder(desktop)) {
      if (!directorySet)
        directory = desktop + "\\" + "PL!I_Projects";
      IPHFileSystem(IPHFileSystem::fullName(directory), 0).makePath();
    } else if (!directorySet && (drive == "DEFAULT" || selectedDrive() == "/")) {
      // Without a folder chosen the project file goes with the project: the
      // tree shows the folder the person started in, chosen by no one.
      if (drive == "DEFAULT")
        selectDrivePrefix('C', false);
      IString start = treeForm(startFolder());
      start.toUpperCase();
      start.strip();
      showDirectory(start, true, false);
      directoryTree.scrollVertically(-20);
      return true;
    }
    // A folder of the Linux file tree is read in either form: with slashes, as it is kept, or
    // with the backslashes and capitals older files hold.
    directory.strip();
    if (directorySet && directory.length() > 0 && directory[1] == '/')
      directory = treeForm(directory);
    directory.toUpperCase();
    if (directory != "DEFAULT") {
      showDirectory(directory);
      directoryTree.scrollVertically(-20);
    }
    return true;
  } catch (const IPHPJIOFileBusy &) {
    report(guideText(9011));
  } catch (const IPHPJIOSemaphoreError &) {
    report(guideText(9018));
  } catch (const IPHPJIOGeneralReadError &) {
    report(guideText(9016));
  } catch (const IPHPJIOFileNotOpen &error) {
    report(error.name());
  } catch (const IException &error) {
    report(guideText(9015) + " (" + (error.text(0) != nullptr ? error.text(0) : "") + ")");
  } catch (...) {
    report(guideText(9015));
  }
  selectDefaultDrive();
  return true;
}

bool LocnPage::saveLocation() {
  if (!templatesConfigured())
    return false;
  IString guideFile;
  guideFilePath(guideFile);
  const IString full = IPHFileSystem::fullName(guideFile);
  if (!fileExists(full)) {
    report(guideText(9017));
    return false;
  }
  try {
    IPHPjio lock(full, 2, 2500, 2500);
    const IString drive = selectedDrive();
    // A folder of the Linux file tree is kept as Linux names it, in its own case; a drive's
    // folder as the tree has it.
    IString directory = selectedDirectory();
    if (directory.length() > 0 && directory[1] == '/') {
      std::string path = directory.str();
      std::replace(path.begin(), path.end(), '\\', '/');
      directory = IString(path);
    } else {
      directory.toUpperCase();
    }
    writeStringValue("DRIVE", "Plexhall", drive);
    writeStringValue("PRJDIR", "Plexhall", directory);
    return true;
  } catch (...) {
    report(guideText(9019));
    return false;
  }
}
