// The mathematical built-ins: the argument in a floating type of its
// precision, and the run time's routine of that format and domain.
#include "builtin_table.hpp"

#include "orxws20.h"
#include "result_types.hpp"

#include <cstring>

namespace plieval {

namespace {

using RealS = float (*)(float);
using RealD = double (*)(double);
using RealQ = long double (*)(long double);
using CplxS = KBR_COMPLEX_S (*)(float, float);
using CplxD = KBR_COMPLEX_D (*)(double, double);
using CplxQ = KBR_COMPLEX_Q (*)(long double, long double);

struct MathRoutines {
  RealS s;
  RealD d;
  RealQ q;
  CplxS t; // null: no complex form
  CplxD e;
  CplxQ r;
};

// Pastes the function's letters onto the prefix of each format, so REAL(ACS) names JOKTSACS,
// JOKTDACS and JOKTQACS. The order must match the fields of MathRoutines.
#define REAL(code) JOKTS##code, JOKTD##code, JOKTQ##code, nullptr, nullptr, nullptr
#define BOTH(code) JOKTS##code, JOKTD##code, JOKTQ##code, JOKTT##code, JOKTE##code, JOKTR##code

// By function code 1-25.
const MathRoutines kRoutines[25] = {
    {REAL(ACS)}, {REAL(ASN)}, {BOTH(ATN)}, {REAL(ATD)}, {BOTH(ATH)}, {BOTH(COS)}, {REAL(CSD)},
    {BOTH(CSH)}, {REAL(ERF)}, {REAL(ERC)}, {BOTH(EXP)}, {BOTH(LOG)}, {REAL(LG1)}, {REAL(LG2)},
    {BOTH(SIN)}, {REAL(SND)}, {BOTH(SNH)}, {BOTH(SQT)}, {BOTH(TAN)}, {REAL(TND)}, {BOTH(TNH)},
    {REAL(CTN)}, {REAL(CTD)}, {REAL(GMA)}, {REAL(LGM)}};

#undef REAL
#undef BOTH

enum Format { single, double_format, extended };

Format formatOf(const PLI_DESCRIPTOR &t) {
  // The extended flag is tested first, so it wins when the long flag is set as well.
  return (t.arith.flags & 0x10) ? extended : (t.arith.flags & f_long) ? double_format : single;
}

bool isComplexArithmetic(const EXP_OPERAND *o) {
  // The complex flag is consulted only for type codes below 8; other types do not count as complex
  // whatever their flags hold.
  return o->type->arith.type < 8 && (o->type->arith.flags & f_complex) != 0;
}

template <class T> T part(const uint8_t *value, int i) {
  T v;
  // Copying avoids any demand on the alignment of the value. Part 0 is the real part and part 1
  // the imaginary part right behind it.
  std::memcpy(&v, value + i * sizeof(T), sizeof(T));
  return v;
}
template <class T> void setPart(uint8_t *value, int i, T v) {
  std::memcpy(value + i * sizeof(T), &v, sizeof(T));
}

void evalOne(const BuiltinCall &call, const MathRoutines &routines) {
  EXP_OPERAND *x = builtinArgument(call, 1);
  if (!isComputational(x->type->arith.type))
    failBuiltin(call, 1076);
  // Testing t alone is enough, because the table fills t, e and r together or leaves all three
  // null. It must come before the switch, which calls through them without a check.
  if (isComplexArithmetic(x) && routines.t == nullptr)
    failBuiltin(call, 1077);
  PLI_DESCRIPTOR t{};
  FLOAT_TYPE_OF(&t, x->type);
  // Converts the operand in place, so its value field then holds the argument in type t, which
  // selects the routine and also becomes the type of the result.
  CONVERT_OPERAND_INLINE(x, t);
  const uint8_t *value = x->value;
  // Large enough for the biggest case, two extended parts of 16 bytes each.
  alignas(16) uint8_t result[32] = {};
  size_t size = 0;
  const bool complex = (t.arith.flags & f_complex) != 0;
  switch (formatOf(t)) {
  case single:
    if (complex) {
      const KBR_COMPLEX_S z = routines.t(part<float>(value, 0), part<float>(value, 1));
      setPart(result, 0, z.re);
      setPart(result, 1, z.im);
      size = 8;
    } else {
      setPart(result, 0, routines.s(part<float>(value, 0)));
      size = 4;
    }
    break;
  case double_format:
    if (complex) {
      const KBR_COMPLEX_D z = routines.e(part<double>(value, 0), part<double>(value, 1));
      setPart(result, 0, z.re);
      setPart(result, 1, z.im);
      size = 16;
    } else {
      setPart(result, 0, routines.d(part<double>(value, 0)));
      size = 8;
    }
    break;
  case extended:
    if (complex) {
      const KBR_COMPLEX_Q z = routines.r(part<long double>(value, 0), part<long double>(value, 1));
      setPart(result, 0, z.re);
      setPart(result, 1, z.im);
      size = 32;
    } else {
      setPart(result, 0, routines.q(part<long double>(value, 0)));
      size = 16;
    }
    break;
  }
  // The argument lies in the operand being popped, so this has to wait until the routine has run;
  // the result is in a local buffer.
  POP_OPERANDS(call.count);
  PUSH_INLINE_VALUE(t, result, size);
}

// ATAN(y, x) and ATAND(y, x): the angle of y/x.
void evalTwo(const BuiltinCall &call) {
  EXP_OPERAND *y = builtinArgument(call, 1), *x = builtinArgument(call, 2);
  // Each argument has its own message numbers, 1081 and 1078 for the first, 1082 and 1079 for the
  // second, so the user can tell which one was wrong.
  if (!isComputational(y->type->arith.type))
    failBuiltin(call, 1081);
  if (isComplexArithmetic(y))
    failBuiltin(call, 1078);
  if (!isComputational(x->type->arith.type))
    failBuiltin(call, 1082);
  if (isComplexArithmetic(x))
    failBuiltin(call, 1079);
  PLI_DESCRIPTOR dy{}, dx{}, fy{}, fx{};
  ORXQDEDC(&dy, &dx, y->type, x->type);
  FLOAT_TYPE_OF(&fy, &dy);
  FLOAT_TYPE_OF(&fx, &dx);
  // Both arguments are converted to the one type of higher precision, so a single format switch
  // serves the pair. With equal precision the second argument's type is taken.
  const PLI_DESCRIPTOR t = fy.arith.precision > fx.arith.precision ? fy : fx;
  alignas(16) uint8_t result[16] = {};
  CONVERT_OPERAND_INLINE(y, t);
  CONVERT_OPERAND_INLINE(x, t);
  const uint8_t *vy = y->value, *vx = x->value;
  // Index 3 is ATAN, the third entry of the table, and works in radians; any other index takes the
  // degree routines.
  const bool radians = call.index == 3;
  size_t size = 0;
  switch (formatOf(t)) {
  case single:
    setPart(result, 0, (radians ? JOKTSAT2 : JOKTSA2D)(part<float>(vy, 0), part<float>(vx, 0)));
    size = 4;
    break;
  case double_format:
    setPart(result, 0, (radians ? JOKTDAT2 : JOKTDA2D)(part<double>(vy, 0), part<double>(vx, 0)));
    size = 8;
    break;
  case extended:
    setPart(result, 0,
            (radians ? JOKTQAT2 : JOKTQA2D)(part<long double>(vy, 0), part<long double>(vx, 0)));
    size = 16;
    break;
  }
  POP_OPERANDS(call.count);
  PUSH_INLINE_VALUE(t, result, size);
}

} // namespace

void EVAL_MATH(const BuiltinCall &call) {
  // Indexes start at 1 and the table at 0, so this check keeps the lookup below within its 25
  // entries.
  if (call.index < 1 || call.index > 25)
    fail(0);
  // The number of arguments alone selects the two-argument form, which does not use the table.
  if (call.count == 2)
    return evalTwo(call);
  evalOne(call, kRoutines[call.index - 1]);
}

} // namespace plieval
