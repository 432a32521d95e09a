#include "image_loader.hpp"

#include "cul_os_services.hpp"
#include "engine_host_services.hpp"

Image_Loader::Image_Loader(const IString &search_path,
                           CUL_OS_Services *os_services)
    : search_path_(search_path), os_services_(os_services) {}

Image_Loader::~Image_Loader() = default;

void *Image_Loader::evaluator_services() {
  if (evaluator_services_ != nullptr || os_services_ == nullptr)
    return evaluator_services_;
  if (Engine_Host_Services *host = os_services_->host_services())
    evaluator_services_ = host->evaluator_services();
  return evaluator_services_;
}

bool Image_Loader::has_module_image(const IString &) { return false; }

Image_File *Image_Loader::make_file(const IString &, std::FILE *) { return nullptr; }
