// The registration point of the project's queries.
#include "query_entries.hpp"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<const IPHQueryEntries *> registeredQueries{nullptr};
constexpr IPH_ULONG requestFailed = 31;

// The registered entry ENTRY, or null.
template <typename Fn> Fn entry(Fn IPHQueryEntries::*member) {
  const IPHQueryEntries *table = registeredQueries.load(std::memory_order_acquire);
  return (table != nullptr ? *table : iphProjectQueryEntries()).*member;
}
} // namespace

void iphRegisterQueryEntries(const IPHQueryEntries *entries) {
  registeredQueries.store(entries, std::memory_order_release);
}

namespace iphqry {
IPH_ULONG masksEqual(const char *project, const char *types1, const char *types2) {
  auto fn = entry(&IPHQueryEntries::masksEqual);
  return fn != nullptr ? fn(project, types1, types2) : requestFailed;
}

IPH_ULONG queryObject(const char *project, const char *types, const char *name, const char *path) {
  auto fn = entry(&IPHQueryEntries::queryObject);
  return fn != nullptr ? fn(project, types, name, path) : requestFailed;
}

IPH_ULONG queryTarget(const char *project, const char *projectFile, const char *action,
                      TOOL_INFO *toolInfo, IPH_ULONG optionSize, void **options,
                      IPH_ULONG cmdLineSize, char **cmdLine, IPH_ULONG searchPathSize,
                      char **searchPath, LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
                      LIST_OF_DEPEND **depends) {
  auto fn = entry(&IPHQueryEntries::queryTarget);
  return fn != nullptr
             ? fn(project, projectFile, action, toolInfo, optionSize, options, cmdLineSize, cmdLine,
                  searchPathSize, searchPath, sources, targets, depends)
             : requestFailed;
}

IPH_ULONG terminate(const char *project, const char *action, TOOL_INFO *toolInfo) {
  auto fn = entry(&IPHQueryEntries::terminate);
  return fn != nullptr ? fn(project, action, toolInfo) : requestFailed;
}

void freeMemory(void *block) {
  auto fn = entry(&IPHQueryEntries::freeMemory);
  if (fn != nullptr)
    fn(block);
  else
    std::free(block);
}

IString fileOptions(const char *project, const char *action) {
  auto fn = entry(&IPHQueryEntries::fileOptions);
  return fn != nullptr ? fn(project, action) : IString();
}

IString sourceDirectories(const char *project) {
  auto fn = entry(&IPHQueryEntries::sourceDirectories);
  return fn != nullptr ? fn(project) : IString();
}

IString target(const char *project) {
  auto fn = entry(&IPHQueryEntries::target);
  return fn != nullptr ? fn(project) : IString();
}

IString targetParameters(const char *project) {
  auto fn = entry(&IPHQueryEntries::targetParameters);
  return fn != nullptr ? fn(project) : IString();
}
} // namespace iphqry
