// The frame a binding puts around a call into orxws20: its catch-all ON-unit
// takes any run-time condition raised inside the call, so none reaches its
// standard action, and the condition reaches the caller as pp::PliCondition.
#pragma once

#include "pp_conditions.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

union PLI_DESCRIPTOR; // the run time's data descriptor (pli_types.h)

namespace pp {

// The text of a condition string slot (address and string descriptor as the
// condition built-ins answer them); empty for a non-character form.
std::string conditionSlotText(const void *address, const PLI_DESCRIPTOR *descriptor);

// What the condition built-ins answered inside the catch-all ON-unit.
struct PliConditionState {
  int16_t code = 0;                   // condition code of the record being handled
  int16_t oncode = 0;                 // ORXPEOCD
  int32_t condition_id = 0;           // ORXPERNI
  std::array<std::string, 8> strings; // ORXPEOST 1 to 8 (ONFILE, ONCHAR, ONSOURCE, ...)
  std::string onloc;                  // ORXPEONL
};

// Runs body(context) under a PL/I frame named name. A condition raised inside
// leaves the call through the frame's resume point: state is filled and
// PliCondition (code, ONCODE, ONSOURCE, ONLOC) is thrown.
void callUnderConditionFrame(std::string_view name, void (*body)(void *), void *context,
                             PliConditionState &state);

template <class Fn>
auto underConditionFrame(std::string_view name, PliConditionState &state, Fn &&fn) {
  using F = std::remove_reference_t<Fn>;
  using R = decltype(fn());
  if constexpr (std::is_void_v<R>) {
    callUnderConditionFrame(
        name, [](void *c) { (*static_cast<F *>(c))(); }, &fn, state);
  } else {
    std::optional<R> result;
    auto body = [&] { result.emplace(fn()); };
    using B = decltype(body);
    callUnderConditionFrame(
        name, [](void *c) { (*static_cast<B *>(c))(); }, &body, state);
    return *std::move(result);
  }
}

} // namespace pp
