// One executable image loaded into a debuggee process, with its sections.
#pragma once

#include "cul_list.hpp"

#include <cstdint>

class Address_Space;
class Image_File;
class Section;

class Module {
public:
  // IMAGE is the host's image object for the module file; not owned.
  Module(Address_Space *address_space, Image_File *image, uint32_t image_flag, uint32_t load_base);
  Module(const Module &) = delete;
  Module &operator=(const Module &) = delete;
  // Deletes the sections.
  virtual ~Module();

  virtual Address_Space *address_space() const { return address_space_; }
  virtual uint32_t load_base() const { return load_base_; }
  virtual uint32_t image_flag() const { return image_flag_; }
  // Owned.
  virtual CUL_Pointer_List<Section> &sections() { return sections_; }
  virtual uint32_t is_kernel() { return 0; }
  virtual uint32_t is_nostep() { return 0; }

  Image_File *image() const { return image_; }
  // 1 when one of the image's units has debug data; asked once.
  uint32_t has_debug_info();
  // Takes the section.
  void add_section(Section *section);

private:
  Address_Space *address_space_;
  Image_File *image_;
  CUL_Pointer_List<Section> sections_{2};
  uint32_t load_base_;
  uint32_t image_flag_;
};
