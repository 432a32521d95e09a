// The front end's option record.
#include "fe/fe_front_state.h"

namespace orx::fe {

FeFrontState &feFrontState() {
  static FeFrontState state;
  return state;
}

} // namespace orx::fe
