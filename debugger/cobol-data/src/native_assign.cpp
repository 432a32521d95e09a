// QTRGCOBA: assignment to an item in native form; host targets go to QTRGCHDA.
#include "assign_core.hpp"
#include "program_frame.hpp"

#include <cstring>

namespace cobol_data {

namespace {

CobProgram &nativeAssignProgram() {
  static CobProgram program({"QTRGCOBA", TextSet::Ascii, false});
  return program;
}

bool inRun(uint16_t code, uint16_t base) { return code >= base && code <= base + 18; }

bool acceptedTarget(uint16_t code) {
  return code == COBT_ALPHANUMERIC || code == COBT_ALPHANUMERIC_JUST || code == COBT_FLOAT_SHORT ||
         code == COBT_FLOAT_LONG || inRun(code, COBT_ZONED) || inRun(code, COBT_BINARY_UNSIGNED) ||
         inRun(code, COBT_BINARY_SIGNED) || inRun(code, COBT_PACKED);
}

void moveText(const CobItemDesc *sourceDesc, const void *sourceData, const CobItemDesc *targetDesc,
              void *targetData, bool justified) {
  const TextField source = textField(sourceDesc, sourceData);
  const TextField field = textField(targetDesc, targetData);
  auto *target = const_cast<unsigned char *>(field.bytes);
  const auto n = static_cast<int32_t>(source.length);
  const auto m = static_cast<int32_t>(field.length);
  if (!justified) {
    _qtrcMoveVarLenOverlap(target, m, source.bytes, n);
    return;
  }
  if (n > m) {
    _qtrcMoveVarLenOverlap(target, m, source.bytes + (n - m), m);
    return;
  }
  // Moved before the padding is written, so overlapping fields keep their bytes.
  _qtrcMoveVarLenOverlap(target + (m - n), n, source.bytes, n);
  std::memset(target, ' ', static_cast<size_t>(m - n));
}

void assign(const CobItemDesc *sourceDesc, const void *sourceData, const CobItemDesc *targetDesc,
            void *targetData) {
  CobProgram &program = nativeAssignProgram();
  const uint16_t code = targetDesc->type;
  if (code > COBT_HOST) {
    program.returnCode() = QTRGCHDA(sourceDesc, sourceData, targetDesc, targetData);
    return;
  }
  if (!acceptedTarget(code)) {
    program.returnCode() = 2;
    return;
  }
  const SourceKind kind = sourceKind(sourceDesc->type);
  const bool textTarget = code == COBT_ALPHANUMERIC || code == COBT_ALPHANUMERIC_JUST;
  if (kind == SourceKind::Refused || (kind == SourceKind::Text) != textTarget) {
    program.returnCode() = 1;
    return;
  }
  if (textTarget) {
    moveText(sourceDesc, sourceData, targetDesc, targetData, code == COBT_ALPHANUMERIC_JUST);
    return;
  }
  if (code == COBT_FLOAT_SHORT) {
    const float f = singleOf(kind, sourceData);
    std::memcpy(targetData, &f, sizeof f);
  } else if (code == COBT_FLOAT_LONG) {
    const double d = doubleOf(kind, sourceData);
    std::memcpy(targetData, &d, sizeof d);
  } else if (inRun(code, COBT_ZONED)) {
    const Zoned18 z = zonedTargetValue(kind, sourceData, code - COBT_ZONED);
    std::memcpy(targetData, z.data(), z.size());
  } else if (inRun(code, COBT_PACKED)) {
    const Packed18 p = packedTargetValue(kind, sourceData, code - COBT_PACKED);
    std::memcpy(targetData, p.data(), p.size());
  } else {
    const bool unsignedTarget = inRun(code, COBT_BINARY_UNSIGNED);
    const int scale = code - (unsignedTarget ? COBT_BINARY_UNSIGNED : COBT_BINARY_SIGNED);
    const uint64_t n = binaryTargetValue(kind, sourceData, scale, unsignedTarget);
    std::memcpy(targetData, &n, sizeof n);
  }
}

} // namespace

} // namespace cobol_data

extern "C" uint16_t QTRGCOBA(const CobItemDesc *sourceDesc, const void *sourceData,
                             const CobItemDesc *targetDesc, void *targetData) {
  using namespace cobol_data;
  return nativeAssignProgram().run([&] { assign(sourceDesc, sourceData, targetDesc, targetData); });
}
