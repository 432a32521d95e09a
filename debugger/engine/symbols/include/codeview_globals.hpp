// The image-wide subsections of CodeView debug data.
#pragma once

#include "file_region.hpp"

#include <memory>

struct CodeView_Globals {
  std::unique_ptr<File_Region> global_publics;
  std::unique_ptr<File_Region> global_symbols;
  std::unique_ptr<File_Region> global_types;
};
