// Which class names are the encoded names of template instances.
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

namespace orx::fe {

bool feIsTemplateInstanceName(const char *name) {
  // A length, that many characters of the template's name, then "X" and the arguments.
  if (!name || !(*name >= '1' && *name <= '9'))
    return false;
  size_t n = 0;
  const char *at = name;
  while (*at >= '0' && *at <= '9') {
    n = n * 10 + static_cast<size_t>(*at++ - '0');
    if (n > 1000000)
      return false;
  }
  for (size_t i = 0; i < n; ++i)
    if (!at[i])
      return false;
  return at[n] == 'X';
}

bool feIsTemplateInstance(const FeClassType &cls) {
  return cls.name && feIsTemplateInstanceName(cls.name->text);
}

} // namespace orx::fe
