// Objects of C compiles kept by what they were made from: the sweeps build
// the same C twins and drivers in many test processes, and a build tree's
// tests compile each of them once.
#pragma once

#include "cgtest/run_program.h"

#include <string>
#include <vector>

namespace cgtest {

// What an object is kept under, besides the compiler and the command: the
// source's own text (for a source that includes only system headers), or
// what the preprocessor makes of it (for one that includes files of its own).
enum class CacheKey { source, preprocessed };

// Runs COMMAND in CWD, a compile of one C source to one object ("-c",
// "FILE.c", "-o OBJECT"); the result is what the compiler printed (standard
// output and error). With CACHE_DIR, a compile that succeeded is kept there,
// and one with the same compiler, command and KEY text writes the kept
// object and gives what the compiler printed then, without compiling. A
// command of another shape is run as it is.
RunResult compile_cached(const std::string &cache_dir, CacheKey key,
                         const std::vector<std::string> &command, const std::string &cwd,
                         int timeout_seconds = 60);

// The cache folder of the build tree's tests (ORX_CC_CACHE); empty, so that
// nothing is kept, when it is not set.
std::string cc_cache_dir();

} // namespace cgtest
