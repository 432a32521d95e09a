// Storage of object-model objects declared as variables: the variable is a pointer that the
// function's entry points at the object.
#pragma once

namespace orx::fe {

class FeDecl;
class FeExpr;
struct FeTovClassData;

// `variable = (E *)((char *) __alloca(sizeof(T) [+ pad]) + pad)` at the function's entry; PAD is
// the array prefix for two or more objects.
void feBuildAllocaCall(FeTovClassData &record, FeDecl *variable, bool unnamedAllocator);
// `variable = new T` at the function's entry.
void tovBuildNewForVariable(FeTovClassData &record, FeDecl *variable);
// `CALLEE(ARGUMENT)`.
FeExpr *tovCallWithOneArgument(FeExpr *callee, FeExpr *argument, int callFlags);

} // namespace orx::fe
