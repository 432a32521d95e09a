// The declaration-specifier record and the parsers of specifier sequences: storage classes,
// function specifiers, `__declspec`, type specifiers, type names, class heads and enumerations.
#pragma once

#include "fe/fe_counted.h"
#include "fe/fe_src_pos.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orx::fe {

class FeBinding;
class FeClassType;
class FeDecl;
class FeEnumType;
class FeExpr;
struct FeIdent;
class FeScope;
class FeToken;
class FeType;
class FeTypeDecl;

// Bits of a specifier record's flag word.
enum : uint32_t {
  kFeSpecBit0 = 1u << 0,
  kFeSpecNonbaseClass = 1u << 2, // the class head found a class of flag 0x200
  kFeSpecInline = 1u << 3,
  kFeSpecVirtual = 1u << 4,
  kFeSpecFriend = 1u << 5,
  kFeSpecTypedef = 1u << 6,
  kFeSpecConst = 1u << 7,
  kFeSpecVolatile = 1u << 8,
  kFeSpecChecked = 1u << 9,
  kFeSpecClassSpecifier = 1u << 10,
  kFeSpecOverload = 1u << 11,
  kFeSpecSeg16Bit13 = 1u << 13,
  kFeSpecTypeFlag80000 = 1u << 14, // the type name's declaration has flag 0x80000
  kFeSpecTypeDefined = 1u << 15,   // the last specifier defined a type (enum body, type token)
  kFeSpecPacked = 1u << 16,
  kFeSpecUnion = 1u << 17,
  kFeSpecClassHead = 1u << 18,
  kFeSpecEnum = 1u << 19,
  kFeSpecThread = 1u << 21,
  kFeSpecUnaligned = 1u << 22,
  kFeSpecExport = 1u << 23,
  kFeSpecImport = 1u << 24,
  kFeSpecNoEffect = 1u << 25, // also `_Seg16` accepted and ignored
  kFeSpecClassDone = 1u << 26,
};

// Token mark bits the declaration parsers set as memos, so that a backtracking parse does not
// repeat a failed attempt or a message at the same token.
enum : uint8_t {
  kFeTokNoNestedName = 0x01,
  kFeTokNoTypeName = 0x02,
  kFeTokNoTypeSpecifier = 0x04,
  kFeTokReported = 0x40,
};

// What the specifiers of one declaration said (counted).
class FeDeclSpec : public FeCounted {
public:
  FeDeclSpec() { clear(); }
  // Every field zero, the count too.
  void clear();

  uint32_t flags;
  uint8_t storageClass;         // 67 auto, 71 extern, 74 register, 75 static
  uint8_t signKeyword;          // 63 signed, 64 unsigned
  uint8_t sizeKeyword;          // 58 long, 59 long long, 60 short, 62 __int32
  uint8_t baseKeyword;          // 54 char, 55 double, 56 float, 57 int, 61 wchar_t, 65 void
  FeClassType *qualifyingClass; // the class named before `::` in a qualified type name
  FeDecl *namingDecl;           // the declaration through which the type was named
  FeType *type;
  FeDecl *typedefDecl; // the naming declaration when it is a typedef (the second word)
  FeSrcPos position;
  FeBinding *diagnoseEntry; // an ambiguous binding met on the way (message 3111)
};

// A specifier record for *RECORD when there is none yet (counted by the holder).
FeDeclSpec *feEnsureDeclSpec(FeDeclSpec **record);
// Drops the holder's count of *RECORD and clears it.
void feReleaseDeclSpec(FeDeclSpec **record);

// Flags of the specifier parsers.
enum : uint16_t {
  kFeSpecFlagSequence = 0x1,   // read a sequence, not one specifier
  kFeSpecFlagNoNewClass = 0x2, // an undeclared class name is an error
  kFeSpecFlagParameter = 0x4,  // no class or enumeration definitions
  kFeSpecFlagSecondTry = 0x8,  // no class heads, names are not types
};

// Storage-class and function specifiers, `__declspec` and type specifiers at the current token
// into *RECORD (made on the first specifier). MESSAGENO names what was expected (3006 in
// parameter lists, 0 when the caller reports itself): with no specifier it leaves 3090 pending.
bool feParseDeclSpecifiers(FeDeclSpec **record, uint8_t access, uint8_t objectModel, uint16_t flags,
                           int messageNo);
