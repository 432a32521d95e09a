// Whether the size of an array is known only at run time.
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

namespace orx::fe {

bool FeArrayType::isRuntimeSized(uint64_t *elements) {
  if (boundExpr || layoutResult)
    return true;
  uint64_t product = 1;
  FeType *t = this;
  for (;;) {
    if (t->isQualified())
      t = t->unqualified();
    auto *a = dynamic_cast<FeArrayType *>(t);
    if (!a)
      break;
    if (a->bound >= 0)
      product *= static_cast<uint64_t>(a->bound);
    t = a->base;
  }
  if (elements)
    *elements = product;
  // Elements of an object-model class are sized when the program runs.
  return t && t->isClass() && feTovClassData(*t->asClass()) != nullptr;
}

} // namespace orx::fe
