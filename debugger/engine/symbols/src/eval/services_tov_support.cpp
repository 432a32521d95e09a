// The process-wide state of the TOV object-model evaluator.
#include "cul_os_services.hpp"
#include "evaluator_manager.hpp"
#include "services_routines.hpp"
#include "tov_evaluator.hpp"
#include "tov_evaluator_support.hpp"

namespace {

struct Tov_State {
  TovEvaluator *object = nullptr;
  Tov_Create_Entry create = nullptr;
  uint16_t loaded = 0;
  uint16_t attempted = 0;
};

Tov_State state;

} // namespace

uint16_t TOV_Evaluator_Support::initialise(CUL_OS_Services *services, const IString &search_path) {
  if (state.loaded != 0 || state.attempted != 0)
    return state.loaded != 0 && state.object != nullptr ? 1 : 0;
  state.attempted = 1;
  void *library =
      services == nullptr ? nullptr : services->load_library(IString("ORXDXSM1"), search_path);
  auto create = library == nullptr ? nullptr
                                   : reinterpret_cast<Tov_Create_Entry>(
                                         services->find_entry_point(library, IString("create")));
  Evaluator_Manager *manager = services::owner();
  void *engine_services = manager == nullptr ? nullptr : manager->service_block();
  TovEvaluator *object = nullptr;
  if (create == nullptr || create(0, engine_services, &object) != 0 || object == nullptr) {
    state.object = nullptr;
    state.loaded = 0;
    return 0;
  }
  state.create = create;
  state.object = object;
  state.loaded = 1;
  return 1;
}

TovEvaluator *TOV_Evaluator_Support::evaluator() { return state.object; }

void TOV_Evaluator_Support::release() {
  if (state.attempted != 0 && state.loaded != 0 && state.create != nullptr)
    state.create(1, nullptr, &state.object);
  state = Tov_State();
}

void TOV_Evaluator_Support::release_types() {
  if (state.object != nullptr)
    state.object->releaseTypes();
}
