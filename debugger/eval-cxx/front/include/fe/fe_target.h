// The code-generation options of the front end. The target description joins them here when the
// layout and node issues build it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orx::fe {

// Sixty-five settings, numbered from 1 as the generation layers name them; each holds its
// default until a derived class or an option changes it.
class FeCodeGenOptions {
public:
  static constexpr int kFieldCount = 65;

  FeCodeGenOptions();
  virtual ~FeCodeGenOptions() = default;
  FeCodeGenOptions(const FeCodeGenOptions &) = delete;
  FeCodeGenOptions &operator=(const FeCodeGenOptions &) = delete;

  uint32_t field(int n) const { return fields_.at(static_cast<std::size_t>(n)); }
  void setField(int n, uint32_t value) { fields_.at(static_cast<std::size_t>(n)) = value; }

private:
  std::array<uint32_t, kFieldCount + 1> fields_{}; // [0] unused
};

// The middle class the driver's settings derive from.
class FeGenSettingsBase : public FeCodeGenOptions {
public:
  FeGenSettingsBase() = default;
};

} // namespace orx::fe
