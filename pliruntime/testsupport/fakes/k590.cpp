// A stand-in of the host sort's interface module for tests: it answers the
// start call as told, collects passed records, hands back records to fetch
// and records each call.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

int32_t g_start_answer = 0;
// Fetching does not remove a record from g_to_fetch. It only moves g_fetched, the index of the
// next one to hand out.
std::vector<std::string> g_passed, g_to_fetch;
size_t g_fetched = 0;
std::string g_trace;

} // namespace

extern "C" {

void _ORXPXASM(const char *program, const int32_t *program_length, const int32_t *eight,
               const int32_t *function, void *a, int32_t *a_length, int32_t *code, const void *,
               const int32_t *b_length, const void *prefix, const int32_t *prefix_length) {
  // The line is built before the switch, so it shows the lengths and the code as the caller
  // brought them, not the answers.
  g_trace += std::to_string(*function) + ":" + std::string(program, *program_length) + "," +
             std::to_string(*eight) + "," + std::to_string(*a_length) + "," +
             std::to_string(*b_length) + "," + std::to_string(*code) + "," +
             (prefix != nullptr ? std::to_string(*prefix_length) : "none") + "\n";
  switch (*function) {
  case 1:
    *code = g_start_answer;
    return;
  case 2:
    // Function 2 serves both directions, and queued records decide which. A test that wants passed
    // records collected must queue none.
    if (!g_to_fetch.empty() || g_fetched > 0) {
      // Fetch the next sorted record.
      if (g_fetched == g_to_fetch.size()) {
        *code = 1;
        return;
      }
      const std::string &r = g_to_fetch[g_fetched++];
      // The copy goes by the record's own size, so the caller's area must hold the longest queued
      // record.
      std::memcpy(a, r.data(), r.size());
      *a_length = static_cast<int32_t>(r.size());
      *code = 0;
      return;
    }
    g_passed.emplace_back(static_cast<const char *>(a), static_cast<size_t>(*a_length));
    *code = 0;
    return;
  default:
    *code = 1;
    return;
  }
}

void fakeHostSortReset(int32_t start_answer) {
  g_start_answer = start_answer;
  g_passed.clear();
  g_to_fetch.clear();
  g_fetched = 0;
  g_trace.clear();
}
void fakeHostSortToFetch(const char *record) { g_to_fetch.emplace_back(record); }
const char *fakeHostSortTrace() { return g_trace.c_str(); }
// Returns the record's length and adds no terminator to out. An index past the end gives 0, as
// does an empty record.
size_t fakeHostSortPassed(size_t i, char *out) {
  if (i >= g_passed.size())
    return 0;
  std::memcpy(out, g_passed[i].data(), g_passed[i].size());
  return g_passed[i].size();
}
}
