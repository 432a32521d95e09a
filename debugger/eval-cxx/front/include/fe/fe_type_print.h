// The printing step of each form of type. A type's printParts builds its declarator from the
// inside out: each step appends what stands left of the name to the prefix and what stands right
// of it to the suffix, then lets its base type do the same.
#pragma once

#include <cstdint>
#include <vector>

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeEnumType;
class FeFunctionType;
class FeScope;
class FeStrBuf;
class FeType;

// Qualifier bits of a qualified type.
enum : uint8_t {
  kFeQualUnaligned = 0x02,
  kFeQualConst = 0x20,
  kFeQualVolatile = 0x40,
};

// The printing switches: EXPAND prints types in full (no typedef names, no cached texts);
// LINKAGETEXT leaves out the linkage of functions; DEFAULTARGS prints default arguments;
// TOVNAMES prints classes with object-model data under their object-model names.
struct FePrintSwitches {
  bool expand = false;
  bool linkageText = false;
  bool defaultArgs = false;
  bool tovNames = false;
};
FePrintSwitches &fePrintSwitches();
void feSetExpandSwitch(bool on);
void feSetLinkageTextSwitch(bool on);
void feSetDefaultArgSwitch(bool on);

// Prints BASE; when it was written with TYPEDEFNAME and the expand switch is off, only that
// name goes to the prefix.
void fePrintBase(FeType &base, const FeDecl *typedefName, FeStrBuf &prefix, FeStrBuf &suffix,
                 FeScope *context);

// Appends "const", "volatile" and "__unaligned" for QUALIFIERS, separated by blanks.
void feQualifierText(FeStrBuf &buffer, uint8_t qualifiers);

void fePrintPointer(FeType &base, FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context,
                    bool seg16 = false, const FeDecl *baseTypedef = nullptr);
void fePrintReference(FeType &base, FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context,
                      const FeDecl *baseTypedef = nullptr);
void fePrintMemberPointer(FeType &base, const FeClassType &cls, FeStrBuf &prefix, FeStrBuf &suffix,
                          FeScope *context, const FeDecl *baseTypedef = nullptr);
// BOUND below 0: no number between the brackets.
void fePrintArray(FeType &element, int64_t bound, FeStrBuf &prefix, FeStrBuf &suffix,
                  FeScope *context, const FeDecl *elementTypedef = nullptr);
// QUALIFIERS of a member function follow its parameter list.
void fePrintFunction(FeType &result, const std::vector<FeType *> &params, bool varargs,
                     uint8_t qualifiers, FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context);
void fePrintQualified(FeType &base, uint8_t qualifiers, FeStrBuf &prefix, FeStrBuf &suffix,
                      FeScope *context, const FeDecl *baseTypedef = nullptr);
// LETTER as the built-in type letters; MODIFIER 0 or the token kind of `signed` or `unsigned`.
void fePrintBuiltin(char letter, uint8_t modifier, FeStrBuf &prefix);
void fePrintClass(const FeClassType &cls, FeStrBuf &prefix);
// A template instance: its template's name and the arguments' texts.
void fePrintTemplateInstance(const char *templateName, const std::vector<FeType *> &args,
                             FeStrBuf &prefix, FeScope *context);
void fePrintEnum(const FeEnumType &type, FeStrBuf &prefix);
void fePrintPlaceholder(FeStrBuf &prefix);

// LEADING (may be null), "(", the parameters' texts (with their default arguments when the
// switch is on), "...", ")" and the function's qualifiers; the text lives in the "name" arena.
const char *feParamListText(const FeFunctionType &type, const char *leading, FeScope *context);

} // namespace orx::fe
