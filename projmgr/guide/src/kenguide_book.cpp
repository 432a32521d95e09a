// The PL/I guide book: page sets by kind, the title, the completeness check
// and Finish.
#include "kenguide_book.hpp"

#include "cadrell_page.hpp"
#include "file_page.hpp"
#include "guide_files.hpp"
#include "guide_texts.hpp"
#include "locn_page.hpp"
#include "project_page.hpp"

#include <idll.hpp>
#include <imsgbox.hpp>
#include <itrace.hpp>
#include <orxwenv.h>
#include <orxwtrw.h>

#include <cstdio>
#include <optional>

namespace {
// A scope of the class library's trace named NAME with the one line NAME.
void traced(const char *name) {
  ITrace scope(name);
  ITrace::write(name);
}
} // namespace

// Uses what follows the first semicolon, or the whole value when there is none: "DEU;ENU" gives
// "ORXWSENU", and a null or empty value gives "ORXWSENG". The format takes at most 40 characters
// of it, so the name fits the buffer.
IString languageLibraryNameFor(const char *value) {
  std::string part = value != nullptr ? value : "";
  if (part.empty())
    part = "ENG";
  else if (const size_t semicolon = part.find(';'); semicolon != std::string::npos)
    part = part.substr(semicolon + 1);
  char name[64];
  std::snprintf(name, sizeof name, "ORXWS%3.40s", part.c_str());
  return IString(name);
}

IString languageLibraryName() {
  static std::optional<IString> name;
  if (name)
    return *name;
  const IString candidate = languageLibraryNameFor(readenv("SOLUTION_LANG_SUPPORT", "Plexhall"));
  { const IDynamicLinkLibrary check(candidate); }
  // Remembered only after the library object above was constructed. If that throws, the name stays
  // unset and the next call tries again.
  name = candidate;
  return *name;
}

KenGuideBook::KenGuideBook(unsigned long id, IWindow *owner)
    : GuideBook(id, owner), fileHolder_(1549, this, notebook.get()),
      cadrellHolder_(1750, this, notebook.get()), locnHolder_(1504, this, notebook.get()),
      projectHolder_(1505, this, notebook.get()), help_(15001, this) {
  setTitle(guideText(1501));
  ProductInformation(nullptr, nullptr, nullptr, 1, handle());
  addInitialPages();
  turnToPage(projectHandle_);
  project_ = projectPage().selectedProject();
  // Marks that no kind has been chosen yet, so the first projectChanged removes no pages.
  firstSelection_ = 1;
  // Comes after turnToPage, since the selection it causes can enable Finish through select.
  disableFinish();
  ICommandHandler::handleEventsFor(notebook.get());
  try {
    help_.setAssociatedWindow(this);
    help_.setHelpLibraries("ORXWPSM1.HLP");
    help_.setTitle(guideText(1501));
    helpHandler_.handleEventsFor(this);
  } catch (const IException &error) {
    // The guide runs on without help.
    IMessageBox(this).show(error.text(0) != nullptr ? error.text(0) : "", IMessageBox::information);
  }
}

KenGuideBook::~KenGuideBook() {
  helpHandler_.stopHandlingEventsFor(this);
  ICommandHandler::stopHandlingEventsFor(notebook.get());
}

ProjectPage &KenGuideBook::projectPage() { return projectHolder_.page(); }
LocnPage &KenGuideBook::locnPage() { return locnHolder_.page(); }
FilePage &KenGuideBook::filePage() { return fileHolder_.page(); }
CadrellPage &KenGuideBook::cadrellPage() { return cadrellHolder_.page(); }

void KenGuideBook::addInitialPages() {
  projectHandle_ = addFirstPage(&projectPage(), 5079);
  locnHandle_ = addLastPage(&locnPage(), 5031);
  fileHandle_ = addLastPage(&filePage(), 5003);
}

