/*
 * Keeps the patches in use for one kind of stop and, on a hit, raises the manager's stop kind
 * unless another thread is being stepped.
 */
#include "idsl/code_patch.hpp"
#include "idsl/patch_manager.hpp"

#include <algorithm>

void Patch_Kind_List::remove(Code_Patch *patch) {
  for (uint32_t i = patches_.count(); i-- > 0;)
    if (patches_.at(i) == patch) {
      patches_.remove_at(i);
      return;
    }
}

void Patch_Kind_List::hit(Thread *thread) {
  Thread *stepping = manager_->stepping_thread();
  if (stepping != nullptr && stepping != thread)
    return;
  // Several kinds may share one patch, so the highest category wins whatever order the lists are
  // hit in.
  manager_->set_stop_kind(std::max(manager_->stop_kind(), category_));
  if (category_ == Patch_Manager::call_return)
    manager_->set_call_return_hit();
}
