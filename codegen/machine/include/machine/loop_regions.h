// Loop regions: a store into a memory temporary and a later load from it,
// each marked by a regloop before it. The temporary is carried in a register
// that nothing touches between the two, when there is one.
#pragma once

#include <cstdint>

struct IlSymbol;
struct MachInsn;

enum : uint32_t {
  REGION_FRESH = 0x01,  // opened in the block being assigned
  REGION_CLOSED = 0x02, // its load was found
  REGION_IMM_SET = 0x04,
  REGION_IMM_CLEAR = 0x08,
  REGION_PROMOTED = 0x20,
};

struct RegionRecord {
  RegionRecord *next;
  RegionRecord *prev;
  int32_t counts[8];   // register 1..7 touched inside the region (0: free for the temporary)
  int32_t snapshot[8]; // assign_count where the region was opened, then where it was closed
  IlSymbol *symbol;
  MachInsn *store_insn;
  MachInsn *load_insn;
  uint32_t flags;
  uint32_t level;
};

// The regloop `regloop` before `insn`: a load (dest 0) closes the newest open
// region of the same temporary and displacement, a store opens one.
// `occupied` has bit r-1 set for each register r that holds a value across
// the point.
void ra_pseudo_regloop(const MachInsn *regloop, MachInsn *insn, uint8_t occupied);
// End of a block: counts are brought up to date and the closed regions are
// promoted into registers or keep their memory.
void ra_promote_regions();
// Puts the promoted stores (or loads) of one level into a meaning-preserving
// order and shape.
void ra_resolve_region_moves(uint32_t level, bool loads);
// The newest record (the list runs through `next`).
RegionRecord *ra_region_list();
// Forgets every record (per procedure).
void ra_regions_reset();