void KenGuideBook::projectChanged(Project kind) {
  enableFinish();
  const Project old = project_;
  // Pages of the old kind go before project_ takes the new value and before the new kind's pages
  // are added. The first selection has nothing to remove.
  if (firstSelection_ == 0 && kind != old)
    removeProjectPages(old);
  firstSelection_ = 0;
  project_ = projectPage().selectedProject();
  if (project_ != old) {
    switch (project_) {
    case Empty:
      addEmptyPages();
      break;
    case Cadrell:
      addCadrellPages();
      break;
    case ZOQ_NFS:
      addZOQ_NFSPages();
      break;
    case ZOQ_Local:
      addZOQ_LocalPages();
      break;
    case Existing:
      break;
    }
    // Relies on the order of the Project enumeration: the kinds up to ZOQ_Local are those set up
    // through the location and file pages. The same comparison guards the title and the
    // completeness check.
    if (project_ <= ZOQ_Local) {
      locnPage().setup(false, project_);
      filePage().setup(project_);
    }
  }
  // Runs after the pages have changed because the title contains their number.
  setProjectTitle(project_);
  enableFinish();
}

void KenGuideBook::setProjectTitle(Project kind) {
  // A project of one of the installation's solutions is named as the list names it.
  const ProjectPage *page = projectHolder_.pageIfAny();
  const InstalledSolution *solution = page != nullptr ? page->chosenSolution() : nullptr;
  // For a kind past ZOQ_Local, viewText_ keeps its earlier value and the title is built from that.
  if (kind <= ZOQ_Local)
    viewText_ = (solution != nullptr ? page->chosenText() : guideText(5041 + kind)) + " " + " (" +
                IString(pageCount()) + guideText(9100) + ")";
  setTitle(viewText_.isEmpty() ? guideText(1501) : guideText(1501) + " - " + viewText_);
}

void KenGuideBook::addEmptyPages() { traced("KenGuideBook::addEmptyPages()"); }
void KenGuideBook::addCadrellPages() {
  ITrace scope("KenGuideBook::addCadrellPages()");
  ITrace::write("KenGuideBook::addCadrellPages()");
  cadrellHandle_ = addLastPage(&cadrellPage(), 5296);
}
void KenGuideBook::addZOQ_NFSPages() { traced("KenGuideBook::addZOQ_NFSPages()"); }
void KenGuideBook::addZOQ_LocalPages() { traced("KenGuideBook::addZOQ_LocalPages()"); }

void KenGuideBook::removeProjectPages(Project kind) {
  ITrace scope("KenGuideBook::removeProjectPages(Project)");
  ITrace::write("KenGuideBook::removeProjectPages()");
  removePage(fileHandle_);
  // Adding the file page again gives it a new handle, which must be stored because select and
  // firstIncompletePage compare with it. For Cadrell the order goes from project, location, file,
  // Cadrell to project, location, Cadrell, file, and the Cadrell page is removed afterwards.
  fileHandle_ = addLastPage(&filePage(), 5003);
  switch (kind) {
  case Empty:
    removeEmptyPages();
    break;
  case Cadrell:
    removeCadrellPages();
    break;
  case ZOQ_NFS:
    removeZOQ_NFSPages();
    break;
  case ZOQ_Local:
    removeZOQ_LocalPages();
    break;
  case Existing:
    break;
  }
}

void KenGuideBook::removeEmptyPages() { traced("KenGuideBook::removeEmptyPages()"); }
void KenGuideBook::removeCadrellPages() {
  ITrace scope("KenGuideBook::removeCadrellPages()");
  ITrace::write("KenGuideBook::removeCadrellPages()");
  removePage(cadrellHandle_);
}
void KenGuideBook::removeZOQ_NFSPages() { traced("KenGuideBook::removeZOQ_NFSPages()"); }
void KenGuideBook::removeZOQ_LocalPages() { traced("KenGuideBook::removeZOQ_LocalPages()"); }

