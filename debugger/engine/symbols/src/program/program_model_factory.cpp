// The engine's program model, made at connect time.
#include "host/engine_host_factories.hpp"
#include "program/program_model.hpp"

std::unique_ptr<Program_Model_Root> make_program_model_root(Engine_Host_Services *host,
                                                            Request_Queue *queue) {
  return std::make_unique<Program_Model>(host, queue);
}
