// ASCII/EBCDIC conversion through iconv: CP1047 for single bytes, CP939's
// double-byte set on the host side and CP932 natively for DBCS.
#include "qtrrlib.h"
#include "runtime_state.hpp"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// In CP939, shift-out opens a run of double-byte characters and shift-in closes it. Callers pass
// bare pairs, so these bytes are added before converting to native and stripped after converting
// to host.
constexpr unsigned char kShiftOut = 0x0E;
constexpr unsigned char kShiftIn = 0x0F;

// The tables are written once, inside buildTables, and only read afterwards, so single-byte
// conversion takes no lock. DBCS conversions run one at a time under dbcsLock.
struct CodePages {
  std::array<unsigned char, 256> toHost{};
  std::array<unsigned char, 256> toNative{};
  bool ready = false;
  std::mutex dbcsLock;
};

CodePages &pages() {
  static CodePages p;
  return p;
}

// Converts all of IN; false when iconv refuses any of it. OUT gets what
// converted.
bool convert(const char *from, const char *to, const std::string &in, std::string &out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    return false;
  // Four output bytes for each input byte, plus 16 for shift bytes: 10 bytes of input get a buffer
  // of 56.
  std::string buffer(in.size() * 4 + 16, '\0');
  char *src = const_cast<char *>(in.data());
  size_t srcLeft = in.size();
  char *dst = buffer.data();
  size_t dstLeft = buffer.size();
  // iconv moves dst forward as it writes, so even after a failure dst marks the end of what was
  // converted.
  bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
  // The call without input returns a stateful code set to its initial state, which writes the
  // closing shift-in for CP939. After a fault it is skipped, so the output may then lack that
  // byte.
  if (ok)
    ok = iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  out.assign(buffer.data(), static_cast<size_t>(dst - buffer.data()));
  return ok;
}

void buildTables() {
  static std::once_flag once;
  std::call_once(once, [] {
    CodePages &p = pages();
    // Starts from identity, so a byte that iconv does not convert to exactly one byte keeps its
    // own value.
    for (unsigned i = 0; i < 256; ++i) {
      p.toHost[i] = static_cast<unsigned char>(i);
      p.toNative[i] = static_cast<unsigned char>(i);
    }
    iconv_t cd = iconv_open("CP1047", "ISO-8859-1");
    if (cd == reinterpret_cast<iconv_t>(-1))
      return;
    for (unsigned i = 0; i < 256; ++i) {
      char in = static_cast<char>(i);
      char out = 0;
      char *src = &in;
      char *dst = &out;
      size_t srcLeft = 1;
      size_t dstLeft = 1;
      if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && dstLeft == 0) {
        // Both directions come from the same pair: 'A' is 0x41 natively and 0xC1 on the host, so
        // toHost[0x41] becomes 0xC1 and toNative[0xC1] becomes 0x41.
        p.toHost[i] = static_cast<unsigned char>(out);
        p.toNative[static_cast<unsigned char>(out)] = static_cast<unsigned char>(i);
      }
    }
    iconv_close(cd);
    // Set last, so it stays false when iconv_open fails. call_once does not try again after that
    // return.
    p.ready = true;
  });
}

constexpr unsigned char kHostBlank = 0x40;
constexpr unsigned char kNativeBlank = 0x20;
constexpr unsigned char kNativeDbcsBlank[2] = {0x81, 0x40};

// The output has as many bytes as the input; what is not converted is the
// output side's blank.
void fillBlanks(unsigned char *target, int32_t from, int32_t length, bool dbcs, bool toHost) {
  // The native DBCS blank is a byte pair counted from the start of the fill: from 4 to length 7 it
  // writes 81 40 81. The host blank is 0x40 in both modes, so it needs no pairing.
  for (int32_t i = from; i < length; ++i) {
    if (toHost)
      target[i] = kHostBlank;
    else
      target[i] = dbcs ? kNativeDbcsBlank[(i - from) % 2] : kNativeBlank;
  }
}

int32_t singleByte(const unsigned char *table, const void *source, int32_t length, void *target) {
  const auto *src = static_cast<const unsigned char *>(source);
  auto *dst = static_cast<unsigned char *>(target);
  // Each byte is read before the same position is written, so source and target may be the same
  // buffer.
  for (int32_t i = 0; i < length; ++i)
    dst[i] = table[src[i]];
  return 0;
}

