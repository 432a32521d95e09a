/*
 * Plants patches in the code of one address space and works out, at a stop, which kind of stop was
 * reached. Kind lists and triggers that want the same address share one patch. note_stop() takes
 * out the patch under the thread, lets it hit its users, which set the stop kind, and then drops
 * what the hit used up. That patch stays in lifted_ until lift_at() or note_stop() at another
 * address puts it back, provided enabled_ is 1.
 */
#include "idsl/patch_manager.hpp"

#include "cul/unsigned_bits.hpp"
#include "idsl/address_space.hpp"
#include "idsl/code_patch.hpp"
#include "idsl/debuggee_triggers.hpp"
#include "idsl/instruction_info.hpp"
#include "idsl/process.hpp"
#include "idsl/thread.hpp"

#include <memory>

Patch_Manager::Patch_Manager(Address_Space *address_space, const CUL_Buffer &patch_bytes)
    : address_space_(address_space), patch_bytes_(patch_bytes) {}

Patch_Manager::~Patch_Manager() {
  // It goes with its address space, whose memory is not written any more.
  for (uint32_t i = 0; i < patches_.count(); ++i)
    patches_.at(i)->detach();
  drop_transient(1);
  while (triggers_.count() != 0)
    remove_trigger(triggers_.at(triggers_.count() - 1));
  // Each delete has to shorten patches_, by way of forget_patch(), or this loop would not end.
  while (patches_.count() != 0)
    delete patches_.at(patches_.count() - 1);
}

Patch_Kind_List *Patch_Manager::kind_list(uint8_t category) {
  switch (category) {
  case halt:
    return &halt_list_;
  case call_return:
    return &call_return_list_;
  case exit:
    return &exit_list_;
  case in_range:
    return &in_range_list_;
  case control:
    return &control_list_;
  default:
    return nullptr;
  }
}

void Patch_Manager::add_patch(uint8_t category, const Unsigned_Bits &address) {
  if (Patch_Kind_List *list = kind_list(category))
    add_patch_to(*list, address);
}

void Patch_Manager::add_patch_to(Patch_Kind_List &list, const Unsigned_Bits &address) {
  Code_Patch *patch = find_or_create(address);
  patch->add_user(&list);
  list.add(patch);
}

Code_Patch *Patch_Manager::find(const Unsigned_Bits &address) {
  for (uint32_t i = 0; i < patches_.count(); ++i)
    if (patches_.at(i)->address() == address)
      return patches_.at(i);
  return nullptr;
}

Code_Patch *Patch_Manager::find_or_create(const Unsigned_Bits &address) {
  if (Code_Patch *patch = find(address))
    return patch;
  auto *patch = new Code_Patch(this, address_space_, &patch_bytes_, address);
  patches_.append(patch);
  // A patch made while enabled_ is not 1 is recorded but not inserted.
  if (enabled_ == 1)
    patch->insert(0);
  return patch;
}

uint32_t Patch_Manager::is_patched(const Unsigned_Bits &address) {
  const Code_Patch *patch = find(address);
  return patch != nullptr && patch->inserted() != 0 ? 1 : 0;
}

uint32_t Patch_Manager::has_call_return_stops() const {
  return call_return_list_.patches().count() != 0 ? 1 : 0;
}

void Patch_Manager::lift_at(const Unsigned_Bits &address) {
  if (lifted_ != nullptr) {
    // Already out at this address, so there is nothing to put back or take out.
    if (lifted_->address() == address)
      return;
    if (enabled_ == 1)
      lifted_->insert(0);
  }
  lifted_ = find(address);
  if (lifted_ != nullptr)
    lifted_->remove(nullptr);
}

void Patch_Manager::note_stop(Thread *thread, uint32_t single_step) {
  at_patch_ = single_step == 1 ? 1 : 0;
  // A finished single step starts from the category noted for it, and a hit on a kind list can
  // only raise that. The note serves one stop and is cleared below.
  stop_kind_ = single_step == 1 ? step_category_ : 0;
  call_return_hit_ = 0;
  step_category_ = 0;
  const Unsigned_Bits pc = thread->current_pc();
  if (lifted_ != nullptr && enabled_ == 1 && !(lifted_->address() == pc))
    lifted_->insert(0);
  lifted_ = find(pc);
  if (lifted_ == nullptr || lifted_->inserted() == 0)
    return;
  at_patch_ = 1;
  // The thread stands on it: the real instruction runs next.
  Code_Patch *patch = lifted_;
  patch->remove(nullptr);
  patch->hit(thread);
  for (uint32_t i = triggers_.count(); i-- > 0;) {
    if (i >= triggers_.count())
      continue;
    Patch_Trigger *trigger = triggers_.at(i);
    if (trigger->condition() != nullptr && trigger->is_used_up() != 0)
      remove_trigger(trigger);
  }
  clear_kind(halt_list_);
  // A return stop is used up by its hit (unless the patch went already).
  if (call_return_hit_ == 1 && lifted_ == patch) {
    // forget_patch() nulls lifted_ when the patch goes, so the test above keeps a dead patch from
    // being used here.
    call_return_list_.remove(patch);
    patch->remove_user(&call_return_list_);
  }
}

