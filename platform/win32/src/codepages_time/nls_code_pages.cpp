// Code-page information and conversions through iconv.
#include "nls_locale.h"

#include "win32/nls.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

namespace win32 {
namespace {

// Picks the ANSI and OEM code pages from the locale, describes their lead bytes, and converts text
// between a code page and UTF-16. Both conversions resolve the page number to an iconv name, run
// the whole input through a Converter into a string, and replace what cannot be converted. Only
// then do they compare the result with the caller's buffer, so a size of 0 answers the length
// needed and a buffer too small is left untouched.
UINT actual_page(UINT code_page) {
  if (code_page == CP_ACP)
    return GetACP();
  if (code_page == CP_OEMCP)
    return GetOEMCP();
  return code_page;
}

// The iconv name of a code page, or empty.
std::string iconv_name(UINT page) {
  switch (page) {
  case 65001:
    return "UTF-8";
  case 20127:
    return "ASCII";
  case 28591:
    return "ISO-8859-1";
  case 936:
    return "GBK";
  case 950:
    return "BIG5";
  default:
    break;
  }
  // Opening a descriptor is the test of whether iconv knows the name: page 1252 is tried as
  // CP1252, then as IBM1252. When neither opens, the empty answer makes the callers report
  // ERROR_INVALID_PARAMETER.
  for (const char *prefix : {"CP", "IBM"}) {
    std::string name = prefix + std::to_string(page);
    iconv_t probe = ::iconv_open("UTF-16LE", name.c_str());
    if (probe != reinterpret_cast<iconv_t>(-1)) {
      ::iconv_close(probe);
      return name;
    }
  }
  return std::string();
}

// Owns one iconv descriptor, which the destructor closes if it was opened; copying is barred
// because two owners would close it twice. Check ok() before run() or reset().
class Converter {
public:
  Converter(const std::string &to, const std::string &from)
      : cd_(::iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok())
      ::iconv_close(cd_);
  }
  Converter(const Converter &) = delete;
  Converter &operator=(const Converter &) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts as much as it can; answers the errno that stopped it (0 at the
  // end).
  int run(const char *&in, size_t &in_left, std::string &out) {
    char chunk[256];
    while (in_left > 0) {
      char *in_ptr = const_cast<char *>(in);
      char *out_ptr = chunk;
      size_t out_left = sizeof chunk;
      // iconv moves the input pointer and count past what it converted even when it fails, so the
      // good part before a bad sequence is kept and the caller finds that sequence at its input
      // pointer. E2BIG only means the chunk is full, and the loop goes on with an empty one.
      const size_t rc = ::iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      out.append(chunk, sizeof chunk - out_left);
      in = in_ptr;
      if (rc == static_cast<size_t>(-1) && errno != E2BIG)
        return errno;
    }
    return 0;
  }
  // Null arguments return the descriptor to its initial state, so nothing left from a sequence the
  // caller skipped affects the next one.
  void reset() { ::iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
  iconv_t cd_;
};

bool is_lead_byte(UINT page, BYTE byte) {
  switch (page) {
  case 932:
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  case 936:
  case 949:
  case 950:
    return byte >= 0x81 && byte <= 0xFE;
  default:
    return false;
  }
}

} // namespace
} // namespace win32

using namespace win32;

extern "C" UINT GetACP(void) {
  return ansi_code_page_of(locale_name_from({"LC_ALL", "LC_CTYPE", "LANG"}));
}

extern "C" UINT GetOEMCP(void) {
  const std::string name = locale_name_from({"LC_ALL", "LC_CTYPE", "LANG"});
  std::string language, country, codeset;
  split_locale(name, language, country, codeset);
  switch (ansi_code_page_of(name)) {
  case 65001:
    return 65001;
  case 1250:
    return 852;
  case 1251:
    return 866;
  case 1253:
    return 737;
  case 1254:
    return 857;
  case 932:
  case 936:
  case 949:
  case 950:
    return ansi_code_page_of(name);
  default:
    // Reached by ANSI pages without a case above: language "en" gives 437, "de" gives 850.
    return language == "en" || language == "c" || language == "posix" ? 437
                                                                      : 850;
  }
}

extern "C" BOOL GetCPInfo(UINT code_page, LPCPINFO info) {
  const UINT page = actual_page(code_page);
  if (info == nullptr || iconv_name(page).empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memset(info, 0, sizeof *info);
  info->DefaultChar[0] = '?';
  // A single-byte page keeps 1; the first lead-byte range found below raises it to 2.
  info->MaxCharSize = page == 65001 ? 4 : 1;
  int pairs = 0;
  // Folds neighbouring lead bytes into first-last pairs: page 932 gives 81-9F and E0-FC. The limit
  // on pairs keeps the last one zero, which ends the list for the reader.
  for (int b = 0x80; b <= 0xFF && pairs < MAX_LEADBYTES / 2 - 1; ++b) {
    if (!is_lead_byte(page, static_cast<BYTE>(b)))
      continue;
    int end = b;
    while (end < 0xFF && is_lead_byte(page, static_cast<BYTE>(end + 1)))
      ++end;
    info->LeadByte[pairs * 2] = static_cast<BYTE>(b);
    info->LeadByte[pairs * 2 + 1] = static_cast<BYTE>(end);
    ++pairs;
    info->MaxCharSize = 2;
    b = end;
  }
  return TRUE;
}

extern "C" BOOL IsDBCSLeadByteEx(UINT code_page, BYTE byte) {
  return is_lead_byte(actual_page(code_page), byte) ? TRUE : FALSE;
}

extern "C" BOOL IsDBCSLeadByte(BYTE byte) {
  return IsDBCSLeadByteEx(CP_ACP, byte);
}

extern "C" int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR source,
                                   int length, LPWSTR target, int size) {
  if (source == nullptr || size < 0 || length < -1 ||
      (size > 0 && target == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string name = iconv_name(actual_page(code_page));
  Converter converter("UTF-16LE", name);
  if (name.empty() || !converter.ok()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the closing 0 is converted and counted too; an explicit length adds none.
  size_t in_left =
      length == -1 ? std::strlen(source) + 1 : static_cast<size_t>(length);
  const char *in = source;
  std::string out;
  while (in_left > 0) {
    const int err = converter.run(in, in_left, out);
    if (err == 0)
      break;
    // A byte that is no character (or an incomplete one at the end).
    if (flags & MB_ERR_INVALID_CHARS) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    // U+FFFD in little-endian order stands for one skipped byte, and conversion resumes at the
    // next. In UTF-8, the bytes 41 FF 42 become three units: 0041, FFFD, 0042.
    out.append("\xFD\xFF", 2);
    ++in;
    --in_left;
    converter.reset();
  }
  // Counts UTF-16 units, not characters: a four-byte UTF-8 character becomes a surrogate pair and
  // counts as 2.
  const int units = static_cast<int>(out.size() / 2);
  if (size == 0)
    return units;
  if (units > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < units; ++i)
    target[i] =
        static_cast<WCHAR>(static_cast<unsigned char>(out[2 * i]) |
                           (static_cast<unsigned char>(out[2 * i + 1]) << 8));
  return units;
}

extern "C" int WideCharToMultiByte(UINT code_page, DWORD, LPCWSTR source,
                                   int length, LPSTR target, int size,
                                   LPCSTR default_char, LPBOOL used_default) {
  if (source == nullptr || size < 0 || length < -1 ||
      (size > 0 && target == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT page = actual_page(code_page);
  const std::string name = iconv_name(page);
  Converter converter(name, "UTF-16LE");
  if (name.empty() || !converter.ok()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // UTF-8 has no default character in Win32.
  if (page == 65001 && (default_char != nullptr || used_default != nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t units = 0;
  if (length == -1) {
    while (source[units] != 0)
      ++units;
    ++units;
  } else {
    units = static_cast<size_t>(length);
  }
  // The units are laid out low byte first to match the UTF-16LE the converter reads, whatever the
  // byte order of the machine.
  std::string bytes(units * 2, '\0');
  for (size_t i = 0; i < units; ++i) {
    bytes[2 * i] = static_cast<char>(source[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(source[i] >> 8);
  }
  // Only the first byte of default_char is used; null or an empty string falls back to a question
  // mark.
  const std::string substitute =
      default_char != nullptr && *default_char != '\0'
          ? std::string(default_char, 1)
          : "?";
  bool defaulted = false;
  const char *in = bytes.data();
  size_t in_left = bytes.size();
  std::string out;
  while (in_left > 0) {
    const int err = converter.run(in, in_left, out);
    if (err == 0)
      break;
    // A character the page lacks, or a lone surrogate: one unit (two for a
    // pair).
    const auto unit =
        static_cast<unsigned>(static_cast<unsigned char>(in[0]) |
                              (static_cast<unsigned char>(in[1]) << 8));
    // A valid pair is skipped whole so that it yields one substitute: D83D DE00 takes 4 bytes. In
    // D83D 0041 only the first 2 go, and the 0041 is still converted.
    size_t skip = 2;
    if (unit >= 0xD800 && unit <= 0xDBFF && in_left >= 4) {
      const auto low =
          static_cast<unsigned>(static_cast<unsigned char>(in[2]) |
                                (static_cast<unsigned char>(in[3]) << 8));
      if (low >= 0xDC00 && low <= 0xDFFF)
        skip = 4;
    }
    // UTF-8 gets the three bytes of U+FFFD, since the caller may not name a default character for
    // it.
    if (page == 65001)
      out += "\xEF\xBF\xBD";
    else
      out += substitute;
    defaulted = true;
    in += std::min(skip, in_left);
    in_left -= std::min(skip, in_left);
    converter.reset();
  }
  // Set before the size checks, so a caller that only asks for the length, or whose buffer is too
  // small, learns it as well.
  if (used_default != nullptr)
    *used_default = defaulted ? TRUE : FALSE;
  // Counts bytes, including a closing 0 only when the source units included one.
  const int count = static_cast<int>(out.size());
  if (size == 0)
    return count;
  if (count > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(target, out.data(), out.size());
  return count;
}
