// Data members of object-model classes reached through the data tokens of their class.
#pragma once

namespace orx::fe {

struct FeIdent;
class FeDecl;
class FeExpr;
class FeScope;
class FeType;
struct FeTovClassData;
struct TovMethodRecord;
struct TovState;

// `CClassData.parentMtab->M` (`ClassInfo.classDetails->M` under the third ABI style).
FeExpr *tovTableMember(TovState &state, FeTovClassData &record, FeExpr *anchor, FeIdent *m);
// `<table member mtab>->M`.
FeExpr *tovMethodTableMember(TovState &state, FeTovClassData &record, FeExpr *anchor, FeIdent *m);
// `((__TOV_CIB *) ClassInfo.classDetails->__tovCib)->M`.
FeExpr *tovCibMember(TovState &state, FeTovClassData &record, FeExpr *anchor, FeIdent *m);
// `<id table> + <ids index>`, or null without an id table.
FeExpr *tovIndexedSlot(TovState &state, FeTovClassData &record, TovMethodRecord &method);
// The pointer to the instance data that holds MEMBER (none: the public data) of OBJECT; the token
// alone with TOKENONLY.
FeExpr *tovInstanceDataPointer(TovState &state, FeTovClassData &record, FeDecl *member,
                               FeExpr *object, bool tokenOnly);
// The member of type T at OFFSET of the data TOKEN gives (or through GETTER when data is not
// reached directly); null without a token.
FeExpr *tovMemberThroughToken(TovState &state, FeTovClassData &record, FeExpr *object, FeType *t,
                              FeExpr *token, FeExpr *offset, FeExpr *getter, bool tokenIsPointer);
FeExpr *tovDataMemberAccess(TovState &state, FeTovClassData &record, FeDecl *member, FeType *t,
                            FeExpr *object);
// The expression the entry of the function SCOPE belongs to runs, or null.
FeExpr *tovFunctionEntryExpression(TovState &state, FeScope *scope);
// Appends EXPRESSION to that entry expression (joined by a comma).
void tovAppendEntryExpression(TovState &state, FeScope *scope, FeExpr *expression);

} // namespace orx::fe
