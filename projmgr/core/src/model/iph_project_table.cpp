// The open projects of the process: counted handles, finding and loading,
// new project files, file lists, windows and solutions.
#include "iph_project.hpp"

#include "iph_file.hpp"
#include "iph_project_window.hpp"
#include "iph_solution.hpp"
#include "iph_splash.hpp"
#include "iph_types.hpp"
#include "iph_walker.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>

#include <imsgbox.hpp>

#include <algorithm>
#include <cstdarg>
#include <fcntl.h>
#include <unistd.h>
#include <win32/crt.h>
#include <windows.h>

namespace {
constexpr const char *kProjectTableComponent = "IPH3Prj";

// The entries are plain pointers that add nothing to useCount_. A project therefore dies with its
// last handle even while listed, and remove has to take its entry out.
std::vector<IPHProject *> &projectTable() {
  static std::vector<IPHProject *> projects;
  return projects;
}

// A system-wide lock held for one scope.
class TableLock {
public:
  // Requested here and released in the destructor, so a return or an exception inside the scope
  // also gives the lock back.
  explicit TableLock(const char *name) : lock_(IString(name)) { lock_.request(-1); }
  ~TableLock() { lock_.release(); }
  TableLock(const TableLock &) = delete;
  TableLock &operator=(const TableLock &) = delete;

private:
  IPHUtilMutexSem lock_;
};

void traceTable(int level, const char *scope, const IString &text) {
  IPHTrace(scope, level, kProjectTableComponent).write(text);
}

// vaCreate writes a "column" entry only for solution files named here, compared as given, without
// lowering the case.
const char *const kColumnSolutions[] = {
    "ZOQCOBL.SLX",  "ZOQCOBM.SLX",  "ZOQCOBLR.SLX", "ZOQCOBMR.SLX", "ZOQCOBLO.SLX", "ZOQCOBMO.SLX",
    "ZOQCBLOR.SLX", "ZOQCBMOR.SLX", "ZOQPLIL.SLX",  "ZOQPLIM.SLX",  "ZOQPLILR.SLX", "ZOQPLIMR.SLX",
    "ZOQPLILO.SLX", "ZOQPLIMO.SLX", "ZOQPLLOR.SLX", "ZOQPLMOR.SLX"};

// Creates FILE empty; false when it cannot be made.
bool createEmpty(const IString &file) {
  // O_TRUNC empties a file that is already there, so vaCreate checks that neither name exists
  // before it calls this.
  const int fd = _sopen(file.data(), O_WRONLY | O_CREAT | O_TRUNC, _SH_DENYNO, 0666);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}
} // namespace

// The count lives in the project, not in the handle, so several handles may be made from the same
// plain pointer and still agree on when the last one goes. A null project is allowed and counts
// nothing.
IPHProject::Ptr::Ptr(IPHProject *project, Explicit) : project_(project) {
  IPHTrace trace("IPHProject::Ptr::Ptr(IPHProject*,Explicit)", 3, kProjectTableComponent);
  if (project_ != nullptr)
    ++project_->useCount_;
}

IPHProject::Ptr::Ptr(const Ptr &other) : project_(other.project_) {
  if (project_ != nullptr)
    ++project_->useCount_;
}

IPHProject::Ptr &IPHProject::Ptr::operator=(const Ptr &other) {
  IPHTrace trace("IPHProject::Ptr::operator=(const IPHProject::Ptr&)", 3, kProjectTableComponent);
  if (other.project_ == project_)
    return *this;
  // The new project is counted before the old one is released. Releasing may delete the old
  // project, and if that drops the last other handle to the new one, the new one must still
  // survive.
  if (other.project_ != nullptr)
    ++other.project_->useCount_;
  release();
  project_ = other.project_;
  return *this;
}

IPHProject::Ptr::~Ptr() {
  IPHTrace trace("IPHProject::Ptr::~Ptr()", 3, kProjectTableComponent);
  release();
}

void IPHProject::Ptr::release() {
  IPHProject *project = project_;
  // The handle is cleared before the count drops, so code that runs during the deletion and
  // reaches this handle again finds it null and doesn't release twice.
  project_ = nullptr;
  if (project != nullptr && --project->useCount_ == 0)
    IPHProject::remove(project);
}

