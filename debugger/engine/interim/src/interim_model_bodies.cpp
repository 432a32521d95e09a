// Least bodies of the model objects that other parts of the engine
// complete: no storage monitor.
#include "engine_model_factories.hpp"

#include "epdc_breakpoint.hpp"
#include "epdc_module.hpp"
#include "epdc_monitor_table.hpp"
#include "epdc_part.hpp"
#include "epdc_storage.hpp"
#include "step_filters.hpp"

std::unique_ptr<EPDC_Storage> make_epdc_storage(EPDC_Model *, uint32_t) { return nullptr; }
