// The driver's code-generation settings.
#include "driver/fe_gen_settings.h"

#include <memory>

namespace {

std::unique_ptr<FeGenSettings> &current() {
  static std::unique_ptr<FeGenSettings> s;
  return s;
}

} // namespace

FeGenSettings::FeGenSettings() {
  setField(18, 0);
  setField(19, 1);
  setField(20, 0);
  setField(25, 1);
  setField(43, 976);
  setField(49, 111);
  setField(59, 0);
}

FeGenSettings *feGenSettings() { return current().get(); }

FeGenSettingsCreated feGenSettingsCreate(int mode) {
  // Another mode creates nothing and comes back as the result itself.
  if (mode != 1)
    return mode;
  // Assigning destroys the settings of an earlier call, so a pointer got from feGenSettings before
  // this must not be used afterwards.
  current() = std::make_unique<FeGenSettings>();
  return current().get();
}

void feGenSettingsDestroy() { current().reset(); }
