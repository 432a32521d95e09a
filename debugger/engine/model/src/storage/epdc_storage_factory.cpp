/*
 * Builds a storage monitor that owns its own service object, which in turn is given the model to
 * work with.
 */
#include "model/program/engine_model_factories.hpp"

#include "model/storage/memory_storage_monitor.hpp"
#include "model/storage/model_storage_services.hpp"

std::unique_ptr<EPDC_Storage> make_epdc_storage(EPDC_Model *model, uint32_t identifier) {
  return std::make_unique<Memory_Storage_Monitor>(identifier,
                                                  std::make_unique<Model_Storage_Services>(model));
}
