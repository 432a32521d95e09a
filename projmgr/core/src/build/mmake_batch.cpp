// IPHMMake: construction, the batch run, opening a project, loading its
// actions, starting the engine and saving what it made.
#include "mmake_batch.hpp"
#include "dezoviru_global.hpp"
#include "dezoviru_meam.hpp"
#include "iph_output.hpp"
#include "iph_project_file.hpp"
#include "makefile_inputs.hpp"
#include "mu_registry.hpp"
#include "orlop_main.hpp"

#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {
// These two are return codes only. Of the message numbers below, notIdle, homeNotCurrent and
// noActions are both reported and returned, so a caller sees the same number as the user.
constexpr int32_t batchOutOfMemory = 8;
constexpr int32_t batchFailure = 31;
constexpr IPH_ULONG loadingActions = 11042;
constexpr IPH_ULONG filesSaved = 11051;
constexpr IPH_ULONG notIdle = 17386;
constexpr IPH_ULONG homeNotCurrent = 17387;
constexpr IPH_ULONG noEngine = 17394;
constexpr IPH_ULONG noActions = 17395;
constexpr IPH_ULONG maskBufferStart = 1024;

char *blank() { return const_cast<char *>(" "); }
char *empty() { return const_cast<char *>(""); }

// Releases what the record owns and clears it.
void releaseGlobal() {
  // Deleting through null is harmless, so a record that is only partly filled can be released too.
  // The idle event is counted by reference and is given back with removeRef, the pair of addRef in
  // initGlobal.
  _DEZOVIRU_GLOBAL &g = dezoviruGlobal;
  XActions_Free(g.actionCatalogue);
  delete g.projectFile;
  delete g.output;
  delete g.directories;
  delete g.meam;
  delete g.mutex;
  if (g.idleEvent != nullptr)
    g.idleEvent->removeRef();
  // Clears names, flags and preferences along with the pointers. A second release then finds
  // nothing to delete twice, but whatever should outlive this call has to be set again.
  std::memset(&g, 0, sizeof g);
}

// Posts the idle event when it goes out of scope.
struct IdleAgain {
  // Runs on every way out of openProject, an exception included, and so undoes the reset made by
  // leaveIdle.
  ~IdleAgain() {
    if (dezoviruGlobal.idleEvent != nullptr)
      dezoviruGlobal.idleEvent->post();
  }
};
// The makefile on disk when the new text differs from it only in the line
// that says when it was made: a run with nothing new then leaves the file,
// and make's view of it, as they were.
void keepUnchangedMakefile(const char *name, IString &text) {
  // Nothing is written here. When the texts match, the caller's text is replaced by the bytes on
  // disk, old time line included, and saveFiles then passes exactly those to writeFile.
  struct stat info {};
  if (::stat(name, &info) != 0 || !S_ISREG(info.st_mode))
    return; // a FIFO or device holds no text to keep
  std::ifstream in(name, std::ios::binary);
  if (!in)
    return;
  const std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Empties the second line but keeps both line ends: "a\nb\nc" becomes "a\n\nc". A text with
  // fewer than two line ends is compared whole. The inputs line is inserted as the third line, so
  // a changed fingerprint still counts as a difference.
  const auto withoutMadeAt = [](std::string_view t) {
    const size_t first = t.find('\n');
    const size_t second = first == t.npos ? t.npos : t.find('\n', first + 1);
    return second == t.npos ? std::string(t)
                            : std::string(t.substr(0, first + 1)) + std::string(t.substr(second));
  };
  if (withoutMadeAt(have) == withoutMadeAt(text.view()))
    text = IString(have);
}
} // namespace

// Rethrows the exception being handled to sort it by type, so it may only be called from inside a
// catch block; elsewhere the bare throw ends the program. The result is never 0: an exception with
// id 0 gives 31.
int32_t dezoviruShowException() {
  try {
    throw;
  } catch (const IException &exception) {
    const char *text = exception.text();
    dezoviruShowError(text != nullptr ? text : "");
    return exception.errorId() != 0 ? static_cast<int32_t>(exception.errorId()) : batchFailure;
  } catch (...) {
    dezoviruShowError(IPHMessageText(10022).data());
    return batchFailure;
  }
}

