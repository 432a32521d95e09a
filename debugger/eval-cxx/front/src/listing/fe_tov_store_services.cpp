// The one set of object-model store services the front end hands out.
#include "fe/fe_tov.h"

namespace orx::fe {

FeTovStoreServices &feTovStoreServices() {
  static FeTovStoreServices services;
  return services;
}

} // namespace orx::fe
