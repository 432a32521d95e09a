// The catalogue of actions a DezoViru run offers, and the run's file names.
#include "dezoviru_global.hpp"
#include "dezoviru_meam.hpp"
#include "iph_project.hpp"
#include "iph_project_file.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"
#include "mmake_batch.hpp"
#include "mu_registry.hpp"
#include "orlop_main.hpp"

#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Prepares a Dezoviru run: it settles the file names, compares the makefile's time stamp with the
// recorded one and builds a linked list of action records from the solution's file actions.
// XActions_Load() drives this and leaves names, directories and time stamp in dezoviruGlobal,
// which the helpers here also read. The records are C structures with malloc-family strings, so
// they must be released through XActions_Free(). A stop request is checked between the steps and
// ends the load with 0.
constexpr int outOfMemory = 8;
constexpr int nameTooLong = 206;
constexpr int genericFailure = 31;
constexpr IPH_ULONG notWritten = 17390;
constexpr IPH_ULONG makefileChanged = 17392;
constexpr IPH_ULONG noFileActions = 17395;
constexpr IPH_ULONG noOptionsFile = 17405;

bool stopRequested() { return dezoviruGlobal.stopRequested != 0; }

char *projectInsert() { return dezoviruGlobal.projectName; }

// Without a front end the message is dropped, so callers must still return the error number
// themselves.
void report(IPH_ULONG number) {
  if (IPHMMake *frontEnd = dezoviruGlobal.frontEnd)
    frontEnd->reportError(number, projectInsert(), nullptr, nullptr);
}

// Why the stored time stamp could not be read: the options file is missing,
// or the failure's own text.
void reportUnreadOptions(IPHProjectFile &projectFile, const IException &failure) {
  // A project without a stored options file name gets the generated one, so the existence test
  // below has a path to look at.
  IString options = projectFile.project()->optionFileName();
  if (options.isEmpty())
    options = IPHProject::genOptionFileName(projectFile.project()->projectFile());
  if (!IPHFileSystem(options, 1).is()) {
    if (IPHMMake *frontEnd = dezoviruGlobal.frontEnd)
      frontEnd->reportError(noOptionsFile, const_cast<char *>(options.data()), projectInsert(),
                            nullptr);
    return;
  }
  dezoviruShowError(failure.text() != nullptr ? failure.text() : "");
}

// The comparison is strict to leave room for the terminating '\0': a text of exactly
// DEZOVIRU_NAME_SIZE characters does not fit.
bool fits(const std::string &text) { return text.size() < DEZOVIRU_NAME_SIZE; }

// The first dot of the file name, not of a folder before it.
size_t firstDotOfName(const std::string &path) {
  // Starting after the last slash skips dots in folders: in "src.v2\app.mak" the slash is at index
  // 6 and the result is 10. A name without a dot gives npos.
  const size_t slash = path.find_last_of("\\/");
  return path.find('.', slash == std::string::npos ? 0 : slash + 1);
}

// The records file of the makefile whose name without its extension is BASE: beside it, its
// name hidden (a dot in front), so that it is none of the files a project lists.
std::string hiddenRecords(const std::string &base, const char *suffix) {
  // With base "out\app" and suffix ".$mm" the name starts at index 4 and the result is
  // "out\.app.$mm".
  const size_t slash = base.find_last_of("\\/");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  return base.substr(0, name) + "." + base.substr(name) + suffix;
}

