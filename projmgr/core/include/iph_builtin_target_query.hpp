// The target query of an action without an options library, and the
// dependency scan of resource scripts.
#pragma once

#include "iph_plain_exports.hpp"

#include <istring.hpp>

class IPHFileTool;
class IPHProject;

// Selects the sources TOOL takes, and answers its command line, targets and,
// for the resource compiler, dependencies and search path (for C sources of a
// compiler that tells no headers, the files their includes name) in one block that
// *CMDLINE points to (freed with IphFreeMemory). OPTIONS points to the stored
// parameter text (null or empty: the action's own). 0, or 31 on failure.
IPH_ULONG iphBuiltinTargetQuery(const IPHProject &project, const IPHFileTool &tool,
                                const char *options, IPH_PSZ *cmdLine, IPH_PSZ *searchPath,
                                LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
                                LIST_OF_DEPEND **depends);

// Appends to TEXT, one per line, the files the resource script PATH includes
// (in quotes, each scanned once) and the files its resources name.
void ioptBrcc32BuildDependencyList(const IString &path, IString &text);