// The name is ignored: the whole project named in the record is refreshed, so setProjectName must
// have filled that name first.
void sendFileChangedMsg(const char * /*fileName*/) {
  IPHTrace trace("sendFileChangedMsg(char*)", 2, "");
  IPHProjectFile(dezoviruGlobal.projectName).refresh();
}

// The options are completed in the same order as in makefile_inputs::completed: the project's
// manager, the given options, then the project's own. The two must stay alike, because the options
// text goes into the fingerprint and a difference would make makefileIsCurrent answer false.
IPHMMake::IPHMMake(const IString &name, const IPHMMakeOptions &given)
    : options(IPHMMakeOptionsMgr::null()), attached_(true) {
  IPHTrace trace("IPHMMake::IPHMMake(IString,IPHMMakeOptions&)", 2, "");
  if (name.length() != 0) {
    optionsMgr = std::make_unique<IPHMMakeOptionsMgr>(name, IPHMMakeOptionsMgr::null());
    *optionsMgr += IPHMMakeOptionsMgr(given);
    *optionsMgr += IPHMMakeOptionsMgr(name);
  } else {
    optionsMgr = std::make_unique<IPHMMakeOptionsMgr>();
  }
  options = optionsMgr->current();
  inputsOptions_ = makefile_inputs::optionsText(options);
  // Releases whatever an earlier front end left in the record, so only one can be attached at a
  // time. It has to precede loadSettings, which stores the project and the preferences there.
  initGlobal();
  try {
    IPHMMake::loadSettings();
  } catch (...) {
    // No front end is left behind in the record.
    releaseGlobal();
    // The destructor does not run for an object whose constructor throws, which is why the record
    // was released by hand.
    throw;
  }
  maskBuffer = static_cast<char *>(std::calloc(maskBufferStart, 1));
  // The size follows the pointer: 0 when the allocation failed, so the two never disagree.
  maskBufferSize = maskBuffer != nullptr ? maskBufferStart : 0;
}

// Takes the options as given, without completing them from the project, and neither clears nor
// fills the shared record.
IPHMMake::IPHMMake(const IString &name, const IPHMMakeOptions &given, Detached)
    : projectName(name), options(given) {
  IPHTrace trace("IPHMMake::IPHMMake(IString,IPHMMakeOptions&)", 2, "");
}

IPHMMake::~IPHMMake() {
  IPHTrace trace("IPHMMake::~IPHMMake()", 2, "");
  // Only the front end that the record still names may free these; after a later initGlobal they
  // belong to another one. Each pointer is nulled because the next releaseGlobal deletes them
  // again. The event and the mutex stay until then.
  if (attached_ && dezoviruGlobal.frontEnd == this) {
    _DEZOVIRU_GLOBAL &g = dezoviruGlobal;
    // An empty name means there is no such file to remove.
    for (const char *name : {g.scriptRecordName, g.scriptMakefileName, g.scriptDependencyName})
      if (*name != '\0')
        std::remove(name);
    XActions_Free(g.actionCatalogue);
    g.actionCatalogue = nullptr;
    delete g.meam;
    g.meam = nullptr;
    delete g.projectFile;
    g.projectFile = nullptr;
    delete g.output;
    g.output = nullptr;
    delete g.directories;
    g.directories = nullptr;
    g.frontEnd = nullptr;
  }
  freeFiles();
  std::free(maskBuffer);
}

void IPHMMake::initGlobal() {
  IPHTrace trace("IPHMMake::initGlobal()", 2, "");
  releaseGlobal();
  _DEZOVIRU_GLOBAL &g = dezoviruGlobal;
  g.output = new IPHOutput();
  g.output->saved = 1;
  g.directories = new IString();
  g.frontEnd = this;
  g.idleEvent = new IPHUtilEventSem(0, nullptr, 1, 1);
  g.idleEvent->addRef();
  g.mutex = new IPHUtilMutexSem();
  dezoviruSetName(g.recordExtension, ".$mm");
}

