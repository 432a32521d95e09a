// The makefile writer: turns the engine's graph into tagged makefile records
// (":TARGET.", ":DEPENDENCY.", ":RULE.", ":ACTION.", ":COMMAND.") and keeps
// the list of the targets it wrote.
#pragma once

#include <orlop_main.hpp>

#include <idll.hpp>
#include <istring.hpp>

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A node of the writer's name lists; the name is not owned.
struct _IPHOUT_FILELIST {
  char *pszName;
  _IPHOUT_FILELIST *pNext;
};

// A target that the writer wrote, and its line in the makefile text.
struct _IPHOUT_TARGETS_OFFSETS {
  IString pTarget;
  IPH_ULONG ulLine;   // line feeds in front of the target's line; 0 when not found
  int32_t fInDepText; // 1 when the line is one of the dependency text
  _IPHOUT_TARGETS_OFFSETS *pNext;
};

// An inference rule of the run (registered memory).
struct _ORLOP_INFERENCE_RULES {
  char *pszSrcSuffix;
  char *pszTgtSuffix;
  char *pszRule;
  char *pszDirectories; // directories with a rule variant, joined by ';'
  _ORLOP_INFERENCE_RULES *pNext;
};

typedef std::set<std::string> IPHOUT_ACTION_COLLECTION;

class IPHOutput {
public:
  IPHOutput();
  IPHOutput(const IPHOutput &) = delete;
  IPHOutput &operator=(const IPHOutput &) = delete;
  ~IPHOutput();

  int initHeader(ORLOP_ACTIONS_LIST *actions, _ORLOP_INFERENCE_RULES *rules);
  int targetFiles(ORLOP_FILE_TOKEN *file, ORLOP_ARG_RC *record);
  int printAction(ORLOP_ACTION_TOKEN *action, ORLOP_ARG_RC *record);
  int action(ORLOP_ACTION_TOKEN *action, ORLOP_ARG_RC *record);

  int gatherActions(ORLOP_DETAIL *detail, IPHOUT_ACTION_COLLECTION *collection);
  int gatherTargets(ORLOP_ACTION_TOKEN *action, uint32_t index, _IPHOUT_FILELIST **targets,
                    int followLinks);
  int gatherDepends(ORLOP_ACTION_TOKEN *action, uint32_t index, _IPHOUT_FILELIST *targets,
                    _IPHOUT_FILELIST **sources, IPH_ULONG *sourceCount, IPH_ULONG *dependCount,
                    int followLinks);
  int gatherCmdLines(ORLOP_ACTION_TOKEN *action, uint32_t index, IString &block,
                     const char *primarySource, int followLinks);
  int appendYuckyIdentifier(IString &block, ORLOP_IPH_ACTION *action);
  int expandCmdLine(ORLOP_DETAIL *detail, IString &block, int &usesInferenceMacros);
  int outputTargets(IString &text, _IPHOUT_FILELIST *targets);
  int outputSource(IString &text, _IPHOUT_FILELIST *sources, IPH_ULONG sourceCount,
                   const char *literalSearchPath);
  static int isFileInFilelist(const char *name, _IPHOUT_FILELIST *list);
  static int appendFilename(IString &text, const char *name);
  int updateTargetList(const char *makefileText, long makefileLength, const char *dependencyText,
                       long dependencyLength);
  int clearTargets();
  static const char *mc_stristrs(const char *text, int count, ...);

  // The first free name BASE, a digit and SUFFIX, or empty when all ten exist.
  IString determineGoodFileName(const IString &base, const char *suffix);
  // 0, or 17388 (reported) when the file cannot be written.
  int writeFile(const char *fileName, const IString &text, int32_t *timestamp = nullptr);
  // Runs the makefile script over the records file: 0, 17400, or the error
  // of a library that cannot be loaded.
  int callRexxScript();
  // Reads the script's makefile (and dependency) output and removes the files.
  int readInFiles();

  // Rules of the run.
  static int matchExistingRules(_ORLOP_INFERENCE_RULES *rules, const char *sourceSuffix,
                                _IPHOUT_FILELIST *targets, const IString &block);
  static _ORLOP_INFERENCE_RULES *locateExistingRule(_ORLOP_INFERENCE_RULES *rules,
                                                    const char *sourceSuffix,
                                                    const char *targetSuffix);
  int appendInferenceRules(_ORLOP_INFERENCE_RULES **rules, const char *sourceSuffix,
                           _IPHOUT_FILELIST *targets, const IString &block, IString &rulesText,
                           const char *directories);
  static _ORLOP_INFERENCE_RULES *addNewRuleToList(_ORLOP_INFERENCE_RULES **rules,
                                                  const char *sourceSuffix,
                                                  const char *targetSuffix, const IString &block);
  static int addDirectoryToList(_ORLOP_INFERENCE_RULES *rule, const char *directory);
  static int appendNewInferenceRule(_ORLOP_INFERENCE_RULES *rule, const char *directory,
                                    IString &rulesText);

  IString fileSet;
  IString actionSet;
  int32_t runWord = 0;
  int32_t saved = 0;
  IString recordText;
  IString makefileText;
  IString dependencyText;
  _IPHOUT_TARGETS_OFFSETS *pTargets = nullptr;
  IPHOUT_ACTION_COLLECTION pActionComments;
  int32_t changed = 0; // the texts were edited after the run

private:
  void addTarget(const char *name);
  ORLOP_DETAIL *detailAt(ORLOP_ACTION_TOKEN *action, uint32_t index) const;
  // The first consumer of each linked output that the first detail's first
  // target fits.
  std::vector<ORLOP_ACTION_TOKEN *> linkedConsumers(ORLOP_ACTION_TOKEN *action) const;
  std::list<_IPHOUT_TARGETS_OFFSETS> targetNodes_; // the nodes behind pTargets
  // The detail found last, so that a walk by index does not start over.
  mutable ORLOP_ACTION_TOKEN *lastAction_ = nullptr;
  mutable ORLOP_DETAIL *lastHead_ = nullptr;
  mutable uint32_t lastIndex_ = 0;
  mutable ORLOP_DETAIL *lastDetail_ = nullptr;
  void releaseInterpreter();
  std::unique_ptr<IDynamicLinkLibrary> pRexxApiLibrary;
  std::unique_ptr<IDynamicLinkLibrary> pRexxLibrary;
};

// The first place at which PATTERN matches TEXT without regard to case.
const char *mc_stristr(const char *text, const char *pattern);

// The engine's walk functions; the record's pvData is the writer.
int callAction(ORLOP_ACTION_TOKEN *action, ORLOP_ARG_RC *record);
int callTargetFiles(ORLOP_FILE_TOKEN *file, ORLOP_ARG_RC *record);
int printAction(ORLOP_ACTION_TOKEN *action, ORLOP_ARG_RC *record);