// Sets the makefile, dependency-file and records-file names; false when one
// would not fit its field.
bool setFileNames(const std::string &makefileSetting) {
  IPHMMake *frontEnd = dezoviruGlobal.frontEnd;
  const std::string makefile = makefileSetting.empty() ? "makefile" : makefileSetting;
  // Cuts at the first dot of the name, so "app.x.mak" gives "app"; without a dot, substr() with
  // npos keeps the whole name.
  const std::string base = makefile.substr(0, firstDotOfName(makefile));
  const char *extension = frontEnd != nullptr ? frontEnd->getOptions().depFileExt : nullptr;
  std::string dependency = base + (extension != nullptr ? extension : "");
  // The emptiness test is needed because back() on an empty string is undefined: makefile ".mak"
  // has an empty base, and without an extension nothing is added to it.
  if (!dependency.empty() && dependency.back() == '.')
    dependency.pop_back();
  const char *suffix =
      *dezoviruGlobal.recordExtension != '\0' ? dezoviruGlobal.recordExtension : ".$mm";
  const std::string records = hiddenRecords(base, suffix);
  // The dependency file must not overwrite the makefile. With makefile "app.dep" and extension
  // ".dep" both names agree, so the result is "app.ddp"; makefile "app" without an extension gets
  // "app.dep". The front end is told the new extension so that it uses the same one.
  if (strcasecmp(dependency.c_str(), makefile.c_str()) == 0) {
    const size_t dot = firstDotOfName(makefile);
    const bool isDep = dot != std::string::npos && strcasecmp(makefile.c_str() + dot, ".dep") == 0;
    const char *chosen = isDep ? ".ddp" : ".dep";
    if (frontEnd != nullptr)
      frontEnd->replaceDepFileExt(chosen);
    dependency = base + chosen;
  }
  // All three lengths are tested before the first name is stored, so a name that is too long
  // leaves the three global names as they were.
  if (!fits(makefile) || !fits(dependency) || !fits(records))
    return false;
  dezoviruSetName(dezoviruGlobal.makefileName, makefile.c_str());
  dezoviruSetName(dezoviruGlobal.dependencyFileName, dependency.c_str());
  dezoviruSetName(dezoviruGlobal.recordFileName, records.c_str());
  return true;
}

// Reads the home directory and makefile name from the globals, so both must be set first. A
// backslash is added where the directory lacks one; an empty directory gives the bare name.
std::string fullMakefilePath() {
  const std::string home = dezoviruGlobal.homeDirectory;
  if (!home.empty() && home.back() != '\\')
    return home + "\\" + dezoviruGlobal.makefileName;
  return home + dezoviruGlobal.makefileName;
}

// Types "a;b" with extra "LinkerInBase;" give "a;b;LinkerInBase;". The caller owns the strdup()
// result, which is null when memory runs out.
char *copyList(const IString &types, const char *extra) {
  return strdup((types.str() + ";" + extra).c_str());
}

char *tokenList(const IString &types, const char *extra) {
  char *list = copyList(types, extra);
  // The list is tokenized in place, so it needs a copy separate from the plain mask.
  MU_TokenizeList(list);
  return list;
}

// Also takes partly filled records: calloc() in makeRecord() leaves unset fields null, and free()
// ignores null.
void freeRecord(ORLOP_IPH_ACTION *action) {
  for (char *text : {action->pszActionName, action->pszActionTitle, action->pszCommand,
                     action->pszPrjSrcMask, action->pszPrjSrcAltMask, action->pszPrjTgtMask,
                     action->pszPrjTgtAltMask, action->pszTokSrcMask, action->pszTokSrcAltMask,
                     action->pszTokTgtMask, action->pszTokTgtAltMask})
    std::free(text);
  std::free(action);
}

