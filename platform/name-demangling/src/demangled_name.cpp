// Demangle's result objects and the exported entry point.
#include "orxongli.h"

#include "maker_name_decoder.h"

#include <cstring>

namespace {

// The extra byte carries the terminator along; TEXT must not be null, since strlen reads it.
std::unique_ptr<char[]> copyText(const char *text) {
  size_t n = std::strlen(text);
  auto copy = std::make_unique<char[]>(n + 1);
  std::memcpy(copy.get(), text, n + 1);
  return copy;
}

} // namespace

DemangledName::DemangledName(Kind kind, const char *text, const char *name)
    : text_(copyText(text)), name_(copyText(name)), kind_(kind) {}

DemangledName::~DemangledName() = default;

void DemangledName::destroy(int flags) {
  if (flags & 1) {
    delete this; // the object was handed out across the library's C entry
    return;
  }
  text_.reset();
  name_.reset();
}

unsigned char DemangledName::kind() const { return kind_; }

// After destroy without bit 0 the pointer is null, and callers then get an empty string instead of
// null.
const char *DemangledName::text() const { return text_ ? text_.get() : ""; }

const char *DemangledName::name() const { return name_ ? name_.get() : ""; }

extern "C" DemangledName *Demangle(const char *name, const char **rest, unsigned long) {
  // Set before the checks, so both null returns below leave REST at NAME.
  if (rest)
    *rest = name;
  if (!name)
    return nullptr;
  std::optional<MakerName> decoded = decodeMakerName(name);
  if (!decoded)
    return nullptr;
  if (rest)
    *rest = name + decoded->length;
  // The constructor copies both texts, which die with decoded here. The cast needs the decoder's
  // kind numbers to equal the Kind enumerators.
  return new DemangledName(static_cast<DemangledName::Kind>(decoded->kind), decoded->text.c_str(),
                           decoded->name.c_str());
}
