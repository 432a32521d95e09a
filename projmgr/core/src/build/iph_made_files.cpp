// The objects of a deleted source, known from the last build's makefile records.
#include "iph_made_files.hpp"

#include "iph_project_file.hpp"
#include "makefile_inputs.hpp"

#include <iphtrace.hpp>

#include <algorithm>
#include <cstdio>

std::vector<std::string> IphRemoveMadeFrom(const IString &projectFile, const IString &source) {
  IPHTrace trace("IphRemoveMadeFrom(const IString&,const IString&)", 3, "IPHMadeFiles");
  std::vector<std::string> removed;
  try {
    IPHProjectFile project(projectFile);
    const std::string records =
        makefile_inputs::recordsIn(makefile_inputs::recordFilePath(project));
    std::string name = source.str();
    std::replace(name.begin(), name.end(), '\\', '/');
    for (const auto &[target, inputs] :
         makefile_inputs::dependenciesOf(records, project.home().str())) {
      if (inputs.size() != 1 || inputs.front() != name)
        continue;
      for (const std::string &file : {target, target + ".d"})
        if (std::remove(file.c_str()) == 0)
          removed.push_back(file);
    }
  } catch (const IException &error) {
    trace.write(error.text() != nullptr ? error.text() : "");
  }
  return removed;
}
