// The converter program: arguments in, exit status out.
#pragma once

#include <iosfwd>

namespace zrccnv {

// Runs one conversion; the result is the exit status (-1 usage, -2 bad
// parameters, -3 file error, 1 conversion failed, 0 success).
int runProgram(int argc, const char *const *argv, std::istream &in, std::ostream &out,
               std::ostream &err);

} // namespace zrccnv
