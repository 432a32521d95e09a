// The build driver: IPHBuild and the walks over a project tree.
#include "iph_build.hpp"

#include "iph_action_environment.hpp"
#include "iph_file.hpp"
#include "iph_project.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"
#include "makefile_inputs.hpp"
#include "mmake_options.hpp"

#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>
#include <windows.h>

// Runs a project's build in two passes over its tree of subprojects. IPHBuild checks the project
// file, then has doTreeWalk validate the tree; that walk opens the projects it meets, works out
// their options and records both in masterProjectList. A second top-level call finds the list
// filled and takes it in order through doBuild, without walking the tree again. doBuild generates
// the makefile where the options ask for it and runs the make command; a nonzero result keeps
// later projects from being built. The list is shared by the process, so IPHBuild empties it at
// the end.
IEqualitySequence<IPHMasterProjectEntry> masterProjectList;

namespace {

// Paths in the inserts are shown with "/", as a Linux user names them.
void say(std::ostream &stream, unsigned long number, const char *insert1 = nullptr,
         const char *insert2 = nullptr) {
  const auto shown = [](const char *insert) {
    std::string text = insert != nullptr ? insert : "";
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
  };
  // The converted texts are kept in locals because the message is given pointers into them. A null
  // insert is still passed on as null, not as an empty text.
  const std::string one = shown(insert1), two = shown(insert2);
  stream << IPHMessageText(number, insert1 != nullptr ? one.c_str() : nullptr,
                           insert2 != nullptr ? two.c_str() : nullptr)
                .str()
         << std::endl;
}

void sayOut(unsigned long number, const IString &insert1 = IString(),
            const IString &insert2 = IString()) {
  say(std::cout, number, insert1.data(), insert2.data());
}

void sayError(unsigned long number, const IString &insert1 = IString()) {
  say(std::cerr, number, insert1.data());
}

// Runs STEP; a caught exception is reported and becomes the result.
template <class Step> int guarded(Step step) {
  try {
    return step();
  } catch (const IException &error) {
    std::cerr << error.text() << std::endl;
    // An error number of 0 would read as success to the callers, so it becomes 31, the same as for
    // an exception of another type.
    return error.errorId() != 0 ? static_cast<int>(error.errorId()) : 31;
  } catch (...) {
    sayError(10022);
    return 31;
  }
}

// The make command with the project's names in place of its placeholders.
IString makeCommandFor(IPHProjectFile &project, const char *command) {
  IString text = command != nullptr ? command : "";
  // The long placeholder must go first: replacing %m before it would turn "%makefile%" into the
  // makefile's name followed by "akefile%". With a makefile app.mak, "make -f %m" becomes "make -f
  // app.mak".
  text.change("%makefile%", project.makefile());
  text.change("%d", project.home());
  text.change("%m", project.makefile());
  text.change("%o", project.target());
  text.change("%p", project.qualifiedName());
  return text;
}

// Only IPHOptionOff turns a step off; a switch that was not given counts as on.
bool isOn(IPHCommandOption value) { return value != IPHOptionOff; }

const char *signalNameOf(long event);

// True when a signal was passed on to the program just run: says so, and RC becomes the status
// of a signalled end.
bool stoppedBySignal(int &rc) {
  // A negative event means no signal was passed on, and rc is left as it was. Otherwise rc becomes
  // 128 plus the signal number: SIGINT, 2 on Linux, gives 130.
  const long event = IphTakeForwardedEvent();
  if (event < 0)
    return false;
  sayError(12102, IString(signalNameOf(event)));
  rc = 128 + IphSignalOfEvent(event);
  return true;
}

const char *signalNameOf(long event) {
  switch (IphSignalOfEvent(event)) {
  case SIGINT:
    return "SIGINT";
  case SIGQUIT:
    return "SIGQUIT";
  case SIGHUP:
    return "SIGHUP";
  default:
    return "SIGTERM";
  }
}

// The file actions the build's OPTIONS choose (all that make files when they name none) whose
// program this system does not have, with the project's files they would take: each pair the
// program and the action's title, once.
std::vector<std::pair<IString, IString>> missingPrograms(IPHProjectFile &project,
                                                         const IPHBuildOptions &options) {
  std::vector<std::pair<IString, IString>> missing;
  IPHSolutionConfig *solution = project.project()->solution();
  IPHToolSet *tools = solution != nullptr ? solution->toolSet() : nullptr;
  if (tools == nullptr)
    return missing;
  std::vector<IPHFile *> known;
  project.project()->files(known);
  std::vector<std::string> files;
  for (const IPHFile *file : known)
    files.push_back(file->fullName().str());
  for (IPH_ULONG i = 1; i <= tools->numberOfFileTools(); ++i) {
    const IPHFileTool &tool = tools->fileToolList().element(i);
    // With no actions named, a tool is considered only if it has target types. Named actions are
    // matched without regard to case.
    bool chosen = options.actionCount == 0 && !tool.targetTypes().isEmpty();
    for (uint16_t a = 0; a < options.actionCount && !chosen; ++a)
      chosen = strcasecmp(tool.name().data(), options.actions[a]) == 0;
    IString found;
    // A tool whose program is "*" is passed over, and so is one found on the PATH, where a result
    // of 0 means found.
    if (!chosen || tool.program() == "*" ||
        IphGetFullName(tool.program(), found, const_cast<char *>("PATH")) == 0)
      continue;
    char *name = strdup(tool.name().data());
    // Asks sourceFiles what this action alone would take. The options only borrow the name, so it
    // is freed after that call.
    IPHMMakeOptions one = IPHMMakeOptionsMgr::null();
    one.actionCount = 1;
    one.actionNames = &name;
    const bool takesFiles = !makefile_inputs::sourceFiles(project, one, files).empty();
    std::free(name);
    // Only the program is compared: when two actions share a missing program, the first action's
    // title is the one listed.
    if (takesFiles && std::none_of(missing.begin(), missing.end(),
                                   [&](const auto &pair) { return pair.first == tool.program(); }))
      missing.emplace_back(tool.program(), tool.title());
  }
  return missing;
}

// Whatever goes wrong in the comparison, the generator runs as it always did.
bool makefileIsCurrent(IPHProjectFile &project, const IPHMMakeOptions &given) {
  try {
    return makefile_inputs::makefileIsCurrent(project, given);
  } catch (...) {
    return false;
  }
}

// Builds every project of the list in order; each is refreshed.
int buildTheList() {
  int rc = 0;
  for (const IPHMasterProjectEntry &entry : masterProjectList) {
    const IPHBuildOptions options = entry.optionsMgr->options();
    // The list has one entry for each project, so none of them counts as already built here.
    const IPH_BOOLEAN seen = 0;
    rc = doBuild(*entry.projectFile, *entry.optionsMgr, options, seen);
    // The project window shows what the build made (objects, dependency
    // files, the program), the top-level project's too.
    entry.projectFile->refresh();
    // The first failure ends the run; the failing project has already been refreshed by then.
    if (rc != 0)
      break;
  }
  return rc;
}
} // namespace

