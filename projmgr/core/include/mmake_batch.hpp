// The DezoViru front end: what the engine and the makefile writer tell the
// user and ask, and the run's operations. The class itself is the batch front
// end, which runs once and reports on standard output.
#pragma once

#include <dezoviru_global_options.hpp>
#include <iph_plain_exports.hpp>
#include <iphtypes.hpp>
#include <mmake_options.hpp>

#include <istring.hpp>

#include <memory>
#include <string>
#include <vector>

struct _ORLOP_ARG_RC;
struct _ORLOP_ACTIONS_LIST;
struct _ORLOP_FILENAMES_LIST;
struct _ORLOP_IPH_ACTION;
class IPHOrlop;

// TEXT in an error box owned by the desktop and titled with string 10030;
// on standard error when the box cannot be shown.
void dezoviruShowError(const char *text);
// Inside a catch block: shows the exception being handled (message 10022
// for one that is not a class-library exception) and answers its error id,
// or 31.
int32_t dezoviruShowException();
// The project's files changed: it reloads them.
void sendFileChangedMsg(const char *fileName);

class IPHMMake {
public:
  // Resets the process's DezoViru record and enters this front end in it.
  // With a project name the options are the given ones completed from the
  // project's stored options, and the project is opened; without one they
  // are the defaults.
  IPHMMake(const IString &projectName, const IPHMMakeOptions &options);
  IPHMMake(const IPHMMake &) = delete;
  IPHMMake &operator=(const IPHMMake &) = delete;
  // Not virtual: each front end is destroyed as its own class.
  ~IPHMMake();

  // Status line LINE (1 or 2); null, "" and " " clear it.
  virtual void displayMessage(int line, char *text);
  // String NUMBER with INSERT before it (INSERTFIRST) or after it.
  virtual void displayMessage(int line, IPH_ULONG number, char *insert, IPH_BOOLEAN insertFirst);
  virtual void displayResult();
  // 1 for yes, 0 for no.
  virtual int queryUser(IPH_ULONG number, char *insert1, char *insert2, char *insert3);
  virtual void reportError(IPH_ULONG number, char *insert1, char *insert2, char *insert3);
  virtual void reportError(_ORLOP_ARG_RC *record, char *text1, char *text2, char *text3);
  // Open, make, save; the first failing step's code.
  virtual int32_t run();
  virtual void setAsRunning(int32_t running);
  virtual void setMakefileMade(int32_t made);
  // The engine's lists of the named actions (or of the last run's actions
  // and files) and their set texts; 0 or a message number.
  virtual int32_t buildLists(_ORLOP_ACTIONS_LIST **actions, _ORLOP_FILENAMES_LIST **files,
                             IString *actionSet, IString *fileSet);
  // The project's files into the file array.
  virtual int32_t loadFiles();
  virtual int32_t loadSettings();
  virtual int32_t refreshProject();
  // Writes the makefile, the dependency file and the records.
  virtual int32_t saveFiles();
  virtual int32_t saveSettings();
  virtual void setProjectName(char *name);
  // Builds the lists and runs the engine on them.
  virtual int32_t startOrlop();
  // The engine's run on the calling thread.
  virtual int32_t startOrlop(IPHOrlop *orlop);
  virtual int32_t startOrlopThread(IPHOrlop *orlop);

  int32_t openProject(char *name);
  int32_t initActions();
  // Makes PATH the current directory; 0 or the failure's error id (31).
  static int32_t changeToDirectory(const char *path);
  void initGlobal();
  int32_t obtainLastActionsAndFiles(_ORLOP_ACTIONS_LIST **actions, _ORLOP_FILENAMES_LIST **files,
                                    IString *actionSet, IString *fileSet);
  // NODE takes a registered copy of ACTION; 0 or 8.
  static int32_t AddActionToList(_ORLOP_ACTIONS_LIST *node, const _ORLOP_IPH_ACTION *action,
                                 IString *actionSet);
  // NODE takes a registered copy of ELEMENT's name; 0 or 8.
  static int32_t AddFileToList(_ORLOP_FILENAMES_LIST *node, const UIFILES_LIST *element,
                               IString *fileSet);

  // Message NUMBER with up to four inserts (87 reads as 17384).
  IString createMessage(long number, const char *insert1, const char *insert2, const char *insert3,
                        const char *insert4) const;
  // String NUMBER of the resource library.
  IString loadString(IPH_ULONG number) const;

  const IString &getProjectName() const { return projectName; }
  const IPHMMakeOptions &getOptions() const { return options; }
  int32_t isMakefileMade() const { return makefileMade; }
  int32_t isProjectOpen() const { return projectOpen; }
  const UIFILES_LIST *getFiles() const { return files; }
  IPH_ULONG getFileCount() const { return fileCount; }
  const char *getMaskBuffer() const { return maskBuffer; }
  IPH_ULONG getMaskBufferSize() const { return maskBufferSize; }
  IPHGlobalOptions &getGlobalOptions() { return globalOptions; }
  // The dependency extension for the rest of the run; the front end keeps the text.
  void replaceDepFileExt(const char *extension);

protected:
  enum Detached { detached };
  // A front end for the engine alone: OPTIONS copied as given, the DezoViru
  // record and the projects left alone, also by the destructor.
  IPHMMake(const IString &projectName, const IPHMMakeOptions &options, Detached);

  int32_t resultsShowing = 0;
  int32_t makefileMade = 0;
  IString projectName;
  int32_t projectOpen = 0;
  IString projectFileName;
  IPHMMakeOptions options;
  std::unique_ptr<IPHMMakeOptionsMgr> optionsMgr;
  char *maskBuffer = nullptr;
  IPH_ULONG maskBufferSize = 0;
  IPH_ULONG filesBytes = 0;
  IPH_ULONG fileCount = 0;
  UIFILES_LIST *files = nullptr;
  std::unique_ptr<IPHOrlop> orlop;
  IPHGlobalOptions globalOptions;

  // Resets the idle event for an opening; 0, or 17386 (reported) when it
  // cannot be reset.
  int32_t leaveIdle();
  // The source masks of ACTIONS one after another in maskBuffer (grown as
  // needed); 0 or 17394.
  int32_t gatherSourceMasks(const std::vector<_ORLOP_IPH_ACTION *> &actions);

private:
  // The named actions' source types in maskBuffer, then the files that match
  // them marked; 0, 17394 or the matcher's code.
  int32_t markFilesOfActions(_ORLOP_ACTIONS_LIST *actions);
  // The titles of the listed actions, joined by ", ".
  static IString titlesOf(const _ORLOP_ACTIONS_LIST *actions);
  void freeFiles();
  // The makefile line of this run's inputs; empty when the run is not judged.
  std::string inputsLine();

  bool attached_ = false;
  std::string depFileExt_;
  // The options as completed at construction, for the makefile's inputs line.
  std::string inputsOptions_;
  // The line a batch run writes into the makefile; empty in the window.
  std::string inputsLine_;
};

extern "C" {
// Makes the makefile of PROJECTNAME as OPTIONS say: with prompt and display
// both set through the window front end, else once in batch. 0, the run's
// first failing code, or the error id (31) of an exception shown to the user.
int32_t IPHDezoViru(const char *projectName, IPHMMakeOptions options);
}
