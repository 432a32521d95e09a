#include "host/image_loader.hpp"

#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"

void *Image_Loader::evaluator_services() {
  if (evaluator_services_ != nullptr || os_services_ == nullptr)
    return evaluator_services_;
  if (Engine_Host_Services *host = os_services_->host_services())
    evaluator_services_ = host->evaluator_services();
  return evaluator_services_;
}
