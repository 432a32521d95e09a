// The run-time helpers that construct, copy, assign and destroy arrays of class objects element
// by element, declared once on the first request.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeExpr;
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
// The deallocator pointer type of object-model classes: "TOVObject *" in place of `void *`.
FeType *feTovVecDeallocatorPtrType();
// Stores in OUT (counted) the call of the helper of KIND over ARRAY (null: 0), COUNT (null: -1)
// elements of ELEMENTSIZE bytes of ELEMENTCLASS. SECONDOPERAND is the source array (kinds 2, 3,
// 7), the storage (4, 6) or the deallocation function (0, 8); ALLOCATOR that of kind 8. New
// nodes take ELEMENTSIZE's scope and position.
void feBuildVecHelperCall(FeExpr *&out, FeExpr *array, FeExpr *count, FeExpr *elementSize,
                          FeClassType *elementClass, FeVecHelperKind kind,
                          FeExpr *secondOperand = nullptr, FeExpr *allocator = nullptr);
// The helpers and pointer types of the current front-end state are forgotten.
void feVecHelpersForget();

} // namespace orx::fe
