// NamePartsConverter: mangled name, declaration and bare name of a decorated name.
#include "name_converters.h"

#include "front_end_names.h"
#include "ms_demangle.h"

namespace {

// Scopes collected and arguments kept: one decoding gives the declaration and the mangled name.
constexpr uint32_t kDemangleOptions = 31;

} // namespace

void NamePartsConverter::Destroy::operator()(MS_Symbol *symbol) const { symbol->destroy(3); }

NamePartsConverter::NamePartsConverter() = default;

NamePartsConverter::~NamePartsConverter() = default;

void NamePartsConverter::parse(const char *name, IString &mangled, IString &declaration,
                               IString &bare) {
  input_ = IString(name ? name : "");
  symbol_.reset();
  if (input_.view().substr(0, 1) != "?") {
    display_ = input_;
    mangled = input_;
    declaration = input_;
    bare = input_;
    return;
  }
  const char *rest = nullptr;
  symbol_.reset(msDemangle(input_.data(), &rest, kDemangleOptions));
  display_ = symbol_ ? IString(symbol_->text()) : input_;
  stripDeclarationPrefix(display_);
  IString encoded = symbol_ ? mangledSymbolName(*symbol_) : IString();
  mangled = encoded.isEmpty() ? input_ : encoded;
  declaration = display_;
  const char *bareName = symbol_ ? msBareName(*symbol_) : nullptr;
  bare = bareName ? IString(bareName) : input_;
}
