// Menu and tool-bar configurations of a solution, made by the window side.
#pragma once

#include <istring.hpp>

#include <fstream>
#include <vector>

class IPHSolutionConfig;
class IPHTool;

class IPHToolBarCfg {
public:
  virtual ~IPHToolBarCfg() = default;
};

class IPHOptionMenuCfg {
public:
  virtual ~IPHOptionMenuCfg() = default;
};

class IPHProjectMenuCfg {
public:
  virtual ~IPHProjectMenuCfg() = default;
  // Removes the first entry of the action NAME.
  virtual void delTool(const IString &name) = 0;
};

// The caller keeps what these return.
IPHToolBarCfg *iphCreateToolBarCfg(IPHSolutionConfig &solution);
IPHOptionMenuCfg *iphCreateOptionMenuCfg(IPHSolutionConfig &solution);
IPHProjectMenuCfg *iphCreateProjectMenuCfg(IPHSolutionConfig &solution);

// The second project menu: project-menu actions, then the Corvane file actions.
class IPHCorvaneMenuCfg {
public:
  // Reads the menu sections of SOLUTION's file.
  explicit IPHCorvaneMenuCfg(IPHSolutionConfig *solution);
  IPHCorvaneMenuCfg(const IPHCorvaneMenuCfg &) = default;
  virtual ~IPHCorvaneMenuCfg() = default;

  // Removes every entry of the action NAME.
  void delTool(const IString &name);
  const std::vector<IPHTool *> &entries() const { return entries_; }
  IPHSolutionConfig *solution() const { return solution_; }

private:
  IPHSolutionConfig *solution_;
  std::vector<IPHTool *> entries_;
};

std::ofstream &writeConfig(std::ofstream &out, const IPHCorvaneMenuCfg &menu);