// Looks for the lower-cased name among the open projects and loads the file only when no entry
// matches, so spellings differing in case share one project. The lock covers both search and load,
// which keeps two callers from each adding the same project. The result is never a null handle:
// failure is thrown.
IPHProject::Ptr IPHProject::find(const IString &projectFile) {
  IPHTrace trace("IPHProject::find(const IString&)", 3, kProjectTableComponent);
  TableLock hold("/SEM32/ORXW1/findprj");
  const IString key = IString::lowerCase(projectFile);
  for (IPHProject *project : projectTable())
    if (project->projectKey() == key)
      return Ptr(project, Ptr::explicitly);
  try {
    // The handle must exist before loadFiles runs. loadFiles makes a temporary handle of its own,
    // and if that were the only one, its release would delete the project in the middle of
    // loading.
    Ptr project(new IPHProject(projectFile, 1), Ptr::explicitly);
    project->loadFiles();
    // Only a loaded project enters the table. Otherwise the handle goes out of scope here, remove
    // deletes the project without finding an entry, and control reaches the throw at the end.
    if (project->loaded() != 0) {
      projectTable().push_back(project.get());
      return project;
    }
  } catch (const IPHFoundCPPSLX &) {
    // This handler stands first so that this one type reaches the caller unchanged; other
    // IException errors are traced and end as the IPHError below.
    throw;
  } catch (const IException &exception) {
    trace.write(exception);
  }
  ITHROW(IPHError(IPHMessageText(16414, projectFile.data()).data(), 0));
}

// Called by Ptr::release when the count reaches zero. A missing entry is normal: the project may
// have failed to load, or deleteAllProjects may have erased it already.
void IPHProject::remove(const IPHProject *project) {
  IPHTrace trace("IPHProject::remove(const IPHProject*)", 3, kProjectTableComponent);
  auto &projects = projectTable();
  auto found = std::find(projects.begin(), projects.end(), project);
  if (found != projects.end())
    projects.erase(found);
  // The last handle deletes the project, in the table or not.
  delete project;
}

IPH_BOOLEAN IPHProject::anyProjects() {
  IPHTrace trace("IPHProject::anyProjects()", 3, kProjectTableComponent);
  return projectTable().empty() ? 0 : 1;
}

// Returns a copy of the table, so later changes to the table don't disturb a caller's loop. The
// pointers are uncounted; a caller that keeps one needs a Ptr.
std::vector<IPHProject *> IPHProject::openProjects() { return projectTable(); }

void IPHProject::create(const IString &projectFile, const IString &name,
                        const IString &solutionFile, const IString &target,
                        const IString &runOptions, const IString &makefile,
                        const IString &defaultDir, const IString &dirs, unsigned count, ...) {
  // Exactly count arguments of type char * must follow; fewer or other types make va_arg
  // undefined. They are gathered into an array because vaCreate takes one.
  std::vector<char *> entries(count);
  va_list arguments;
  va_start(arguments, count);
  for (unsigned i = 0; i < count; ++i)
    entries[i] = va_arg(arguments, char *);
  va_end(arguments);
  vaCreate(projectFile, name, solutionFile, target, runOptions, makefile, defaultDir, dirs, "icon",
           "yes", count, entries.data());
}

void IPHProject::vaCreate(const IString &projectFile, const IString &name,
                          const IString &solutionFile, const IString &target,
                          const IString &runOptions, const IString &makefile,
                          const IString &defaultDir, const IString &dirs, const IString &view,
                          const IString &refresh, unsigned count, char **entries) {
  // Both names are checked before either file is created, so a clash with the options file doesn't
  // leave a new project file behind.
  if (IPHFileSystem(projectFile, 1).is())
    ITHROW(IPHAlreadyExistsError(IPHMessageText(16401, projectFile.data()).data(), 0));
  const IString options = genOptionFileName(projectFile);
  if (IPHFileSystem(options, 1).is())
    ITHROW(IPHAlreadyExistsError(IPHMessageText(16401, options.data()).data(), 0));
  if (!createEmpty(projectFile) || !createEmpty(options))
    ITHROW(IPHCreateError(IPHMessageText(16402, projectFile.data()).data(), 0));
  IPHProjectIO io(projectFile, 2500, 2500);
  io.write("ProjectInfo", "name", name);
  io.write("ProjectInfo", "type", solutionFile);
  io.write("BuildInfo", "target", target);
  io.write("BuildInfo", "runOptions", runOptions);
  io.write("BuildInfo", "makefile", makefile);
  io.write("LocationInfo", "defaultDir", defaultDir);
  io.write("LocationInfo", "dirs", dirs);
  io.write("ConfigInfo", "filter", "*");
  io.write("ConfigInfo", "view", view);
  io.write("ConfigInfo", "refresh", refresh);
  if (std::any_of(std::begin(kColumnSolutions), std::end(kColumnSolutions),
                  [&solutionFile](const char *known) { return solutionFile == known; }))
    io.write("ConfigInfo", "column", "1 1 2 1 3 0 4 0 6 1 7 0 8 0 9 0 10 0 11 1 12 1 13 1 14 1");
  // Keys count from 1 while the array counts from 0: with count 2, var1 takes entries[0] and var2
  // takes entries[1].
  for (unsigned i = 1; i <= count; ++i)
    io.write("Environment", ("var" + IString(i)).data(), entries[i - 1]);
  // A result of 0 from writeAll means failure; by then both files exist on disk.
  if (io.writeAll() == 0)
    ITHROW(IPHWriteError(IPHMessageText(16403, projectFile.data()).data(), 0));
}

