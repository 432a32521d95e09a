// Least bodies of the address space and its parts until their owners land:
// a patch manager that writes the breakpoint bytes and puts the saved bytes
// back, and watch lists that hold nothing.
#include "address_space.hpp"
#include "cul_buffer.hpp"
#include "module_load_watch_list.hpp"
#include "patch_manager.hpp"
#include "unsigned_bits.hpp"
#include "watchpoint_manager.hpp"

class Code_Patch {
public:
  Unsigned_Bits address;
  CUL_Buffer saved;
  uint32_t inserted = 0;
};

Address_Space::Address_Space(Process *process, const IString &name,
                             const CUL_Buffer &breakpoint_bytes, CUL_OS_Services *name_normalizer)
    : name_(name), module_load_watches_(std::make_unique<Module_Load_Watch_List>(name_normalizer)),
      process_(process), patches_(std::make_unique<Patch_Manager>(this, breakpoint_bytes)) {}

Address_Space::~Address_Space() = default;

void Address_Space::exchange_parts_for_testing(std::unique_ptr<Patch_Manager> &patches,
                                               std::unique_ptr<Module_Load_Watch_List> &watches,
                                               std::unique_ptr<Watchpoint_Manager> &watchpoints) {
  if (patches != nullptr)
    patches_.swap(patches);
  if (watches != nullptr)
    module_load_watches_.swap(watches);
  if (watchpoints != nullptr)
    watchpoints_.swap(watchpoints);
}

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
