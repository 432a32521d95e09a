// The run-time helpers that construct, copy, assign and destroy arrays of class objects element
// by element, declared once on the first request.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeDecl;
class FeType;

enum FeVecHelperKind : uint8_t {
  kFeVecDelete = 0,
  kFeVecNew = 1,
  kFeVecAssign = 2,
  kFeVecCopy = 3,
  kFeVecNewPlace = 4,
  kFeVecNewTov = 5,
  kFeVecNewPlaceTov = 6,
  kFeVecCopyTov = 7,
  kFeVecNew2 = 8,
};

// The debug-memory switch: deallocation calls carry the caller's file name and line.
bool &feDebugMemorySwitch();

// Declares all nine helpers when none is declared yet (the deletion helper by the debug-memory
// switch at that time); the helper of KIND.
void feDeclareVecHelpers();
FeDecl *feVecHelperDecl(FeVecHelperKind kind);
// "__vec__dummyDtor", declared on demand.
FeDecl *feVecDummyDtorDecl();
// The pointer types of the helpers' allocator and deallocator parameters, made once.
FeType *feVecAllocatorPtrType();
FeType *feVecDeallocatorPtrType();
// The helpers and pointer types of the current front-end state are forgotten.
void feVecHelpersForget();

} // namespace orx::fe
