// The storage size of an enumeration.
#include "fe_enum_size.h"

#include "fe/fe_diagnostics.h"

namespace orx::fe {

// The value range decides first: the sign mark and the fitting size come from it, then the option
// may widen the size, and the letter is picked last so that it agrees with the size stored.
uint32_t feEnumSize(FeEnumType &type, uint8_t sizeOption, const FeSrcPos &at) {
  constexpr uint32_t kFixedUnsigned = 0x40000000;
  const int64_t lo = type.smallest, hi = type.largest;
  uint32_t size;
  if (lo >= 0) {
    type.kindWord = (type.kindWord | FeEnumType::kUnsigned) & ~FeEnumType::kSigned;
    size = hi <= 255 ? 1 : hi <= 65535 ? 2 : 4;
  } else if ((type.kindWord & kFixedUnsigned) && !(type.kindWord & FeEnumType::kSigned)) {
    size = 4;
  } else {
    type.kindWord = (type.kindWord | FeEnumType::kSigned) & ~FeEnumType::kUnsigned;
    // Both ends must fit the signed range: -1 to 200 takes 2 bytes because 200 exceeds 127.
    size = lo >= -128 && hi <= 127 ? 1 : lo >= -32768 && hi <= 32767 ? 2 : 4;
  }
  if (sizeOption != 0 && sizeOption < size)
    feReport(3386, at.file, at.line, at.second, sizeOption == 1 ? "1" : "2");
  else if (sizeOption != 0)
    size = sizeOption;
  type.letter = size == 1 ? 'c' : size == 2 ? 's' : 'i';
  type.size_ = size;
  return size;
}

} // namespace orx::fe
