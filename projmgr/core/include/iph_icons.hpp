// Icon categories of a solution and the Corvane block.
#pragma once

#include "iph_types.hpp"

#include <ihandle.hpp>

#include <fstream>
#include <memory>
#include <vector>

class IDynamicLinkLibrary;

class IPHIcon : public IPHType {
public:
  IPHIcon(IPHSolutionConfig *solution, const IString &name, const IString &masks,
          unsigned long actionCount, unsigned long iconId)
      : IPHType(solution, name, masks, actionCount), iconId_(static_cast<IPH_ULONG>(iconId)) {}
  IPHIcon(const IPHIcon &) = default;
  ~IPHIcon() = default;
  IPH_ULONG iconId() const { return iconId_; }

private:
  IPH_ULONG iconId_;
};

class IPHIcons {
public:
  // Reads IconsControl::Data; SOLUTION's file must be open.
  explicit IPHIcons(IPHSolutionConfig &solution);
  // Copies the categories; the copy loads its own resource library.
  IPHIcons(const IPHIcons &other);
  IPHIcons &operator=(const IPHIcons &) = delete;
  ~IPHIcons();

  void load(const IString &section);
  // The icon of FILE's first matching category, else the default icon; empty
  // when the library holds neither. Loads the resource library on first use
  // (IAccessError when it cannot).
  IPointerHandle matchIcon(const IPHFile &file);
  void loadResourceDLL(const IString &name);

  const std::vector<IPHIcon> &categories() const { return categories_; }
  const IString &resourceDll() const { return resourceDll_; }
  IPH_ULONG defaultIconId() const { return defaultIconId_; }
  IPH_ULONG actionCount() const { return actionCount_; }

private:
  IPHSolutionConfig &solution_;
  std::unique_ptr<IDynamicLinkLibrary> resourceLibrary_;
  std::vector<IPHIcon> categories_;
  IString resourceDll_;
  IPH_ULONG defaultIconId_ = 0;
  IPH_ULONG actionCount_ = 0;
};

class IPHCorvaneConfig {
public:
  // Reads the CorvaneConfig:: sections; SOLUTION's file must be open.
  explicit IPHCorvaneConfig(IPHSolutionConfig &solution);

  // Expands the first %NAME% of VALUE from the environment library.
  static IString expandEnvVar(IString value);

  IPHSolutionConfig &solution() const { return solution_; }
  const IString &resourcePrefix() const { return resourcePrefix_; }
  const IString &helpPath() const { return helpPath_; }
  const IString &helpPathAsRead() const { return helpPathAsRead_; }
  const IString &helpName() const { return helpName_; }
  const IString &ndxFiles() const { return ndxFiles_; }
  const IString &buildKenningOptionsDll() const { return buildKenningOptionsDll_; }

private:
  IPHSolutionConfig &solution_;
  IString resourcePrefix_;
  IString helpPath_;
  IString helpPathAsRead_;
  IString helpName_;
  IString ndxFiles_;
  IString buildKenningOptionsDll_;
};

std::ofstream &writeConfig(std::ofstream &out, const IPHCorvaneConfig &config);
