#include "epdc/session/epdc_language_table.hpp"

#include <utility>

namespace {

constexpr std::pair<uint32_t, uint32_t> language_table[] = {
    {1, 0x80}, {2, 1}, {3, 2},  {5, 5},   {6, 6},
    {7, 3},    {9, 4}, {10, 7}, {11, 11}, {12, 10},
};

} // namespace

uint32_t epdc_language_from_engine(uint32_t engine_code) {
  for (auto [engine, epdc] : language_table)
    if (engine == engine_code)
      return epdc;
  return 0;
}

uint32_t engine_language_from_epdc(uint32_t epdc_code) {
  for (auto [engine, epdc] : language_table)
    if (epdc == epdc_code)
      return engine;
  return 0;
}
