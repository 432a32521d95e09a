// IPHBuildOptionsMgr: build options, their defaults, stored form and command line.
#include "iph_build_options.hpp"

#include "iph_option_file.hpp"
#include "iph_solution.hpp"

#include "iphtrwreg.hpp"
#include "option_words.hpp"

#include <iphcmdp.hpp>
#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <idate.hpp>
#include <iexcept.hpp>
#include <itime.hpp>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr const char *buildNormal = "Build normal";
constexpr const char *rebuildAll = "Rebuild all";

// The ten switches, in the order of the record.
constexpr IPHCommandOption IPHBuildOptions::*switches[] = {
    &IPHBuildOptions::useParentOptions, &IPHBuildOptions::passOptionsToSubprojects,
    &IPHBuildOptions::genMakeFile,      &IPHBuildOptions::genForce,
    &IPHBuildOptions::genDepFile,       &IPHBuildOptions::buildSubprojects,
    &IPHBuildOptions::lockProjects,     &IPHBuildOptions::checkTargets,
    &IPHBuildOptions::prompt,           &IPHBuildOptions::display};

constexpr char *IPHBuildOptions::*texts[] = {
    &IPHBuildOptions::depFileExtension, &IPHBuildOptions::genScript, &IPHBuildOptions::makeCommand};

[[noreturn]] void raiseOutOfMemory() { ::raiseOutOfMemory(12050); }

char *duplicate(const char *text) { return duplicateText(text, 12050); }

// A new array of COUNT names into TARGET, which holds none; allocated even
// for no names when ALWAYS is set.
void copyActions(IPHBuildOptions &target, uint16_t count, char *const *names, bool always) {
  if (count == 0 && !always)
    return;
  target.actions = static_cast<char **>(std::calloc(count == 0 ? 1 : count, sizeof(char *)));
  if (target.actions == nullptr)
    raiseOutOfMemory();
  target.actionCount = count;
  for (uint16_t i = 0; i < count; ++i)
    target.actions[i] = duplicate(names[i]);
}

IString quoted(const char *text) { return IString("\"") + text + "\""; }

IString onOff(IPHCommandOption value, const char *name) {
  if (value == IPHOptionOn)
    return IString(" /") + name;
  IString off(name);
  off = IString::upperCase(off.subString(1, 1)) + off.subString(2);
  return IString(" /no") + off;
}

// The options file answers a missing entry with message 16398.
bool isNothingStored(const IException &error, const IPHProject &project) {
  return IString(error.text()) == IPHMessageText(16398, project.optionFileName().data());
}

// The make commands the notebook stored before this system's make was GNU make's: each is
// read as the command it stood for, so that an older options file builds as it did.
void takeGnuMake(IPHBuildOptions &options) {
  if (options.makeCommand == nullptr)
    return;
  const IString given = IString::upperCase(IString(options.makeCommand).strip());
  const char *gnu = given == "NMAKE /F %MAKEFILE%"      ? "make -f %makefile%"
                    : given == "NMAKE /A /F %MAKEFILE%" ? "make -B -f %makefile%"
                                                        : nullptr;
  if (gnu == nullptr)
    return;
  char *replacement = duplicate(gnu);
  std::free(options.makeCommand);
  options.makeCommand = replacement;
}
} // namespace

IPHBuildOptionsMgr::IPHBuildOptionsMgr(const IString &project, const IString &toolName,
                                       IPH_BOOLEAN kenning)
    : projectHandle(IPHProject::find(project)), tool(toolName), current(null()) {
  get(kenning);
}

IPHBuildOptionsMgr::IPHBuildOptionsMgr(const IPHBuildOptions &options)
    : tool(buildNormal), current(copyOptions(options)) {}

IPHBuildOptionsMgr::~IPHBuildOptionsMgr() { freeOptions(current); }

IPHBuildOptions IPHBuildOptionsMgr::null() {
  IPHTrace trace("IPHBuildOptionsMgr::null()", 2, "");
  IPHBuildOptions record{};
  for (auto field : switches)
    record.*field = IPHOptionNotGiven;
  return record;
}

