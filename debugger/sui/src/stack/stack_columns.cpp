// The stack columns the engine describes, for the stack settings' defaults.
#include "neighbour_tks.hpp"

std::vector<uint32_t> StackTK::columns() {
  std::vector<uint32_t> ids;
  for (const Column &column : describedColumns())
    ids.push_back(column.id);
  return ids;
}
