// The breakpoint patches of one address space.
#pragma once

#include "cul_buffer.hpp"
#include "cul_list.hpp"

#include <cstdint>

class Address_Space;
class Code_Patch;
class Patch_Trigger;
class Trigger_Condition;
class Unsigned_Bits;

class Patch_Manager {
public:
  // Categories of temporary stops.
  enum : uint8_t { halt = 0, call_return = 1, exit = 2, in_range = 3, control = 4 };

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

private:
  Address_Space *address_space_;
  CUL_Buffer patch_bytes_;
  CUL_Pointer_List<Code_Patch> patches_{8};
  uint32_t enabled_ = 1;
};
