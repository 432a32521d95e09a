// The solution files the installation holds: those along the solutions'
// search path (CONFIG_PATH), each with the name and the description it gives.
#pragma once

#include <string>
#include <vector>

struct InstalledSolution {
  std::string file;        // the solution file's name, without its folder
  std::string name;        // the name of its Info section; the file's when it has none
  std::string description; // its leading comment lines, joined
};

// The solution files of the ";"-separated folders of SEARCHPATH, in the order of the folders
// and, within one, of their names; a name met again in a later folder is the earlier one's, as
// the project manager finds a solution file. Names in EXCLUDED (any case) are left out.
std::vector<InstalledSolution> installedSolutions(const std::string &searchPath,
                                                  const std::vector<std::string> &excluded);
