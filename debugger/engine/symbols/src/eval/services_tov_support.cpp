// The process-wide state of the TOV object-model evaluator.
#include "cul/cul_list.hpp"
#include "eval/tov_evaluator.hpp"
#include "eval/tov_evaluator_support.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Tov_State {
  TovEvaluator *object = nullptr;
  Tov_Create_Entry create = nullptr;
  uint16_t loaded = 0;
  uint16_t attempted = 0;
};

Tov_State state;
// The one-time check and the release never overlap.
std::mutex state_lock;

constexpr uint8_t tov_language = 8;
// The object model's run time: without all of it no debuggee uses it.
constexpr const char *run_time_libraries[] = {"TOVDBG", "TOV", "TOVTC", "TOVIR"};

// The evaluator library names of the TOV language; empty without a host.
std::vector<IString> evaluator_library_names(CUL_OS_Services *services) {
  std::vector<IString> names;
  Engine_Host_Services *host = services->host_services();
  if (host == nullptr)
    return names;
  CUL_Pointer_List<IString> list;
  host->evaluator_suffix_for_language(list, tov_language);
  // The host hands the texts over.
  for (uint32_t i = 0; i < list.count(); ++i) {
    std::unique_ptr<IString> name(list.at(i));
    if (name != nullptr)
      names.push_back(*name);
  }
  return names;
}

bool run_time_present(CUL_OS_Services *services) {
  for (const char *library : run_time_libraries) {
    IString found;
    if (services->find_library(found, IString(library)).isEmpty())
      return false;
  }
  return true;
}

uint16_t fail() {
  state.object = nullptr;
  state.loaded = 0;
  state.attempted = 1;
  return 0;
}

} // namespace

uint16_t TOV_Evaluator_Support::initialise(CUL_OS_Services *services, const IString &search_path) {
  std::lock_guard<std::mutex> guard(state_lock);
  if (state.loaded != 0 || state.attempted != 0)
    return state.loaded != 0 && state.attempted != 0 ? 1 : 0;
  if (services == nullptr)
    return fail();
  const std::vector<IString> names = evaluator_library_names(services);
  if (names.empty() || !run_time_present(services))
    return fail();
  // A library once loaded stays with the services, even when it is not used.
  void *library = services->load_library(names.front(), search_path);
  if (library == nullptr)
    return fail();
  auto create =
      reinterpret_cast<Tov_Create_Entry>(services->find_entry_point(library, IString("create")));
  if (create == nullptr)
    return fail();
  TovEvaluator *object = nullptr;
  if (create(0, services, &object) == 0 || object == nullptr)
    return fail();
  state.create = create;
  state.object = object;
  state.loaded = 1;
  state.attempted = 1;
  return 1;
}

TovEvaluator *TOV_Evaluator_Support::evaluator() { return state.object; }

void TOV_Evaluator_Support::release() {
  std::lock_guard<std::mutex> guard(state_lock);
  if (state.attempted != 0 && state.loaded != 0 && state.create != nullptr)
    state.create(1, nullptr, &state.object);
  state = Tov_State();
}

void TOV_Evaluator_Support::release_types() {
  if (state.object != nullptr)
    state.object->releaseTypes();
}