// `__declspec ( ... )` at `__declspec`; always true.
bool feParseDeclspec(FeDeclSpec **record);

// Type specifiers: true when at least one was consumed.
bool feParseTypeSpecifiers(uint8_t access, FeDeclSpec **record, uint8_t objectModel, uint16_t flags,
                           int messageNo);
// One keyword type specifier, type token or type name.
bool feParseSimpleTypeSpecifier(FeDeclSpec **record, uint16_t flags, int messageNo);
// Whether a specifier of NEWTEXT (filling the keyword byte SLOT, may be null) may follow what
// RECORD holds; on a conflict the current token goes back to MARK, and with REPAIR a `;` is
// inserted after a type body (MARK then names it).
bool feCheckTypeSpecifierConflict(FeDeclSpec *record, const uint8_t *slot, const char *newText,
                                  FeToken *&mark, bool repair);

// A possibly qualified type name at the current token (TAGMODE after a class key or `enum`):
// its binding or null. DIAGNOSE receives the first ambiguous binding met, QUALIFIER the class
// named by the qualifier chain.
FeBinding *feParseTypeName(bool tagMode, FeBinding **diagnose, FeClassType **qualifier,
                           int expectMessage);
// `A::B::` at the current token: the type-name declaration of the innermost class, with the
// current token after the last `::`, or null with the token unchanged. GLOBAL: a leading `::`
// was already consumed.
FeTypeDecl *feParseNestedNameSpecifier(FeBinding **diagnose, bool global);
// The tag bindings of IDENT that name a type declared in a class (not a template) nested,
// with its enclosing classes, in the class that is SCOPE or encloses it: names that exist but
// are not visible from SCOPE.
std::vector<FeBinding *> feFindNestedTypeNames(FeIdent *ident, FeScope *scope);

// Inside a nested class of a class template pattern, IDENT as a member of the template's
// prototype class (a tag name with TAGMODE): a placeholder declared in the nested class and its
// binding, or null.
FeBinding *feLookupTemplateContext(FeIdent *ident, bool tagMode);
// Inside a class template pattern, a placeholder class IDENT declared in SCOPE, or null.
FeBinding *feImplicitPlaceholderClass(FeIdent *ident, FeScope *scope);
// Whether SCOPE is, or is inside, a class that stands for a template parameter.
bool feInTemplatePattern(FeScope *scope);
// The scope of the prototype class PROTOTYPE that corresponds to INNER, a class scope nested in
// OUTER (OUTER itself gives PROTOTYPE), or null.
FeScope *feMapPrototypeScope(FeScope *inner, FeScope *outer, FeScope *prototype);

// Notes that the class around SCOPE used the name BINDING binds from outside it (a later
// declaration of the name in the class is then refused with 3223).
void feNoteClassScopeUse(FeBinding *binding, FeScope *scope);

// A class head at a class key or `#pragma nonbase`; FOUNDCLASS is unused here (null).
bool feParseClassHead(FeDeclSpec **record, uint8_t access, FeClassType *foundClass,
                      uint8_t objectModel, uint16_t flags);
// Merges the virtual bases and flags of CLASS's direct bases into it.
void feCompleteDirectBases(FeClassType *cls);
// The base classes CLS holds more than one subobject of (reached along several paths that do not
// share a virtual base), in the order they are first met.
std::vector<FeClassType *> feRepeatedBases(FeClassType &cls);
bool feAllBasesAccepted(FeClassType *cls);

// `enum` at the current token: a definition or a reference to an enumeration declared before.
bool feParseEnumSpecifier(FeDeclSpec **record, uint8_t access, uint16_t flags);

