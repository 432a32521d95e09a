#include "idsl/debuggee_triggers.hpp"

#include "idsl/code_patch.hpp"
#include "idsl/cul_object.hpp"
#include "idsl/patch_manager.hpp"

Listened_Trigger::~Listened_Trigger() {
  for (uint32_t i = 0; i < listeners_.count(); ++i)
    listeners_.at(i)->trigger_deleted(this);
}

void Listened_Trigger::remove_listener(Trigger_Listener *listener) {
  for (uint32_t i = listeners_.count(); i-- > 0;) {
    if (listeners_.at(i) != listener)
      continue;
    listeners_.remove_at(i);
    // The firing under way goes on with the listener that moved up (from 0
    // the cursor wraps and the loop's step brings it back).
    if (cursor_ >= i)
      --cursor_;
    return;
  }
}

uint32_t Listened_Trigger::fire(Thread *thread) {
  if (condition_ != nullptr && condition_->passes(thread) == 0)
    return 0;
  on_fire();
  for (cursor_ = 0; cursor_ < listeners_.count(); ++cursor_)
    listeners_.at(cursor_)->trigger_fired(this, thread);
  return 1;
}

uint32_t Listened_Trigger::is_used_up() const {
  // Conditions that are engine objects say when they are finished.
  const auto *object = dynamic_cast<const CUL_Object *>(condition_);
  return object != nullptr && object->is_finished() != 0 ? 1 : 0;
}

Patch_Trigger::Patch_Trigger(Patch_Manager *manager, Code_Patch *patch,
                             Trigger_Condition *condition)
    : Listened_Trigger(condition),
      location_(std::make_unique<Address_Location>(manager->address_space(), patch->address())),
      patch_(patch), manager_(manager) {}

Patch_Trigger::~Patch_Trigger() { location_.reset(); }

void Patch_Trigger::on_fire() {
  if (manager_ != nullptr)
    manager_->set_stop_kind(Patch_Manager::trigger_stop);
}
