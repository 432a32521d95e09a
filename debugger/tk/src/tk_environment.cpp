// The environment entries of the engine description.
#include "tk_private.hpp"

#include <cstdlib>

void environment_free(dbp *data) {
  free_texts(data->env_defaults, data->env_count);
  free_texts(data->env_currents, data->env_count);
  free_texts(data->env_details, data->env_count);
  data->env_count = 0;
}

extern "C" {

uint16_t dbs_environment_get_defaults(int16_t handle, uint32_t *count, char ***entries) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *count = data->env_count;
  *entries = data->env_defaults;
  return 0;
}

uint16_t dbs_environment_get_currents(int16_t handle, uint32_t *count, char ***entries) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *count = data->env_count;
  *entries = data->env_currents;
  return 0;
}
}
