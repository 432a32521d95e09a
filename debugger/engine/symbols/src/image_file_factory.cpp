#include "images/image_file_factory.hpp"

#include "host/cul_os_services.hpp"
#include "images/module_image.hpp"
#include "images/pe_image_file.hpp"

Image_File_Factory::Image_File_Factory(const IString &search_path, CUL_OS_Services *os_services,
                                       const Language_Handler_List *handlers)
    : Image_Loader(search_path, os_services), handlers_(handlers) {}

Image_File_Factory::~Image_File_Factory() = default;

Image_File *Image_File_Factory::make_file(const IString &name, std::FILE *stream) {
  return std::make_unique<PE_Image_File>(name, stream, IString(), os_services(), handlers_)
      .release();
}

IString &Image_File_Factory::find_image_file(IString &result, const IString &name) {
  result = IString();
  if (os_services() != nullptr)
    os_services()->search_file(result, name, search_path());
  return result;
}

void *Image_File_Factory::load_image(const IString &name) {
  IString found;
  find_image_file(found, name);
  return make_file(found.isEmpty() ? name : found, nullptr);
}

bool Image_File_Factory::has_module_image(const IString &name) {
  std::unique_ptr<Image_File> file = make_owned_file(name, nullptr);
  return file->module_image() != nullptr;
}
