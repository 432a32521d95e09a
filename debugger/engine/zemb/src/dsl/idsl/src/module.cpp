#include "idsl/module.hpp"

#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "readers/debug_module.hpp"

#include <optional>

namespace {

// Set and not empty.
bool switched_on(const std::optional<IString> &value) {
  return value.has_value() && !value->isEmpty();
}

} // namespace

Module::Module(Address_Space *address_space, Image_File *image, uint32_t image_flag,
               uint32_t load_base)
    : address_space_(address_space), image_(image), load_base_(load_base), image_flag_(image_flag) {
}

Module::~Module() {
  for (uint32_t i = sections_.count(); i-- > 0;)
    delete sections_.at(i);
}

uint32_t Module::link_distance() const {
  Module_Image *symbols = image_ == nullptr ? nullptr : image_->module_image();
  return symbols == nullptr ? 0 : load_base_ - symbols->image_base();
}

void Module::add_section(Section *section) {
  sections_.append(section);
  section->set_module(this);
}

uint32_t Module::has_debug_info() {
  if (debug_info_known_ != 0)
    return has_debug_info_;
  debug_info_known_ = 1;
  Module_Image *symbols = image_ == nullptr ? nullptr : image_->module_image();
  if (symbols == nullptr)
    return has_debug_info_;
  CUL_Pointer_List<Debug_Module> &units = symbols->debug_units();
  for (uint32_t i = 0; i < units.count() && has_debug_info_ == 0; ++i)
    if (units.at(i) != nullptr && units.at(i)->has_debug_data() != 0)
      has_debug_info_ = 1;
  return has_debug_info_;
}

uint32_t Module::is_kernel() {
  compute_flags();
  return kernel_;
}

uint32_t Module::is_nostep() {
  compute_flags();
  return nostep_;
}

void Module::compute_flags() {
  if (flags_known_ != 0)
    return;
  flags_known_ = 1;
  // Code with debug data is always stepped through.
  if (image_ == nullptr || has_debug_info() == 1)
    return;
  std::optional<IString> kernel_override, nostep_override;
  CUL_OS_Services *os = image_->owner();
  if (Host_Services *host = os == nullptr ? nullptr : os->host_services()) {
    kernel_override = host->prefixed_environment(IString("KERNEL_OVERRIDE"));
    nostep_override = host->prefixed_environment(IString("NOSTEP_OVERRIDE"));
  }
  if (!switched_on(kernel_override))
    kernel_ = image_->is_kernel_module();
  if (!switched_on(nostep_override))
    nostep_ = image_->is_system_module();
}
