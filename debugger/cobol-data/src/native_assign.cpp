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

// Unlike QTRGCHDA, this moves straight from source to target without a work area, so the order of
// the writes matters when the two overlap.
void moveText(const CobItemDesc *sourceDesc, const void *sourceData, const CobItemDesc *targetDesc,
              void *targetData, bool justified) {
  const TextField source = textField(sourceDesc, sourceData);
  const TextField field = textField(targetDesc, targetData);
  auto *target = const_cast<unsigned char *>(field.bytes);
  const auto n = static_cast<int32_t>(source.length);
  const auto m = static_cast<int32_t>(field.length);
  if (!justified) {
    // Both lengths are handed over and no padding is written here; the justified cases below work
    // out the position themselves.
    _qtrcMoveVarLenOverlap(target, m, source.bytes, n);
    return;
  }
  if (n > m) {
    // The leading bytes are dropped: with n = 5 and m = 3 the move starts at source byte 2.
    _qtrcMoveVarLenOverlap(target, m, source.bytes + (n - m), m);
    return;
  }
  // Moved before the padding is written, so overlapping fields keep their bytes.
  _qtrcMoveVarLenOverlap(target + (m - n), n, source.bytes, n);
  // Only the gap on the left is filled: with n = 3 and m = 5 the text is at bytes 2 to 4 and
  // spaces go to 0 and 1. Equal lengths make this a fill of zero bytes.
  std::memset(target, ' ', static_cast<size_t>(m - n));
}

void assign(const CobItemDesc *sourceDesc, const void *sourceData, const CobItemDesc *targetDesc,
            void *targetData) {
  CobProgram &program = nativeAssignProgram();
  const uint16_t code = targetDesc->type;
  // Host targets are passed on before any type check, with the original descriptor, because
  // QTRGCHDA normalises the code and checks the source itself.
  if (code > COBT_HOST) {
    program.returnCode() = QTRGCHDA(sourceDesc, sourceData, targetDesc, targetData);
    return;
  }
  const TargetForm form = targetForm(code, true);
  SourceKind kind = SourceKind::Refused;
  // The call sets KIND as well as the return code, so it must come before the switch. On a nonzero
  // code the target is left as it was.
  program.returnCode() = checkedKinds(form, sourceDesc->type, kind);
  if (program.returnCode() != 0)
    return;
  switch (form.family) {
  case TargetFamily::Text:
  case TargetFamily::JustifiedText:
    moveText(sourceDesc, sourceData, targetDesc, targetData,
             form.family == TargetFamily::JustifiedText);
    return;
  case TargetFamily::Short: {
    const float f = singleOf(kind, sourceData);
    // The value is copied bytewise, so the target needs no particular alignment; the other numeric
    // stores do the same.
    std::memcpy(targetData, &f, sizeof f);
    return;
  }
  case TargetFamily::Long: {
    const double d = doubleOf(kind, sourceData);
    std::memcpy(targetData, &d, sizeof d);
    return;
  }
  // Zoned and packed values are built complete in a local array and then copied, so the source has
  // been fully read before the target changes, even if they share storage.
  case TargetFamily::Zoned: {
    const Zoned18 z = zonedTargetValue(kind, sourceData, form.scale);
    std::memcpy(targetData, z.data(), z.size());
    return;
  }
  case TargetFamily::Packed: {
    const Packed18 p = packedTargetValue(kind, sourceData, form.scale);
    std::memcpy(targetData, p.data(), p.size());
    return;
  }
  default: {
    const bool unsignedTarget = form.family == TargetFamily::Unsigned;
    // The 8 bytes are stored in the machine's own order, where QTRGCHDA writes the same kind of
    // value most significant byte first.
    const uint64_t n = binaryTargetValue(kind, sourceData, form.scale, unsignedTarget);
    std::memcpy(targetData, &n, sizeof n);
    return;
  }
  }
}

} // namespace

} // namespace cobol_data

extern "C" uint16_t QTRGCOBA(const CobItemDesc *sourceDesc, const void *sourceData,
                             const CobItemDesc *targetDesc, void *targetData) {
  using namespace cobol_data;
  return nativeAssignProgram().run([&] { assign(sourceDesc, sourceData, targetDesc, targetData); });
}
