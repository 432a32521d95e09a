// DezoViru options: what one makefile run produces, and the command line of
// the DezoViru program, which is also the options' stored form.
#pragma once

#include "iph_project.hpp"

#include <iphtypes.hpp>

#include <istring.hpp>

#include <cstdint>

class IPHCommandParser;
struct IPHBuildOptions;

// Passed by value to IPHDezoViru: field order and widths are fixed.
// An owned record owns its texts, its array and every name in it (malloc).
struct IPHMMakeOptions {
  uint16_t actionCount;
  char **actionNames;
  IPHCommandOption genMakeFile;
  IPHCommandOption genForce;
  IPHCommandOption genDepFile;
  char *depFileExt;
  char *genScript;
  IPHCommandOption prompt;
  IPHCommandOption display;
};

class IPHMMakeOptionsMgr {
public:
  // No project: the defaults.
  IPHMMakeOptionsMgr();
  // PROJECTFILE's project; the options from its build options (see get()).
  explicit IPHMMakeOptionsMgr(const IString &projectFile);
  // No project: a copy of OPTIONS.
  explicit IPHMMakeOptionsMgr(const IPHMMakeOptions &options);
  // PROJECTFILE's project with a copy of OPTIONS.
  IPHMMakeOptionsMgr(const IString &projectFile, const IPHMMakeOptions &options);
  // No project: the DezoViru part of build OPTIONS, copied.
  explicit IPHMMakeOptionsMgr(const IPHBuildOptions &options);
  IPHMMakeOptionsMgr(const IPHMMakeOptionsMgr &) = delete;
  IPHMMakeOptionsMgr &operator=(const IPHMMakeOptionsMgr &) = delete;
  ~IPHMMakeOptionsMgr();

  // Every switch 2 (not given), no texts, no names.
  static IPHMMakeOptions null();
  // The defaults; constant texts, never to be released.
  IPHMMakeOptions defaults() const;
  // Recomputes the options: with a project from its "Build normal" build
  // options (a makefile when neither file is asked for), else the defaults.
  // The result shares the manager's texts.
  IPHMMakeOptions get();

  // The stored form: the command for the project without the program name;
  // empty without a project.
  void save(IString &stored) const;
  // "orxwmak1 /project "<file>" ..." (without "orxwmak1 " when asked).
  IString dezoviruCommand(const IString &projectFile, IPH_BOOLEAN withoutProgram) const;
  // When the record asks for a makefile or a dependency file, runs the
  // DezoViru program for PROJECT through IphSystem; a non-zero result raises
  // IAccessError with message 17393.
  void dezoviru(const IString &project, IPH_BOOLEAN noWait) const;
  // Fills what A leaves open (switches 2, null texts, no names) from B.
  static void plus(IPHMMakeOptions &a, const IPHMMakeOptions &b);
  IPHMMakeOptionsMgr &operator+=(const IPHMMakeOptionsMgr &other);
  bool optionsAllSet() const;
  // Parses a stored form; the record is the caller's.
  IPHMMakeOptions uncompress(const IString &stored) const;

  // Deep copy; raises IOutOfMemory (message 17394) when memory runs out.
  static IPHMMakeOptions copyOptions(const IPHMMakeOptions &options);
  // The DezoViru part of build OPTIONS, deep copied.
  static IPHMMakeOptions copyOptions(const IPHBuildOptions &options);
  // Releases the texts and names of an owned record; switches stay.
  static void freeOptions(IPHMMakeOptions &options);

  // Parse the program's arguments (the first is the program) or one text.
  // PROJECT receives the fully qualified project file, ".pxp" added when
  // its last component has no extension. Raise the parser's errors.
  static void parseOptions(int count, char **vector, IString &project, IPHMMakeOptions &options,
                           IPH_BOOLEAN &help);
  static void parseOptions(const IString &command, IString &project, IPHMMakeOptions &options,
                           IPH_BOOLEAN &help);
  static void parseThis(IPHCommandParser &parser, IString &project, IPHMMakeOptions &options,
                        IPH_BOOLEAN &help);

  const IPHMMakeOptions &current() const { return options; }
  IPH_BOOLEAN boundToProject() const { return hasProject; }
  // The project's full file name; empty without a project.
  const IString &projectName() const { return projectFile; }

private:
  IPH_BOOLEAN hasProject = 0;
  IPHProject::Ptr project;
  IString projectFile;
  IString toolName;
  IPHMMakeOptions options;
};