// Asks the pages in notebook order and returns the handle of the first one still lacking input,
// with 0 for none. The Cadrell page is asked only for its own kind, the one that adds it to the
// notebook.
unsigned long KenGuideBook::firstIncompletePage() {
  if (project_ > ZOQ_Local)
    return 0;
  if (!locnPage().isComplete())
    return locnHandle_;
  if (!filePage().isComplete())
    return fileHandle_;
  if (project_ == Cadrell && !cadrellPage().isComplete())
    return cadrellHandle_;
  return 0;
}

void KenGuideBook::updateTitle() {
  if (topPage() == projectHandle_)
    setProjectTitle(project_);
}

int KenGuideBook::createProject() {
  const int created = creation_.createProject(*this);
  // The file name is taken over only on a result of 1; finish shows it and opens the project with
  // it.
  if (created == 1)
    projectFileName_ = creation_.createdProjectFile;
  return created;
}

IString KenGuideBook::projectFile() const { return locnHolder_.pageIfAny()->projectFile(); }
IString KenGuideBook::projectName() const { return locnHolder_.pageIfAny()->projectName(); }
IString KenGuideBook::projectDirectory() const {
  return locnHolder_.pageIfAny()->projectDirectory();
}
IString KenGuideBook::programName() const { return fileHolder_.pageIfAny()->programName(); }
IWindow *KenGuideBook::messageOwner() const { return const_cast<KenGuideBook *>(this); }

bool KenGuideBook::finish() {
  // Nothing is created while a page is incomplete: the user gets a message and is taken to that
  // page.
  if (const unsigned long incomplete = firstIncompletePage(); incomplete != 0) {
    showMessage(guideText(9001), this);
    turnToPage(incomplete);
    return false;
  }
  // A choice that uses a configuration file overrides the kind, and the file's name goes to
  // creation_ before createProject runs.
  if (projectPage().usesConfigFile()) {
    project_ = Existing;
    creation_.solutionName = projectPage().configFileName();
  } else if (topPage() == projectHandle_) {
    project_ = projectPage().selectedProject();
  }
  try {
    // Finish is off while the project is being created, so it can't be started twice. Both failure
    // paths below turn it on again for another attempt.
    disableFinish();
    if (createProject() == 0) {
      enableFinish();
      return false;
    }
    IMessageBox box(this);
    box.show(guideText(9009) + shownPath(projectFileName_), IMessageBox::information);
    PrjOpenProjectWindow(projectFileName_);
    // The location is saved only once the project was created and the call to open it has returned
    // without an exception.
    locnPage().saveLocation();
  } catch (const IException &error) {
    showMessage(error.text(0) != nullptr ? error.text(0) : "", this);
    enableFinish();
    return false;
  }
  closeFrame();
  return true;
}

bool KenGuideBook::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case nextId:
    // Must precede the page turn: updateTitle acts only while the project page is still on top.
    updateTitle();
    return GuideBook::command(event);
  case finishId:
    // Not passed to GuideBook::command, which would close the frame without creating a project.
    return finish();
  default:
    return GuideBook::command(event);
  }
}

bool KenGuideBook::select(IPageSelectEvent &event) {
  const unsigned long top = topPage();
  if (top == locnHandle_)
    locnPage().focusProjectName();
  else if (top == projectHandle_)
    projectPage().focusProjectList();
  else if (fileHandle_ != 0 && top == fileHandle_)
    filePage().initPage(project_, locnPage().projectName());
  else if (cadrellHandle_ != 0 && top == cadrellHandle_)
    cadrellPage().focusFirst();
  // Only enables Finish. Input can become incomplete again while the button stays on, which is why
  // finish checks the pages once more.
  if (firstIncompletePage() == 0)
    enableFinish();
  // The base class comes last and refreshes the buttons, so they already reflect a Finish enabled
  // just above.
  return GuideBook::select(event);
}