// Each step needs the one before it, and the first code other than 0 ends the run, so a failed run
// does not reach saveSettings and stores no new selection.
int32_t IPHMMake::run() {
  IPHTrace trace("IPHMMake::run()", 2, "");
  std::string name = optionsMgr != nullptr ? optionsMgr->projectName().str() : std::string();
  if (int32_t rc = openProject(name.data()))
    return rc;
  if (int32_t rc = startOrlop())
    return rc;
  // Placed between the engine and the saving: the fingerprint leaves out the targets found in the
  // engine's records text, and saveFiles puts the line into the makefile.
  inputsLine_ = inputsLine();
  if (int32_t rc = saveFiles())
    return rc;
  // Returns 1 rather than an error code, so the result must not be passed on as the run's.
  saveSettings();
  return 0;
}

int32_t IPHMMake::openProject(char *name) {
  IPHTrace trace("IPHMMake::openProject(char*)", 2, "");
  // Comes before the guard exists, so a failed reset returns without posting the event.
  if (int32_t rc = leaveIdle())
    return rc;
  // Idle again also when the project cannot be opened.
  IdleAgain idle;
  setProjectName(name);
  return refreshProject();
}

int32_t IPHMMake::leaveIdle() {
  int32_t rc = 0;
  try {
    IPH_ULONG posts = 0;
    if (dezoviruGlobal.idleEvent != nullptr)
      dezoviruGlobal.idleEvent->reset(&posts);
  } catch (const IException &exception) {
    rc = exception.errorId() != 0 ? static_cast<int32_t>(exception.errorId()) : batchFailure;
  } catch (...) {
    rc = batchFailure;
  }
  // The code caught above only tells that the reset failed; the caller gets 17386 whatever it was.
  if (rc == 0)
    return 0;
  reportError(notIdle, nullptr, nullptr, nullptr);
  return static_cast<int32_t>(notIdle);
}

void IPHMMake::setProjectName(char *name) {
  IPHTrace trace("IPHMMake::setProjectName(char*)", 2, "");
  // Both new objects are built before the old ones are deleted, so a constructor that throws
  // leaves the record's present project in place. The record owns them once they are released to
  // it.
  auto file = std::make_unique<IPHProjectFile>(IString(name));
  auto meam = std::make_unique<IPHMeam>(file->qualifiedName());
  delete dezoviruGlobal.projectFile;
  delete dezoviruGlobal.meam;
  projectName = file->qualifiedName();
  projectFileName = file->fileName();
  dezoviruGlobal.projectFile = file.release();
  dezoviruGlobal.meam = meam.release();
  dezoviruSetName(dezoviruGlobal.projectName, projectName.data());
}

int32_t IPHMMake::refreshProject() {
  IPHTrace trace("IPHMMake::refreshProject()", 2, "");
  if (int32_t rc = initActions())
    return rc;
  // initActions reports its own errors, while those of loadFiles are reported here. projectOpen is
  // set only after both returned 0.
  if (int32_t rc = loadFiles()) {
    reportError(static_cast<IPH_ULONG>(rc), nullptr, nullptr, nullptr);
    return rc;
  }
  projectOpen = 1;
  return 0;
}

int32_t IPHMMake::initActions() {
  IPHTrace trace("IPHMMake::initActions()", 2, "");
  displayMessage(1, loadingActions, nullptr, 0);
  displayMessage(2, empty());
  XActions_Free(dezoviruGlobal.actionCatalogue);
  dezoviruGlobal.actionCatalogue = nullptr;
  int32_t rc = 0;
  // A temporary list head: the loaded actions hang behind it, the record keeps only pNext, and the
  // head is freed. Being zeroed, it gives a null catalogue when nothing was loaded.
  auto *head = static_cast<_ORLOP_ACTIONS_LIST *>(std::calloc(1, sizeof(_ORLOP_ACTIONS_LIST)));
  if (head == nullptr) {
    rc = batchOutOfMemory;
    reportError(static_cast<IPH_ULONG>(rc), nullptr, nullptr, nullptr);
  } else {
    rc = XActions_Load(head);
    dezoviruGlobal.actionCatalogue = head->pNext;
    std::free(head);
    // A requested stop returns 0 here, before the check for an empty catalogue, the project title
    // and the change of directory.
    if (dezoviruGlobal.stopRequested != 0)
      return 0;
    // A load that succeeds but finds no actions is turned into an error of its own.
    if (rc == 0 && dezoviruGlobal.actionCatalogue == nullptr) {
      rc = static_cast<int32_t>(noActions);
      reportError(noActions, nullptr, nullptr, nullptr);
    }
    if (rc != 0)
      return rc;
    const IString title = dezoviruGlobal.projectFile->name();
    std::snprintf(dezoviruGlobal.projectTitle, sizeof dezoviruGlobal.projectTitle, "%s",
                  title.data());
    if (*dezoviruGlobal.homeDirectory != '\0' &&
        changeToDirectory(dezoviruGlobal.homeDirectory) != 0) {
      displayMessage(1, blank());
      displayMessage(2, blank());
      reportError(homeNotCurrent, dezoviruGlobal.projectTitle, nullptr, nullptr);
      return static_cast<int32_t>(homeNotCurrent);
    }
  }
  displayMessage(1, blank());
  displayMessage(2, blank());
  return rc;
}

