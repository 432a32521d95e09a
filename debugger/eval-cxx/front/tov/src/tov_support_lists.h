// The lists the object-model support keeps for a translation unit: classes in use and start-up
// expressions.
#pragma once

#include "fe/fe_src_pos.h"

#include <string>

namespace orx::fe {

class FeClassType;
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

// A class-name entry: the name a class is known by and where it was given.
struct TovClassNameText {
  std::string name;
  FeSrcPos position;
};
// What a class declaration says about the class's name.
struct TovClassNameDecl {
  FeClassType *cls = nullptr;
  const char *explicitName = nullptr; // null when the declaration gives none
  FeSrcPos position;
};
// Sets ENTRY from DECL: the explicit name (3509 when the entry holds a different one, which is
// kept) or the case-encoded class name; then registers it in the class's scope (3507 when taken).
void tovSetClassNameText(TovState &state, TovClassNameText &entry, const TovClassNameDecl &decl);

// Follows the alias links of CLS to the class it stands for.
FeClassType *tovClassFollowAlias(FeClassType *cls);
// Whether the class CLS stands for is an object-model class.
bool tovIsTovClassThroughAlias(FeClassType *cls);

} // namespace orx::fe