// Returns 0 or the first failing step's code. The steps run inside guarded, so an exception in
// them becomes a code too and the closing message still appears. Each step runs only if the one
// before gave 0, so no project is built unless the whole tree passed validation.
extern "C" int IPHBuild(const char *projectName, const char *actionName, IPHBuildOptions options) {
  IPHTrace trace("IPHBuild(IPH_PSZ,IPH_PSZ,IPHBuildOptions)", 2, "");
  IPHFileSystem file(IString(projectName != nullptr ? projectName : ""), 1);
  const IString fullName = file.qualifiedName();
  int rc = guarded([&] {
    int result = IPHBuildValidate(projectName, actionName, options, file);
    if (result == 0)
      result = doTreeWalk(fullName.data(), actionName, options, IPHValidatePhase, 1);
    if (result == 0)
      result = doTreeWalk(fullName.data(), actionName, options, IPHBuildPhaseBuild, 1);
    return result;
  });
  // Emptied after a failure as well: entries left behind would make the next build's first walk
  // build the old list. The result of this step is dropped, so rc keeps the build's own code.
  guarded([] {
    masterProjectList.removeAll();
    return 0;
  });
  sayOut(rc == 0 ? 12090 : 12091);
  return rc;
}

// Accepts only a name that is given and that the file system object recognises as a project;
// otherwise it reports the reason and returns 87. The action name and options play no part in the
// check.
int IPHBuildValidate(const char *projectName, const char *, IPHBuildOptions &,
                     IPHFileSystem &projectFile) {
  IPHTrace trace("IPHBuildValidate(IPH_PSZ,IPH_PSZ,IPHBuildOptions&,IPHFileSystem&)", 2, "");
  if (projectName == nullptr) {
    sayError(12055);
    return 87;
  }
  if (projectFile.isProject())
    return 0;
  sayError(12056, projectFile.qualifiedName());
  return 87;
}

