// FormatMessageA: finds a text and replaces its inserts.
#include "message_catalog.h"
#include "processes/library_module.h"

#include "win32/message.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace win32 {
namespace {

// Builds a message in three steps: find_text fetches the raw text from the caller's string, a
// module's message file or the system texts; FormatMessageA joins its lines if asked; expand
// replaces escapes and inserts. For an insert, parse_insert reads the number and format, Arguments
// supplies the value and format_insert prints it. The result then goes into the caller's buffer or
// a new local block. Helpers that fail report through the last error, and FormatMessageA then
// returns 0.
constexpr DWORD kWidthMask = FORMAT_MESSAGE_MAX_WIDTH_MASK;

// Where the inserts' values come from.
class Arguments {
public:
  Arguments(DWORD flags, va_list *list)
      : list_(list), array_(flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {}
  // Asked only when an insert turns up, so a text without inserts needs no argument list.
  bool available() const { return list_ != nullptr; }
  // Insert NUMBER (from 1); a va_list is read in order up to the highest one.
  DWORD_PTR get(int number, int highest) {
    // With the array flag the pointer is not a va_list at all but the address of an array of
    // DWORD_PTR values.
    if (array_)
      return reinterpret_cast<const DWORD_PTR *>(list_)[number - 1];
    // A va_list can only be read forwards, so values are kept as they are fetched. For "%2 %1" the
    // first insert fetches both, and %1 is then served from the stored values.
    while (static_cast<int>(fetched_.size()) < highest)
      fetched_.push_back(va_arg(*list_, DWORD_PTR));
    return fetched_[static_cast<size_t>(number - 1)];
  }

private:
  va_list *list_;
  bool array_;
  std::vector<DWORD_PTR> fetched_;
};

// Parses "%N" or "%N!fmt!" at TEXT[pos] (pos at the digits); answers false
// when it is not an insert.
bool parse_insert(std::string_view text, size_t &pos, int &number,
                  std::string &format) {
  size_t p = pos;
  number = 0;
  int digits = 0;
  // At most two digits count: "%123" is insert 12 followed by the text "3".
  while (p < text.size() && digits < 2 && text[p] >= '0' && text[p] <= '9') {
    number = number * 10 + (text[p] - '0');
    ++p;
    ++digits;
  }
  if (digits == 0 || number == 0)
    return false;
  format = "s";
  if (p < text.size() && text[p] == '!') {
    // Without a closing '!' the '!' is text after a plain insert.
    const size_t close = text.find('!', p + 1);
    // Any later '!' closes the format, so "%1! Done!" takes " Done" as a format, which
    // format_insert refuses. A message that needs the mark itself writes "%1%!".
    if (close != std::string_view::npos) {
      format = std::string(text.substr(p + 1, close - p - 1));
      p = close + 1;
    }
  }
  // POS moves only on success; after a false answer the caller can still read the character there
  // as an escape.
  pos = p;
  return true;
}

int highest_insert(std::string_view text) {
  int highest = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%')
      continue;
    // Skips both signs, as expand does, so that "%%1" does not count as insert 1.
    if (text[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t p = i + 1;
    int number = 0;
    std::string format;
    if (parse_insert(text, p, number, format) && number > highest)
      highest = number;
  }
  return highest;
}

// One insert with its printf conversion; false for a conversion we refuse.
bool format_insert(const std::string &format, DWORD_PTR value,
                   std::string &out) {
  // "%1!!" arrives here with an empty format.
  if (format.empty())
    return false;
  const char conversion = format.back();
  std::string spec = format.substr(0, format.size() - 1);
  bool wide = false;
  // Longer sizes come first, or "ll" would be taken for "l". The size is removed because integers
  // are printed with "ll" below: "08lX" leaves "08" and becomes "%08llX", which prints 255 as
  // 000000FF.
  for (const char *size : {"I64", "ll", "l", "h"}) {
    const size_t at = spec.find(size);
    if (at != std::string::npos) {
      wide = std::strcmp(size, "I64") == 0 || std::strcmp(size, "ll") == 0;
      spec.erase(at);
      break;
    }
  }
  if (spec.find_first_not_of("-+ #0123456789.") != std::string::npos)
    return false; // '*' widths and unknown sizes would read more arguments
  char buffer[512];
  int n = 0;
  switch (conversion) {
  case 's': {
    const char *text = reinterpret_cast<const char *>(value);
    n = std::snprintf(buffer, sizeof buffer, ("%" + spec + "s").c_str(),
                      text ? text : "(null)");
    break;
  }
  case 'c':
    n = std::snprintf(buffer, sizeof buffer, ("%" + spec + "c").c_str(),
                      static_cast<int>(value));
    break;
  case 'd':
  case 'i':
    // Without a 64-bit size only the low 32 bits count, sign-extended here: 0xFFFFFFFF prints as
    // -1. The unsigned conversions below zero-extend instead and print 4294967295 for %u.
    n = std::snprintf(
        buffer, sizeof buffer, ("%" + spec + "lld").c_str(),
        wide ? static_cast<long long>(value)
             : static_cast<long long>(static_cast<int32_t>(value)));
    break;
  case 'u':
  case 'x':
  case 'X':
  case 'o':
    n = std::snprintf(
        buffer, sizeof buffer, ("%" + spec + "ll" + conversion).c_str(),
        wide ? static_cast<unsigned long long>(value)
             : static_cast<unsigned long long>(static_cast<uint32_t>(value)));
    break;
  default:
    return false;
  }
  if (n < 0)
    return false;
  if (conversion == 's' && static_cast<size_t>(n) >= sizeof buffer) {
    // Long texts are not cut: format again at full size.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    const char *text = reinterpret_cast<const char *>(value);
    std::snprintf(big.data(), big.size(), ("%" + spec + "s").c_str(),
                  text ? text : "(null)");
    big.resize(static_cast<size_t>(n));
    out += big;
    return true;
  }
  // snprintf returns the full length even when it had to cut the output, so the count is limited
  // to the 511 characters that the buffer holds.
  out.append(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
  return true;
}

// Expands the inserts and escapes of TEXT; false with the last error set.
bool expand(std::string_view text, DWORD flags, Arguments &args,
            std::string &out) {
  const int highest = highest_insert(text);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A '%' at the very end has nothing to escape and is copied.
    if (c != '%' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const char next = text[i + 1];
    size_t pos = i + 1;
    int number = 0;
    std::string format;
    // %0 ends the message and drops what follows. It is tested before parse_insert, which would
    // read "%01" as insert 1.
    if (next == '0')
      return true;
    if (parse_insert(text, pos, number, format)) {
      if (!args.available()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      // The value goes straight to OUT and is not scanned again, so a '%' inside an argument stays
      // as it is.
      if (!format_insert(format, args.get(number, highest), out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      // The loop adds 1, so the next round starts right behind the insert.
      i = pos - 1;
      continue;
    }
    switch (next) {
    case 'n':
      out += "\r\n";
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    case '%':
    case ' ':
    case '.':
    case '!':
      out += next;
      break;
    default:
      out += '%';
      out += next;
      break;
    }
    ++i;
  }
  (void)flags;
  return true;
}

// The message text before inserts, with its final line end as Win32 adds it.
bool find_text(DWORD flags, LPCVOID source, DWORD id, std::string &text) {
  // The string source wins over the other two flags, and its text gets no added line end.
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    if (source == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    text = static_cast<const char *>(source);
    return true;
  }
  std::optional<std::string> found;
  DWORD error = ERROR_MR_MID_NOT_FOUND;
  if (flags & FORMAT_MESSAGE_FROM_HMODULE) {
    Module *module =
        module_of(static_cast<HMODULE>(const_cast<void *>(source)));
    // An unknown module ends the search, even if the system flag is set too.
    if (module == nullptr)
      return false;
    const std::string file = message_file_of(*module);
    if (file.empty())
      error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    else
      found = catalog_message(file, id);
  }
  // The system texts are a fallback: with both flags, the module's own text for the number comes
  // first.
  if (!found && (flags & FORMAT_MESSAGE_FROM_SYSTEM)) {
    found = system_message(id);
    if (!found)
      error = ERROR_MR_MID_NOT_FOUND;
  }
  if (!(flags & (FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!found) {
    SetLastError(error);
    return false;
  }
  // Message tables end each text with a line end unless it ends with %0.
  text = *found;
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "%0") != 0)
    text += "\r\n";
  return true;
}

} // namespace
} // namespace win32

using namespace win32;

extern "C" DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id,
                                DWORD, LPSTR buffer, DWORD size,
                                va_list *arguments) {
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string text;
  if (!find_text(flags, source, message_id, text))
    return 0;
  // Only the full mask has an effect; other width values leave the text as it is.
  if ((flags & kWidthMask) == kWidthMask) {
    // Lines of the definition are joined; %n still breaks.
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\r\n") == 0) {
        // The last line end is dropped instead of becoming a blank: "a\r\nb\r\n" gives "a b".
        if (i + 2 < text.size())
          joined += ' ';
        ++i;
      } else {
        joined += text[i];
      }
    }
    text = joined;
  }
  std::string out;
  if (flags & FORMAT_MESSAGE_IGNORE_INSERTS) {
    const size_t end = text.find("%0");
    out = end == std::string::npos ? text : text.substr(0, end);
  } else {
    Arguments args(flags, arguments);
    if (!expand(text, flags, args, out))
      return 0;
  }
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // In this mode SIZE is a minimum for the block, and BUFFER is really the address of a pointer
    // that receives it. The caller owns the block and frees it with LocalFree.
    const size_t bytes = std::max<size_t>(out.size() + 1, size);
    auto *block = static_cast<char *>(LocalAlloc(LMEM_FIXED, bytes));
    if (block == nullptr)
      return 0;
    std::memcpy(block, out.c_str(), out.size() + 1);
    *reinterpret_cast<char **>(buffer) = block;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(out.size());
  }
  // The terminator needs room too: 9 characters take a size of 10. A short buffer is left
  // untouched rather than filled with part of the message.
  if (out.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(out.size());
}
