// A project whose solution knows PL/I sources and objects, and source lists.
#pragma once

#include "project_files.h"

#include <iph_plain_exports.hpp>

#include <cstdlib>
#include <string>
#include <vector>

struct PliProject {
  ProjectFixture fixture;
  PliProject() {
    writeBytes(fixture.dir + "/Config/proj.slx",
               sectionKeyText(minimalSolution({{"Types::PLI", {{"mask", "*.pli"}}},
                                               {"Types::OBJ", {{"mask", "*.obj"}}},
                                               {"Types::Any", {{"mask", "*"}}}})));
  }
  char *name() { return fixture.project.data(); }
};

// A source list of NAMES (null for an entry without a name), each with STATUS.
struct Sources {
  std::vector<unsigned char> bytes;
  LIST_OF_SOURCE *list;
  Sources(std::vector<const char *> names, uint32_t status = 0) {
    bytes.resize(sizeof(LIST_OF_SOURCE) + names.size() * sizeof(LIST_OF_SOURCE_ENTRY));
    list = reinterpret_cast<LIST_OF_SOURCE *>(bytes.data());
    list->count = static_cast<uint32_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i)
      list->entry[i] = {status, names[i]};
  }
  uint32_t status(size_t i) const { return list->entry[i].valid; }
};

// A target list with BUFFER bytes of names area, allocated as the project manager does.
inline LIST_OF_TARGET *targetList(IPH_ULONG buffer) {
  auto *list = static_cast<LIST_OF_TARGET *>(std::calloc(1, buffer + 9));
  list->ulBufferSize = buffer;
  return list;
}
