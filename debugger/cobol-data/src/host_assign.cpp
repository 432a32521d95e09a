// QTRGCHDA: assignment to an item in host form; DBCS targets go to QTRGHDBC.
#include "assign_core.hpp"
#include "host_tables.hpp"
#include "program_frame.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace cobol_data {

namespace {

constexpr const char *kName = "QTRGCHDA";

CobProgram &hostAssignProgram() {
  static CobProgram program({kName, TextSet::Ebcdic, false});
  return program;
}

// Filling from the last byte backwards makes the result independent of the machine's byte order:
// 0x01020304 in 4 bytes is stored as 01 02 03 04. Bits above the requested bytes are dropped.
void storeBigEndian(void *target, uint64_t value, int bytes) {
  auto *p = static_cast<unsigned char *>(target);
  for (int i = bytes - 1; i >= 0; --i, value >>= 8)
    p[i] = static_cast<unsigned char>(value);
}

// COUNT bytes of SOURCE in EBCDIC; message 232 at STATEMENT when the
// conversion fails, and the work area's bytes all the same.
std::vector<unsigned char> converted(const unsigned char *source, int32_t count,
                                     int32_t statement) {
  // The spare byte keeps the buffer address valid for a count of 0. The zero fill means that bytes
  // a failed conversion does not write are still defined.
  std::vector<unsigned char> work(static_cast<size_t>(count) + 1);
  int32_t cell = -count;
  if (_qtrConvToEBCDIC(source, count, work.data(), &cell) != 0)
    writeConversionFailure(0, "SSTR", kName, statement);
  return work;
}

// The text is converted into a separate work area before the target is touched, then cut or padded
// to the target's length. Justified targets keep the right end of the source, the others the left
// end.
void moveText(const CobItemDesc *sourceDesc, const void *sourceData, const CobItemDesc *targetDesc,
              void *targetData, bool justified) {
  const TextField source = textField(sourceDesc, sourceData);
  const TextField field = textField(targetDesc, targetData);
  auto *target = const_cast<unsigned char *>(field.bytes);
  const auto n = static_cast<int32_t>(source.length);
  const auto m = static_cast<int32_t>(field.length);
  // Statement numbers of message 232: longer, shorter and equal source.
  static constexpr int32_t kSites[2][3] = {{509, 512, 514}, {535, 538, 540}};
  const int32_t *site = kSites[justified ? 1 : 0];
  if (n >= m) {
    // With n = 5 and m = 3 a justified move starts at source byte 2 and keeps the last three
    // bytes; otherwise the first three are kept. Only the m bytes that fit are converted.
    const unsigned char *from = justified ? source.bytes + (n - m) : source.bytes;
    const std::vector<unsigned char> work = converted(from, m, n > m ? site[0] : site[2]);
    // The source length is negated for EBCDIC data, as the conversion's cell is; QTRGCOBA passes
    // it positive for native text.
    _qtrcMoveVarLenOverlap(target, m, work.data(), -m);
    return;
  }
  // Converted before the padding is written, so overlapping fields keep their
  // bytes.
  const std::vector<unsigned char> work = converted(source.bytes, n, site[1]);
  // The whole field is set to EBCDIC spaces (0x40) and the text laid over them, so this must come
  // before the move. With n = 3 and m = 5 justified text starts at byte 2, other text at byte 0.
  std::memset(target, 0x40, static_cast<size_t>(m));
  _qtrcMoveVarLenOverlap(justified ? target + (m - n) : target, n, work.data(), -n);
}

// The conversions deliver the hexadecimal float as an integer, so byte order is settled in one
// place, storeBigEndian.
void storeFloat(SourceKind kind, const void *sourceData, bool single, void *targetData) {
  if (single) {
    storeBigEndian(targetData, _qtrcConvIEEE4toHex(singleOf(kind, sourceData)), 4);
    return;
  }
  uint64_t host = 0;
  _qtrcConvIEEE8toHex(doubleOf(kind, sourceData), &host);
  storeBigEndian(targetData, host, 8);
}

// Item names and statement numbers of message 232 for the zoned targets.
std::string zonedItemName(int scale) {
  // Scale 0 has no suffix: it gives TZS, while scale 3 gives TZSV3.
  return scale == 0 ? std::string("TZS") : "TZSV" + std::to_string(scale);
}
// Each scale takes 15 statement numbers and each source kind 2 within it: scale 2 with a kind of
// value 1 gives 579 + 30 + 2 = 611. The result therefore depends on the order of the SourceKind
// enumerators.
int32_t zonedSite(int scale, SourceKind kind) {
  return 579 + 15 * scale + 2 * static_cast<int32_t>(kind);
}

void storeZoned(SourceKind kind, const void *sourceData, int scale, void *targetData) {
  const Zoned18 z = zonedTargetValue(kind, sourceData, scale);
  int32_t cell = -static_cast<int32_t>(z.size());
  if (_qtrConvToEBCDIC(z.data(), static_cast<int32_t>(z.size()), targetData, &cell) != 0)
    writeConversionFailure(2, zonedItemName(scale).c_str(), kName, zonedSite(scale, kind));
  // The last byte carries the sign as well as a digit, so it is mapped from the native byte by its
  // own table. This must follow the text conversion, which writes all of the target including this
  // byte.
  static_cast<unsigned char *>(targetData)[17] = NativeToHostSignTable[z[17]];
}

void assign(const CobItemDesc *sourceDesc, const void *sourceData, const CobItemDesc *targetDesc,
            void *targetData) {
  CobProgram &program = hostAssignProgram();
  // Everything below tests the normalised code, not the type in the descriptor.
  const uint16_t r = normalisedHostCode(targetDesc->type);
  if (r == COBT_DBCS || r == COBT_DBCS_JUST) {
    // DBCS targets leave before the source type is checked here; the called routine gets the
    // operands unchanged and supplies the return code.
    program.returnCode() = QTRGHDBC(sourceDesc, sourceData, targetDesc, targetData);
    return;
  }
  const TargetForm form = targetForm(r, false);
  SourceKind kind = SourceKind::Refused;
  // checkedKinds also fills in KIND, which the stores below rely on. A nonzero code returns before
  // anything is written to the target.
  program.returnCode() = checkedKinds(form, sourceDesc->type, kind);
  if (program.returnCode() != 0)
    return;
  switch (form.family) {
  case TargetFamily::Text:
  case TargetFamily::JustifiedText:
    moveText(sourceDesc, sourceData, targetDesc, targetData,
             form.family == TargetFamily::JustifiedText);
    return;
  case TargetFamily::Short:
  case TargetFamily::Long:
    storeFloat(kind, sourceData, form.family == TargetFamily::Short, targetData);
    return;
  case TargetFamily::Zoned:
    storeZoned(kind, sourceData, form.scale, targetData);
    return;
  default: {
    // Families without a case of their own are stored as 8-byte binary, and the flag tells
    // binaryTargetValue whether the target is unsigned.
    const bool unsignedTarget = form.family == TargetFamily::Unsigned;
    storeBigEndian(targetData, binaryTargetValue(kind, sourceData, form.scale, unsignedTarget), 8);
    return;
  }
  }
}

} // namespace

} // namespace cobol_data

extern "C" uint16_t QTRGCHDA(const CobItemDesc *sourceDesc, const void *sourceData,
                             const CobItemDesc *targetDesc, void *targetData) {
  using namespace cobol_data;
  return hostAssignProgram().run([&] { assign(sourceDesc, sourceData, targetDesc, targetData); });
}
