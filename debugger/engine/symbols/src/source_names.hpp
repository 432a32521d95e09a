// Source file names as the line tables give them, split for the readers.
#pragma once

#include "readers/debug_records.hpp"

class CUL_OS_Services;

// The file name and its directory through the services (a plain split on the
// last separator without them), every "/" of both turned into "\".
void split_source_name(CUL_OS_Services *os, const IString &name, Source_File &file);
