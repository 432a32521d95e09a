/*
 * Runs the body under handlers that turn exhausted memory or a stream failure into a message and
 * the caller's chosen status; other exceptions pass through.
 */
#include "guarded_main.hpp"

#include <cstdio>
#include <ios>
#include <new>

namespace orx {

int guarded_main(const char *name, int failed, const std::function<int()> &body) {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: not enough memory\n", name);
  } catch (const std::ios_base::failure &failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: a read failed: %s\n", name, failure.code().message().c_str());
  }
  return failed;
}

} // namespace orx