// Return stops stay unless with_call_return is 1, so a step can drop its own patches without
// losing them.
void Patch_Manager::drop_transient(uint32_t with_call_return) {
  clear_kind(exit_list_);
  clear_kind(control_list_);
  clear_kind(in_range_list_);
  clear_kind(halt_list_);
  if (with_call_return == 1)
    clear_kind(call_return_list_);
}

void Patch_Manager::clear_kind(Patch_Kind_List &list) {
  // A copy is walked and the list emptied first, so nothing that remove_user() sets off can
  // disturb the walk.
  const CUL_Pointer_List<Code_Patch> patches = list.patches();
  list.clear();
  for (uint32_t i = 0; i < patches.count(); ++i)
    patches.at(i)->remove_user(&list);
}

// The trigger may land beyond the address asked for: if a 2-byte instruction at 0x1000 is no step
// boundary and the next one is, it is planted at 0x1002. A failed decode or a length of 0 ends the
// search where it stands. The manager keeps ownership of the trigger returned.
Patch_Trigger *Patch_Manager::plant_trigger(const Unsigned_Bits &address,
                                            Trigger_Condition *condition) {
  Unsigned_Bits at = address;
  // The first thread decodes; a process without threads throws here.
  if (Process *process = address_space_->process()) {
    Thread *thread = process->threads().at(0);
    // A stop may not come between some instructions and the next one.
    for (std::unique_ptr<Instruction_Info> instruction = thread->decode_instruction(at, nullptr);
         instruction != nullptr && !instruction->is_step_boundary() && instruction->length() != 0;
         instruction = thread->decode_instruction(at, nullptr))
      at += Unsigned_Bits(instruction->length());
  }
  Code_Patch *patch = find_or_create(at);
  auto *trigger = new Patch_Trigger(this, patch, condition);
  patch->add_trigger(trigger);
  triggers_.append(trigger);
  return trigger;
}

// A pointer that is not in triggers_ is ignored, so a trigger already removed is not deleted
// twice.
void Patch_Manager::remove_trigger(Patch_Trigger *trigger) {
  for (uint32_t i = 0; i < triggers_.count(); ++i) {
    if (triggers_.at(i) != trigger)
      continue;
    triggers_.remove_at(i);
    trigger->patch()->remove_trigger(trigger);
    delete trigger;
    return;
  }
}

void Patch_Manager::forget_patch(Code_Patch *patch) {
  for (uint32_t i = 0; i < patches_.count(); ++i)
    if (patches_.at(i) == patch) {
      patches_.remove_at(i);
      break;
    }
  if (lifted_ == patch)
    lifted_ = nullptr;
}

void Patch_Manager::remove_all_from_memory(Address_Space *address_space) {
  for (uint32_t i = 0; i < patches_.count(); ++i)
    patches_.at(i)->remove(address_space);
  // Cleaning some other address space leaves this manager enabled; null or its own space switches
  // it off, and patches made later are then not inserted.
  if (address_space == nullptr || address_space == address_space_)
    enabled_ = 0;
}

void Patch_Manager::after_write(const Unsigned_Bits &address, const CUL_Buffer &bytes,
                                uint32_t count) {
  // Cut to the buffer so that the range passed on has bytes behind it: 4 bytes at 0x1000 give
  // 0x1000 up to 0x1004, end not included.
  if (count > bytes.length())
    count = bytes.length();
  const uint64_t start = address.low_word();
  for (uint32_t i = 0; i < patches_.count(); ++i)
    patches_.at(i)->after_write(start, start + count, bytes);
}

void Patch_Manager::hide_patches(const Unsigned_Bits &address, CUL_Buffer &bytes) {
  for (uint32_t i = 0; i < patches_.count(); ++i)
    patches_.at(i)->hide(address.low_word(), bytes);
}
