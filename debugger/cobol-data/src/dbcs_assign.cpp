// QTRGHDBC: a native DBCS text into a host DBCS item, left-justified (35) or
// justified right (40).
#include "cobol_data.h"
#include "dbcs_program.hpp"

#include <vector>

namespace cobol_data {

namespace {

constexpr unsigned char kHostDbcsBlank[2] = {0x40, 0x40};

// Statement numbers of message 232 by target and case.
struct DbcsSites {
  int32_t longer, shorter, same;
};
constexpr DbcsSites kLeftSites{286, 289, 291};
constexpr DbcsSites kRightSites{307, 310, 312};

// COUNT characters from SOURCE in the host code; message 232 at STATEMENT when
// the conversion fails, and the work area all the same.
std::vector<unsigned char> converted(const unsigned char *source, int32_t count,
                                     int32_t statement) {
  const int32_t bytes = 2 * count;
  std::vector<unsigned char> sstr(static_cast<size_t>(bytes) + 1);
  int32_t cell = bytes;
  if (_qtrConvToEBCDIC(source, -bytes, sstr.data(), &cell) != 0)
    writeConversionFailure(0, "SSTR", kDbcsProgramName, statement);
  return sstr;
}

void fillBlanks(unsigned char *target, int32_t count) {
  _qtrcMoveFigConst(target, 2 * count, kHostDbcsBlank, 2);
}

void move(unsigned char *target, const std::vector<unsigned char> &sstr, int32_t count) {
  _qtrcDBCSMoveVarLenOverlap(target, 2 * count, sstr.data(), -2 * count);
}

void assign(const CobItemDesc *sourceDesc, const void *sourceData, const CobItemDesc *targetDesc,
            void *targetData) {
  const uint16_t n = normalisedHostCode(targetDesc->type);
  if (n != COBT_DBCS && n != COBT_DBCS_JUST) {
    dbcsProgram().returnCode() = 2;
    return;
  }
  const int32_t S = dbcsCharacters(sourceDesc->length);
  const int32_t T = dbcsCharacters(targetDesc->length);
  const auto *source =
      static_cast<const unsigned char *>(sourceData) + dbcsOffset(sourceDesc->start);
  auto *target = static_cast<unsigned char *>(targetData) + dbcsOffset(targetDesc->start);
  const bool right = n == COBT_DBCS_JUST;
  const DbcsSites &sites = right ? kRightSites : kLeftSites;
  if (S > T) {
    move(target,
         converted(right ? source + 2 * static_cast<int64_t>(S - T) : source, T, sites.longer), T);
  } else if (S < T) {
    // Converted before the blanks are written, so overlapping items keep their
    // characters.
    const std::vector<unsigned char> sstr = converted(source, S, sites.shorter);
    fillBlanks(target, T);
    move(right ? target + 2 * static_cast<int64_t>(T - S) : target, sstr, S);
  } else {
    move(target, converted(source, S, sites.same), S);
  }
}

} // namespace

CobProgram &dbcsProgram() {
  static CobProgram program({kDbcsProgramName, TextSet::Ebcdic, false, "97209", "ja_jp"});
  return program;
}

} // namespace cobol_data

extern "C" uint16_t QTRGHDBC(const CobItemDesc *sourceDesc, const void *sourceData,
                             const CobItemDesc *targetDesc, void *targetData) {
  using namespace cobol_data;
  return dbcsProgram().run([&] { assign(sourceDesc, sourceData, targetDesc, targetData); });
}