// Handles one project: finds or creates its list entry, walks its subprojects with topLevel 0,
// then validates or builds the project itself. The first nonzero result from a subproject is
// returned at once, so the parent is then left alone. GIVEN holds the options handed down by the
// caller and is used according to the project's own switches.
int doTreeWalk(const char *projectName, const char *actionName, IPHBuildOptions given,
               IPHBuildPhase phase, IPH_BOOLEAN topLevel) {
  IPHTrace trace("doTreeWalk(IPH_PSZ,IPH_PSZ,IPHBuildOptions,IPHBuildPhase,IPH_BOOLEAN)", 2, "");
  // A filled list at top level means the validating walk is done, so its entries are built as they
  // stand.
  if (topLevel != 0 && !masterProjectList.isEmpty())
    return buildTheList();

  const IString action = actionName != nullptr ? actionName : "";
  // Only the name is filled in for the search. It is upper-cased too, so "src/lib" and "SRC\Lib"
  // both look for "SRC\LIB" and count as one project.
  IPHMasterProjectEntry wanted;
  // Names found by the walks join with "\\"; both separators compare alike.
  wanted.name = IString::upperCase(IString(projectName)).change("/", "\\");
  IEqualitySequence<IPHMasterProjectEntry>::Cursor found(masterProjectList);
  IPHMasterProjectEntry entry;
  IPH_BOOLEAN seen = 0;
  bool passOwn = true;
  if (masterProjectList.locate(wanted, found)) {
    seen = 1;
    entry = found.element();
  } else {
    entry = wanted;
    entry.topLevel = topLevel;
    entry.projectFile = std::make_shared<IPHProjectFile>(IString(projectName));
    entry.optionsMgr = std::make_shared<IPHBuildOptionsMgr>(IString(projectName), action, 1);
    // Read before the merge below replaces the manager, so the project's own switch decides, not
    // the parent's.
    passOwn = isOn(entry.optionsMgr->passOptionsToSubprojects());
    if (isOn(entry.optionsMgr->useParentOptions()) || topLevel != 0) {
      // The handed-down options are the base and the project's own are added to them, in that
      // order. The top-level project is merged in any case, so the options passed to IPHBuild
      // reach it.
      auto merged = std::make_shared<IPHBuildOptionsMgr>(given);
      *merged += *entry.optionsMgr;
      entry.optionsMgr = merged;
    }
    // Added in front, before the subprojects are walked. If P leads to A and then B, the list
    // grows from P to A, P and then B, A, P, so both are built before P. Being listed already also
    // ends the recursion when a subproject leads back to P.
    masterProjectList.addAsFirst(entry);
  }
  const IPHBuildOptions effective = entry.optionsMgr->options();
  // Subprojects get this project's worked-out options, or just what was handed to it when it does
  // not pass its own on.
  const IPHBuildOptions passed = passOwn ? effective : given;

  int rc = 0;
  IPHProjectFile &project = *entry.projectFile;
  // A project met a second time does not have its subprojects walked again.
  if (seen == 0 && isOn(effective.buildSubprojects)) {
    // The files the project listed when it was opened: its folders are not
    // read again.
    std::vector<IPHFile *> files;
    project.project()->files(files);
    for (const IPHFile *file : files) {
      const IString name = file->fullName();
      if (IPHFileSystem(name, 1).isProject() == 0)
        continue;
      rc = doTreeWalk(name.data(), actionName, passed, phase, 0);
      if (rc != 0)
        break;
    }
  }
  if (rc != 0)
    return rc;
  if (phase == IPHValidatePhase)
    return doValidation(project, effective, seen);
  rc = doBuild(project, *entry.optionsMgr, effective, seen);
  // The top-level project is not refreshed here; buildTheList refreshes its entries itself.
  if (topLevel == 0 && seen == 0)
    project.refresh();
  return rc;
}

