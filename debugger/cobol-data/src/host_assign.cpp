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

bool inRun(uint16_t code, uint16_t base) { return code >= base && code <= base + 18; }

bool acceptedTarget(uint16_t r) {
  return r == COBT_ALPHANUMERIC || r == COBT_ALPHANUMERIC_JUST || r == COBT_FLOAT_SHORT ||
         r == COBT_FLOAT_LONG || inRun(r, COBT_ZONED) || inRun(r, COBT_BINARY_UNSIGNED) ||
         inRun(r, COBT_BINARY_SIGNED);
}

void storeBigEndian(void *target, uint64_t value, int bytes) {
  auto *p = static_cast<unsigned char *>(target);
  for (int i = bytes - 1; i >= 0; --i, value >>= 8)
    p[i] = static_cast<unsigned char>(value);
}

// COUNT bytes of SOURCE in EBCDIC; message 232 at STATEMENT when the
// conversion fails, and the work area's bytes all the same.
std::vector<unsigned char> converted(const unsigned char *source, int32_t count,
                                     int32_t statement) {
  std::vector<unsigned char> work(static_cast<size_t>(count) + 1);
  int32_t cell = -count;
  if (_qtrConvToEBCDIC(source, count, work.data(), &cell) != 0)
    writeConversionFailure(0, "SSTR", kName, statement);
  return work;
}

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
    const unsigned char *from = justified ? source.bytes + (n - m) : source.bytes;
    const std::vector<unsigned char> work = converted(from, m, n > m ? site[0] : site[2]);
    _qtrcMoveVarLenOverlap(target, m, work.data(), -m);
    return;
  }
  // Converted before the padding is written, so overlapping fields keep their
  // bytes.
  const std::vector<unsigned char> work = converted(source.bytes, n, site[1]);
  std::memset(target, 0x40, static_cast<size_t>(m));
  _qtrcMoveVarLenOverlap(justified ? target + (m - n) : target, n, work.data(), -n);
}

void storeFloat(SourceKind kind, const void *sourceData, uint16_t r, void *targetData) {
  if (r == COBT_FLOAT_SHORT) {
    storeBigEndian(targetData, _qtrcConvIEEE4toHex(singleOf(kind, sourceData)), 4);
    return;
  }
  uint64_t host = 0;
  _qtrcConvIEEE8toHex(doubleOf(kind, sourceData), &host);
  storeBigEndian(targetData, host, 8);
}

// Item names and statement numbers of message 232 for the zoned targets.
std::string zonedItemName(int scale) {
  return scale == 0 ? std::string("TZS") : "TZSV" + std::to_string(scale);
}
int32_t zonedSite(int scale, SourceKind kind) {
  return 579 + 15 * scale + 2 * static_cast<int32_t>(kind);
}

void storeZoned(SourceKind kind, const void *sourceData, int scale, void *targetData) {
  const Zoned18 z = zonedTargetValue(kind, sourceData, scale);
  int32_t cell = -static_cast<int32_t>(z.size());
  if (_qtrConvToEBCDIC(z.data(), static_cast<int32_t>(z.size()), targetData, &cell) != 0)
    writeConversionFailure(2, zonedItemName(scale).c_str(), kName, zonedSite(scale, kind));
  static_cast<unsigned char *>(targetData)[17] = NativeToHostSignTable[z[17]];
}

void assign(const CobItemDesc *sourceDesc, const void *sourceData, const CobItemDesc *targetDesc,
            void *targetData) {
  CobProgram &program = hostAssignProgram();
  const uint16_t r = normalisedHostCode(targetDesc->type);
  if (r == COBT_DBCS || r == COBT_DBCS_JUST) {
    program.returnCode() = QTRGHDBC(sourceDesc, sourceData, targetDesc, targetData);
    return;
  }
  if (!acceptedTarget(r)) {
    program.returnCode() = 2;
    return;
  }
  const SourceKind kind = sourceKind(sourceDesc->type);
  const bool textTarget = r == COBT_ALPHANUMERIC || r == COBT_ALPHANUMERIC_JUST;
  if (kind == SourceKind::Refused || (kind == SourceKind::Text) != textTarget) {
    program.returnCode() = 1;
    return;
  }
  if (textTarget) {
    moveText(sourceDesc, sourceData, targetDesc, targetData, r == COBT_ALPHANUMERIC_JUST);
  } else if (r == COBT_FLOAT_SHORT || r == COBT_FLOAT_LONG) {
    storeFloat(kind, sourceData, r, targetData);
  } else if (inRun(r, COBT_ZONED)) {
    storeZoned(kind, sourceData, r - COBT_ZONED, targetData);
  } else {
    const bool unsignedTarget = inRun(r, COBT_BINARY_UNSIGNED);
    const int scale = r - (unsignedTarget ? COBT_BINARY_UNSIGNED : COBT_BINARY_SIGNED);
    storeBigEndian(targetData, binaryTargetValue(kind, sourceData, scale, unsignedTarget), 8);
  }
}

} // namespace

} // namespace cobol_data

extern "C" uint16_t QTRGCHDA(const CobItemDesc *sourceDesc, const void *sourceData,
                             const CobItemDesc *targetDesc, void *targetData) {
  using namespace cobol_data;
  return hostAssignProgram().run([&] { assign(sourceDesc, sourceData, targetDesc, targetData); });
}