// Copies what converted, at most LENGTH bytes; pads a short result.
int32_t deliver(const std::string &bytes, bool ok, void *target, int32_t length, bool toHost) {
  const auto n = static_cast<int32_t>(
      bytes.size() < static_cast<size_t>(length) ? bytes.size() : static_cast<size_t>(length));
  if (n > 0)
    std::memcpy(target, bytes.data(), static_cast<size_t>(n));
  fillBlanks(static_cast<unsigned char *>(target), n, length, true, toHost);
  // A short result is still a success once padded, but a result longer than the target is cut and
  // reported as 1.
  return (ok && static_cast<size_t>(n) == bytes.size()) ? 0 : 1;
}

int32_t dbcsToNative(const void *source, int32_t bytes, void *target) {
  const auto *src = static_cast<const char *>(source);
  const bool whole = bytes % 2 == 0;
  // A trailing odd byte is half a character and is left out of the conversion. With 5 bytes, 4 are
  // converted, the fifth becomes a blank byte and the result is 1.
  const int32_t even = bytes - bytes % 2;
  std::string in;
  std::string out;
  bool ok = true;
  // Empty input skips iconv and succeeds with nothing written.
  if (even > 0) {
    in.reserve(static_cast<size_t>(even) + 2);
    in += static_cast<char>(kShiftOut);
    in.append(src, static_cast<size_t>(even));
    in += static_cast<char>(kShiftIn);
    std::lock_guard<std::mutex> lock(pages().dbcsLock);
    ok = convert("CP939", "CP932", in, out);
  }
  return deliver(out, ok && whole, target, bytes, false);
}

int32_t dbcsToHost(const void *source, int32_t bytes, void *target) {
  std::string in(static_cast<const char *>(source), static_cast<size_t>(bytes));
  std::string out;
  bool ok = true;
  if (bytes > 0) {
    std::lock_guard<std::mutex> lock(pages().dbcsLock);
    ok = convert("CP932", "CP939", in, out);
  }
  // Pure DBCS comes back as shift-out, pairs, shift-in; anything else was not
  // DBCS. The pairs before the first fault are kept.
  std::string pairs;
  if (!out.empty()) {
    const bool opened = static_cast<unsigned char>(out.front()) == kShiftOut;
    // Looks for the first shift byte after the opening one. For 0E 42 C1 0F it is at index 3, the
    // last byte, so the text is one closed run and the pair 42 C1 is kept.
    const size_t end = out.find_first_of(
        std::string{static_cast<char>(kShiftOut), static_cast<char>(kShiftIn)}, opened ? 1 : 0);
    const bool closed = end != std::string::npos && end + 1 == out.size() &&
                        static_cast<unsigned char>(out[end]) == kShiftIn;
    if (opened)
      pairs = out.substr(1, (end == std::string::npos ? out.size() : end) - 1);
    // A second run or single-byte text after the first run leaves it not closed: the leading pairs
    // are still delivered, but the call answers 1.
    if (!opened || !closed || pairs.size() % 2 != 0)
      ok = false;
    // Drops half a pair, so the blanks that follow start on a character boundary.
    pairs.resize(pairs.size() - pairs.size() % 2);
  }
  return deliver(pairs, ok, target, bytes, true);
}

// Either direction: LENGTH below 0 converts DBCS bytes.
int32_t convertCall(int32_t length, const void *source, void *target, int32_t *lengthCell,
                    bool toHost) {
  buildTables();
  // INT32_MIN has no positive counterpart, so negating it would overflow. It is rejected before
  // the length cell or the target is touched.
  if (length == INT32_MIN)
    return 1;
  const bool dbcs = length < 0;
  const int32_t bytes = dbcs ? -length : length;
  // Written before the conversion starts, so the count is there even when the conversion fails.
  if (lengthCell)
    *lengthCell = bytes;
  if (qtr::conversionFails()) {
    fillBlanks(static_cast<unsigned char *>(target), 0, bytes, dbcs, toHost);
    return 1;
  }
  if (dbcs)
    return toHost ? dbcsToHost(source, bytes, target) : dbcsToNative(source, bytes, target);
  if (!pages().ready)
    return 1;
  return singleByte(toHost ? pages().toHost.data() : pages().toNative.data(), source, bytes,
                    target);
}

} // namespace

extern "C" {

void _qtrcSetCodePages(void) {
  QTR_ENTER("_qtrcSetCodePages");
  // Calling this ahead is optional, since each conversion builds the tables itself and repeated
  // calls do nothing.
  buildTables();
}

int32_t _qtrConvToEBCDIC(const void *source, int32_t length, void *target, int32_t *lengthCell) {
  QTR_ENTER("_qtrConvToEBCDIC");
  return convertCall(length, source, target, lengthCell, true);
}

int32_t _qtrConvToASCII(const void *source, int32_t length, void *target, int32_t *lengthCell) {
  QTR_ENTER("_qtrConvToASCII");
  return convertCall(length, source, target, lengthCell, false);
}

} // extern "C"