// Turns exceptions into codes. An exception with id 0 becomes 31, since initActions takes 0 as
// success.
int32_t IPHMMake::changeToDirectory(const char *path) {
  IPHTrace trace("IPHMMake::changeToDirectory(char*)", 2, "");
  try {
    IPHFileSystem(IPHFileSystem::fullName(path), 0).changeDirectory();
    return 0;
  } catch (const IException &exception) {
    return exception.errorId() != 0 ? static_cast<int32_t>(exception.errorId()) : batchFailure;
  } catch (...) {
    return batchFailure;
  }
}

int32_t IPHMMake::startOrlop() {
  IPHTrace trace("IPHMMake::startOrlop()", 2, "");
  orlop = std::make_unique<IPHOrlop>();
  if (orlop == nullptr)
    return static_cast<int32_t>(noEngine);
  orlop->pMMake = this;
  IString actionSet, fileSet;
  IPHMeam::initActionSet(actionSet);
  IPHMeam::initFileSet(fileSet);
  IPHOutput *output = dezoviruGlobal.output;
  // Emptied first, so that when buildLists fails no selection from an earlier run remains in the
  // output.
  output->actionSet = IString();
  output->fileSet = IString();
  _ORLOP_ACTIONS_LIST *actions = nullptr;
  _ORLOP_FILENAMES_LIST *fileList = nullptr;
  if (int32_t rc = buildLists(&actions, &fileList, &actionSet, &fileSet)) {
    MU_RegisteredFreeAll();
    return rc;
  }
  // saveSettings later stores both sets with the project; makefileIsCurrent compares the stored
  // file set with the one it would build.
  output->actionSet = actionSet;
  output->fileSet = fileSet;
  orlop->pActionsList = actions;
  orlop->pFilesList = fileList;
  return startOrlopThread(orlop.get());
}

namespace {
// The records file an older run left beside the makefile under a name the project lists
// ("calc.$mm" where ".calc.$mm" now is), when it holds records.
void removeOlderRecords(const char *hidden) {
  std::string older = hidden;
  const size_t slash = older.find_last_of("\\/");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  // Without a leading dot, erasing one character would name some unrelated file.
  if (older.compare(name, 1, ".") != 0)
    return;
  older.erase(name, 1);
  std::replace(older.begin(), older.end(), '\\', '/');
  std::ifstream in(older, std::ios::binary);
  std::string first;
  // The first line must be a target record, because a file of the user's own could bear this name.
  if (in && std::getline(in, first) && first.rfind(":TARGET.", 0) == 0) {
    in.close();
    std::remove(older.c_str());
  }
}
} // namespace