IPHBuildOptions IPHBuildOptionsMgr::defaults() const {
  IPHTrace trace("IPHBuildOptionsMgr::defaults() const", 2, "");
  static char depFileExtension[] = ".DEP";
  static char genScript[] = "IPHMMGEN.CMD";
  // GNU make is this system's make, as its makefile generator writes for it.
  static char normalMake[] = "make -f %makefile%";
  static char rebuildMake[] = "make -B -f %makefile%";
  const bool rebuild =
      projectIsSet() != 0 && IString::upperCase(tool) == IString::upperCase(IString(rebuildAll));
  return IPHBuildOptions{IPHOptionOn,
                         IPHOptionOn,
                         0,
                         nullptr,
                         IPHOptionOn,
                         IPHOptionOff,
                         IPHOptionOff,
                         depFileExtension,
                         genScript,
                         rebuild ? rebuildMake : normalMake,
                         IPHOptionOn,
                         IPHOptionOn,
                         IPHOptionOn,
                         IPHOptionOn,
                         IPHOptionOff};
}

IPHBuildOptions IPHBuildOptionsMgr::solutionDefaults() const {
  IPHTrace trace("IPHBuildOptionsMgr::solutionDefaults() const", 2, "");
  IString stored;
  if (projectIsSet() != 0) {
    const IString solution = projectHandle->solution() != nullptr
                                 ? projectHandle->solution()->fileName()
                                 : projectHandle->solutionFile();
    std::string name = solution.str();
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    try {
      // The solution's own record: no project owns that file.
      IPHOptionFile file(IString(name + ".PXO"));
      IDate date;
      ITime time;
      file.getOptions(tool.isEmpty() ? IString(buildNormal) : tool, IPHProject::projectScope,
                      stored, date, time);
    } catch (const IException &) {
      stored = IString(); // none: the defaults alone
    }
  }
  if (stored.isEmpty())
    return copyOptions(defaults());
  IPHBuildOptions given = uncompress(stored);
  try {
    takeGnuMake(given);
    plus(given, defaults());
  } catch (...) {
    freeOptions(given);
    throw;
  }
  return given;
}

IPHBuildOptions IPHBuildOptionsMgr::get(IPH_BOOLEAN kenning) {
  IPHTrace trace("IPHBuildOptionsMgr::get(IPH_BOOLEAN)", 2, "");
  const IString key = tool.isEmpty() ? IString(buildNormal) : tool;
  IPHBuildOptions fresh = null();
  if (projectIsSet() == 0) {
    fresh = copyOptions(defaults());
  } else {
    IString stored;
    try {
      projectHandle->getOptions(key, IPHProject::projectScope, stored);
    } catch (const IException &error) {
      if (!isNothingStored(error, *projectHandle))
        throw;
      stored = IString();
    }
    fresh = uncompress(stored);
    try {
      takeGnuMake(fresh);
      plus(fresh, defaults());
    } catch (...) {
      freeOptions(fresh);
      throw;
    }
  }
  freeOptions(current);
  current = fresh;
  if (projectIsSet() != 0 && kenning != 0) {
    std::string name = projectHandle->projectFile().str();
    const char *flags = iphtrw::getBuildKenningBuildOptions(name.data());
    if (flags != nullptr && (*flags & 1) != 0) {
      current.genMakeFile = (*flags & 2) != 0 ? IPHOptionOn : IPHOptionOff;
      current.buildSubprojects = (*flags & 4) != 0 ? IPHOptionOn : IPHOptionOff;
    }
  }
  return current;
}

void IPHBuildOptionsMgr::set() {
  IPHTrace trace("IPHBuildOptionsMgr::set()", 2, "");
  if (projectIsSet() == 0)
    return;
  IString stored;
  save(stored);
  projectHandle->setOptions(tool, IPHProject::projectScope, stored);
}

void IPHBuildOptionsMgr::save(IString &stored) const {
  IPHTrace trace("IPHBuildOptionsMgr::save(IString&) const", 2, "");
  stored = ownCommand(1);
}

