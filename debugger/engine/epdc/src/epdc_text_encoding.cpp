#include "codec/epdc_text_encoding.hpp"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The process-wide conversion from the locale's code set to UTF-8. The code
// set is looked up in a private locale object, so the process locale (and the
// number formatting of every thread) stays as it is.
class Utf8_Converter {
public:
  Utf8_Converter() {
    locale_t locale = newlocale(LC_CTYPE_MASK, locale_name_for_language(), locale_t(0));
    if (locale == locale_t(0)) // not installed: what a failed setlocale leaves, "C"
      locale = newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    if (locale == locale_t(0))
      return;
    std::string code_set = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    cd_ = iconv_open("UTF-8", code_set.c_str());
  }
  ~Utf8_Converter() {
    if (is_open())
      iconv_close(cd_);
  }
  Utf8_Converter(const Utf8_Converter &) = delete;
  Utf8_Converter &operator=(const Utf8_Converter &) = delete;

  bool is_open() const { return cd_ != iconv_t(-1); }

  // Converts the whole input; unconvertible bytes become "?".
  std::string convert(const char *characters, uint32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out(size_t(count) * 4 + 4, '\0');
    char *in = const_cast<char *>(characters);
    size_t in_left = count;
    char *to = out.data();
    size_t to_left = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (in_left > 0) {
      if (iconv(cd_, &in, &in_left, &to, &to_left) != size_t(-1))
        break;
      if (errno == E2BIG) {
        size_t used = size_t(to - out.data());
        out.resize(out.size() * 2);
        to = out.data() + used;
        to_left = out.size() - used;
        continue;
      }
      // EILSEQ or EINVAL: this byte cannot be converted.
      if (to_left == 0) {
        size_t used = size_t(to - out.data());
        out.resize(out.size() * 2);
        to = out.data() + used;
        to_left = out.size() - used;
      }
      *to++ = '?';
      --to_left;
      ++in;
      --in_left;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush a shift state, if the code set has one.
    if (to_left < 16) {
      size_t used = size_t(to - out.data());
      out.resize(out.size() + 16);
      to = out.data() + used;
      to_left = out.size() - used;
    }
    iconv(cd_, nullptr, nullptr, &to, &to_left);
    out.resize(size_t(to - out.data()));
    return out;
  }

private:
  iconv_t cd_ = iconv_t(-1);
  std::mutex mutex_;
};

Utf8_Converter &converter() {
  static Utf8_Converter instance;
  return instance;
}

} // namespace

uint32_t utf8_encode(char *out, const char *characters, uint32_t count) {
  Utf8_Converter &conv = converter();
  if (!conv.is_open()) {
    // No conversion: take the bytes as ISO 8859-1.
    uint32_t produced = 0;
    for (uint32_t i = 0; i < count; ++i) {
      auto b = uint8_t(characters[i]);
      if (b < 0x80) {
        if (out)
          out[produced] = char(b);
        ++produced;
        continue;
      }
      if (out) {
        out[produced] = char(0xC0 | b >> 6);
        out[produced + 1] = char(0x80 | (b & 0x3F));
      }
      produced += 2;
    }
    if (out)
      out[produced] = '\0';
    return produced;
  }
  if (count == 0) {
    if (out)
      out[0] = '\0';
    return 0;
  }
  std::string encoded = conv.convert(characters, count);
  if (out) {
    std::memcpy(out, encoded.data(), encoded.size());
    out[encoded.size()] = '\0';
  }
  return uint32_t(encoded.size());
}

uint32_t utf8_decode(char *out, const char *input, uint32_t count) {
  const auto *in = reinterpret_cast<const uint8_t *>(input);
  uint32_t read = 0;
  uint32_t produced = 0;
  while (read < count) {
    uint8_t b = in[read];
    uint32_t extra;
    if (b < 0x80)
      extra = 0;
    else if ((b & 0xE0) == 0xC0)
      extra = 1;
    else if ((b & 0xF0) == 0xE0)
      extra = 2;
    else if ((b & 0xF8) == 0xF0)
      extra = 3;
    else
      break; // a stray continuation byte or 11111xxx
    if (count - read - 1 < extra)
      break; // cut off at the end
    bool continued = true;
    for (uint32_t i = 1; i <= extra; ++i)
      continued = continued && (in[read + i] & 0xC0) == 0x80;
    if (!continued)
      break;
    char c;
    if (extra == 0)
      c = char(b);
    else if (extra == 1 && (b & 0x1C) == 0)
      c = char((b & 0x1F) << 6 | (in[read + 1] & 0x3F));
    else
      c = '?';
    // Writing never overtakes reading, so OUT may be INPUT.
    out[produced++] = c;
    read += extra + 1;
  }
  return produced;
}
