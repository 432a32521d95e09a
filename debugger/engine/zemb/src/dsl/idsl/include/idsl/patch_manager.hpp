// The breakpoint patches of one address space.
#pragma once

#include "cul/cul_buffer.hpp"
#include "cul/cul_list.hpp"
#include "idsl/code_patch.hpp"

#include <cstdint>

class Address_Space;
class Code_Patch;
class Patch_Kind_List;
class Patch_Trigger;
class Thread;
class Trigger_Condition;
class Unsigned_Bits;

class Patch_Manager {
public:
  // Categories of temporary stops.
  enum : uint8_t { halt = 0, call_return = 1, exit = 2, in_range = 3, control = 4 };
  // Stop kind of a stop at a patch whose breakpoint trigger fired.
  static constexpr uint8_t trigger_stop = 5;

  Patch_Manager(Address_Space *address_space, const CUL_Buffer &patch_bytes);
  Patch_Manager(const Patch_Manager &) = delete;
  Patch_Manager &operator=(const Patch_Manager &) = delete;
  virtual ~Patch_Manager();

  // A stop of the category (0-4) at the address; other categories do nothing.
  virtual void add_patch(uint8_t category, const Unsigned_Bits &address);
  // Every patch writes its saved bytes back, into the given address space or
  // (none) its own; then no patch is inserted any more.
  virtual void remove_all_from_memory(Address_Space *address_space);
  // A trigger on the patch at the first address from there where a stop may
  // be planted; null when none can be planted.
  virtual Patch_Trigger *plant_trigger(const Unsigned_Bits &address, Trigger_Condition *condition);
  // The trigger leaves its patch and is deleted.
  virtual void remove_trigger(Patch_Trigger *trigger);
  // 1 when a patch is inserted at the address.
  virtual uint32_t is_patched(const Unsigned_Bits &address);
  // Puts the saved bytes back wherever a patch overlaps the bytes read at
  // the address.
  virtual void hide_patches(const Unsigned_Bits &address, CUL_Buffer &bytes);
  // Patches the write overlapped take the new bytes as their saved bytes and
  // are inserted again.
  virtual void after_write(const Unsigned_Bits &address, const CUL_Buffer &bytes, uint32_t count);

  Address_Space *address_space() const { return address_space_; }
  const CUL_Buffer &patch_bytes() const { return patch_bytes_; }

  // The list of temporary stops of the category (0-4); null for another.
  Patch_Kind_List *kind_list(uint8_t category);
  // One more use of the patch at the address by the list.
  void add_patch_to(Patch_Kind_List &list, const Unsigned_Bits &address);
  // The patch at the address; null when there is none.
  Code_Patch *find(const Unsigned_Bits &address);
  // Made (and inserted unless patches are off) when there is none yet.
  Code_Patch *find_or_create(const Unsigned_Bits &address);
  uint32_t has_call_return_stops() const;
  // Takes the patch at the address out of memory so that the real
  // instruction can run; the one lifted before goes back in.
  void lift_at(const Unsigned_Bits &address);
  // Works out what the thread's stop (SINGLE_STEP 1: the end of a single
  // step) was: at_patch, stop_kind and call_return_hit tell afterwards.
  void note_stop(Thread *thread, uint32_t single_step);
  // Drops the exit, control, in-range and halt stops, and the call-return
  // stops too when WITH_CALL_RETURN is 1.
  void drop_transient(uint32_t with_call_return);
  // Every patch of the list loses that use; the list empties.
  void clear_kind(Patch_Kind_List &list);
  // A patch that deletes itself leaves the manager.
  void forget_patch(Code_Patch *patch);

  // The thread whose step the temporary stops serve; null: any thread.
  Thread *stepping_thread() const { return stepping_thread_; }
  void set_stepping_thread(Thread *thread) { stepping_thread_ = thread; }
  // The category of the single step under way.
  uint8_t step_category() const { return step_category_; }
  void set_step_category(uint8_t category) { step_category_ = category; }
  uint32_t at_patch() const { return at_patch_; }
  uint8_t stop_kind() const { return stop_kind_; }
  void set_stop_kind(uint8_t kind) { stop_kind_ = kind; }
  uint32_t call_return_hit() const { return call_return_hit_; }
  void set_call_return_hit() { call_return_hit_ = 1; }
  // The patch whose bytes are out of memory; null when none is.
  Code_Patch *lifted() const { return lifted_; }
  uint32_t enabled() const { return enabled_; }
  const CUL_Pointer_List<Code_Patch> &patches() const { return patches_; }
  const CUL_Pointer_List<Patch_Trigger> &triggers() const { return triggers_; }

private:
  Address_Space *address_space_;
  CUL_Buffer patch_bytes_;
  Thread *stepping_thread_ = nullptr;
  uint32_t call_return_hit_ = 0;
  CUL_Pointer_List<Code_Patch> patches_{8};
  uint32_t enabled_ = 1;
  Code_Patch *lifted_ = nullptr;
  uint32_t at_patch_ = 0;
  uint8_t step_category_ = 0;
  uint8_t stop_kind_ = 0;
  CUL_Pointer_List<Patch_Trigger> triggers_{8};
  // Destroyed in the reverse order.
  Patch_Kind_List exit_list_{this, exit};
  Patch_Kind_List call_return_list_{this, call_return};
  Patch_Kind_List halt_list_{this, halt};
  Patch_Kind_List control_list_{this, control};
  Patch_Kind_List in_range_list_{this, in_range};
};
