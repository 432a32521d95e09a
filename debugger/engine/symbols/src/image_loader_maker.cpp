// The host's image loader is the image-file factory.
#include "host/engine_host_factories.hpp"
#include "images/image_file_factory.hpp"

std::unique_ptr<Image_Loader> make_image_loader(const IString &search_path, CUL_OS_Services *os,
                                                const Language_Handler_List *handlers) {
  return std::make_unique<Image_File_Factory>(search_path, os, handlers);
}
