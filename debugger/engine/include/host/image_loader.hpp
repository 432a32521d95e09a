// Base of the module-image loader the host owns. Its virtual operations are
// inline, so the symbol layer's loader needs nothing of the host's library.
#pragma once

#include <istring.hpp>

#include <cstdio>

class CUL_OS_Services;
class Image_File;

class Image_Loader {
public:
  Image_Loader(const IString &search_path, CUL_OS_Services *os_services)
      : search_path_(search_path), os_services_(os_services) {}
  Image_Loader(const Image_Loader &) = delete;
  Image_Loader &operator=(const Image_Loader &) = delete;
  virtual ~Image_Loader() = default;
  // The image object of a module name, or null.
  virtual void *load_image(const IString &name) = 0;
  // The file of an image along the search path; empty when not found.
  virtual IString &find_image_file(IString &result, const IString &name) = 0;
  // Whether the named file (opened afresh, with no stream) is an image with an
  // executable description. None here.
  virtual bool has_module_image(const IString &) { return false; }
  // A new file object for a module, which the caller owns (the class is the
  // symbol layer's, so it is handed over as a plain pointer); none here.
  virtual Image_File *make_file(const IString &, std::FILE *) { return nullptr; }

  // Cached from the host on first use.
  void *evaluator_services();
  const IString &search_path() const { return search_path_; }
  CUL_OS_Services *os_services() const { return os_services_; }

private:
  IString search_path_;
  CUL_OS_Services *os_services_;
  void *evaluator_services_ = nullptr;
};
