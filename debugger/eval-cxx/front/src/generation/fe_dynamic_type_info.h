// The dynamic type of the object a pointer designates, read through its virtual-function table.
#pragma once

namespace orx::fe {

class FeTypeidExpr;

// Generates for its value the type information of the object that the typeid NODE's operand
// (`*p`, or `p[i]`) designates: `(T = p), (T ? (const type_info *)T->__vfp->__faddr :
// (const type_info *)__ThrowBadTypeid())` with T a temporary of the pointer's type. The built
// expression replaces the operand, so that a second generation uses it again. False when the
// pointed-to class has no table pointer "__vfp" (nothing is generated then).
bool feGenerateDynamicTypeInfo(FeTypeidExpr &node);

} // namespace orx::fe
