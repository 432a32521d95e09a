// NameConverter: the compiler's own names through the outside demangling library.
#include "name_converters.h"

#include "orxongli.h"

namespace {

// The option value the converter passes to Demangle.
constexpr unsigned long kDemangleOptions = 7;

} // namespace

// The library's symbol is released through its own operation, not by a delete here.
void NameConverter::Destroy::operator()(DemangledName *symbol) const { symbol->destroy(3); }

NameConverter::NameConverter() = default;

NameConverter::~NameConverter() = default;

void NameConverter::setName(const char *name) {
  symbol_.reset();
  // Kept as a member: it is both the input of Demangle and the fallback text. A null name becomes
  // an empty one.
  text_ = name ? name : "";
  const char *rest = nullptr;
  symbol_.reset(Demangle(text_.c_str(), &rest, kDemangleOptions));
}

void NameConverter::convert(const char *name, IString &full) {
  setName(name);
  full = IString(symbol_ ? symbol_->text() : text_.c_str());
}

void NameConverter::convert(const char *name, IString &full, IString &bare) {
  convert(name, full);
  unsigned char kind = symbol_ ? symbol_->kind() : 0;
  // name() is called only for kinds in this range; without a symbol, kind 0 must stay outside it.
  bool named = kind >= DemangledName::DataMember && kind <= DemangledName::MemberFunction;
  bare = IString(named ? symbol_->name() : text_.c_str());
}
