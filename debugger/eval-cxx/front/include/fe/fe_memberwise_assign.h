// Member-wise class assignment: the assignment of a class object whose copy assignment is
// implicit, built from block stores of its raw copy runs and the assignments of its bases and of
// the members that need more than a block copy.
#pragma once

namespace orx::fe {

class FeClassType;
class FeExpr;
class FeType;

// The front-end option that asks for member-wise class assignment (off by default).
bool &feMemberwiseAssignment();
// The second option: array runs are stored element by element, and double and long double
// members of an object-model class are left to the raw runs.
bool &feMemberwiseElementRuns();

// The assignment of the object of class CLS at SOURCEADDRESS to the one at DESTINATIONADDRESS
// (both pointer expressions): a comma expression whose value is the destination object. Virtual
// bases are assigned with DOVIRTUALBASES, direct bases with DODIRECTBASES.
FeExpr *feMemberwiseAssign(FeClassType &cls, FeExpr *destinationAddress, FeExpr *sourceAddress,
                           bool doVirtualBases, bool doDirectBases);
// DESTINATION = SOURCE for arrays of ARRAYTYPE, one element store each (null without the
// member-wise option or for a bound below 1).
FeExpr *feArrayElementwiseStore(FeExpr *destination, FeExpr *source, FeType *arrayType);

} // namespace orx::fe
