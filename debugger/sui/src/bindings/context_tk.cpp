// The ambiguous-context binding, on the one request convention.
#include "bindings/context_tk.hpp"

#include "binding_support.hpp"

#include <orxdftk1.h>

#include <cstdlib>

// Asks the engine which contexts an ambiguous location may mean, in two stages: a request that is
// sent and waited for, then a query that reads the list it produced. Both stages must name the
// same location. Only a failing query gives a code other than 0; a refused, unsent or failed
// request answers 0 and leaves the candidates as they were.
uint16_t ContextTK::resolveAmbiguousContext(const Location &location,
                                            std::vector<uint32_t> &candidates) {
  if (refusedWhilePending(services_))
    return 0;
  const int16_t handle = services_.toolkitHandle();
  if (dbd_context_ambiguous(handle, token, location.partId, location.first, location.second,
                            location.third, 0, 0) != 0) {
    services_.reportToolkitFailure("CTK1.0");
    return 0;
  }
  if (services_.waitForEngineReply(token, nullptr, {.applyChanges = false}) != 0) {
    services_.reportToolkitFailure("CTK1.1");
    return 0;
  }
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  const uint16_t rc = dbs_context_ambiguous_info(handle, 0, location.partId, location.first,
                                                 location.second, location.third, &count, &ids);
  if (rc != 0) {
    services_.reportToolkitFailure("CTK1.2");
    return rc;
  }
  // The toolkit hands its copy of the candidates over.
  candidates.assign(ids, ids + (ids != nullptr ? count : 0));
  // The candidates have been copied by now, so the toolkit's array can be released; free accepts
  // null.
  std::free(ids);
  return 0;
}