void IPHProject::deleteAllProjects() {
  IPHTrace trace("IPHProject::deleteAllProjects()", 3, kProjectTableComponent);
  auto &projects = projectTable();
  bool refused = false;
  IPHProjectWindow *refusing = nullptr;
  size_t i = 0;
  // The index moves on only when the entry stays, since erasing shifts the next project into slot
  // i. Take A without a window, B with an idle window and C with an options dialog: A stays and i
  // becomes 1, B is erased and C slides to 1, C refuses and i becomes 2, which ends the loop.
  while (i < projects.size()) {
    IPHProject *project = projects[i];
    IPHProjectWindow *window = project->window();
    if (window == nullptr) {
      ++i;
    } else if (window->activeOptionsDialogs() == 0) {
      // Out of the table first: the close may drop the last handle.
      projects.erase(projects.begin() + static_cast<long>(i));
      window->close();
    } else {
      refused = true;
      refusing = window;
      ++i;
      traceTable(1, "IPHProject::deleteAllProjects()",
                 "Cannot close project as an options dialog is active.");
    }
  }
  if (!refused)
    return;
  // One message covers all refusals, shown after the loop and owned by the frame of the last
  // window that refused.
  IMessageBox box(refusing != nullptr ? refusing->frame() : nullptr);
  box.setTitle(IPHMessageText(66).data());
  box.show(IPHMessageText(16422).data(), IMessageBox::okButton | IMessageBox::applicationModal);
}

void IPHProject::debugAll() {
  for (IPHProject *project : projectTable())
    project->debug();
}

// Rebuilds files_ from scratch, so IPHFile pointers taken earlier must not be used afterwards. The
// caller needs a counted handle on this project, because the one made for the walker could
// otherwise be the last and delete it.
void IPHProject::loadFiles() {
  IPHTrace trace("IPHProject::loadFiles()", 3, kProjectTableComponent);
  clearFiles();
  if (solution_ == nullptr)
    return;
  iphRunWithSplash([&] {
    IPHProjectWalker walker(Ptr(this, Ptr::explicitly));
    // The walk ends at the first result with an empty name, so an empty first result gives an
    // empty list.
    for (IPHFileFound found = walker.findFirst2(); !found.name.isEmpty();
         found = walker.findNext2()) {
      auto *file = new IPHFile(found, *solution_, walker.isHost());
      trace.write("fullname: " + file->fullNameWithHostness());
      files_.push_back(file);
    }
    walker.findClose();
  });
}

void IPHProject::refreshAllFiles() {
  IPHTrace trace("IPHProject::refreshAllFiles()", 3, kProjectTableComponent);
  loadFiles();
}

// The pointers left in the list dangle afterwards. The list must not be files_ itself, since
// deleteFile erases from that during the loop.
void IPHProject::deleteFiles(std::vector<IPHFile *> &list) {
  IPHTrace trace("IPHProject::deleteFiles(ISequence<IPHFile*>&)", 3, kProjectTableComponent);
  for (IPHFile *file : list)
    deleteFile(file);
}

// Only the address is compared, so a pointer not in files_, such as a duplicate already handled,
// is ignored without being touched or deleted.
void IPHProject::deleteFile(IPHFile *file) {
  IPHTrace trace("IPHProject::deleteFile(IPHFile*)", 3, kProjectTableComponent);
  auto found = std::find(files_.begin(), files_.end(), file);
  if (found == files_.end())
    return;
  files_.erase(found);
  delete file;
}

void IPHProject::openWindow() {
  IPHTrace trace("IPHProject::openWindow()", 3, kProjectTableComponent);
  // The lock spans the test and the assignment of window_, so two requests can't both find it null
  // and open two windows.
  TableLock hold("/SEM32/ORXW1/opengui");
  if (window_ != nullptr) {
    traceTable(1, "IPHProject::openWindow()",
               "Got a window open request but the window is open. Set focus to it.");
    window_->show();
    if (window_->isMinimized()) {
      trace.write("Restore minimized window");
      window_->restore();
    }
    window_->setFocus();
    return;
  }
  window_ = new IPHProjectWindow(Ptr(this, Ptr::explicitly));
}

void IPHProject::windowClosed() {
  IPHTrace trace("IPHProject::windowClosed()", 1, kProjectTableComponent);
  if (window_ == nullptr)
    trace.write("Got a window closed request but no window was open.");
  // Forgets the window without deleting it; the next openWindow then creates a new one.
  window_ = nullptr;
}

