// The view-kind table of the engine description.
#include "tk_private.hpp"

#include <cstdlib>
#include <cstring>

tk_view_table *vtab_create(uint16_t count) {
  auto *table = static_cast<tk_view_table *>(std::calloc(1, sizeof(tk_view_table)));
  if (table == nullptr)
    return nullptr;
  table->kinds = static_cast<tk_view_kind *>(std::calloc(count + 1u, sizeof(tk_view_kind)));
  if (table->kinds == nullptr) {
    std::free(table);
    return nullptr;
  }
  table->count = count;
  return table;
}

uint16_t vtab_add(tk_view_table *table, const char *name, uint8_t view_class, uint8_t attrs) {
  if (table == nullptr || table->used >= table->count)
    return 99;
  tk_view_kind &kind = table->kinds[table->used];
  kind.name = strdup(name != nullptr ? name : "");
  if (kind.name == nullptr)
    return 1;
  kind.view_class = view_class;
  kind.attrs = attrs;
  ++table->used;
  return 0;
}

void vtab_free(tk_view_table *table) {
  if (table == nullptr)
    return;
  for (uint16_t i = 0; i < table->used; ++i)
    std::free(table->kinds[i].name);
  std::free(table->kinds);
  std::free(table);
}

namespace {

// The view kind of a view number (from 1), or the failing code.
uint16_t view_kind(int16_t handle, uint16_t view, const tk_view_kind **kind) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  if (data->views == nullptr)
    return tk_trace(context, 99, "view_kind 1");
  if (view == 0 || view > data->views->used)
    return tk_trace(context, 205, "view_kind 2");
  *kind = &data->views->kinds[view - 1];
  return 0;
}

} // namespace

extern "C" {

uint16_t dbs_view_query_number(int16_t handle, uint16_t *count) {
  tk_connection *context;
  dbp *data;
  if (const uint16_t rc = dbpcheck(handle, &context, &data))
    return rc;
  *count = data->view_count;
  return 0;
}

uint16_t dbs_view_get_name(int16_t handle, uint16_t view, const char **name) {
  const tk_view_kind *kind = nullptr;
  if (const uint16_t rc = view_kind(handle, view, &kind))
    return rc;
  *name = kind->name;
  return 0;
}

uint16_t dbs_view_get_class(int16_t handle, uint16_t view, uint8_t *view_class) {
  const tk_view_kind *kind = nullptr;
  if (const uint16_t rc = view_kind(handle, view, &kind))
    return rc;
  *view_class = kind->view_class;
  return 0;
}

uint16_t dbs_view_get_attrs(int16_t handle, uint16_t view, uint8_t *attrs) {
  const tk_view_kind *kind = nullptr;
  if (const uint16_t rc = view_kind(handle, view, &kind))
    return rc;
  *attrs = kind->attrs;
  return 0;
}
}