// The engine's record of TOOL; null when memory runs out.
ORLOP_IPH_ACTION *makeRecord(const IPHFileTool &tool) {
  auto *action = static_cast<ORLOP_IPH_ACTION *>(std::calloc(1, sizeof(ORLOP_IPH_ACTION)));
  if (action == nullptr)
    return nullptr;
  action->pszActionName = strdup(tool.name().data());
  action->pszActionTitle = strdup(tool.title().data());
  action->pszCommand = strdup(tool.program().data());
  action->pszPrjSrcMask = copyList(tool.sourceTypes(), "");
  action->pszPrjTgtMask = copyList(tool.targetTypes(), "");
  action->pszTokSrcMask = tokenList(tool.sourceTypes(), "");
  action->pszTokTgtMask = tokenList(tool.targetTypes(), "");
  action->vatActionType = XActions_Kind(action->pszActionName);
  // The copies are tested together after all have been tried, so one failure path can free
  // whatever was obtained.
  bool complete = action->pszActionName && action->pszActionTitle && action->pszCommand &&
                  action->pszPrjSrcMask && action->pszPrjTgtMask && action->pszTokSrcMask &&
                  action->pszTokTgtMask;
  // Compiler actions alone get the alternative masks, which add the linker names to the types; in
  // other records these fields stay null.
  if (action->vatActionType == ORLOP_KIND_COMPILER) {
    action->pszPrjSrcAltMask = copyList(tool.sourceTypes(), "LinkerInBase;");
    action->pszPrjTgtAltMask = copyList(tool.targetTypes(), "LinkerOut;");
    action->pszTokSrcAltMask = tokenList(tool.sourceTypes(), "LinkerInBase;");
    action->pszTokTgtAltMask = tokenList(tool.targetTypes(), "LinkerOut;");
    complete = complete && action->pszPrjSrcAltMask && action->pszPrjTgtAltMask &&
               action->pszTokSrcAltMask && action->pszTokTgtAltMask;
  }
  if (complete)
    return action;
  freeRecord(action);
  return nullptr;
}

} // namespace

// The comparison is exact, so renaming an action in the solution can change its kind. A null name,
// as after a failed strdup(), gives ORLOP_KIND_OTHER.
IPH_ULONG XActions_Kind(const char *actionName) {
  static const struct {
    const char *name;
    IPH_ULONG kind;
  } kinds[] = {
      {"C++ Compiler", ORLOP_KIND_COMPILER},  {"Import Lib (from def)", ORLOP_KIND_IMPORT_LIB},
      {"Linker", ORLOP_KIND_LINKER},          {"Make Def file", ORLOP_KIND_MAKE_DEF},
      {"Make Exp file", ORLOP_KIND_MAKE_EXP}, {"Build Static Library", ORLOP_KIND_STATIC_LIB}};
  for (const auto &entry : kinds)
    if (actionName != nullptr && std::strcmp(actionName, entry.name) == 0)
      return entry.kind;
  return ORLOP_KIND_OTHER;
}

