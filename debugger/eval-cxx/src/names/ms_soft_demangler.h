// MSoftDemangler: the grammar of decorated names, one object per msDemangle call.
#pragma once

#include "ms_demangle.h"
#include "ustring.h"
#include "ustring_list.h"

#include <cstdint>
#include <string>

// msDemangle that also hands back the message of the rule that refused the name.
MS_Symbol *msDemangleReporting(const char *name, const char **rest, uint32_t options,
                               std::string *message);

// Recursive-descent parser over a borrowed buffer. Methods share the read position and the two
// back-reference lists, so the order of calls decides both what is read and what later digits
// mean. A refusal leaves this state half changed; the object must not be used for another parse.
class MSoftDemangler {
public:
  // Bits of the word passed through the grammar.
  enum : uint32_t { Static = 1, Const = 2, Volatile = 4, CollectScopes = 8, KeepArguments = 16 };
  using Flags = uint32_t;

  MSoftDemangler(const char *name, uint32_t length, uint32_t options);

  // Takes the caller's option bits in flags and adds Static for the type codes that imply it.
  // Throws a UString if the name is refused.
  MS_SymbolPtr decorated_name(Flags &flags);
  // After a successful parse, the offset just past the last character used.
  uint32_t position() const { return pos; }

private:
  // One step of a scope. For a template, full is "Foo<int>" and bare is "Foo"; otherwise both are
  // equal.
  struct Component {
    UString full;
    UString bare;
  };
  // A scope as read: its text, whether anything was read, and its components when collecting.
  struct Scope {
    UString text;
    bool read = false;
    bool collect = false;
    GrowingList<Component> components;
  };
  // What a function declaration gives, before it becomes a symbol.
  struct FunctionRead {
    UString text;
    UString returnType;
    UString callingConvention;
    UString argumentText;
    UStringList arguments;
  };
  class Nesting;

  // Copies the strings out of the scope, so the result does not depend on the parser.
  static std::unique_ptr<MS_Qualifier> makeQualifier(Scope &scope);

  // Looking ahead does not fail: both lookups give '\0' beyond the end, and only consume() throws.
  char current() const { return pos < end ? data[pos] : '\0'; }
  char next() const { return pos + 1 < end ? data[pos + 1] : '\0'; }
  char consume(uint32_t n);
  [[noreturn]] static void fail(const char *method, const char *message);

  UString name_or_operator();
  UString zname();
  UString operator_code();
  UString firstComponent();
  void qualifier(Flags flags, Scope &scope);
  Component template_name();
  UString template_arguments();
  UString template_argument();
  UString template_expression();
  uint64_t number();
  uint64_t dimension() { return number(); }
  MS_SymbolPtr type_encoding(UString &name, Scope &scope, Flags &flags);
  void vtable_path();
  void skip_cv_class();
  void cv_class(Flags &flags, UString &declarator);
  void memberScope(UString &declarator);
  void based_type();
  void vcall_model_type();
  void basic_data_type(UString &type, Flags &flags, UString &declarator);
  void data_type(UString &type, Flags &flags, UString &declarator);
  void pointer_type(UString &type, Flags &flags, UString &declarator, bool reference);
  void function_pointer(UString &type, Flags &flags, UString &declarator, const char *mark);
  void function_indirect_type(UString &type, Flags &flags, UString &declarator);
  void array_type(UString &type, Flags &flags, UString &declarator);
  UString variable_text(const UString &declarator, Flags &flags);
  MS_SymbolPtr variable(UString &name, Flags flags);
  MS_SymbolPtr data_member(UString &name, Scope &scope, Flags flags);
  MS_SymbolPtr special(UString &name, Scope &scope);
  UString return_type();
  UString calling_convention();
  void function_parts(const UString &name, Flags flags, FunctionRead &f);
  MS_SymbolPtr function(UString &name, Flags flags);
  MS_SymbolPtr member_function(UString &name, Scope &scope, Flags flags, bool thisQualifier);
  UString argument_types(UStringList &list);
  void argument_type(UStringList &list);
  UString &znameArrayAt(uint32_t i);
  UString &argumentArrayAt(uint32_t i);
  UString &copied(UString &entry);

  // Names that a digit in the name may refer to, in order of first reading. template_name() swaps
  // in an empty list for the inside of a template.
  UStringList znames;
  // Argument types that a digit in an argument list may refer to, swapped together with znames.
  UStringList arguments;
  const char *data;
  uint32_t end;
  uint32_t pos = 0;
  uint32_t options;
  // Open Nesting guards; changed only by that class.
  int depth = 0;
  // Running total for copied(), never reset, look-ahead reads included.
  uint64_t copiedBytes = 0;
};