IString IPHBuildOptionsMgr::ownCommand(IPH_BOOLEAN parametersOnly) const {
  return projectIsSet() != 0 ? buildCommand(projectHandle->projectFile(), parametersOnly)
                             : IString();
}

IString IPHBuildOptionsMgr::buildCommand(const IString &project, IPH_BOOLEAN parametersOnly) const {
  IPHTrace trace("IPHBuildOptionsMgr::buildCommand(const IString&,IPH_BOOLEAN) const", 2, "");
  const IPHBuildOptions &o = current;
  IString command = parametersOnly ? "" : "qtrwbld1 ";
  command += "/project " + quoted(project.data()) + " ";
  command += "/toolName " + quoted(tool.data());
  command += onOff(o.useParentOptions, "useParentOptions");
  command += onOff(o.passOptionsToSubprojects, "passOptionsToSubprojects");
  for (uint16_t i = 0; i < o.actionCount; ++i)
    command += " /action " + quoted(o.actions[i]);
  command += onOff(o.genMakeFile, "genMakeFile");
  command += onOff(o.genForce, "genForce");
  command += onOff(o.genDepFile, "genDepFile");
  if (o.genDepFile == IPHOptionOn && o.depFileExtension != nullptr)
    command += " " + quoted(o.depFileExtension);
  if (o.genScript != nullptr)
    command += " /genScript " + quoted(o.genScript);
  if (o.makeCommand != nullptr)
    command += " /make " + quoted(o.makeCommand);
  command += onOff(o.buildSubprojects, "buildSubprojects");
  command += onOff(o.lockProjects, "lockProjects");
  command += onOff(o.checkTargets, "checkTargets");
  command += onOff(o.prompt, "prompt");
  command += onOff(o.display, "display");
  trace.write(command);
  return command;
}

void IPHBuildOptionsMgr::parseOptions(int count, char **vector, IString &project, IString &toolName,
                                      IPHBuildOptions &options, IPH_BOOLEAN &help) {
  IPHTrace trace("IPHBuildOptionsMgr::parseOptions(IPH_INT,IPH_PCHAR*,IString&,IString&,"
                 "IPHBuildOptions&,IPH_BOOLEAN&)",
                 2, "");
  IPHCommandParser parser(count, vector);
  parseThis(parser, project, toolName, options, help);
}

void IPHBuildOptionsMgr::parseOptions(const IString &command, IString &project, IString &toolName,
                                      IPHBuildOptions &options, IPH_BOOLEAN &help) {
  IPHTrace trace("IPHBuildOptionsMgr::parseOptions(const IString&,IString&,IString&,"
                 "IPHBuildOptions&,IPH_BOOLEAN&)",
                 2, "");
  // A stored text may end with a zero character.
  IPHCommandParser parser(IString(command.data()));
  parseThis(parser, project, toolName, options, help);
}

void IPHBuildOptionsMgr::parseThis(IPHCommandParser &parser, IString &project, IString &toolName,
                                   IPHBuildOptions &options, IPH_BOOLEAN &help) {
  IPHTrace trace("IPHBuildOptionsMgr::parseThis(IPHCommandParser&,IString&,IString&,"
                 "IPHBuildOptions&,IPH_BOOLEAN&)",
                 2, "");
  // The local record points into the parser's words; only its array is ours.
  IPHBuildOptions local = null();
  char *projectWord = nullptr;
  char *toolWord = nullptr;
  project = "";
  toolName = "";
  options = null();
  help = 0;
  try {
    parseOptionWords(
        parser,
        [&] {
          return parser.optionAndParameter("/project", 5, projectWord) ||
                 parser.optionAndParameter("/toolName", 2, toolWord) ||
                 parser.option("/useParentOptions", 2, local.useParentOptions) ||
                 parser.option("/passOptionsToSubprojects", 3, local.passOptionsToSubprojects) ||
                 parser.optionAndParameterSet("/action", 2, local.actionCount, local.actions) ||
                 parser.option("/genMakeFile", 5, local.genMakeFile) ||
                 parser.option("/genForce", 5, local.genForce) ||
                 parser.optionOrParameter("/genDepFile", 5, local.genDepFile,
                                          local.depFileExtension) ||
                 parser.optionAndParameter("/genScript", 5, local.genScript) ||
                 parser.optionAndParameter("/make", 2, local.makeCommand) ||
                 parser.option("/buildSubprojects", 2, local.buildSubprojects) ||
                 parser.option("/lockProjects", 2, local.lockProjects) ||
                 parser.option("/checkTargets", 2, local.checkTargets) ||
                 parser.option("/prompt", 5, local.prompt) ||
                 parser.option("/display", 2, local.display);
        },
        help);
    if (projectWord != nullptr)
      project = qualifiedProjectName(projectWord);
    if (toolWord != nullptr)
      toolName = toolWord;
    options = copyOptions(local);
  } catch (...) {
    std::free(local.actions);
    throw;
  }
  std::free(local.actions);
}