// Appends to the list behind head, which must not be null. Entries linked before a stop or a
// memory failure stay in the list for the caller to free.
int XActions_Load(_ORLOP_ACTIONS_LIST *head) {
  IPHTrace trace("XActions_Load(_ORLOP_ACTIONS_LIST*)", 2, "");
  if (stopRequested())
    return 0;
  IPHProjectFile *projectFile = dezoviruGlobal.projectFile;
  if (!setFileNames(projectFile->makefile().str())) {
    report(nameTooLong);
    return nameTooLong;
  }
  const IString home = projectFile->home();
  if (!fits(home.str())) {
    report(nameTooLong);
    return nameTooLong;
  }
  dezoviruSetName(dezoviruGlobal.homeDirectory, home.data());
  if (dezoviruGlobal.directories == nullptr)
    dezoviruGlobal.directories = new IString();
  *dezoviruGlobal.directories = projectFile->directories();
  // Must follow the setting of makefileName and homeDirectory, from which the path is built.
  const std::string makefilePath = fullMakefilePath();

  // A failed time stamp read is kept here while the load goes on, so a nonzero return can come
  // with a filled list.
  int result = 0;
  uint32_t recorded = 0;
  try {
    if (dezoviruGlobal.meam != nullptr)
      recorded = dezoviruGlobal.meam->getTimestamp();
  } catch (const IException &exception) {
    // An exception with error id 0 is mapped to genericFailure, as 0 would read as success.
    result = exception.errorId() != 0 ? static_cast<int>(exception.errorId()) : genericFailure;
    reportUnreadOptions(*projectFile, exception);
  } catch (...) {
    result = genericFailure;
    dezoviruShowError(IPHMessageText(10022).data());
  }
  if (stopRequested())
    return 0;
  dezoviruGlobal.makefileTimestamp = result != 0 ? 0 : recorded;
  IPHMMake *frontEnd = dezoviruGlobal.frontEnd;
  if (result == 0 && frontEnd != nullptr) {
    const IPHMMakeOptions &options = frontEnd->getOptions();
    // The user is asked last, when a makefile is to be generated without force and its date
    // differs from the record. An answer of 0 ends the load before any action is listed.
    if (options.genMakeFile == IPHOptionOn && options.genForce != IPHOptionOn &&
        XActions_VerifyDates(recorded, makefilePath.c_str()) == 0 &&
        frontEnd->queryUser(makefileChanged, projectInsert(), nullptr, nullptr) == 0) {
      report(notWritten);
      return static_cast<int>(notWritten);
    }
  }

  IPHSolutionConfig *solution = projectFile->project()->solution();
  IPHToolSet *tools = solution != nullptr ? solution->toolSet() : nullptr;
  if (tools == nullptr || tools->numberOfFileTools() == 0) {
    report(noFileActions);
    return static_cast<int>(noFileActions);
  }
  _ORLOP_ACTIONS_LIST *last = head;
  while (last->pNext != nullptr)
    last = last->pNext;
  // The list counts from 1, so the last valid index is the number of file actions itself.
  for (IPH_ULONG i = 1; i <= tools->numberOfFileTools(); ++i) {
    if (stopRequested())
      return 0;
    const IPHFileTool &tool = tools->fileToolList().element(i);
    // Loading a solution requires source types but not target types, so an action without targets
    // can exist and is skipped here.
    if (tool.sourceTypes().length() == 0 || tool.targetTypes().length() == 0)
      continue;
    auto *entry = static_cast<_ORLOP_ACTIONS_LIST *>(std::calloc(1, sizeof(_ORLOP_ACTIONS_LIST)));
    if (entry == nullptr) {
      report(outOfMemory);
      return outOfMemory;
    }
    entry->pAction = makeRecord(tool);
    if (entry->pAction == nullptr) {
      std::free(entry);
      report(outOfMemory);
      return outOfMemory;
    }
    // The entry is linked after its record is complete, so the entries added here all have an
    // action.
    last->pNext = entry;
    last = entry;
  }
  return result;
}

// Returns 0 for a changed makefile and 1 otherwise, including when no stamp was recorded or the
// file does not exist.
int XActions_VerifyDates(uint32_t recorded, const char *path) {
  IPHTrace trace("XActions_VerifyDates(unsigned long,char*)", 2, "");
  IPHFileSystem file(path, 1);
  if (recorded == 0 || !file.is())
    return 1;
  const uint32_t current = static_cast<uint32_t>(file.timestamp(1));
  // Subtracting the smaller stamp avoids unsigned wrap-around: 100 against a recorded 160 gives
  // 60. An older file thus counts as changed too.
  const uint32_t distance = current > recorded ? current - recorded : recorded - current;
  if (distance == 0)
    return 1;
  trace.write(IString("Makefile has been modified. Time diff = ") + IString(distance));
  return 0;
}

// Frees the given node as well as its successors, so it must come from malloc() or calloc(). Null
// is accepted.
void XActions_Free(_ORLOP_ACTIONS_LIST *first) {
  IPHTrace trace("XActions_Free(_ORLOP_ACTIONS_LIST*)", 2, "");
  while (first != nullptr) {
    // The successor has to be read before the node is freed.
    _ORLOP_ACTIONS_LIST *next = first->pNext;
    if (first->pAction != nullptr)
      freeRecord(first->pAction);
    std::free(first);
    first = next;
  }
}