int32_t IPHMMake::saveFiles() {
  IPHTrace trace("IPHMMake::saveFiles()", 2, "");
  _DEZOVIRU_GLOBAL &g = dezoviruGlobal;
  IPHOutput *output = g.output;
  if (options.genMakeFile == IPHOptionOn) {
    // Must come before the comparison below: the makefile on disk already carries such a line, and
    // a text without it would always differ.
    if (!inputsLine_.empty())
      makefile_inputs::insertLine(output->makefileText, inputsLine_);
    keepUnchangedMakefile(g.makefileName, output->makefileText);
    int32_t stamp = 0;
    if (int rc = output->writeFile(g.makefileName, output->makefileText, &stamp))
      return rc;
    // makefileIsCurrent compares this stamp with the file's modification time, so a makefile
    // changed afterwards by other means is generated again.
    g.meam->setTimestamp(static_cast<uint32_t>(stamp));
  }
  if (options.genDepFile == IPHOptionOn) {
    if (int rc = output->writeFile(g.dependencyFileName, output->dependencyText)) {
      sendFileChangedMsg(g.dependencyFileName);
      return rc;
    }
  }
  // Kept with the paths as Linux names them, as the makefile's generator reads them.
  std::string records = output->recordText.str();
  std::replace(records.begin(), records.end(), '\\', '/');
  // Read before the write below replaces the file, since ageChangedTargets needs the old
  // dependencies.
  const std::string before = makefile_inputs::recordsIn(g.recordFileName);
  const int rc = output->writeFile(g.recordFileName, IString(records));
  sendFileChangedMsg(g.recordFileName);
  if (rc != 0)
    return rc;
  // If a program was made from a.obj and b.obj and now only from a.obj, its time is set back to
  // one second after the epoch and make links it again.
  if (options.genMakeFile == IPHOptionOn)
    makefile_inputs::ageChangedTargets(before, records, g.projectFile->home().str());
  removeOlderRecords(g.recordFileName);
  // The sources a later build finds newer than this run run it again.
  if (!inputsLine_.empty())
    makefile_inputs::markRecordFile(g.recordFileName);
  displayMessage(1, filesSaved, g.makefileName, 1);
  displayMessage(2, blank());
  output->saved = 1;
  return 0;
}

// An empty result makes saveFiles neither insert a line nor mark the record file, so a later
// makefileIsCurrent finds no matching line from this run.
std::string IPHMMake::inputsLine() {
  // Runs that choose their actions from the last selection are not judged.
  if (options.actionCount == 0 || options.genMakeFile != IPHOptionOn)
    return {};
  std::vector<std::string> listed;
  for (IPH_ULONG i = 0; i < fileCount; ++i)
    listed.emplace_back(files[i].File.szFilePathName);
  _DEZOVIRU_GLOBAL &g = dezoviruGlobal;
  // Takes the same inputs as makefileIsCurrent, which reads the targets back from the record file.
  // The records may still hold backslashes here; targetsOf turns them into slashes.
  const std::string fingerprint = makefile_inputs::fingerprint(
      *g.projectFile, inputsOptions_, makefile_inputs::sourceFiles(*g.projectFile, options, listed),
      makefile_inputs::targetsOf(g.output->recordText.view(), g.projectFile->home().str()),
      g.preferences.dependOnMakefile);
  return makefile_inputs::line(fingerprint);
}

int32_t IPHMMake::saveSettings() {
  IPHTrace trace("IPHMMake::saveSettings()", 2, "");
  dezoviruGlobal.preferences.size = sizeof(DezoViruPreferences);
  globalOptions.preferences = dezoviruGlobal.preferences;
  dezoviruSetName(globalOptions.lastProject, projectName.data());
  globalOptions.writeAll();
  // The selection is stored only by runs that generate the makefile, as it is judged together with
  // that makefile's stamp and fingerprint.
  if (options.genMakeFile == IPHOptionOn && dezoviruGlobal.meam != nullptr) {
    dezoviruGlobal.meam->setActionSet(dezoviruGlobal.output->actionSet);
    dezoviruGlobal.meam->setFileSet(dezoviruGlobal.output->fileSet);
  }
  return 1;
}

int32_t IPHMMake::loadSettings() {
  IPHTrace trace("IPHMMake::loadSettings()", 2, "");
  // Without a project only the preferences are loaded. With one, openProject later builds the
  // project objects anew and replaces these.
  if (optionsMgr != nullptr && optionsMgr->boundToProject()) {
    std::string name = optionsMgr->projectName().str();
    setProjectName(name.data());
  }
  dezoviruGlobal.preferences = globalOptions.preferences;
  if (dezoviruGlobal.output != nullptr)
    dezoviruGlobal.output->saved = 1;
  return 1;
}