// Checks that the target, named by joining the home directory and the target's name, is not
// locked; a locked one gives 18. With checkTargets off nothing is checked, and a project already
// seen is only reported.
int doValidation(IPHProjectFile &project, const IPHBuildOptions &options, const IPH_BOOLEAN &seen) {
  IPHTrace trace("doValidation(IPHProjectFile&,const IPHBuildOptions&,const IPH_BOOLEAN&)", 2, "");
  const IPHFileSystem home(project.home(), 1);
  if (!isOn(options.checkTargets))
    return 0;
  const IString target = home + project.target();
  sayOut(12093, project.fileName(), target);
  if (seen != 0) {
    sayOut(12131, project.fileName(), target);
    return 0;
  }
  if (IPHFileSystem(target, 1).isLocked() != 0) {
    sayError(12094);
    return 18;
  }
  return 0;
}

// Locks the project if asked, generates, runs make, and unlocks. A project already seen is
// reported and returns 0 before any lock is taken.
int doBuild(IPHProjectFile &project, const IPHBuildOptionsMgr &manager,
            const IPHBuildOptions &options, const IPH_BOOLEAN &seen) {
  IPHTrace trace("doBuild(IPHProjectFile&,const IPHBuildOptionsMgr&,const IPHBuildOptions&,const "
                 "IPH_BOOLEAN&)",
                 2, "");
  sayOut(12092, project.fileName());
  if (seen != 0) {
    sayOut(12130, project.fileName());
    return 0;
  }
  const bool locking = isOn(options.lockProjects);
  if (locking) {
    sayOut(12095);
    project.lock();
  }
  int rc = 0;
  if (isOn(options.genMakeFile) || isOn(options.genDepFile))
    rc = guarded([&] {
      const IPHMMakeOptionsMgr dezoviru(manager.options());
      if (makefileIsCurrent(project, dezoviru.current())) {
        sayOut(12101, project.makefile());
        return 0;
      }
      sayOut(12097);
      dezoviru.dezoviru(project.qualifiedName(), 0);
      return 0;
    });
  // A signal that arrived during generation sets rc to a nonzero value here, so make is not
  // started after it.
  stoppedBySignal(rc);
  if (rc == 0) {
    const IString command = makeCommandFor(project, options.makeCommand);
    const IString home = project.home();
    sayOut(12098, home);
    // The make command runs in the home directory; this process's own
    // current directory stays where it is.
    if (IPHFileSystem(home, 1).isDirectory() == 0) {
      trace.write("Cannot use the home directory " + home);
      rc = 3;
      sayError(12099, home);
    } else {
      std::cout << command.str() << std::endl;
      // The program is the text up to the first space, or the whole command if it has none: "make
      // -f app.mak" gives "make". An empty result skips the search of the PATH.
      const std::string program = command.str().substr(0, command.str().find(' '));
      IString make;
      if (!program.empty() &&
          IphGetFullName(IString(program.c_str()), make, const_cast<char *>("PATH")) != 0) {
        // Nothing runs a make command that is not there.
        rc = 127;
        sayError(12105, IString(program.c_str()));
      } else {
        rc = guarded(
            [&] { return IphSystemInGroup(project.qualifiedName(), command, home.data()); });
        // The signal is asked about first, so an interrupted make gets the signal's message
        // without the failure report and the list of missing programs.
        if (!stoppedBySignal(rc) && rc != 0) {
          sayError(12100, IString(rc));
          // What this system cannot make: the programs it has not.
          for (const auto &[program, action] : missingPrograms(project, options))
            say(std::cerr, 12104, program.data(), action.data());
        }
      }
    }
  }
  // Failed steps arrive here too, since they set rc instead of returning, and the lock is given
  // back.
  if (locking) {
    sayOut(12096);
    project.unlock();
  }
  return rc;
}
