// The records and run-time functions of compiled exception handling, declared in the file scope
// on first use: the thrown type's descriptor, the exception object, the function exception table
// and its entries, a function's exception state and the exception information block.
#pragma once

#include "fe/fe_target.h"

#include <string>

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeExpr;
struct FeIdent;
class FeScope;
class FeType;

FeClassType *feEhTypeDescClass(const FeTarget &target = feCurrentTarget());   // "__td"
FeClassType *feEhExceptionClass(const FeTarget &target = feCurrentTarget());  // "__E"
FeClassType *feEhTableEntryClass(const FeTarget &target = feCurrentTarget()); // "__efe"
FeClassType *feEhTableClass(const FeTarget &target = feCurrentTarget());      // "__ef"
FeClassType *feEhStateClass(const FeTarget &target = feCurrentTarget());      // "__est"
FeClassType *feEhInfoBlockClass();                                            // "__EIB"
// The records of the current front-end state are forgotten (their types are being destroyed).
void feEhRecordsForget();

// The run-time functions, declared once.
FeDecl *feThrowDecl(const FeTarget &target = feCurrentTarget());
FeDecl *feReThrowDecl(const FeTarget &target = feCurrentTarget());
FeDecl *feCatchMatchDecl(const FeTarget &target = feCurrentTarget());
FeDecl *feCleanupCatchDecl(const FeTarget &target = feCurrentTarget());
FeDecl *feThrowBadTypeidDecl(const FeTarget &target = feCurrentTarget());

// A new call of "__ThrowBadTypeid" without arguments at no source position (a typeid of a
// missing object), every one of the same declaration.
FeExpr *feThrowBadTypeidCall(const FeTarget &target = feCurrentTarget());
// A run-time function the generated code calls by name, and its declaration once made.
struct FeNamedRuntimeHook {
  const char *name = nullptr; // null or empty: no call
  FeDecl *decl = nullptr;
};
// Puts a call of HOOK's function (`void()`, declared once) without arguments at no source position
// into SLOT in place of what it held, and checks it there. A hook without a name does nothing.
void feInsertNamedRuntimeCall(FeNamedRuntimeHook &hook, FeExpr *&slot);
// The file scope's declaration of "__memcpy", or null.
FeDecl *feMemcpyDecl();
// The identifier "__EllipsisParms".
FeIdent *feEllipsisParmsIdent();

// A new local "__es" of the exception-state record in SCOPE.
FeDecl *feEhStateVarDecl(FeScope *scope, const FeTarget &target = feCurrentTarget());

// The global allocation and release operators (the array forms when the target has them); with
// SOURCEPOSITIONS both take the caller's file name and line as well.
void feDeclareImplicitNew(bool sourcePositions, const FeTarget &target = feCurrentTarget());
void feDeclareImplicitDelete(bool sourcePositions, const FeTarget &target = feCurrentTarget());

// The text a throw gives the run time for its thrown type: the type's qualifier and pointer
// letters in two spellings (TEXT "PC", CATCHTEXT "px" for `const char*`), then one entry per
// type ("," between entries, each the letters, the type's code, ":" and the subobject offset):
// the type itself, or a class and every public base class, recursively.
struct FeThrowTypeText {
  std::string text, catchText;       // the letters
  std::string entries, catchEntries; // the entries
  int count = 0;
};
FeThrowTypeText feThrowTypeText(FeType *type);

} // namespace orx::fe
