// The lists the object-model support keeps for a translation unit: classes in use and start-up
// expressions.
#pragma once

namespace orx::fe {

class FeExpr;
struct FeTovClassData;
struct TovMethodRecord;
struct TovState;

// Marks the class used and lists it once, in the order of first use.
void tovNoteClassInUse(TovState &state, FeTovClassData &record);
// The guarded class objects of the classes in use joined by commas, or null.
FeExpr *tovClassCreationCalls(TovState &state);
void tovAddStartupExpression(TovState &state, FeExpr *expression);
// The start-up expressions joined by commas in their order, or null.
FeExpr *tovStartupExpressions(TovState &state);
// The target takes the source's external name, when it has one.
void tovCopyMethodName(TovState &state, TovMethodRecord &target, const TovMethodRecord &source);

} // namespace orx::fe
