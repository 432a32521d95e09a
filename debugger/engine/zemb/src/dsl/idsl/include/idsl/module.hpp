// One executable image loaded into a debuggee process, with its sections.
#pragma once

#include "cul/cul_list.hpp"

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
  // Kernel and no-step code as the image classifies it, unless the module
  // has debug data or KERNEL_OVERRIDE / NOSTEP_OVERRIDE (with the engine's
  // prefix) is set and not empty; worked out once.
  virtual uint32_t is_kernel();
  virtual uint32_t is_nostep();

  Image_File *image() const { return image_; }
  // How far the image lies from the addresses its link gave it (a
  // position-independent program is loaded elsewhere): what the flat
  // addresses of its debug data's program tables are moved by.
  uint32_t link_distance() const;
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
  uint32_t has_debug_info_ = 0;
  uint32_t debug_info_known_ = 0;
  uint32_t kernel_ = 0;
  uint32_t nostep_ = 0;
  uint32_t flags_known_ = 0;

  void compute_flags();
};
