// Which language resource library and solution library the project tools use.
#include "ph_dynamic_resource_libraries.hpp"

#include <iph_icons.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iphtrace.hpp>
#include <orxwenv.h>

namespace {
// Splits a setting of the form solution;language and loads one library for each half. The
// constructor and setSolutionSupport both end in initDLLs, which can first take overrides from the
// current project's solution, then replaces the solution library and its entry points, and
// replaces the language library last. A failed load is traced and leaves a null pointer or the
// default library behind instead of an exception, so callers learn the outcome from the object's
// query methods.
constexpr const char *kComponent = "IPHCSTNF";

IString quoted(const IString &text) { return "\"" + text + "\""; }

void traceUnknown(const char *scope, const char *line, const char *context = nullptr) {
  IPHTrace trace(scope, 1, kComponent);
  trace.write(line);
  if (context != nullptr)
    trace.write(context);
}
} // namespace

PhDynamicResourceLibraries::PhDynamicResourceLibraries() {
  IPHTrace trace("PhDynamicResourceLibraries::PhDynamicResourceLibraries()", 3, kComponent);
  const char *value = readenv("SOLUTION_LANG_SUPPORT", "Plexhall");
  const IString solution = value != nullptr ? IString(value) : IString();
  trace.write("Retrieved the environment string=> " + quoted(solution));
  initDLLs(solution, false);
}

PhDynamicResourceLibraries::~PhDynamicResourceLibraries() {
  const char *scope = "PhDynamicResourceLibraries::~PhDynamicResourceLibraries()";
  IPHTrace trace(scope, 1, kComponent);
  try {
    solutionLibrary_.reset();
    languageLibrary_.reset();
  } catch (const IException &exception) {
    trace.write("Program exception occured.").write(exception);
  } catch (...) {
    traceUnknown(scope, "Received an unknown exception.");
  }
}

void PhDynamicResourceLibraries::setSolutionSupport(char *solution, bool loadSettings) {
  IPHTrace trace("PhDynamicResourceLibraries::setSolutionSupport(char*,::Boolean)", 3, kComponent);
  // A null pointer is treated as an empty setting: the loaded solution library then stays, unless
  // a configured options DLL names another, and the language becomes ENG.
  initDLLs(IString(solution != nullptr ? solution : ""), loadSettings);
}

void PhDynamicResourceLibraries::initDLLs(IString solution, bool loadSettings) {
  IPHTrace trace("PhDynamicResourceLibraries::initDLLs(IString,::Boolean)", 3, kComponent);
  // IString positions start at 1 and 0 means not found. "ABC;DEU" gives position 4, so the
  // solution is "ABC" and the language "DEU"; plain "ABC" leaves the language empty.
  const unsigned semicolon = solution.indexOf(';');
  IString solutionPart = semicolon == 0 ? solution : solution.subString(1, semicolon - 1);
  IString language = semicolon == 0 ? IString() : solution.subString(semicolon + 1);
  if (language.isEmpty())
    language = "ENG";
  // This has to come before the names are settled, because it fills resourcePrefix_ and
  // optionsDll_, which both feed into them.
  if (loadSettings)
    loadCorvaneCfg();
  const IString languageName =
      (resourcePrefix_.isEmpty() ? IString("orxwt") : resourcePrefix_) + language;
  // A configured options DLL wins over the solution named in the setting. One read by an earlier
  // call still counts here when loadSettings is false.
  if (!optionsDll_.isEmpty())
    solutionPart = optionsDll_;
  if (!solutionPart.isEmpty()) {
    trace.write("Trying to load solution DLL => " + quoted(solutionPart));
    // The entry points are addresses inside the library released here, so they are cleared with it
    // and isBuildKenningEnabled cannot report entries of a library that is gone.
    solutionLibrary_.reset();
    showEntry_ = nullptr;
    optionsEntry_ = nullptr;
    if (solutionPart == "NULL")
      trace.write("Setting Build kenning entry points to NULL");
    else
      loadSolutionLibrary(solutionPart);
    productInfoEntry_ = nullptr;
  }
  trace.write("Trying to load language resource DLL => " + quoted(languageName));
  languageLibrary_.reset();
  loadLanguageLibrary(languageName);
}

