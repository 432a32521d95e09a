// One patched address of debuggee code, and the lists of temporary stops of
// one category that use patches.
#pragma once

#include "cul/cul_buffer.hpp"
#include "cul/cul_list.hpp"
#include "cul/unsigned_bits.hpp"

#include <cstdint>

class Address_Space;
class Patch_Kind_List;
class Patch_Manager;
class Patch_Trigger;
class Thread;

// The breakpoint bytes in place of the debuggee's own at an address, with
// the bytes they replace and the users that keep the patch alive.
class Code_Patch {
public:
  // Saves the debuggee's bytes at the address, as many as the patch bytes
  // (shared with the manager, not owned); not inserted yet.
  Code_Patch(Patch_Manager *manager, Address_Space *address_space, const CUL_Buffer *patch_bytes,
             const Unsigned_Bits &address);
  Code_Patch(const Code_Patch &) = delete;
  Code_Patch &operator=(const Code_Patch &) = delete;
  // The saved bytes go back when the patch is inserted.
  ~Code_Patch();

  const Unsigned_Bits &address() const { return start_; }
  uint32_t inserted() const { return inserted_; }
  const CUL_Buffer &saved_bytes() const { return saved_; }
  const CUL_Pointer_List<Patch_Kind_List> &users() const { return users_; }
  const CUL_Pointer_List<Patch_Trigger> &triggers() const { return triggers_; }

  // Writes the patch bytes unless inserted already (always when forced).
  void insert(uint32_t force);
  // The saved bytes go into the given address space, leaving the patch as it
  // is; without one (or given its own) they go back and it is not inserted.
  void remove(Address_Space *address_space);
  // The address space is going: its memory is no longer touched.
  void detach();
  // A write of the debuggee's memory from WRITE_START up to WRITE_END: the
  // bytes under the patch become the saved bytes, and the patch bytes are
  // written again when inserted.
  void after_write(uint64_t write_start, uint64_t write_end, const CUL_Buffer &written);
  // Bytes read from READ_START: the saved bytes take the place of the
  // inserted patch bytes among them.
  void hide(uint64_t read_start, CUL_Buffer &read) const;
  // Fires the triggers with the thread, then tells the users.
  void hit(Thread *thread);

  void add_user(Patch_Kind_List *list) { users_.append(list); }
  void add_trigger(Patch_Trigger *trigger) { triggers_.append(trigger); }
  // Each drops the last equal entry; a patch left without users and
  // triggers leaves the manager and deletes itself.
  void remove_user(Patch_Kind_List *list);
  void remove_trigger(Patch_Trigger *trigger);

private:
  void delete_when_unused();

  Address_Space *address_space_;
  Unsigned_Bits start_;
  uint32_t inserted_ = 0;
  CUL_Buffer saved_;
  CUL_Pointer_List<Patch_Kind_List> users_{1};
  const CUL_Buffer *patch_bytes_;
  Patch_Manager *manager_;
  CUL_Pointer_List<Patch_Trigger> triggers_{1};
};

// The patches that serve the temporary stops of one category.
class Patch_Kind_List {
public:
  Patch_Kind_List(Patch_Manager *manager, uint8_t category)
      : manager_(manager), category_(category) {}
  Patch_Kind_List(const Patch_Kind_List &) = delete;
  Patch_Kind_List &operator=(const Patch_Kind_List &) = delete;
  // The patches are not touched.
  virtual ~Patch_Kind_List() = default;

  uint8_t category() const { return category_; }
  const CUL_Pointer_List<Code_Patch> &patches() const { return patches_; }
  void add(Code_Patch *patch) { patches_.append(patch); }
  // Drops the last equal entry.
  void remove(Code_Patch *patch);
  void clear() { patches_ = CUL_Pointer_List<Code_Patch>(1); }
  // A stop of the thread at one of the patches: when the stops serve that
  // thread (or any), the manager's stop kind rises to this category, and a
  // call-return stop counts as hit.
  void hit(Thread *thread);

private:
  CUL_Pointer_List<Code_Patch> patches_{1};
  Patch_Manager *manager_;
  uint8_t category_;
};