// One argument of a template-id or of an instance's argument list.
struct FeTemplateArg {
  FeTemplateArg() { clear(); }
  ~FeTemplateArg();
  FeTemplateArg(const FeTemplateArg &) = delete;
  FeTemplateArg &operator=(const FeTemplateArg &) = delete;
  // Zeroes every field (without releasing).
  void clear();
  FeTemplateArg *next;
  uint32_t typeArgument; // non-zero for a type argument of an instance's list
  // Of a class template's parameter record: the type parameter's type-name declaration (null
  // for a non-type parameter, whose declaration is DECL; DEFAULTTYPE is a type parameter's
  // default).
  FeDecl *typeParameter;
  FeDecl *decl;          // with flag 0x08000000 a bad argument is not reported
  FeType *defaultType;
  FeType *type; // the argument's type
  FeDecl *namingDecl;
  FeExpr *expr;      // counted
  FeExpr *converted; // counted
  FeToken *firstToken;
  const char *text; // an instance list's printable argument
};

// A template-id at the current token (a name followed by `<`): the file-level tag binding of the
// instance it names, with the current token after `>`, or null with the token unchanged.
FeBinding *feParseTemplateId(bool allowStar = false);
// Where the template argument at the current token ends (`>` re-kinded to 219 unless TOEND), or
// null; the current token is left where it was.
FeToken *feScanTemplateArgument(bool toEnd);
// Whether TYPE involves a template parameter.
bool feTypeDependsOnParameter(FeType *type, const FeDecl *namingDecl);
// Whether two argument lists name the same instance.
// Equal argument lists; an unbound parameter compared with an argument is bound to it.
bool feTemplateArgListsEqual(FeTemplateArg *first, FeTemplateArg *second);
bool feTemplateArgsEqual(FeTemplateArg *a, FeTemplateArg *b);
// Binds the template parameter PARAMETER to the argument ARGUMENT: a value for integral and
// enumeration parameters (1 without an argument), otherwise the argument's expression.
void feBindTemplateParameter(FeDecl *parameter, const FeTemplateArg *argument);
// The source form `Name<args>` of an instance name (`4NameX...` with its encoded arguments), or
// null when NAME is no instance name; the text lives in the "name" arena.
const char *feTemplateInstanceText(const char *name, FeScope *context = nullptr);

// A token the parser puts into the list to name a type (kind 6).
class FeTypeToken;
// Writes the class K as an explicit qualifier (a type token and `::`) in front of the current
// token, unless it already stands there; answers the current token.
FeToken *feInsertClassScopeToken(FeClassType *k);
// The type a type token names (null for other tokens).
FeType *feTypeTokenValue(const FeToken *token);

// Links TOKEN (made by the parser) into the token list in front of AT; answers TOKEN.
FeToken *feInsertTokenBefore(FeToken *at, FeToken *token);

// The `#pragma info` switches (message groups) the declaration parsers read.
enum : int {
  kFeSwitchUseBeforeSet = 5,       // 3101
  kFeSwitchRedundantKeyword = 8,   // 3153 for repeated conventions and linkages, 3700
  kFeSwitchEnclosingScope = 9,     // 3116
  kFeSwitchNarrowing = 11,         // 3108, 3133, and with the next 3135 and 3136
  kFeSwitchAssignInCondition = 13, // 3107
  kFeSwitchBitFieldRange = 14,     // 3135 and 3136
};
// Whether switch N of the current message-group record is on (off without a record).
bool feInfoSwitch(int n);

// The language level the declaration parsers follow (compatibility unless set otherwise), and
// whether two `long` keywords make `long long`. Compatibility is the shared `feCompatLevel` switch.
int &feDeclLanguageLevel();
bool feDeclCompat();
// The spelling of a token kind, for message inserts.
std::string feKindSpelling(int kind);
// The keyword of one function or cv specifier bit of a specifier record (`inline`, `virtual`,
// `friend`, `typedef`, `const`, `volatile`, `__unaligned`), else null.
const char *feSpecifierSpelling(uint32_t bit);
bool &feLongLongAllowed();

// The type the checked specifiers give (the built-in type of the keywords, a named type, with
// the qualifiers), also stored in RECORD's type; null when they give none.
FeType *feCheckDeclSpecifiers(FeDeclSpec *record, FeScope *scope, const FeSrcPos &position);
// Whether the typedef name DECL stops being the naming declaration of a type used in SCOPE.
bool feDropTypedefName(const FeDecl *decl, FeScope *scope);
// Set by the specifier check: no type word was given, the type is the implied `int`.
constexpr uint32_t kFeSpecImpliedType = 1u << 12;

} // namespace orx::fe