void IPHProject::actionStarted(const IString &actionName, bool isBuild, void *process) {
  if (window_ != nullptr)
    window_->watchAction(actionName, isBuild, process);
  else
    CloseHandle(process);
}

void IPHProject::refreshView() {
  IPHTrace trace("IPHProject::refreshView()", 3, kProjectTableComponent);
  if (window_ != nullptr)
    window_->refreshView(true, false);
  else
    traceTable(1, "IPHProject::refreshView()",
               "Got a window refresh request but no window was open.");
}

void IPHProject::refreshView(IPH_CHAR *projectFile) {
  IPHTrace trace("IPHProject::refreshView(IPH_CHAR*)", 3, kProjectTableComponent);
  TableLock hold("/SEM32/ORXW1/findprj");
  // Lowers the caller's buffer in place to match projectKey, so it must be writable. The cast
  // matters because tolower is undefined for negative char values.
  for (IPH_CHAR *c = projectFile; *c != '\0'; ++c)
    *c = static_cast<IPH_CHAR>(std::tolower(static_cast<unsigned char>(*c)));
  // Loops over a copy because dropping the handle below can remove a project from the table, which
  // would invalidate iterators into it.
  for (IPHProject *project : std::vector<IPHProject *>(projectTable()))
    if (project->projectKey() == projectFile) {
      Ptr handle(project, Ptr::explicitly);
      handle->refreshView();
    }
}

// Starts the project manager with the quoted project name followed by /CM REFRESH. A program that
// isn't found, a nonzero start result and an IException are only traced, so the caller can't tell
// whether the refresh was started.
void IPHProject::requestPHAction(RequestType type, IString &projectName) {
  IPHTrace trace("IPHProject::requestPHAction(RequestType,IString&)", 3, kProjectTableComponent);
  if (type != refreshRequest) {
    trace.write("Unsupported request.");
    return;
  }
  const IString failed = "spawn of REFRESH request failed for project :" + projectName;
  IString program;
  char path[] = "PATH";
  if (IphGetFullName(kIphProjectManagerProgram, program, path) != 0 || program.isEmpty()) {
    traceTable(1, "IPHProject::requestPHAction(RequestType,IString&)",
               IString("Cannot find Plexhall executable :") + kIphProjectManagerProgram);
    traceTable(1, "IPHProject::requestPHAction(RequestType,IString&)", failed);
    return;
  }
  try {
    if (IphStartProgram("", program, iphQuoted(projectName) + " /CM REFRESH", 3, "", 0, 0, nullptr,
                        0, 0, 1) != 0) {
      traceTable(1, "IPHProject::requestPHAction(RequestType,IString&)", "Cannot run Plexhall.");
      traceTable(1, "IPHProject::requestPHAction(RequestType,IString&)", failed);
    }
  } catch (const IException &) {
    traceTable(1, "IPHProject::requestPHAction(RequestType,IString&)",
               "Exception from IphStartProgram.");
    traceTable(1, "IPHProject::requestPHAction(RequestType,IString&)", failed);
  }
}

void IPHProject::setSoln(IPHSolutionConfig *solution) {
  IPHTrace trace("IPHProject::setSoln(IPHSolutionConfig*)", 3, kProjectTableComponent);
  // Stored before loadFiles runs, because that reads solution_ and builds each IPHFile from it.
  solution_ = solution;
  if (solution_ != nullptr && solution_->types() != nullptr) {
    // Filter types belong to a solution, so the project's filter is looked up again in the new
    // one; no match leaves filterType_ null.
    filterType_ = solution_->types()->find(filter_);
    if (filterType_ == nullptr)
      traceTable(1, "IPHProject::setSoln(IPHSolutionConfig*)",
                 "Error matching Project filter to a type object.");
  }
  if (solution_ != nullptr)
    loadFiles();
}

void IPHProject::updateSolnCfgs(IPHSolutionConfig *oldSolution, IPHSolutionConfig *newSolution) {
  IPHTrace trace("IPHProject::updateSolnCfgs(IPHSolutionConfig*,IPHSolutionConfig*)", 3,
                 kProjectTableComponent);
  for (IPHProject *project : std::vector<IPHProject *>(projectTable())) {
    if (project->solution() != oldSolution)
      continue;
    // The project switches before its window, so the files shown by the refresh below are already
    // those loaded for a non-null new solution.
    project->setSoln(newSolution);
    if (IPHProjectWindow *window = project->window(); window != nullptr) {
      // The window gets the new solution before the view and menus are refreshed, so neither is
      // rebuilt while it still holds the old one.
      window->setSolution(newSolution);
      window->refreshView(true, true);
      window->refreshMenus();
    }
  }
}
