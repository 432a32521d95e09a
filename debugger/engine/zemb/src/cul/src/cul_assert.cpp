/*
 * Passes assertion texts to one process-wide reporter, held atomically so it can be swapped while
 * other threads report.
 */
#include "cul/cul_assert.hpp"

#include <atomic>
#include <cstdio>

namespace {

void report_to_stderr(const char *text) { std::fprintf(stderr, "%s\n", text); }

std::atomic<CUL_Assert_Reporter> current_reporter{report_to_stderr};

} // namespace

void cul_assert_failed(const char *text) { current_reporter.load()(text); }

CUL_Assert_Reporter cul_set_assert_reporter(CUL_Assert_Reporter reporter) {
  // Null is replaced before storing, so cul_assert_failed always has a function to call.
  return current_reporter.exchange(reporter ? reporter : report_to_stderr);
}
