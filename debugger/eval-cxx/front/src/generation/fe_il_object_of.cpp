// The storage object of an operand descriptor, as the value-stack steps see it by default.
#include "fe/fe_eval_steps.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

bool matches(const FeIlObject &o, const FeOperandDesc &d, FeType *type) {
  if (d.member && o.decl == d.member && o.offset == d.offset)
    return true;
  return o.type == type && o.container == d.containerObject && o.alignedOffset == d.alignedOffset;
}

uint32_t sizeOf(FeType *t) { return t ? t->size() : 0; }

// Path objects are kept by offset, then by type size.
bool before(const FeIlObject &o, int32_t offset, uint32_t size) {
  return o.offset < offset || (o.offset == offset && sizeOf(o.type) < size);
}

FeIlObject *numbered(FeIlObject *o) {
  if (o) {
    o->useNumber();
    if (o->container)
      o->container->useNumber();
  }
  return o;
}

} // namespace

FeIlObject *FeEvalSteps::feIlObjectOf(const FeOperandDesc &desc) {
  if (!desc.baseObject)
    return numbered(FeType::qualifiedDesc(desc.type, desc.isConst(), desc.isVolatile(),
                                          desc.sizeQual & kFeDescExtra, desc.isThird()));
  FeIlObject *base = desc.baseObject;
  FeType *type = feCanonicalType(desc.type);
  // The object itself (a variable's descriptor describes all of it).
  if (!desc.member && desc.offset == 0 && base->type == type)
    return numbered(base);
  FeIlObject **link = &base->next;
  for (; *link; link = &(*link)->next) {
    if (matches(**link, desc, type))
      return numbered(*link);
    if (!before(**link, desc.offset, sizeOf(type)))
      break;
  }
  std::unique_ptr<FeIlObject> made = FeIlObject::forPath(desc);
  made->next = *link;
  *link = made.release(); // the base object's chain owns it
  return numbered(*link);
}

} // namespace orx::fe
