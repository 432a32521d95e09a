// Arithmetic constants in stream data: the text of a number gets the
// attributes of a written constant and is converted from them to the
// target.
#include "control.h"
#include "orxws20.h"
#include "pli_files.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr PLI_KIND_RECORD kCharacterKind{8, 0, 0, 0, 0};
constexpr int kFixedLimit = 31, kFloatDecimalLimit = 18, kFloatBinaryLimit = 64;

bool digit(char c) { return c >= '0' && c <= '9'; }

// The attributes of the constant written as `text`; false at the first
// character that cannot belong to it (its index in *bad).
bool attributes_of(const std::string &text, PLI_DESCRIPTOR &d, size_t *bad) {
  int integer = 0, fraction = 0;
  bool point = false, exponent = false, binary = false;
  char letter = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (digit(c)) {
      if (!exponent)
        (point ? fraction : integer) += 1;
    } else if ((c == '+' || c == '-') &&
               (i == 0 || (exponent && (text[i - 1] == letter || text[i - 1] == letter + 32)))) {
    } else if (c == '.' && !point && !exponent) {
      point = true;
    } else if ((u == 'E' || u == 'S' || u == 'D' || u == 'Q') && !exponent && i > 0) {
      exponent = true;
      letter = u;
    } else if (u == 'B' && i + 1 == text.size() && i > 0) {
      binary = true;
    } else {
      *bad = i;
      return false;
    }
  }
  if (integer + fraction == 0) {
    *bad = text.empty() ? 0 : text.size() - 1;
    return false;
  }
  d = {};
  int p = integer + fraction;
  int q = fraction;
  if (exponent) {
    d.arith.type = PLI_TYPE_FLOAT;
    if (binary) {
      p = letter == 'S' ? 21 : letter == 'D' ? 53 : letter == 'Q' ? 64 : p;
      p = std::min(p, kFloatBinaryLimit);
      d.arith.flags = static_cast<uint8_t>(p > 53 ? PLI_FLAG_EXTENDED : p > 21 ? PLI_FLAG_LONG : 0);
    } else {
      p = letter == 'S' ? 6 : letter == 'D' ? 16 : letter == 'Q' ? 18 : p;
      p = std::min(p, kFloatDecimalLimit);
      d.arith.flags = static_cast<uint8_t>(PLI_FLAG_DECIMAL | (p > 16  ? PLI_FLAG_EXTENDED
                                                               : p > 6 ? PLI_FLAG_LONG
                                                                       : 0));
    }
    q = 0;
  } else {
    d.arith.type = binary ? PLI_TYPE_FIXED_BIN : PLI_TYPE_FIXED_DEC;
    if (p > kFixedLimit) {
      q -= p - kFixedLimit;
      p = kFixedLimit;
    }
  }
  d.arith.precision = static_cast<uint8_t>(p);
  d.arith.scale = static_cast<uint8_t>(q + 128);
  return true;
}

} // namespace

extern "C" {

void pliConstantToTarget(const void *text, const PLI_DESCRIPTOR *text_descriptor, void *target,
                         const PLI_DESCRIPTOR *target_type, const PLI_DESCRIPTOR *target_string) {
  std::string s(reinterpret_cast<const char *>(pli::string_operand_text(text, text_descriptor)),
                pli::string_operand_length(text, text_descriptor));
  for (;;) {
    const size_t first = s.find_first_not_of(' ');
    std::string trimmed =
        first == std::string::npos ? "0" : s.substr(first, s.find_last_not_of(' ') - first + 1);
    PLI_DESCRIPTOR constant{};
    size_t bad = 0;
    if (!attributes_of(trimmed, constant, &bad)) {
      const std::string before = s;
      ORXPERRA(12, s.data(), static_cast<int32_t>(s.size()),
               s.data() + (first == std::string::npos ? 0 : first) + bad);
      if (s == before)
        return; // nothing was corrected
      continue;
    }
    // The value in the constant's own type.
    alignas(16) uint8_t work[32] = {};
    const PLI_DESCRIPTOR source = pli::character_descriptor(trimmed.size());
    ORXPCCAA(trimmed.data(), &kCharacterKind, &source, work, &constant);
    const uint8_t type = target_type->bytes[0];
    const PLI_KIND_RECORD kind{type, 0, 0, 0, 0};
    if (type == 9) {
      if (constant.arith.type == PLI_TYPE_FIXED_BIN)
        ORXPCRXB(work, &constant, target, &kind, target_string);
      else if (constant.arith.type == PLI_TYPE_FIXED_DEC)
        ORXPCEDB(work, &constant, target, &kind, target_string);
      else
        ORXPCRFB(work, &constant, target, &kind, target_string);
    } else {
      ORXPCACA(work, &constant, target, &kind, target_string);
    }
    return;
  }
}

} // extern "C"
