// The DezoViru front end: what the engine and the makefile writer tell the
// user and ask, and the run's operations that each front end supplies.
#pragma once

#include <iphgopt.hpp>
#include <iphmmopt.hpp>
#include <iphtypes.hpp>

#include <istring.hpp>

#include <string>

struct _ORLOP_ARG_RC;

// TEXT in an error box owned by the desktop and titled with string 10030;
// on standard error when the box cannot be shown.
void dezoviruShowError(const char *text);
struct _ORLOP_ACTIONS_LIST;
struct _ORLOP_FILENAMES_LIST;
class IPHOrlop;

class IPHMMake {
public:
  // OPTIONS is copied field by field; its texts stay the caller's.
  IPHMMake(const IString &projectName, const IPHMMakeOptions &options);
  IPHMMake(const IPHMMake &) = delete;
  IPHMMake &operator=(const IPHMMake &) = delete;

  // Status line LINE (1 or 2); null, "" and " " clear it.
  virtual void displayMessage(int line, char *text);
  // String NUMBER with INSERT before it (INSERTFIRST) or after it.
  virtual void displayMessage(int line, IPH_ULONG number, char *insert, IPH_BOOLEAN insertFirst);
  virtual void displayResult();
  // 1 for yes, 0 for no.
  virtual int queryUser(IPH_ULONG number, char *insert1, char *insert2, char *insert3);
  virtual void reportError(IPH_ULONG number, char *insert1, char *insert2, char *insert3);
  virtual void reportError(_ORLOP_ARG_RC *record, char *text1, char *text2, char *text3);
  virtual int32_t run() = 0;
  virtual void setAsRunning(int32_t running);
  virtual void setMakefileMade(int32_t made);
  virtual int32_t buildLists(_ORLOP_ACTIONS_LIST **actions, _ORLOP_FILENAMES_LIST **files,
                             IString *actionSet, IString *fileSet) = 0;
  virtual int32_t loadFiles() = 0;
  virtual int32_t loadSettings() = 0;
  virtual int32_t refreshProject() = 0;
  virtual int32_t saveFiles() = 0;
  virtual int32_t saveSettings() = 0;
  virtual void setProjectName(char *name) = 0;
  virtual int32_t startOrlop() = 0;
  // The engine's run on the calling thread.
  virtual int32_t startOrlop(IPHOrlop *orlop);
  virtual int32_t startOrlopThread(IPHOrlop *orlop);

  // Message NUMBER with up to four inserts (87 reads as 17384).
  IString createMessage(long number, const char *insert1, const char *insert2, const char *insert3,
                        const char *insert4) const;
  // String NUMBER of the resource library.
  IString loadString(IPH_ULONG number) const;

  const IString &getProjectName() const { return projectName; }
  const IPHMMakeOptions &getOptions() const { return options; }
  // The dependency extension for the rest of the run; the front end keeps the text.
  void replaceDepFileExt(const char *extension);
  int32_t isMakefileMade() const { return makefileMade; }

protected:
  ~IPHMMake();

  int32_t resultsShowing = 0;
  int32_t makefileMade = 0;
  IString projectName;
  int32_t projectOpen = 0;
  IString projectFileName;
  IPHMMakeOptions options;
  IPHGlobalOptions globalOptions;

private:
  std::string depFileExt_;
};