IPHBuildOptions IPHBuildOptionsMgr::uncompress(IString stored) const {
  IPHTrace trace("IPHBuildOptionsMgr::uncompress(IString) const", 2, "");
  IString project, toolName;
  IPH_BOOLEAN help = 0;
  IPHBuildOptions result = null();
  parseOptions(stored, project, toolName, result, help);
  return result;
}

void IPHBuildOptionsMgr::plus(IPHBuildOptions &target, const IPHBuildOptions &source) {
  IPHTrace trace("IPHBuildOptionsMgr::plus(IPHBuildOptions&,const IPHBuildOptions&)", 2, "");
  for (auto field : switches)
    if (target.*field == IPHOptionNotGiven)
      target.*field = source.*field;
  for (auto field : texts)
    if (target.*field == nullptr)
      target.*field = duplicate(source.*field);
  if (target.actionCount == 0) {
    std::free(target.actions);
    target.actions = nullptr;
    copyActions(target, source.actionCount, source.actions, false);
  }
}

IPHBuildOptionsMgr &IPHBuildOptionsMgr::operator+=(const IPHBuildOptionsMgr &other) {
  IPHTrace trace("IPHBuildOptionsMgr::operator+=(const IPHBuildOptionsMgr&)", 2, "");
  plus(current, other.current);
  return *this;
}

bool IPHBuildOptionsMgr::optionsAllSet() const {
  IPHTrace trace("IPHBuildOptionsMgr::optionsAllSet() const", 2, "");
  for (auto field : switches)
    if (current.*field != IPHOptionOn && current.*field != IPHOptionOff)
      return false;
  for (auto field : texts)
    if (current.*field == nullptr)
      return false;
  return true;
}

IPHBuildOptions IPHBuildOptionsMgr::copyOptions(const IPHBuildOptions &source) {
  IPHTrace trace("IPHBuildOptionsMgr::copyOptions(const IPHBuildOptions&)", 2, "");
  IPHBuildOptions copy = source;
  copy.actionCount = 0;
  copy.actions = nullptr;
  for (auto field : texts)
    copy.*field = nullptr;
  try {
    for (auto field : texts)
      copy.*field = duplicate(source.*field);
    copyActions(copy, source.actionCount, source.actions, true);
  } catch (...) {
    freeOptions(copy);
    throw;
  }
  return copy;
}

void IPHBuildOptionsMgr::freeOptions(IPHBuildOptions &options) {
  IPHTrace trace("IPHBuildOptionsMgr::freeOptions(IPHBuildOptions&)", 2, "");
  for (auto field : texts) {
    std::free(options.*field);
    options.*field = nullptr;
  }
  for (uint16_t i = 0; i < options.actionCount && options.actions != nullptr; ++i)
    std::free(options.actions[i]);
  std::free(options.actions);
  options.actions = nullptr;
  options.actionCount = 0;
}

IPHProject::Ptr IPHBuildOptionsMgr::project() const {
  IPHTrace trace("IPHBuildOptionsMgr::project()", 2, "");
  if (projectIsSet() == 0)
    ITHROW(IPHError(IPHMessageText(12055).data(), 0));
  return projectHandle;
}

void IPHBuildOptionsMgr::resetToDefaults() {
  IPHBuildOptions fresh = copyOptions(defaults());
  freeOptions(current);
  current = fresh;
}
