// cg_cc_cache CACHE_DIR [--preprocessed] COMPILER ARGS...
// Runs the compile of one C source to one object (see compile_cached), or
// writes the object a compile of the same kept in CACHE_DIR. What the
// compiler printed goes to standard error; the exit status is its own.
#include "cgtest/object_cache.h"

#include <cstdio>
#include <cstring>

namespace {
const char usage[] = "usage: cg_cc_cache CACHE_DIR [--preprocessed] COMPILER ARGS...\n";
}

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  // The cache folder comes first: a word that starts with "-" there is an option it lacks.
  if (argc > 1 && argv[1][0] == '-') {
    std::fprintf(stderr, "cg_cc_cache: unknown option %s\n", argv[1]);
    std::fputs(usage, stderr);
    return 2;
  }
  int first = 2;
  cgtest::CacheKey key = cgtest::CacheKey::source;
  if (argc > 2 && std::strcmp(argv[2], "--preprocessed") == 0) {
    key = cgtest::CacheKey::preprocessed;
    ++first;
  }
  if (argc <= first) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::vector<std::string> command(argv + first, argv + argc);
  cgtest::RunResult r = cgtest::compile_cached(argv[1], key, command, ".", 600);
  std::fwrite(r.out.data(), 1, r.out.size(), stderr);
  return r.exit_code;
}
