// The engine's default register groups, as the registers settings take them.
#include "reg_tk.hpp"

std::vector<uint32_t> RegTK::defaultGroups() {
  if (detailsInTK() == 0)
    detailsGet();
  uint32_t groupCount = 0, defaultCount = 0;
  tk_details_record **groups = nullptr;
  uint32_t *defaultIds = nullptr;
  detailsSync(groupCount, groups, defaultCount, defaultIds);
  if (defaultIds == nullptr)
    return {};
  return std::vector<uint32_t>(defaultIds, defaultIds + defaultCount);
}
