// Least bodies of the address space's parts until their owners land: a patch
// manager that writes the breakpoint bytes and puts the saved bytes back,
// watch lists that hold nothing, and modules with plain sections that are
// never kernel code.
#include "address_space.hpp"
#include "cul_buffer.hpp"
#include "module.hpp"
#include "module_load_watch_list.hpp"
#include "patch_manager.hpp"
#include "section.hpp"
#include "unsigned_bits.hpp"
#include "watchpoint_manager.hpp"

class Code_Patch {
public:
  Unsigned_Bits address;
  CUL_Buffer saved;
  uint32_t inserted = 0;
};

Patch_Manager::Patch_Manager(Address_Space *address_space, const CUL_Buffer &patch_bytes)
    : address_space_(address_space), patch_bytes_(patch_bytes) {}

Patch_Manager::~Patch_Manager() {
  for (uint32_t i = 0; i < patches_.count(); ++i)
    delete patches_.at(i);
}

void Patch_Manager::add_patch(uint8_t category, const Unsigned_Bits &address) {
  if (category > control)
    return;
  for (uint32_t i = 0; i < patches_.count(); ++i)
    if (patches_.at(i)->address == address)
      return;
  auto *patch = new Code_Patch;
  patch->address = address;
  address_space_->read_raw(patch->saved, address, patch_bytes_.length());
  if (enabled_ == 1 && address_space_->write_raw(patch_bytes_, address, patch_bytes_.length()) != 0)
    patch->inserted = 1;
  patches_.append(patch);
}

void Patch_Manager::remove_all_from_memory(Address_Space *address_space) {
  Address_Space *target = address_space == nullptr ? address_space_ : address_space;
  for (uint32_t i = 0; i < patches_.count(); ++i) {
    Code_Patch *patch = patches_.at(i);
    if (patch->inserted == 0)
      continue;
    target->write_raw(patch->saved, patch->address, patch->saved.length());
    if (target == address_space_)
      patch->inserted = 0;
  }
  if (target == address_space_)
    enabled_ = 0;
}

Module_Load_Watch_List::Module_Load_Watch_List(CUL_OS_Services *name_source)
    : name_source_(name_source) {}

Module_Load_Watch_List::~Module_Load_Watch_List() = default;

void Module_Load_Watch_List::delete_all() {}

Watchpoint_Manager::Watchpoint_Manager(Address_Space *owner) : owner_(owner) {}

Watchpoint_Manager::~Watchpoint_Manager() = default;

void Watchpoint_Manager::clear() {}

void Watchpoint_Manager::plant_on_thread(Thread *) {}

Patch_Trigger *Patch_Manager::plant_trigger(const Unsigned_Bits &, Trigger_Condition *) {
  return nullptr;
}

void Patch_Manager::remove_trigger(Patch_Trigger *) {}

void Patch_Manager::hide_patches(const Unsigned_Bits &address, CUL_Buffer &bytes) {
  const uint32_t start = address.low_word();
  for (uint32_t i = 0; i < patches_.count(); ++i) {
    const Code_Patch *patch = patches_.at(i);
    if (patch->inserted == 0)
      continue;
    const uint32_t at = patch->address.low_word();
    for (uint32_t k = 0; k < patch->saved.length(); ++k) {
      const uint32_t offset = at + k - start;
      if (offset < bytes.length())
        bytes.bytes()[offset] = patch->saved.bytes()[k];
    }
  }
}

void Patch_Manager::after_write(const Unsigned_Bits &address, const CUL_Buffer &bytes,
                                uint32_t count) {
  const uint32_t start = address.low_word();
  for (uint32_t i = 0; i < patches_.count(); ++i) {
    Code_Patch *patch = patches_.at(i);
    if (patch->inserted == 0)
      continue;
    const uint32_t at = patch->address.low_word();
    bool touched = false;
    for (uint32_t k = 0; k < patch->saved.length(); ++k) {
      const uint32_t offset = at + k - start;
      if (offset < count && offset < bytes.length()) {
        patch->saved.bytes()[k] = bytes.bytes()[offset];
        touched = true;
      }
    }
    if (touched)
      address_space_->write_raw(patch_bytes_, patch->address, patch_bytes_.length());
  }
}

Section::Section(Address_Space *address_space, uint32_t number, const IString &name,
                 uint8_t record_class, uint32_t code_width, uint32_t size, uint32_t load_base,
                 uint32_t offset)
    : address_space_(address_space),
      start_(address_space, Unsigned_Bits(load_base) + Unsigned_Bits(offset)), number_(number),
      code_width_(code_width == 0x10   ? 1
                  : code_width == 0x20 ? 2
                                       : 0),
      name_(name), range_(start_, Unsigned_Bits(size)), size_(size), record_class_(record_class) {}

Section::~Section() {
  if (address_space_ != nullptr)
    address_space_->forget_section(this);
}

uint32_t Section::is_kernel() { return module_ == nullptr ? 0 : module_->is_kernel(); }

uint32_t Section::is_nostep() { return module_ == nullptr ? 0 : module_->is_nostep(); }

Module::Module(Address_Space *address_space, Image_File *image, uint32_t image_flag,
               uint32_t load_base)
    : address_space_(address_space), image_(image), load_base_(load_base), image_flag_(image_flag) {
}

Module::~Module() {
  for (uint32_t i = sections_.count(); i-- > 0;)
    delete sections_.at(i);
}

void Module::add_section(Section *section) {
  section->set_module(this);
  sections_.append(section);
}

uint32_t Patch_Manager::is_patched(const Unsigned_Bits &address) {
  for (uint32_t i = 0; i < patches_.count(); ++i)
    if (patches_.at(i)->inserted != 0 && patches_.at(i)->address == address)
      return 1;
  return 0;
}
