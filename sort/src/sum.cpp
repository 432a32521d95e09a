#include "engine.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <csetjmp>

namespace vlqn {
namespace {

// The exceptions a floating sum traps: the processor raises SIGFPE for them while the sum
// runs, and the trap comes back to the sum's recovery point.
constexpr int kTrappedExceptions = FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO;
// Read in the trap: kept where a handler can reach it without allocating.
thread_local sigjmp_buf *armed_sum __attribute__((tls_model("initial-exec"))) = nullptr;

// X + Y into *SUM; false when the addition overflows or is invalid (or an operand is not
// finite). The recovery point holds no resources: the jump back crosses only this frame.
// Without the sort's traps (notrap) an unmasked exception would end the process: the
// exceptions are then only tested.
template <typename T> bool addFloating(T x, T y, T *sum) {
  volatile T left = x, right = y;
  volatile T result = 0;
  std::feclearexcept(FE_ALL_EXCEPT);
  if (!floatingTrapInstalled()) {
    result = left + right;
    T value = result;
    if (!std::isfinite(value) || std::fetestexcept(kTrappedExceptions))
      return false;
    *sum = value;
    return true;
  }
  sigjmp_buf point;
  int enabled = fegetexcept();
  if (sigsetjmp(point, 1) != 0) {
    armed_sum = nullptr;
    fedisableexcept(kTrappedExceptions & ~enabled);
    std::feclearexcept(FE_ALL_EXCEPT);
    return false;
  }
  armed_sum = &point;
  feenableexcept(kTrappedExceptions);
  result = left + right;
  fedisableexcept(kTrappedExceptions & ~enabled);
  armed_sum = nullptr;
  T value = result;
  if (!std::isfinite(value))
    return false;
  *sum = value;
  return true;
}

template <typename T> T load(const uint8_t *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T> void store(uint8_t *p, T v) { std::memcpy(p, &v, sizeof v); }

bool packedNegative(uint8_t last) {
  uint8_t s = last & 0xF;
  return s == 0xB || s == 0xD;
}

bool zonedNegative(uint8_t last) {
  uint8_t z = static_cast<uint8_t>(last >> 4);
  return !(z == 0xC || z == 0xF || (z & 0x1) == 0);
}

// Digits of a packed or zoned field, most significant first.
std::vector<int> digitsOf(int type, const uint8_t *p, size_t n) {
  std::vector<int> d;
  if (type == kPacked) {
    for (size_t k = 0; k < n; ++k) {
      d.push_back(p[k] >> 4);
      if (k + 1 < n)
        d.push_back(p[k] & 0xF);
    }
  } else {
    for (size_t k = 0; k < n; ++k)
      d.push_back(p[k] & 0xF);
  }
  return d;
}

void putDigits(int type, uint8_t *out, const uint8_t *model, size_t n, const std::vector<int> &d,
               bool negative) {
  if (type == kPacked) {
    size_t j = 0;
    for (size_t k = 0; k < n; ++k) {
      uint8_t high = static_cast<uint8_t>(d[j++]);
      uint8_t low = k + 1 < n ? static_cast<uint8_t>(d[j++]) : (negative ? 0xD : 0xC);
      out[k] = static_cast<uint8_t>((high << 4) | low);
    }
  } else {
    for (size_t k = 0; k < n; ++k)
      out[k] = static_cast<uint8_t>((model[k] & 0xF0) | d[k]);
    out[n - 1] = static_cast<uint8_t>(((negative ? 0xD : 0xC) << 4) | d[n - 1]);
  }
}

// Decimal addition with nine's complement and end-around carry; false on overflow.
bool addDecimal(int type, uint8_t *sum, const uint8_t *a, const uint8_t *b, size_t n) {
  bool na = type == kPacked ? packedNegative(a[n - 1]) : zonedNegative(a[n - 1]);
  bool nb = type == kPacked ? packedNegative(b[n - 1]) : zonedNegative(b[n - 1]);
  std::vector<int> x = digitsOf(type, a, n), y = digitsOf(type, b, n);
  size_t count = x.size();
  std::vector<int> r(count);
  if (na == nb) {
    int carry = 0;
    for (size_t k = count; k-- > 0;) {
      int v = x[k] + y[k] + carry;
      r[k] = v % 10;
      carry = v / 10;
    }
    if (carry)
      return false;
    putDigits(type, sum, a, n, r, na);
    return true;
  }
  std::vector<int> &neg = na ? x : y;
  for (int &v : neg)
    v = 9 - v;
  int carry = 0;
  for (size_t k = count; k-- > 0;) {
    int v = x[k] + y[k] + carry;
    r[k] = v % 10;
    carry = v / 10;
  }
  bool negative = false;
  if (carry) {
    for (size_t k = count; k-- > 0;) { // end-around carry
      if (++r[k] < 10)
        break;
      r[k] = 0;
    }
  } else {
    for (int &v : r)
      v = 9 - v;
    bool zero = true;
    for (int v : r)
      zero = zero && v == 0;
    negative = !zero;
  }
  putDigits(type, sum, a, n, r, negative);
  return true;
}

// Adds field B into A (both LENGTH bytes of TYPE) into SUM; false on overflow.
// R = A + B over LENGTH big-endian bytes; answers the carry out of the top byte.
int addBigEndian(const uint8_t *a, const uint8_t *b, uint8_t *r, size_t length) {
  int carry = 0;
  for (size_t k = length; k-- > 0;) {
    int v = a[k] + b[k] + carry;
    r[k] = static_cast<uint8_t>(v);
    carry = v >> 8;
  }
  return carry;
}

bool addField(int type, uint8_t *sum, const uint8_t *a, const uint8_t *b, size_t length) {
  switch (type) {
  case kInt:
  case kLong: {
    int64_t v = static_cast<int64_t>(load<int32_t>(a)) + load<int32_t>(b);
    if (v > INT32_MAX || v < INT32_MIN)
      return false;
    store<int32_t>(sum, static_cast<int32_t>(v));
    return true;
  }
  case kShort: {
    int32_t v = load<int16_t>(a) + load<int16_t>(b);
    if (v > INT16_MAX || v < INT16_MIN)
      return false;
    store<int16_t>(sum, static_cast<int16_t>(v));
    return true;
  }
  case kUint:
  case kUlong: {
    uint64_t v = static_cast<uint64_t>(load<uint32_t>(a)) + load<uint32_t>(b);
    if (v > UINT32_MAX)
      return false;
    store<uint32_t>(sum, static_cast<uint32_t>(v));
    return true;
  }
  case kUshort: {
    uint32_t v = static_cast<uint32_t>(load<uint16_t>(a)) + load<uint16_t>(b);
    if (v > UINT16_MAX)
      return false;
    store<uint16_t>(sum, static_cast<uint16_t>(v));
    return true;
  }
  case kFloat: {
    float v = 0;
    if (!addFloating<float>(load<float>(a), load<float>(b), &v))
      return false;
    store<float>(sum, v);
    return true;
  }
  case kDouble:
  case kExtended: {
    double v = 0;
    if (!addFloating<double>(load<double>(a), load<double>(b), &v))
      return false;
    store<double>(sum, v);
    return true;
  }
  case kFixed: {
    std::vector<uint8_t> r(length);
    addBigEndian(a, b, r.data(), length);
    bool sa = a[0] & 0x80, sb = b[0] & 0x80, sr = r[0] & 0x80;
    if (sa == sb && sr != sa)
      return false;
    std::memcpy(sum, r.data(), length);
    return true;
  }
  case kBin: {
    std::vector<uint8_t> r(length);
    if (addBigEndian(a, b, r.data(), length))
      return false;
    std::memcpy(sum, r.data(), length);
    return true;
  }
  case kPacked:
  case kZoned:
    return addDecimal(type, sum, a, b, length);
  default:
    return true;
  }
}

} // namespace

// Sums NEW into KEPT; false when a field overflowed (KEPT unchanged).
bool sumIntoKept(SortContext &context, std::string &kept, const uint8_t *data, size_t length) {
  SortSpecification &spec = context.spec;
  std::string result = kept;
  bool replace = length > kept.size();
  if (replace)
    result.assign(reinterpret_cast<const char *>(data), length);
  for (const SumField &sum : spec.sums) {
    const FormatEntry &entry = spec.format[static_cast<size_t>(sum.field)];
    size_t width = static_cast<size_t>(entry.length);
    std::vector<size_t> offsets;
    if (spec.reformat.empty()) {
      offsets.push_back(static_cast<size_t>(entry.offset));
    } else {
      size_t at = spec.reformat_prefix ? (spec.reformat[0].range.type <= kRlength2x ? 2 : 4) : 0;
      for (size_t k = spec.reformat_prefix ? 1 : 0; k < spec.reformat.size(); ++k) {
        const ReformatItem &item = spec.reformat[k];
        if (item.kind == 1) {
          at += item.constant.bytes.size();
          continue;
        }
        size_t item_width = 0;
        for (int f = item.range.start_field; f < item.range.end_field; ++f)
          item_width += static_cast<size_t>(spec.format[static_cast<size_t>(f)].length);
        if (item.range.start_field == sum.field)
          offsets.push_back(at);
        at += item_width;
      }
    }
    for (size_t offset : offsets) {
      if (offset + width > kept.size() || offset + width > length)
        continue; // a field that does not fit one of the records is not summed
      bool null_kept =
          entry.nullable && offset > 0 && static_cast<uint8_t>(kept[offset - 1]) == spec.null_byte;
      bool null_new = entry.nullable && offset > 0 && data[offset - 1] == spec.null_byte;
      if (null_new && !replace)
        continue;
      if (null_kept && !null_new) {
        std::memcpy(&result[offset], data + offset, width);
        result[offset - 1] = 0;
        continue;
      }
      if (null_new)
        continue;
      uint8_t out[256 + 4096];
      if (!addField(sum.type, out, reinterpret_cast<const uint8_t *>(kept.data()) + offset,
                    data + offset, width))
        return false;
      std::memcpy(&result[offset], out, width);
    }
  }
  kept = result;
  return true;
}

void resumeFloatingSum() {
  sigjmp_buf *point = armed_sum;
  if (point != nullptr)
    siglongjmp(*point, 1);
}

} // namespace vlqn
