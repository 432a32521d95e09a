#include "idsl/code_patch.hpp"

#include "idsl/address_space.hpp"
#include "idsl/debuggee_triggers.hpp"
#include "idsl/patch_manager.hpp"

#include <algorithm>

namespace {

template <class T> bool remove_last(CUL_Pointer_List<T> &list, T *entry) {
  for (uint32_t i = list.count(); i-- > 0;)
    if (list.at(i) == entry) {
      list.remove_at(i);
      return true;
    }
  return false;
}

// Copies the source bytes (at address FROM) that fall within the
// destination (at address TO); the count copied.
uint64_t copy_overlap(const uint8_t *source, uint64_t from, uint64_t source_length,
                      uint8_t *destination, uint64_t to, uint64_t destination_length) {
  const uint64_t first = std::max(from, to);
  const uint64_t end = std::min(from + source_length, to + destination_length);
  if (first >= end)
    return 0;
  std::copy_n(source + (first - from), end - first, destination + (first - to));
  return end - first;
}

} // namespace

Code_Patch::Code_Patch(Patch_Manager *manager, Address_Space *address_space,
                       const CUL_Buffer *patch_bytes, const Unsigned_Bits &address)
    : address_space_(address_space), start_(address.low_word()), patch_bytes_(patch_bytes),
      manager_(manager) {
  // Raw, so that other patches are not hidden from it.
  address_space_->read_raw(saved_, start_, patch_bytes_->length());
}

Code_Patch::~Code_Patch() { remove(nullptr); }

void Code_Patch::insert(uint32_t force) {
  if (inserted_ != 0 && force == 0)
    return;
  // A failed write still counts as inserted.
  address_space_->write_raw(*patch_bytes_, start_, patch_bytes_->length());
  inserted_ = 1;
}

void Code_Patch::remove(Address_Space *address_space) {
  if (address_space != nullptr && address_space != address_space_) {
    address_space->write_raw(saved_, start_, saved_.length());
    return;
  }
  if (inserted_ == 0)
    return;
  address_space_->write_raw(saved_, start_, saved_.length());
  inserted_ = 0;
}

void Code_Patch::detach() { inserted_ = 0; }

void Code_Patch::after_write(uint64_t write_start, uint64_t write_end, const CUL_Buffer &written) {
  const uint64_t count = std::min<uint64_t>(write_end - write_start, written.length());
  if (copy_overlap(written.bytes(), write_start, count, saved_.bytes(), start_.low_word(),
                   saved_.length()) == 0)
    return;
  // The write just put the debuggee's bytes where the patch bytes were.
  if (inserted_ != 0)
    insert(1);
}

void Code_Patch::hide(uint64_t read_start, CUL_Buffer &read) const {
  if (inserted_ != 0)
    copy_overlap(saved_.bytes(), start_.low_word(), saved_.length(), read.bytes(), read_start,
                 read.length());
}

void Code_Patch::hit(Thread *thread) {
  for (uint32_t i = 0; i < triggers_.count(); ++i)
    triggers_.at(i)->fire(thread);
  for (uint32_t i = 0; i < users_.count(); ++i)
    users_.at(i)->hit(thread);
}

void Code_Patch::remove_user(Patch_Kind_List *list) {
  remove_last(users_, list);
  delete_when_unused();
}

void Code_Patch::remove_trigger(Patch_Trigger *trigger) {
  remove_last(triggers_, trigger);
  delete_when_unused();
}

void Code_Patch::delete_when_unused() {
  if (users_.count() != 0 || triggers_.count() != 0)
    return;
  manager_->forget_patch(this);
  delete this;
}
