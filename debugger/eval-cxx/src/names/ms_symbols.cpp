// The symbol records of the decorated-name demangler.
#include "ms_demangle.h"

// Takes ownership of the text and components; the text may be null.
MS_Qualifier::MS_Qualifier(std::unique_ptr<char[]> text, bool collect,
                           std::vector<Component> components)
    : text_(std::move(text)), collect_(collect), components_(std::move(components)) {}

MS_Qualifier::~MS_Qualifier() = default;

MS_Symbol::MS_Symbol(std::unique_ptr<char[]> text) : text_(std::move(text)) {}

MS_Symbol::~MS_Symbol() = default;

// Bit 0 of flags decides: when set, as in destroy(3), the object is deleted and must not be
// touched again. Otherwise only its contents are freed and the object itself stays.
void MS_Symbol::destroy(int flags) {
  if (flags & 1) {
    delete this; // handed to the caller by msDemangle, released through this operation
    return;
  }
  release();
}

void MS_Symbol::release() { text_.reset(); }

uint8_t MS_Symbol::kind() const { return Kind; }

// Gives an empty string instead of null, also after release().
const char *MS_Symbol::text() const { return text_ ? text_.get() : ""; }

uint8_t MS_Special::kind() const { return Kind; }

MS_Variable::MS_Variable(std::unique_ptr<char[]> text, std::unique_ptr<char[]> name)
    : MS_Symbol(std::move(text)), name_(std::move(name)) {}

uint8_t MS_Variable::kind() const { return Kind; }

// Each override frees the base part first and then its own fields, so a chain of calls empties the
// whole record.
void MS_Variable::release() {
  MS_Symbol::release();
  name_.reset();
}

MS_DataMember::MS_DataMember(std::unique_ptr<char[]> text, std::unique_ptr<char[]> name,
                             std::unique_ptr<MS_Qualifier> qualifier, uint8_t attributes)
    : MS_Variable(std::move(text), std::move(name)), qualifier_(std::move(qualifier)),
      attributes_(attributes) {}

uint8_t MS_DataMember::kind() const { return Kind; }

void MS_DataMember::release() {
  MS_Variable::release();
  qualifier_.reset();
}

MS_Function::MS_Function(std::unique_ptr<char[]> text, MS_FunctionParts parts)
    : MS_Symbol(std::move(text)), parts_(std::move(parts)) {}

uint8_t MS_Function::kind() const { return Kind; }

void MS_Function::release() {
  MS_Symbol::release();
  // Assigning a fresh value frees the strings and arguments of the old one together.
  parts_ = MS_FunctionParts();
}

MS_MemberFunction::MS_MemberFunction(std::unique_ptr<char[]> text, MS_FunctionParts parts,
                                     std::unique_ptr<MS_Qualifier> qualifier, uint8_t attributes)
    : MS_Function(std::move(text), std::move(parts)), qualifier_(std::move(qualifier)),
      attributes_(attributes) {}

uint8_t MS_MemberFunction::kind() const { return Kind; }

void MS_MemberFunction::release() {
  MS_Function::release();
  qualifier_.reset();
}

// The pointer belongs to the symbol and is valid only until that is released or deleted. Variables
// and special symbols give nullptr, so callers need a fallback.
const char *msBareName(const MS_Symbol &symbol) {
  switch (symbol.kind()) {
  case MS_DataMember::Kind:
    return static_cast<const MS_DataMember &>(symbol).name();
  // Member functions share this branch because MS_MemberFunction derives from MS_Function, where
  // the name is kept.
  case MS_Function::Kind:
  case MS_MemberFunction::Kind:
    return static_cast<const MS_Function &>(symbol).name();
  default:
    return nullptr;
  }
}
