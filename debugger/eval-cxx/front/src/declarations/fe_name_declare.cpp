// The name part of a declarator chain turns its name into a declaration: an object (variable,
// data member, block `extern`), or, handed on, a typedef name. It finds the earlier declaration,
// decides between redeclaration, definition and new declaration, settles the storage class and
// reports what the place of the declaration forbids.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_front_state.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"

#include <memory>
#include <string>

namespace orx::fe {

namespace {

// Set in part.flags by a report that counts against the name. feDeclareName reads it to hold back
// follow-up messages and, near its end, to mark the declaration erroneous.
constexpr uint32_t kReported = 0x40;
constexpr uint8_t kCdecl = 130;
constexpr uint8_t kUnionKey = 78;
constexpr uint8_t kPatternKey = 104;
constexpr uint32_t kLargeObjectLimit = 65536;
constexpr uint8_t kExportKeyword = 127;
constexpr uint8_t kImportKeyword = 128;
// Class flags a member's class passes to the class that holds it.
constexpr uint32_t kCtorMember = 1u << 12, kDtorMember = 1u << 13, kBit14Member = 1u << 14,
                   kBit15Member = 1u << 15, kConstMember = 1u << 26, kReferenceMember = 1u << 27,
                   kMemberPointerMember = 1u << 28, kImplicitStorageMember = 1u << 29;
constexpr uint32_t kHasDefaultCtor = 1u << 17;

// Bound to the name part by reference, so several reporters on one part share the kReported bit.
// Only the call operator sets it; earlier() and note() leave the part as it was.
struct NameReporter {
  FeNamePart &part;
  void operator()(int number, const char *a = nullptr, const char *b = nullptr) {
    part.flags |= kReported;
    feReportAt(number, part.position, a, b);
  }
  void earlier(int number, const FeDecl *decl) {
    feReportWithDeclaredAt(number, part.position, decl->printName(), decl);
  }
  // A report that does not count as the element's diagnostic.
  void note(int number, const char *a = nullptr, const char *b = nullptr, const char *c = nullptr) {
    feReportAt(number, part.position, a, b, c);
  }
};

const char *nameText(const FeNamePart &part) { return part.ident ? part.ident->text : ""; }

// Two null types count as the same, while one null and one real type do not.
bool sameType(FeType *a, FeType *b) { return a == b || (a && b && feConversionRank(a, b) == 18); }

// The innermost element type through every array level and qualified variant.
FeType *innermost(FeType *t) {
  // The type returned keeps its own qualifiers: for an array of 3 const elements it is the const
  // element type. Callers that need the bare type call unqualified() on the result.
  for (;;) {
    FeType *plain = t->unqualified();
    if (plain->isArray())
      t = plain->arrayElement();
    else
      return t;
  }
}

// Const at any array level counts, so an array of 3 const elements is const: the array itself is
// not qualified, but the next turn of the loop looks at its element. The walk stops at the first
// type that is not an array, so a plain pointer to const does not count.
bool isConstType(FeType *t) {
  for (FeType *s = t;;) {
    if (s->isQualified() && (s->kindWord & kFeKindConst))
      return true;
    FeType *plain = s->unqualified();
    if (!plain->isArray())
      return false;
    s = plain->arrayElement();
  }
}

FeArrayType *asArray(FeType *t) {
  return t && t->isArray() ? static_cast<FeArrayType *>(t) : nullptr;
}

// An unknown bound of either array takes the other's known bound.
void unifyBounds(FeType *&earlier, FeType *&later) {
  // A negative bound means unknown. The parameters are references and callers pass the
  // declaration's own type field, so an earlier declaration without a bound is completed in place
  // when a later one gives 5. An array whose bound is an expression is left alone.
  FeArrayType *a = asArray(earlier), *b = asArray(later);
  if (!a || !b || a->boundExpr || b->boundExpr)
    return;
  if (b->bound < 0 && a->bound >= 0)
    later = earlier;
  else if (a->bound < 0 && b->bound >= 0)
    earlier = later;
}

std::string spelling(uint8_t kind) { return feKindSpelling(kind); }

// A qualified name may be declared only where its class allows it.
bool checkQualifiedName(FeNamePart &part, NameReporter &report, FeDecl *earlier, bool isFriend,
                        FeDeclSpec *spec, FeScope *scope) {
  // False ends the declaration. By this time part.scope already holds the scope the name goes
  // into, so equality means that the qualifier named the current scope.
  if (!(part.flags & kFePartQualified) || part.scope == scope)
    return true;
  if (scope && scope->isClassScope() && !isFriend) {
    report(3053, nameText(part));
    return false;
  }
  // Not fatal: the storage class is reported and dropped. feDeclareName reads the storage class
  // after this check, so it sees the cleared value.
  if (spec && spec->storageClass) {
    const std::string s = spelling(spec->storageClass);
    report(3026, s.c_str());
    spec->storageClass = 0;
  }
  // A class member cannot be introduced through a qualified name; the message depends on whether
  // the class has been defined.
  if (!earlier && part.scope && part.scope->isClassScope()) {
    FeClassType *cls = part.scope->classType();
    const std::string text = cls->declText();
    report(cls->defined ? 3079 : 3097, nameText(part), text.c_str());
    return false;
  }
  return true;
}

// An object of an incomplete class: reported once per class.
bool checkObjectType(FeDecl &decl, NameReporter &report) {
  // Looks through arrays, so an array of an incomplete class is caught too. The result is true
  // even when the class was reported before, so that later objects of it still become erroneous
  // without another message.
  FeType *e = innermost(decl.type)->unqualified();
  if (FeClassType *cls = e->asClass(); cls && !cls->defined) {
    if (!cls->incompleteReported) {
      const std::string text = cls->declText();
      report(3013, text.c_str());
      cls->incompleteReported = true;
    }
    return true;
  }
  return false;
}

// The record of a new object by its place: a static member keeps an external name of its own.
std::unique_ptr<FeVarDecl> newObjectRecord(FeIdent *ident, FeScope *declScope, uint8_t storage) {
  if (declScope && declScope->isClassScope()) {
    if (storage == kFeStatic) {
      auto d = std::make_unique<FeExternObjectDecl>(ident, declScope);
      d->clearExternalName();
      return d;
    }
    return std::make_unique<FeMemberVarDecl>(ident, declScope);
  }
  return std::make_unique<FeVarDecl>(ident, declScope);
}

// A name written through an ambiguous lookup: reported, and the declaration goes on.
void reportLookupEntry(const FeNamePart &part, NameReporter &report) {
  const FeDecl *named = part.lookupEntry ? part.lookupEntry->decl : nullptr;
  if (!named)
    return;
  const std::string text = named->printName();
  FeClassType *cls = named->type ? named->type->unqualified()->asClass() : nullptr;
  const std::string clsText = cls ? cls->declText() : std::string();
  FeScope *holder = named->scope();
  const std::string where =
      holder && holder->classType() ? holder->classType()->declText() : std::string();
  report.note(3111, text.c_str(), clsText.c_str(), where.c_str());
}

// `_Export` or `_Import` in the specifiers becomes the keyword the name was written with.
void takeExportKeyword(FeNamePart &part, const FeDeclSpec *spec, NameReporter &report) {
  if (!spec || !(spec->flags & (kFeSpecExport | kFeSpecImport)))
    return;
  // Export wins when both flags are set. The specifier also replaces a different keyword already
  // on the name: linkage 127 with only the import flag set gives report 3025 and leaves 128.
  const uint8_t keyword = (spec->flags & kFeSpecExport) ? kExportKeyword : kImportKeyword;
  const std::string k = spelling(keyword);
  if (part.linkage == keyword) {
    report.note(3153, k.c_str());
  } else if (part.linkage) {
    const std::string old = spelling(part.linkage);
    report.note(3025, k.c_str(), old.c_str());
  }
  part.linkage = keyword;
}

// The export or import mark of the keyword the name was written with.
void markExportKeyword(FeDecl &decl, uint8_t keyword) {
  if (keyword == kExportKeyword)
    decl.exportMark = true;
  else if (keyword == kImportKeyword)
    decl.importMark = true;
}

// An object that is imported cannot be defined or exported as well.
void checkImportMark(FeDecl &decl, uint8_t keyword, bool defining, NameReporter &report) {
  // Both marks can be set here because a redeclaration works on the earlier record, which keeps
  // the marks from its first declaration.
  if (!decl.importMark)
    return;
  const char *printed = decl.printName();
  // Export wins over import whatever the switches say; the exportWarnings switch only decides
  // whether this is reported. With no keyword on the present declaration, export is taken as the
  // one written.
  if (decl.exportMark) {
    decl.importMark = false;
    if (feDeclSwitches().exportWarnings) {
      const uint8_t written = keyword ? keyword : kExportKeyword;
      const std::string w = spelling(written),
                        other =
                            spelling(written == kExportKeyword ? kImportKeyword : kExportKeyword);
      report.note(3748, printed, other.c_str(), w.c_str());
      report.earlier(3377, &decl);
    }
    return;
  }
  if (!defining)
    return;
  decl.importMark = false;
  // An object declared with import and then defined without a keyword turns into an exported one.
  // If the definition carries a keyword, it is reported and ends with neither mark.
  if (!keyword) {
    decl.exportMark = true;
    report.note(3749, printed, "_Import");
    report.earlier(3377, &decl);
  } else {
    report.note(3382, printed);
  }
}

// What a non-static member's type tells the class that holds it.
void passMemberProperties(FeClassType &cls, FeDecl &decl, NameReporter &report) {
  const bool outward = feDeclSwitches().typedefsLeaveClasses;
  FeType *e = innermost(decl.type);
  FeType *plain = e->unqualified();
  if (FeClassType *member = plain->asClass()) {
    const uint32_t m = member->classFlags;
    if (m & FeClassType::kHasConstructors) {
      cls.classFlags |= kCtorMember;
      // An array member cannot be built when its class has constructors but no default one. note()
      // does not set kReported, so the declaration is marked erroneous here directly, which also
      // prevents a second message.
      if (decl.type->unqualified()->isArray() && !(m & kHasDefaultCtor) &&
          !(decl.flags & kFeDeclErroneous)) {
        report.note(3160, feMessageText(3033), nameText(report.part));
        decl.flags |= kFeDeclErroneous;
      }
    }
    if (m & FeClassType::kHasDestructor)
      cls.classFlags |= kDtorMember;
    if ((m & (1u << 22)) || (!outward && (m & kBit14Member)))
      cls.classFlags |= kBit14Member;
    if (((m & (1u << 20)) && !(m & (1u << 21))) || (!outward && (m & kBit15Member)))
      cls.classFlags |= kBit15Member;
    if (!(m & (1u << 22)) && !outward)
      cls.classFlags |= m & (kConstMember | kReferenceMember);
  } else if (plain->isReference()) {
    cls.classFlags |= kReferenceMember;
  } else if (plain->isMemberPointer()) {
    cls.classFlags |= kMemberPointerMember;
  }
  // Tests the element type with its qualifiers still on, so an array of const elements makes the
  // holding class a const-member class as well.
  if (e->isQualified() && (e->kindWord & kFeKindConst))
    cls.classFlags |= kConstMember;
}

// Pointers, references and classes that hold them: the object holds pointers.
bool exactlyPointer(FeType *t) { return (t->kindWord & 0xFFF00000u) == kFeKindPointer; }
// Compares the whole upper twelve bits of the kind word, so a type with any further bit set there
// does not match.
bool exactlyReference(FeType *t) { return (t->kindWord & 0xFFF00000u) == kFeKindReference; }

// A plain pointer or reference gives false here; markPointerHolding tests those itself when it
// passes the property on to a class. A member pointer counts only if it points to a function.
bool holdsPointers(FeType *type) {
  FeType *plain = type->unqualified();
  if (FeClassType *cls = plain->asClass())
    return cls->holdsPointers || cls->tovClassInfo;
  if (plain->isArray()) {
    FeType *e = innermost(plain)->unqualified();
    FeClassType *cls = e->asClass();
    return exactlyPointer(e) || (cls && cls->holdsPointers);
  }
  return plain->isMemberPointer() &&
         static_cast<FeDerivedType *>(plain)->base->unqualified()->isFunction();
}

void markPointerHolding(FeDecl &decl, FeScope *declScope) {
  if (!feDeclSwitches().pointerHolding || !decl.type)
    return;
  // Must come before the class is updated below, since that test reads the flag set here. In this
  // way the property climbs from a member's class to the class that holds the member.
  if (holdsPointers(decl.type))
    decl.holdsPointers = true;
  if (!declScope || !declScope->isClassScope())
    return;
  FeType *plain = decl.type->unqualified();
  if (exactlyPointer(plain) || exactlyReference(plain) || decl.holdsPointers)
    declScope->classType()->holdsPointers = true;
}

// A calling-convention keyword written with a function's name gives the function type its
// linkage; a function type named through a typedef is copied first.
FeType *applyNameLinkage(FeNamePart &part, FeType *type, const FeDeclSpec *spec,
                         NameReporter &report) {
  const uint8_t keyword = part.callingConvention;
  if (!keyword)
    return type;
  // Taken off the part before any check, so the keyword is used up even when it is refused.
  part.callingConvention = 0;
  auto *fn = static_cast<FeFunctionType *>(type->unqualified());
  const uint8_t code = feLinkageCode(keyword);
  if (!code) {
    const std::string k = spelling(keyword), text = type->declText();
    report(3167, k.c_str(), text.c_str());
    return type;
  }
  // The same linkage given twice is accepted; a different one is reported and the type keeps what
  // it had.
  if (fn->linkage && fn->linkage != code) {
    report(3072, nameText(part));
    return type;
  }
  // The typedef and its other uses share this type object, so writing the linkage into it would
  // change them all. The caller must go on with the returned type, which may be the copy.
  if (spec && spec->typedefDecl && spec->typedefDecl->type == type) {
    fn = feCopyFunctionType(*fn);
    type = fn;
  }
  fn->linkage = code;
  return type;
}

} // namespace

// One writable instance for the whole program, created at the first call. A change affects the
// declarations handled after it.
FeDeclSwitches &feDeclSwitches() {
  static FeDeclSwitches switches;
  return switches;
}

// Three outcomes: a binding is an earlier declaration to merge with; null with *refused set means
// the name was reported and must not be declared; null alone means a new declaration, for which
// *hide is handed on to feEnterDecl.
FeBinding *feFindEarlierName(FeNamePart &part, FeScope *scope, bool *hide, bool *refused) {
  *hide = *refused = false;
  int tag = 0;
  FeBinding *found = part.ident->findInScope(scope, &tag);
  if (!found)
    return nullptr;
  if (found->kind >= 2) {
    *hide = !tag;
    return nullptr;
  }
  // A typedef name cannot be declared again; a class name is hidden by the new name.
  if (tag) {
    *refused = feTypedefForbidsName(part, *found);
    return nullptr;
  }
  return found;
}

// True means the conflict has been reported. The local reporter writes to the caller's part, so
// kReported is visible to the caller too. A tag with no declaration, or with none of the three
// flags, leaves the name free.
bool feTypedefForbidsName(FeNamePart &part, const FeBinding &tag) {
  const FeDecl *d = tag.decl;
  if (!d || !(d->flags & (kFeDeclTypedefName | kFeDeclBit15 | kFeDeclSharedType)))
    return false;
  NameReporter report{part};
  report(3022, nameText(part), feMessageText((d->flags & kFeDeclSharedType) ? 3077 : 3006));
  report.earlier(3377, d);
  return true;
}

// Without a request the name part declares nothing and passes the type through.
FeType *FeNamePart::apply(FeType *type, const FeDecl *) {
  return request ? feDeclareName(*this, type, *request) : type;
}

FeType *feDeclareName(FeNamePart &part, FeType *type, FeDeclareRequest &r) {
  NameReporter report{part};
  // Cleared first, so that an early return leaves no stale declaration in the request. It is set
  // at the very end, once the record is complete.
  r.declared = nullptr;
  FeDeclSpec *spec = r.specifiers;
  FeScope *scope = r.scope;
  const bool classScope = scope && scope->isClassScope();
  if (type && !type->isFunction() && part.callingConvention && part.callingConvention != kCdecl &&
      !(part.flags & kReported)) {
    const std::string s = spelling(part.callingConvention), text = type->declText();
    report(3167, s.c_str(), text.c_str());
  }
  // Dropping the qualifier makes the choice of target below take the class scope itself.
  if (classScope && scope->classType()->classKey == kPatternKey)
    part.flags &= ~kFePartQualified;
  const bool isFriend = spec && (spec->flags & kFeSpecFriend);
  // The scope the name goes into, stored once: a friend's lies outside every class.
  FeScope *target = (part.flags & kFePartQualified) ? part.scope : scope;
  while (isFriend && target && target->isClassScope())
    target = target->enclosing;
  feStoreCounted(part.scope, target);
  FeScope *declScope = part.scope;
  reportLookupEntry(part, report);
  takeExportKeyword(part, spec, report);
  // A bare qualified name in a class, such as `Base::x;`, is an access declaration. It has to be
  // recognized before the missing type is handled, or it would be reported and given a default
  // type.
  if (!spec && !type && classScope && (part.flags & kFePartQualified) && declScope != scope) {
    feDeclareAccessMember(part, r);
    return nullptr;
  }
  if (!type) {
    if (spec && (spec->flags & kFeSpecOverload))
      return nullptr;
    // An earlier counted report on the name silences this one. Work goes on with a built-in type,
    // so the code below never meets a null type.
    if (!(part.flags & kReported))
      report(3051);
    type = feBuiltinType('i');
  }
  if (spec && (spec->flags & kFeSpecTypedef)) {
    feDeclareTypedefName(part, type, r);
    // The handler may clear the typedef flag, which is why it is tested again: with the flag gone,
    // the name is declared below as an object.
    if (spec->flags & kFeSpecTypedef)
      return nullptr;
  }
  if (!type->isFunction() && declScope && declScope->isClassScope() &&
      part.ident == identLookup("__dt", -1, true)) {
    report(3040); // a destructor is a function
    return nullptr;
  }
  if (type->isFunction()) {
    type = applyNameLinkage(part, type, spec, report);
    if (spec && (spec->flags & kFeSpecThread)) {
      report(3091, "__thread", feMessageText(3140));
      spec->flags &= ~kFeSpecThread;
    }
    // Functions leave here for their own handler. With bit 4 of the mode set, the type becomes a
    // pointer to the function and the name goes on as an object.
    if (!(r.mode & 4))
      return feDeclareFunction(part, type, r);
    type = FeType::pointerTo(type, nullptr);
  }

  // A snapshot of the reports made so far. Later ones are collected in part.flags, and both are
  // consulted when the erroneous flag is set.
  bool reported = part.flags & kReported;
  bool hide = false, refused = false;
  FeBinding *found = feFindEarlierName(part, declScope, &hide, &refused);
  if (refused)
    return nullptr;
  FeDecl *earlier = found ? found->decl : nullptr;
  if (!checkQualifiedName(part, report, earlier, isFriend, spec, scope))
    return nullptr;
  uint8_t storage = spec ? spec->storageClass : 0;
  // An import specifier without a storage class means extern, except in a class.
  if (!storage && spec && (spec->flags & kFeSpecImport) && !classScope)
    storage = kFeExtern;
  const bool blockScope = scope && !classScope;
  // In a block, an object is a definition even if the request does not say so, unless it is extern
  // or static.
  const bool defining = r.defining || (blockScope && storage != kFeExtern && storage != kFeStatic);
  if (part.operatorCode) {
    report(3073);
    return nullptr;
  }
  if (spec && spec->typedefDecl)
    spec->typedefDecl->flags |= kFeDeclBit13;

  FeDecl *result = nullptr;
  if (!earlier) {
    if (classScope && declScope == scope && feIsListedIdentScope(part.ident, scope))
      report(3223, nameText(part));
    const bool blockExtern = blockScope && storage == kFeExtern;
    // A block extern refers to the file-level object. A file-level declaration of the same type is
    // reused, so both bindings lead to one record; with `extern int a[];` in the file and `extern
    // int a[4];` in the block, that record gets the bound 4.
    if (blockExtern) {
      FeBinding *file = part.ident->findOrdinary(nullptr);
      if (file && file->decl) {
        FeDecl *f = file->decl;
        unifyBounds(f->type, type);
        if (sameType(f->type, type))
          result = f;
        else if (!(f->flags & kFeDeclErroneous)) {
          const std::string text = f->declText(f->printName());
          report(3022, nameText(part), text.c_str());
          report.earlier(3377, f);
        }
      } else {
        auto d = std::make_unique<FeVarDecl>(part.ident, nullptr);
        d->type = type;
        d->storage = kFeExtern;
        d->position = part.position;
        FeDecl *made = d.release();
        // The file-level binding exists only because of the block, so it is flagged as not yet
        // declared. A later declaration that finds it clears the flag near the end of this
        // function.
        feEnterDecl(made, nullptr, false, kFeBindDeclared)->flags |= kFeBindUndeclared;
        result = made;
      }
    }
    if (!result) {
      std::unique_ptr<FeVarDecl> d = newObjectRecord(part.ident, declScope, storage);
      d->access_ = r.access;
      d->position = part.position;
      if (part.flags & kFePartGenerated)
        d->flags |= kFeDeclImplicit;
      d->type = type;
      if (defining)
        d->flags |= kFeDeclDefined;
      result = d.release();
    }
    FeBinding *b = feEnterDecl(result, declScope, hide, kFeBindDeclared);
    if (blockExtern)
      b->flags |= kFeBindBlockExtern;
    if (isFriend) {
      report(3026, "friend");
      spec->flags &= ~kFeSpecFriend;
      return nullptr;
    }
  } else {
    // A data member is declared once in its class.
    if (classScope && declScope == scope) {
      if (scope->classType()->classKey == kPatternKey) {
        report(3023, nameText(part));
      } else {
        report(3289, nameText(part));
        report.earlier(3377, earlier);
      }
      return nullptr;
    }
    unifyBounds(earlier->type, type);
    // An earlier declaration already in error matches any type, which avoids a chain of follow-up
    // messages.
    const bool same = sameType(earlier->type, type) || (earlier->flags & kFeDeclErroneous);
    // Only a second definition goes to the other branch; a repeated declaration, or the first
    // definition after one, is merged here.
    if (!defining || !(earlier->flags & kFeDeclDefined)) {
      if (!same) {
        const std::string text = earlier->declText(earlier->printName());
        report(3022, nameText(part), text.c_str());
        report.earlier(3377, earlier);
        return nullptr;
      }
      if (defining) {
        if (blockScope && earlier->storageClass() == kFeExtern)
          report(3329, nameText(part));
        earlier->flags |= kFeDeclDefined;
        earlier->type = type;
        // A static member takes the position of its definition outside the class instead of that
        // of its declaration inside.
        if (earlier->scope() && earlier->scope()->isClassScope())
          earlier->position = part.position;
      }
    } else {
      FeScope *home = earlier->scope();
      if (home && home->isClassScope() && !classScope && storage != kFeStatic) {
        const std::string cls = home->classType()->declText();
        report(3374, nameText(part), cls.c_str());
      } else {
        report(3023, earlier->printName());
      }
      report.earlier(3378, earlier);
      return nullptr;
    }
    if (spec && (spec->flags & kFeSpecThread) && !earlier->threadLocal) {
      report.note(3760, "__thread", earlier->printName());
      report.earlier(3377, earlier);
      spec->flags &= ~kFeSpecThread;
    }
    // The earlier storage class prevails. Static followed by extern is accepted and stays static,
    // while extern followed by static is reported and stays extern.
    if (storage && storage != earlier->storageClass() && storage != kFeExtern &&
        earlier->storageClass()) {
      const std::string a = spelling(storage), b = spelling(earlier->storageClass());
      report(3092, a.c_str(), b.c_str());
      report.earlier(3377, earlier);
    }
    if (earlier->storageClass())
      storage = earlier->storageClass();
    result = earlier;
  }

  // Read back from the record, because a reused declaration may have a different type from the one
  // written here.
  type = result->type;
  const char *printed = result->printName();
  const bool isNew = !earlier;
  const uint8_t keyword = part.linkage;
  // A modifier the place does not take.
  const auto refuseModifier = [&] {
    const std::string k = spelling(keyword);
    report.note(3167, k.c_str(), printed);
  };
  if (!declScope) {
    if (storage == kFeAuto || storage == kFeRegister) {
      const std::string s = spelling(storage);
      report(3026, s.c_str());
      storage = 0;
    }
    if (keyword) {
      // Export and import keywords need external linkage, so they are refused for static objects
      // and for const ones without a storage class, which become static below.
      if (storage == kFeStatic || (!storage && isConstType(type)))
        refuseModifier();
      else
        markExportKeyword(*result, keyword);
    }
  } else if (declScope->isClassScope()) {
    FeClassType *cls = declScope->classType();
    if (storage && storage != kFeStatic) {
      const std::string s = spelling(storage);
      report(3026, s.c_str());
      storage = 0;
    }
    if (storage == kFeStatic) {
      if (!(part.flags & kFePartQualified) && part.ident == cls->name) {
        report(3039, nameText(part));
        return nullptr;
      }
      // The declaration has already been entered in the class scope; returning here only leaves
      // r.declared null.
      if (cls->classKey == kUnionKey) {
        report(3120, feMessageText(3074), printed);
        return nullptr;
      }
      if (cls->classFlags & FeClassType::kLocalClass) {
        report(3091, feMessageText(3074), feMessageText(3041));
        return nullptr;
      }
      if (!cls->tovClassInfo) {
        if (cls->exported || keyword == kExportKeyword)
          result->exportMark = true;
        if (cls->imported || keyword == kImportKeyword)
          result->importMark = true;
      }
      // A static member is defined outside its class: it waits for the end of the unit.
      if (isNew)
        feAppendUnitEndDecl(result);
    } else if (keyword) {
      refuseModifier();
    }
  } else if (keyword) {
    if (storage == kFeExtern)
      markExportKeyword(*result, keyword);
    else
      refuseModifier();
  }
  // Has to follow the code above, which may add either mark from the name's keyword or from the
  // class.
  checkImportMark(*result, keyword, defining, report);
  // At file scope `const int n` becomes static and `int n` extern; in a block the default is auto.
  // A non-static member keeps 0, which the checks below rely on.
  if (!storage) {
    if (!declScope)
      storage =
          (spec && (spec->flags & kFeSpecInline)) || isConstType(type) ? kFeStatic : kFeExtern;
    else if (!declScope->isClassScope())
      storage = kFeAuto;
    else
      declScope->classType()->classFlags |= kImplicitStorageMember;
  }
  if (auto *v = dynamic_cast<FeVarDecl *>(result))
    v->storage = storage;
  const bool threadWritten = spec && (spec->flags & kFeSpecThread);
  if (threadWritten || (feDeclSwitches().threadLocal && storage && !isConstType(type))) {
    if (storage == kFeAuto || storage == kFeRegister) {
      // Under the switch alone automatic objects stay as they are.
      if (threadWritten) {
        report(3091, "__thread", feMessageText(storage == kFeAuto ? 3143 : 3151));
        spec->flags &= ~kFeSpecThread;
      }
    } else if (keyword) {
      const std::string k = spelling(keyword);
      report(3701, k.c_str(), printed);
    } else {
      result->threadLocal = true;
      // Setting the segment here keeps the current segment from being assigned further down, where
      // only an empty one is filled.
      result->segment = feDeclSwitches().threadSegment;
    }
  }
  // Comes after the default storage class is chosen, because inline still makes a file-level
  // object static there.
  if (spec && (spec->flags & (kFeSpecInline | kFeSpecVirtual))) {
    report(3026, (spec->flags & kFeSpecInline) ? "inline" : "virtual");
    spec->flags &= ~(kFeSpecInline | kFeSpecVirtual);
  }
  if (r.defining)
    reported |= checkObjectType(*result, report);
  // An object cannot be void. It is given a built-in type so that later steps, such as the size
  // check, have a real object type.
  if (type->unqualified()->isVoid()) {
    if (!reported) {
      const std::string text = type->declText();
      report(3067, nameText(part), text.c_str());
    }
    reported = true;
    type = result->type = feBuiltinType('i');
  }
  FeClassType *holder = declScope && declScope->isClassScope() ? declScope->classType() : nullptr;
  if (holder && storage != kFeStatic)
    passMemberProperties(*holder, *result, report);
  if (FeArrayType *a = asArray(type->unqualified());
      a && a->bound < 0 && !a->boundExpr && !(r.mode & 1)) {
    const bool accepted = (storage == kFeExtern && !defining) || (holder && storage == kFeStatic);
    if (holder && storage != kFeStatic && feDeclSwitches().zeroLengthMembers) {
      // A member array without elements: one element, and nothing may follow it.
      holder->zeroLengthMarks |= 1;
      FeArrayType *one = FeType::arrayOf(a->base, nullptr);
      one->bound = 1;
      type = result->type = one;
    } else if (!accepted) {
      const std::string text = type->declText();
      report(3035, text.c_str());
      reported = true;
    }
  }
  if (holder) {
    if ((holder->zeroLengthMarks & 2) && storage != kFeStatic && holder->classKey != kUnionKey &&
        !(holder->zeroLengthMarks & 4)) {
      report.note(3718);
      holder->zeroLengthMarks |= 4;
    }
    // Bit 1 says an empty array member was seen, bit 2 that one precedes the next member, bit 4
    // that this was reported. After such a member the marks go from 1 to 3; the next non-static
    // member is reported and makes them 7, so further ones are silent. The shift comes after the
    // test, so the array does not report itself.
    holder->zeroLengthMarks =
        static_cast<uint8_t>((holder->zeroLengthMarks & ~2) | ((holder->zeroLengthMarks & 1) << 1));
  }
  if (result->xref && r.xrefKind && !(part.flags & kFePartGenerated))
    result->xref->addReference(r.xrefKind, part.position, part.xrefArgument);
  if (found)
    found->flags &= static_cast<uint8_t>(~kFeBindUndeclared);
  // The holding class is marked as reported too, so checkObjectType gives no message of its own
  // about it.
  if (reported || (part.flags & kReported)) {
    result->flags |= kFeDeclErroneous;
    if (holder)
      holder->incompleteReported = true;
  }
  if (r.defining && (storage == kFeExtern || storage == kFeStatic) && !result->segment)
    result->segment = static_cast<uint16_t>(feFrontState().currentSegment);
  if (feDeclSwitches().markDefinitions && r.defining) {
    result->flags |= kFeDeclDefinitionMark;
    feAppendUnitEndDecl(result);
  }
  if (r.largeObjects) {
    result->flags |= kFeDeclLarge;
    // A size of exactly 65536 passes; 65537 is reported. The flag is set in either case.
    if (type->size() > kLargeObjectLimit)
      report(3367);
  }
  // Needs the final type, after a void or an empty array has been replaced.
  markPointerHolding(*result, declScope);
  r.declared = result;
  return type;
}

} // namespace orx::fe
