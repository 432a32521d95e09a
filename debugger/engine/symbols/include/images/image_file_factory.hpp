// The engine host's maker of image files.
#pragma once

#include "host/image_loader.hpp"
#include "images/image_file.hpp"
#include "readers/language_handler.hpp"

#include <cstdio>
#include <memory>

class Image_File_Factory : public Image_Loader {
public:
  Image_File_Factory(const IString &search_path, CUL_OS_Services *os_services,
                     const Language_Handler_List *handlers = nullptr);
  ~Image_File_Factory() override;

  // A new image file the caller owns: the file found along the search path,
  // else the name itself.
  void *load_image(const IString &name) override;
  IString &find_image_file(IString &result, const IString &name) override;
  bool has_module_image(const IString &name) override;
  // A new image file of that name, which the caller owns; a stream handed in
  // is the file's from now on.
  Image_File *make_file(const IString &name, std::FILE *stream) override;
  std::unique_ptr<Image_File> make_owned_file(const IString &name, std::FILE *stream) {
    return std::unique_ptr<Image_File>(make_file(name, stream));
  }

private:
  const Language_Handler_List *handlers_;
};