void PhDynamicResourceLibraries::loadSolutionLibrary(const IString &name) {
  const char *scope = "PhDynamicResourceLibraries::initDLLs(IString,::Boolean)";
  try {
    solutionLibrary_ = std::make_unique<IDynamicLinkLibrary>(name.data());
  } catch (...) {
    // Both entry points are already null here, since initDLLs clears them before calling.
    traceUnknown(scope, ("Cannot load solution DLL => " + quoted(name)).data());
    return;
  }
  // A library without both entries stays loaded, with BuildKenning off.
  try {
    // The exports must have the signatures of ShowEntry and OptionsEntry, as the casts alone give
    // them their types.
    showEntry_ = reinterpret_cast<ShowEntry>(solutionLibrary_->procAddress("showBuildKenning"));
    optionsEntry_ = reinterpret_cast<OptionsEntry>(
        solutionLibrary_->procAddress("getBuildKenningBuildOptions"));
  } catch (const IException &exception) {
    IPHTrace trace(scope, 3, kComponent);
    trace.write("Program exception occured.");
    trace.write("Build kenning entry points missing in solution DLL");
    trace.write(exception);
    // The first lookup may have succeeded before the second threw, so both are cleared and the
    // pair is either complete or absent.
    showEntry_ = nullptr;
    optionsEntry_ = nullptr;
  } catch (...) {
    traceUnknown(scope, "Received an unknown exception.",
                 "Build kenning entry points missing in solution DLL");
    showEntry_ = nullptr;
    optionsEntry_ = nullptr;
  }
}

void PhDynamicResourceLibraries::loadLanguageLibrary(const IString &name) {
  const char *scope = "PhDynamicResourceLibraries::initDLLs(IString,::Boolean)";
  try {
    // The inner try answers a failed load with the default library. The outer one catches what is
    // left: the rethrow, a default that fails too, and exceptions that are not IException.
    try {
      languageLibrary_ = std::make_unique<IDynamicLinkLibrary>(name.data());
    } catch (const IException &exception) {
      IPHTrace trace(scope, 3, kComponent);
      trace.write("Program exception occured.").write(exception);
      trace.write("Cannot load language resource DLL => " + quoted(name));
      // Loading the default again after it has just failed would gain nothing. A failing
      // "orxwtDEU", in contrast, goes on to try "orxwtENG".
      if (name == "orxwtENG")
        throw;
      trace.write("Trying to load default language resource DLL => " + quoted("orxwtENG"));
      languageLibrary_ = std::make_unique<IDynamicLinkLibrary>("orxwtENG");
    }
  } catch (...) {
    traceUnknown(scope, "Received an unknown exception.");
    // With no library held, languageString answers with empty strings.
    languageLibrary_.reset();
  }
}

void PhDynamicResourceLibraries::loadCorvaneCfg() {
  const char *scope = "PhDynamicResourceLibraries::loadCorvaneCfg()";
  IPHTrace trace(scope, 3, kComponent);
  try {
    const char *value = readenv("IPH.PROJECT", nullptr);
    // This early return and the next leave the settings from a previous call as they were; they
    // are not reset to empty.
    if (value == nullptr || *value == '\0')
      return;
    IPHProject::Ptr project = IPHProject::find(IString(value));
    if (!project || project->solution() == nullptr ||
        project->solution()->corvaneConfig() == nullptr)
      return;
    const IPHCorvaneConfig &config = *project->solution()->corvaneConfig();
    resourcePrefix_ = config.resourcePrefix();
    helpPath_ = config.helpPath();
    helpName_ = config.helpName();
    ndxFiles_ = config.ndxFiles();
    optionsDll_ = config.buildKenningOptionsDll();
  } catch (const IException &exception) {
    trace.write("Program exception occured.").write(exception);
  } catch (...) {
    traceUnknown(scope, "Received an unknown exception.");
  }
}

IString PhDynamicResourceLibraries::languageString(unsigned long id) const {
  if (languageLibrary_ == nullptr)
    return IString();
  try {
    return languageLibrary_->loadString(id);
  } catch (const IException &) {
    return IString();
  }
}
