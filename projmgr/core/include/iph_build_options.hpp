// Build options: one record for one project and one build action, its
// defaults, its stored form and the build program's command line.
#pragma once

#include "iph_project.hpp"

#include <iphtypes.hpp>

#include <istring.hpp>

#include <cstdint>

class IPHCommandParser;
class IWindow;

// Switches are 0 (off), 1 (on) or 2 (not set). An owned record owns its
// texts, its array and every name in it (malloc); a plain copy shares them.
struct IPHBuildOptions {
  IPHCommandOption useParentOptions;
  IPHCommandOption passOptionsToSubprojects;
  uint16_t actionCount;
  char **actions;
  IPHCommandOption genMakeFile;
  IPHCommandOption genForce;
  IPHCommandOption genDepFile;
  char *depFileExtension;
  char *genScript;
  char *makeCommand;
  IPHCommandOption buildSubprojects;
  IPHCommandOption lockProjects;
  IPHCommandOption checkTargets;
  IPHCommandOption prompt;
  IPHCommandOption display;
};

class IPHBuildOptionsMgr {
public:
  // The options stored in PROJECT for TOOLNAME, completed from the defaults;
  // with KENNING the project's BuildKenning flags apply.
  IPHBuildOptionsMgr(const IString &project, const IString &toolName, IPH_BOOLEAN kenning);
  // No project, tool "Build normal": a deep copy of OPTIONS.
  explicit IPHBuildOptionsMgr(const IPHBuildOptions &options);
  IPHBuildOptionsMgr(const IPHBuildOptionsMgr &) = delete;
  IPHBuildOptionsMgr &operator=(const IPHBuildOptionsMgr &) = delete;
  ~IPHBuildOptionsMgr();

  static IPHBuildOptions null();
  // Constant texts: copy or merge, never free.
  IPHBuildOptions defaults() const;
  // What the project's solution gives a new project for the tool (its options file's record,
  // as the guide copies it), completed from the defaults; the defaults alone without one. The
  // caller frees the result.
  IPHBuildOptions solutionDefaults() const;
  IPHBuildOptions get(IPH_BOOLEAN kenning);
  void set();
  void save(IString &stored) const;
  IString buildCommand(const IString &project, IPH_BOOLEAN parametersOnly) const;

  // The project and tool name come back empty when not given; the project
  // fully qualified, with ".pxp" when its last component has no extension.
  static void parseOptions(int count, char **vector, IString &project, IString &toolName,
                           IPHBuildOptions &options, IPH_BOOLEAN &help);
  static void parseOptions(const IString &command, IString &project, IString &toolName,
                           IPHBuildOptions &options, IPH_BOOLEAN &help);
  static void parseThis(IPHCommandParser &parser, IString &project, IString &toolName,
                        IPHBuildOptions &options, IPH_BOOLEAN &help);
  IPHBuildOptions uncompress(IString stored) const;

  // Fills what TARGET leaves open from SOURCE; nothing of TARGET is replaced.
  static void plus(IPHBuildOptions &target, const IPHBuildOptions &source);
  IPHBuildOptionsMgr &operator+=(const IPHBuildOptionsMgr &other);
  bool optionsAllSet() const;
  // Raise IOutOfMemory (message 12050) when memory runs out.
  static IPHBuildOptions copyOptions(const IPHBuildOptions &options);
  static void freeOptions(IPHBuildOptions &options);

  IPH_BOOLEAN projectIsSet() const { return projectHandle ? 1 : 0; }
  // Raises IPHError with message 12055 without a project.
  IPHProject::Ptr project() const;
  void resetToDefaults();
  IString ownCommand(IPH_BOOLEAN parametersOnly) const;
  // Shows the build options notebook titled TITLE for OWNER over the
  // options; OK makes its result the options and sets optionsChanged.
  // Answers a plain copy of the options.
  IPHBuildOptions query(const IString &title, IWindow *owner);
  IPH_BOOLEAN optionsChanged = 0;

  IPHBuildOptions options() const { return current; }
  IPHCommandOption useParentOptions() const { return current.useParentOptions; }
  IPHCommandOption passOptionsToSubprojects() const { return current.passOptionsToSubprojects; }
  const IString &toolName() const { return tool; }

private:
  IPHProject::Ptr projectHandle; // empty without a project
  IString tool;
  IPHBuildOptions current;
};
