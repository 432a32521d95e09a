// The process's language resource library and solution library.
#pragma once

#include <idll.hpp>
#include <istring.hpp>

#include <memory>

// Owns the two libraries and keeps the plain addresses looked up in the solution library beside
// them. Those addresses hold only while that library stays loaded, so callers should fetch them
// again after initDLLs or setSolutionSupport rather than store them. Copying is ruled out because
// each library has a single owner.
class PhDynamicResourceLibraries {
public:
  using ShowEntry = void (*)(char *projectFile, void *owner);
  using OptionsEntry = void *(*)(char *projectFile);

  // Reads SOLUTION_LANG_SUPPORT and loads both libraries (without the
  // settings of the current project's solution).
  PhDynamicResourceLibraries();
  PhDynamicResourceLibraries(const PhDynamicResourceLibraries &) = delete;
  PhDynamicResourceLibraries &operator=(const PhDynamicResourceLibraries &) = delete;
  ~PhDynamicResourceLibraries();

  void initDLLs(IString solution, bool loadSettings);
  void setSolutionSupport(char *solution, bool loadSettings);
  // Refreshes the settings strings only; the libraries do not change until initDLLs runs.
  void loadCorvaneCfg();

  bool solutionDLLexist() const { return solutionLibrary_ != nullptr; }
  bool languageDLLexist() const { return languageLibrary_ != nullptr; }
  // The object keeps ownership of the library, and the pointer ends with the next initDLLs that
  // replaces it. It is null when no library is loaded.
  IDynamicLinkLibrary *solutionDLL() const { return solutionLibrary_.get(); }
  IDynamicLinkLibrary *languageDLL() const { return languageLibrary_.get(); }
  // Callers should test this before using either address, since a loaded solution library may lack
  // the entries.
  bool isBuildKenningEnabled() const { return showEntry_ != nullptr && optionsEntry_ != nullptr; }
  bool isProductInfoExist() const { return productInfoEntry_ != nullptr; }
  void *showBuildKenningFnAddress() const { return reinterpret_cast<void *>(showEntry_); }
  void *getBuildKenningBuildOptionsFnAddress() const {
    return reinterpret_cast<void *>(optionsEntry_);
  }
  void *productInfoDialogFnAddress() const { return productInfoEntry_; }

  const IString &resourcePrefix() const { return resourcePrefix_; }
  const IString &helpPath() const { return helpPath_; }
  const IString &helpName() const { return helpName_; }
  const IString &ndxFiles() const { return ndxFiles_; }
  const IString &optionsDll() const { return optionsDll_; }

  // The language library's string ID; empty when there is no library or
  // no such string.
  IString languageString(unsigned long id) const;

private:
  void loadSolutionLibrary(const IString &name);
  void loadLanguageLibrary(const IString &name);

  std::unique_ptr<IDynamicLinkLibrary> languageLibrary_;
  std::unique_ptr<IDynamicLinkLibrary> solutionLibrary_;
  ShowEntry showEntry_ = nullptr;
  OptionsEntry optionsEntry_ = nullptr;
  void *productInfoEntry_ = nullptr;
  // These five strings stay empty until loadCorvaneCfg finds a configuration to copy them from.
  IString resourcePrefix_;
  IString helpPath_;
  IString helpName_;
  IString ndxFiles_;
  IString optionsDll_;
};

// The one object of the process.
PhDynamicResourceLibraries &phResourceLibraries();
